# What every GoogleTest program here links in the place of GTest::gtest_main: a
# main that fails when the run's filter selects no test (TestMain.cpp), and the
# header that names table cases (CaseName.h). Included by each test folder that
# needs it, after GTest::gtest exists.
if(NOT TARGET rqx_test_main)
  add_library(rqx_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
  target_link_libraries(rqx_test_main PUBLIC GTest::gtest)
  target_include_directories(rqx_test_main PUBLIC ${CMAKE_CURRENT_LIST_DIR})
endif()
