# The portable code (decoder, packer, payload tool, host tests) as 32-bit Linux
# programs: a 32-bit size_t, 32-bit pointers near the window's margin and overflows
# in the header's sizes show here and nowhere else.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET i686-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET i686-linux-gnu)

# Where this machine executes 32-bit code the programs run as they are, under
# AddressSanitizer and UndefinedBehaviorSanitizer. Where it cannot, they run under
# qemu-user, where AddressSanitizer's shadow memory does not fit: UBSan alone there.
# RQX_EMULATE_I686=1 in the environment takes the emulated path on any machine.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/runs-32bit-code RESULT_VARIABLE rqx_runs_32bit_code)
if(rqx_runs_32bit_code EQUAL 0 AND NOT "$ENV{RQX_EMULATE_I686}")
  set(rqx_sanitizers address,undefined)
else()
  find_program(RQX_QEMU_I386 qemu-i386-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RQX_QEMU_I386})
  set(rqx_sanitizers undefined)
endif()
add_compile_options(-fsanitize=${rqx_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=${rqx_sanitizers})
