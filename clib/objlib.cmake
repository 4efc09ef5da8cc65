# Builds one object library of the C library: each source compiled alone by
# the driver (-C), so that the linker takes from the library only the modules
# a program needs, then all objects put into the library by the librarian.
# The modules are compiled without the C library: a call to another library
# function stays a reference that the linker resolves from this library.
# Any chip of the family will do: the library code reads no chip macro.
# The sources are the staged copies, named relative to the staged library
# directory (ctype/isalnum.c, ../include/ctype.h), so the objects name them
# by their place in the installed tree, not by the tree they were built in.
#   cmake -DKORRIN=<korrin> -DZEMLOR=<zemlor> -DLIBRARY=<.lib> -DWORK=<dir>
#         -DCHIP=<chip> -DOPTIONS=<driver options> -DSOURCE_DIR=<staged lib>
#         -DSOURCES=<files relative to it> -P objlib.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(objects)
set(left_out)
set(stack_use)
foreach(source IN LISTS SOURCES)
  get_filename_component(stem "${source}" NAME_WE)
  execute_process(COMMAND "${KORRIN}" --chip=${CHIP} -Q --warn=3 --runtime=default,-clib ${OPTIONS} -C "-O${WORK}/${stem}.obj"
                          "--objdir=${WORK}" --nodel -I../include "${source}"
                  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    # A module that only the whole program can compile (on Qel12, a frame
    # bigger than the free part of a bank, which a library module cannot
    # share with the program's) stays in the p-code library alone; any other
    # failure is a fault.
    if(out MATCHES "\\((1359|1360)\\)")
      list(APPEND left_out "${stem}")
      continue()
    endif()
    message(FATAL_ERROR "compiling ${source} failed:\n${out}")
  endif()
  list(APPEND objects "${stem}.obj")
  # The hardware-stack figures of the module: each function's own use and
  # its calls (in this module or another), for the whole-program depth of a
  # program linked against the library (the figure of the program's own
  # module counts a call of a library function as one level).
  file(STRINGS "${WORK}/${stem}.as" lines REGEX "^(\tFNCALL\t|;;   stack use )")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\tFNCALL\t([^,]+),(.+)$")
      string(APPEND stack_use "call ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
    elseif(line MATCHES "   stack use ([^ ]+) ([0-9]+)$")
      string(APPEND stack_use "use ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
endforeach()
file(WRITE "${WORK}/left-out.txt" "${left_out}\n")
file(WRITE "${WORK}/stack-use.txt" "${stack_use}")
get_filename_component(name "${LIBRARY}" NAME)
file(REMOVE "${WORK}/${name}")
execute_process(COMMAND "${ZEMLOR}" r "${name}" ${objects} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the librarian failed on ${name}")
endif()
# Put in place whole: a library left half-copied under its name would be
# taken for a good one.
get_filename_component(libdir "${LIBRARY}" DIRECTORY)
file(MAKE_DIRECTORY "${libdir}")
file(COPY_FILE "${WORK}/${name}" "${LIBRARY}.new")
file(RENAME "${LIBRARY}.new" "${LIBRARY}")
