# The tests that run programs under Wine share one Wine server for the prefix,
# with its services, from the first of them to the last: the "wine" fixture,
# whose setup opens a session (scripts/wine-run --begin) and whose cleanup ends
# it (--end), stopping the server and every Wine process of the prefix once no
# one else uses them. So nothing of Wine outlives the test run, and no program
# starts on a server that is going away.
include_guard(GLOBAL)

add_test(NAME wine_session_begins COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run --prefix ${RQX_WINE_PREFIX} --begin)
add_test(NAME wine_session_ends COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run --prefix ${RQX_WINE_PREFIX} --end)
set_tests_properties(wine_session_begins PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_session_ends PROPERTIES FIXTURES_CLEANUP wine)

# Gives the tests that gtest_discover_tests(... TEST_LIST <list>) finds, which
# exist only once ctest reads them, the fixtures named after the list ("wine"
# among them). A list of fixtures cannot pass through gtest_discover_tests'
# PROPERTIES, so a script that ctest includes after the discovered tests sets them.
function(rqx_discovered_tests_require list)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${list}_fixtures.cmake)
  file(WRITE ${script}
    "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES FIXTURES_REQUIRED \"${ARGN}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
