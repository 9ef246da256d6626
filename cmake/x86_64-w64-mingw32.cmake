# The same sources for 64-bit Windows: their Windows tests run under Wine on every
# machine, beside the i686 build's where the machine executes 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RQX_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
