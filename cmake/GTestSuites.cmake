# Run after a test executable is built (cmake -P): lists its GoogleTest
# suites and writes one ctest test per suite, which runs the suite's tests
# in one process (--gtest_filter=Suite.*). Starting Qt and the sanitizers
# once per suite instead of once per test halves the time of the test run.
#
# Variables: TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_ENVIRONMENT (a list of
# NAME=value), CTEST_FILE (the file to write).

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${TEST_ENVIRONMENT} ${TEST_EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${TEST_WORKING_DIR}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite line: its name and a dot at the start of the line (a typed or
  # parameterised suite may add a comment after it); test lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
