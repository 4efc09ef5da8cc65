# Registers the tests of a GoogleTest executable that a filter selects as
# ctest cases of several tests each: one case for all the tests whose names
# differ only in a trailing chip and optimisation (".../accum24_QL12C20_opt"
# and ".../accum24_QL14C80_noopt" are the case ".../accum24"). Run after each
# build of the executable; writes the ctest file that the directory includes.
#   cmake -DTEST_EXECUTABLE=<exe> -DTEST_WORKING_DIR=<dir> -DTEST_FILTER=<gtest filter>
#         -DTEST_PROPERTIES=<property;value;...> -DCTEST_FILE=<file> -P GTestGroups.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests "--gtest_filter=${TEST_FILTER}"
                WORKING_DIRECTORY "${TEST_WORKING_DIR}" TIMEOUT 60
                RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n${listing}${errors}")
endif()

# Only suite lines ("Suite.") and test lines ("  Name") count; a test line's
# parameter comment goes, and with it any character a list would misread.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[^A-Za-z0-9_/.\n ]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(groups)
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+\\.)$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$" AND NOT suite STREQUAL "")
    set(test "${suite}${CMAKE_MATCH_1}")
    string(REGEX REPLACE "_[A-Z0-9]+_(no)?opt$" "" group "${test}")
    string(MD5 key "${group}")
    if(NOT DEFINED "members_${key}")
      list(APPEND groups "${group}")
      set("members_${key}" "${test}")
    else()
      string(APPEND "members_${key}" ":${test}")
    endif()
  endif()
endforeach()

set(properties "")
foreach(value IN LISTS TEST_PROPERTIES)
  string(APPEND properties " [==[${value}]==]")
endforeach()
set(content "")
foreach(group IN LISTS groups)
  string(MD5 key "${group}")
  string(APPEND content
    "add_test([==[${group}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${members_${key}}]==])\n"
    "set_tests_properties([==[${group}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]${properties})\n")
endforeach()
# Written whole, so that ctest never reads half a file.
file(WRITE "${CTEST_FILE}.new" "${content}")
file(RENAME "${CTEST_FILE}.new" "${CTEST_FILE}")
