# Builds one object library of the C library: each source compiled alone by
# the driver (-C), so that the linker takes from the library only the modules
# a program needs, then all objects put into the library by the librarian.
# The modules are compiled without the C library: a call to another library
# function stays a reference that the linker resolves from this library.
# Any chip of the family will do: the library code reads no chip macro.
#   cmake -DKORRIN=<korrin> -DZEMLOR=<zemlor> -DLIBRARY=<.lib> -DWORK=<dir>
#         -DCHIP=<chip> -DOPTIONS=<driver options> -DSOURCES=<files> -P objlib.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(objects)
set(left_out)
foreach(source IN LISTS SOURCES)
  get_filename_component(stem "${source}" NAME_WE)
  execute_process(COMMAND "${KORRIN}" --chip=${CHIP} -Q --warn=3 --runtime=default,-clib ${OPTIONS} -C "-O${WORK}/${stem}.obj"
                          "--objdir=${WORK}" "${source}"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    # A module that only the whole program can compile (a call through a
    # function pointer it is given; on Qel12, a frame bigger than the free
    # part of a bank, which a library module cannot share with the
    # program's) stays in the p-code library alone; any other failure is a
    # fault.
    if(out MATCHES "\\((3916|1359|1360)\\)")
      list(APPEND left_out "${stem}")
      continue()
    endif()
    message(FATAL_ERROR "compiling ${source} failed:\n${out}")
  endif()
  list(APPEND objects "${stem}.obj")
endforeach()
file(WRITE "${WORK}/left-out.txt" "${left_out}\n")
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
