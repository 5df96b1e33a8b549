# What is built for one system only, and the test build for Windows.
#
# Test sources follow the rule of src/platform: a file with "windows" in its
# name is built only for Windows, one with "posix" only elsewhere.
#
# A cross build for Windows (cmake/mingw-w64.cmake) builds GoogleTest from
# its sources (Debian's googletest package, /usr/src/googletest) and leaves
# out the tests that need POSIX: the end-to-end tests, which run the program
# on a pseudo-terminal and in child processes, and every test source that
# uses POSIX headers or calls. scripts/windows runs the rest under Wine.

# The benchmark's board maker drives the program through POSIX calls.
if(WIN32 AND TARGET make_bench_board)
  set_property(TARGET make_bench_board PROPERTY EXCLUDE_FROM_ALL TRUE)
endif()

# The version resource of keldrix.exe, file and product version from
# project(): "0.28" is 0,28,0,0.
if(WIN32)
  enable_language(RC)
  set(_keldrix_rc_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
  foreach(_part IN ITEMS "${PROJECT_VERSION_PATCH}" "${PROJECT_VERSION_TWEAK}")
    if(_part STREQUAL "")
      set(_part 0)
    endif()
    list(APPEND _keldrix_rc_parts ${_part})
  endforeach()
  list(JOIN _keldrix_rc_parts "," KELDRIX_RC_VERSION)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/keldrix.rc.in ${PROJECT_BINARY_DIR}/keldrix.rc @ONLY)
  target_sources(keldrix PRIVATE ${PROJECT_BINARY_DIR}/keldrix.rc)
endif()

if(NOT KELDRIX_TESTS OR NOT TARGET keldrix_tests)
  return()
endif()

get_target_property(_keldrix_test_sources keldrix_tests SOURCES)
if(WIN32)
  set(_keldrix_other_system "/tests/(.*/)?[^/]*posix[^/]*\\.cc$")
else()
  set(_keldrix_other_system "/tests/(.*/)?[^/]*windows[^/]*\\.cc$")
endif()
set(_keldrix_left_out ${_keldrix_test_sources})
list(FILTER _keldrix_left_out INCLUDE REGEX "${_keldrix_other_system}")
list(FILTER _keldrix_test_sources EXCLUDE REGEX "${_keldrix_other_system}")

if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  set_property(TARGET keldrix_tests PROPERTY SOURCES ${_keldrix_test_sources})
  return()
endif()

# What only POSIX has: processes, pseudo-terminals, its headers, memory streams.
set(_keldrix_posix_only
    "#include <(unistd|pty|poll|termios|dirent|sys/[a-z_]+)\\.h>|open_memstream|mkdtemp|fork[ ]*\\(")
set(_keldrix_windows_sources "")
foreach(_source IN LISTS _keldrix_test_sources)
  file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR} ${_source})
  set(_posix FALSE)
  if(_relative MATCHES "^tests/e2e/" OR _relative STREQUAL "tests/support/run_binary.cc")
    set(_posix TRUE)
  else()
    file(STRINGS ${_source} _posix_lines REGEX "${_keldrix_posix_only}")
    if(_posix_lines)
      set(_posix TRUE)
    endif()
  endif()
  if(_posix)
    list(APPEND _keldrix_left_out ${_source})
  else()
    list(APPEND _keldrix_windows_sources ${_source})
  endif()
endforeach()
set_property(TARGET keldrix_tests PROPERTY SOURCES ${_keldrix_windows_sources})
list(TRANSFORM _keldrix_left_out REPLACE "^${PROJECT_SOURCE_DIR}/" "")
list(JOIN _keldrix_left_out "\n  " _left_out_text)
message(STATUS "Windows tests: left out as POSIX-only:\n  ${_left_out_text}")

# libutil (openpty) serves the pseudo-terminal tests only.
get_target_property(_keldrix_test_libraries keldrix_tests LINK_LIBRARIES)
list(REMOVE_ITEM _keldrix_test_libraries util)
set_property(TARGET keldrix_tests PROPERTY LINK_LIBRARIES ${_keldrix_test_libraries})

set(KELDRIX_GTEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources for the Windows test build")
if(NOT EXISTS ${KELDRIX_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources at ${KELDRIX_GTEST_SOURCE_DIR} "
                      "(Debian: apt-get install googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KELDRIX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest is not ours to hold to our warnings.
foreach(_target gtest gtest_main)
  set_property(TARGET ${_target} PROPERTY COMPILE_OPTIONS -w)
endforeach()

# One CTest entry for the whole executable, run with the emulator (Wine)
# when the toolchain found one.
add_test(NAME keldrix_tests COMMAND keldrix_tests)
