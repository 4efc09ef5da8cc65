# Helpers shared by the subsystem CMakeLists files.

# qel_library(<name> [DEPS <libs>...]): a static library of every .cpp in the
# calling directory but main.cpp (not its tests/ subdirectory). A directory
# without sources yet gets an interface library, so dependents still link.
function(qel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    if(ARG_DEPS)
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  qel_unity_target(${name})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# qel_program(<name> SOURCES <files>... DEPS <libs>...): one program, staged in bin/.
function(qel_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(QEL_STATIC_PROGRAMS AND QEL_HAVE_STATIC_LINK)
    target_link_options(${name} PRIVATE -static)
  endif()
  set_property(GLOBAL APPEND PROPERTY QEL_PROGRAMS ${name})
endfunction()

# Test code (the test executables and the helpers only tests use) is compiled
# without optimisation in every build type: it does little beyond calling the
# code under test, which keeps the build type's flags. The test simulator is
# the exception (tests/sim: optimised everywhere).
function(qel_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# A test executable: test code that reads GoogleTest and the test support
# header from one precompiled header, made once for all the test
# executables by qel_test_pch (tests/support; QEL_TEST_PCH). The test code's
# flags are the same in every test executable; the definitions of each
# executable's own (QEL_TEST_DATA and the like) are not used by the headers
# in it. A compiler launcher such as ccache cannot cache a compile that
# reads a precompiled header, so the default is off where one is set.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(qel_test_pch_default OFF)
else()
  set(qel_test_pch_default ON)
endif()
option(QEL_TEST_PCH "Precompile GoogleTest and the test support header for each test executable" ${qel_test_pch_default})
# Each library and test executable is compiled as a few large translation
# units (CMake's unity build, QEL_UNITY_BUILD): the standard headers, the
# headers of the code used and (for tests) GoogleTest are read and their
# templates instantiated and optimised once for a batch of files instead of
# once a file. The files of one batch therefore share a namespace scope: a
# helper that is file-local (static or in an anonymous namespace) needs a
# name no other file of the target uses, and a file's using-directive or
# macro reaches the files after it. Libraries whose files repeat such names
# list the files that may share a unit (qel_unity_groups).
option(QEL_UNITY_BUILD "Compile each library and test executable as a few large translation units" ON)
set(QEL_UNITY_BATCH 8 CACHE STRING "Source files per translation unit of a unity build")

# qel_unity_target(<target>): the target's sources are compiled in batches of
# QEL_UNITY_BATCH (unless qel_unity_groups gave it groups of its own).
function(qel_unity_target target)
  if(NOT QEL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QEL_UNITY_BATCH})
  # g++ spares a type of the main file from this warning, and in a unity
  # build no source file is the main file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# qel_unity_groups(<target> GROUP <files>... [GROUP <files>...]...): for a
# library whose files share file-local names (helpers of one name in
# several files, using-directives of different namespaces), the files that
# may share a translation unit, named relative to the calling directory.
# Each GROUP is one unit; a file in no group is compiled alone, so a new
# file builds before anyone places it. The files of a group must not define
# a file-local name twice.
function(qel_unity_groups target)
  if(NOT QEL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  set(group 0)
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "GROUP")
      math(EXPR group "${group} + 1")
    else()
      set_source_files_properties(${arg} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${target}_${group}")
    endif()
  endforeach()
endfunction()
function(qel_test_executable target)
  qel_test_code(${target})
  qel_unity_target(${target})
  if(QEL_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM qel_test_pch)
  endif()
endfunction()

# qel_unit_tests(<name> [SLOW <gtest filter>] [GROUPED <gtest filter>]
#                DEPS <libs>...): every .cpp in the calling directory's tests/
# subdirectory becomes one GoogleTest executable. The tests that SLOW matches
# carry the label "slow", which `ctest -LE slow` leaves out. The tests that
# GROUPED matches (a part of SLOW's) are one ctest case for each name
# without its trailing chip and optimisation (cmake/GTestGroups.cmake): a
# program's builds on every chip run in one process, not one process each.
# The slow tests carry a COST that starts them before the quick ones when
# ctest has no times of its own yet (a fresh clone).
function(qel_unit_tests name)
  cmake_parse_arguments(ARG "" "SLOW;GROUPED" "DEPS" ${ARGN})
  if(NOT QEL_BUILD_TESTS)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/testbin")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qel_testsupport GTest::gtest GTest::gtest_main)
  qel_test_executable(${name})
  target_compile_definitions(${name} PRIVATE
    QEL_STAGE_DIR="${QEL_STAGE_DIR}"
    QEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # Every test runs with its temporary files in the build tree's testtmp
  # directory, which the qel_files fixture checks is empty afterwards. (The
  # discovered tests' properties are one flat list: a property value must
  # hold no semicolon, so each variable has a property of its own.)
  # A slow test may take many minutes on a loaded two-core machine under
  # the sanitizers; a quick one gets five.
  set(common_properties FIXTURES_REQUIRED qel_files
    ENVIRONMENT "QOR_ERR_FILE=${QEL_STAGE_DIR}/dat/en_msgs.txt"
    ENVIRONMENT_MODIFICATION "TMPDIR=set:${QEL_TEST_TMP}")
  set(properties TIMEOUT 300 ${common_properties})
  set(slow_properties TIMEOUT 1200 ${common_properties})
  if(ARG_GROUPED)
    set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake")
    add_custom_command(TARGET ${name} POST_BUILD
      BYPRODUCTS "${ctest_file}"
      COMMAND "${CMAKE_COMMAND}" "-DTEST_EXECUTABLE=$<TARGET_FILE:${name}>"
              "-DTEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" "-DTEST_FILTER=${ARG_GROUPED}"
              "-DTEST_PROPERTIES=${slow_properties};LABELS;slow;COST;10" "-DCTEST_FILE=${ctest_file}"
              -P "${CMAKE_SOURCE_DIR}/cmake/GTestGroups.cmake"
      VERBATIM)
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_groups_include.cmake")
    file(WRITE "${include_file}"
      "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n"
      "  add_test(${name}_groups_NOT_BUILT ${name}_groups_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
    set(slow_discovered "${ARG_SLOW}-${ARG_GROUPED}")
  else()
    set(slow_discovered "${ARG_SLOW}")
  endif()
  if(ARG_SLOW)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${slow_discovered}" PROPERTIES ${slow_properties} LABELS slow COST 10)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_SLOW}" PROPERTIES ${properties})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  endif()
  # End-to-end tests run the staged programs, so the stage must be complete first.
  add_dependencies(${name} qel_stage)
endfunction()

# Copies the authored data (dat/, include/, lib/) into the staged tree.
function(qel_stage_data)
  set(outputs)
  foreach(sub dat include lib)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/${sub}" "${CMAKE_SOURCE_DIR}/${sub}/*")
    foreach(f IN LISTS files)
      if(f MATCHES "(^|/)\\.keep$")
        continue()
      endif()
      set(out "${QEL_STAGE_DIR}/${sub}/${f}")
      add_custom_command(OUTPUT "${out}"
        COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/${sub}/${f}" "${out}"
        DEPENDS "${CMAKE_SOURCE_DIR}/${sub}/${f}"
        COMMENT "Staging ${sub}/${f}" VERBATIM)
      list(APPEND outputs "${out}")
    endforeach()
    file(MAKE_DIRECTORY "${QEL_STAGE_DIR}/${sub}")
  endforeach()
  file(MAKE_DIRECTORY "${QEL_STAGE_DIR}/bin")
  add_custom_target(qel_stage_files ALL DEPENDS ${outputs})
  # qel_stage: the whole tree, programs included (every executable target but tests).
  get_property(programs GLOBAL PROPERTY QEL_PROGRAMS)
  add_custom_target(qel_stage ALL DEPENDS qel_stage_files ${programs})
endfunction()

# qel_main_program(<name> DEPS <libs>...): the program made of main.cpp in the
# calling directory, once that file exists.
function(qel_main_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/main.cpp")
    qel_program(${name} SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/main.cpp" DEPS ${ARG_DEPS})
  endif()
endfunction()

# The fixture around the whole suite: no test may leave a temporary file or
# add a file to the source tree.
function(qel_test_files_fixture)
  set(args -DTEST_TMP=${QEL_TEST_TMP} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
           -DSNAPSHOT=${CMAKE_BINARY_DIR}/testfiles.snapshot -P ${CMAKE_SOURCE_DIR}/cmake/TestFiles.cmake)
  add_test(NAME qel_files_setup COMMAND ${CMAKE_COMMAND} -DMODE=setup ${args})
  add_test(NAME qel_files_check COMMAND ${CMAKE_COMMAND} -DMODE=check ${args})
  set_tests_properties(qel_files_setup PROPERTIES FIXTURES_SETUP qel_files)
  set_tests_properties(qel_files_check PROPERTIES FIXTURES_CLEANUP qel_files)
endfunction()

# qel_generate(<name> TOOL <host target> INPUT <files>... OUTPUT <files>...
#              [ARGS <arguments>...] [DEPENDS <files>...]): a build-time
# generator step. Runs "<tool> <ARGS>... <INPUT>... <OUTPUT>..." whenever an
# input, a DEPENDS file or the tool itself changed. Relative INPUT and DEPENDS
# paths are taken from the calling source directory, relative OUTPUT paths
# from the calling build directory. Makes the target <name> and sets
# <name>_OUTPUTS in the caller to the full output paths, for add_library and
# the like.
function(qel_generate name)
  cmake_parse_arguments(ARG "" "TOOL" "INPUT;OUTPUT;ARGS;DEPENDS" ${ARGN})
  if(NOT ARG_TOOL OR NOT ARG_INPUT OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "qel_generate(${name}): TOOL, INPUT and OUTPUT are required")
  endif()
  set(inputs)
  foreach(f IN LISTS ARG_INPUT)
    cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE abs)
    list(APPEND inputs "${abs}")
  endforeach()
  set(depends)
  foreach(f IN LISTS ARG_DEPENDS)
    cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE abs)
    list(APPEND depends "${abs}")
  endforeach()
  set(outputs)
  foreach(f IN LISTS ARG_OUTPUT)
    cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" OUTPUT_VARIABLE abs)
    list(APPEND outputs "${abs}")
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND "$<TARGET_FILE:${ARG_TOOL}>" ${ARG_ARGS} ${inputs} ${outputs}
    DEPENDS ${ARG_TOOL} ${inputs} ${depends}
    COMMENT "Generating ${name}"
    VERBATIM)
  add_custom_target(${name} DEPENDS ${outputs})
  set(${name}_OUTPUTS ${outputs} PARENT_SCOPE)
endfunction()
