# Fails when a parameterized test of keldrix_tests shows its parameter as
# the bytes of a struct ("GetParam() = 56-byte object <...>") instead of the
# name of its case: a failing case must be found by its name in the log.
#   cmake -DTESTS=<keldrix_tests> -P readable_test_names.cmake
execute_process(COMMAND ${TESTS} --gtest_list_tests
                OUTPUT_VARIABLE _listing
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "${TESTS} --gtest_list_tests failed (${_result})")
endif()
string(REGEX MATCHALL "[^\n]*-byte object[^\n]*" _unreadable "${_listing}")
if(_unreadable)
  list(JOIN _unreadable "\n" _lines)
  message(FATAL_ERROR "parameters shown as bytes (give the case a PrintTo):\n${_lines}")
endif()
