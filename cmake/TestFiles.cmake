# Guards the test suite against files left behind.
#   cmake -DMODE=setup|check -DTEST_TMP=<dir> -DSOURCE_DIR=<dir> -DSNAPSHOT=<file> -P TestFiles.cmake
# setup: empties the temporary directory the tests run with (TMPDIR) and notes
#        the untracked files of the source tree;
# check: fails when anything is left in the temporary directory or when the
#        suite added a file to the source tree.
cmake_minimum_required(VERSION 3.25)

find_program(GIT git)
function(source_tree_state out)
  set(state "")
  if(GIT AND EXISTS "${SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain=v1 --untracked-files=all
                    OUTPUT_VARIABLE state ERROR_QUIET)
  endif()
  set(${out} "${state}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "setup")
  file(REMOVE_RECURSE "${TEST_TMP}")
  file(MAKE_DIRECTORY "${TEST_TMP}")
  source_tree_state(state)
  file(WRITE "${SNAPSHOT}" "${state}")
elseif(MODE STREQUAL "check")
  set(failed FALSE)
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${TEST_TMP}" "${TEST_TMP}/*")
  if(left)
    list(JOIN left "\n  " text)
    message(SEND_ERROR "the tests left files in ${TEST_TMP}:\n  ${text}")
    set(failed TRUE)
  endif()
  if(EXISTS "${SNAPSHOT}")
    file(READ "${SNAPSHOT}" before)
    source_tree_state(after)
    if(NOT before STREQUAL after)
      message(SEND_ERROR "the tests changed the source tree:\nbefore:\n${before}\nafter:\n${after}")
      set(failed TRUE)
    endif()
  endif()
  if(NOT failed)
    message(STATUS "no file left behind")
  endif()
else()
  message(FATAL_ERROR "MODE must be setup or check")
endif()
