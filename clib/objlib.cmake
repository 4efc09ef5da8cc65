# Builds one object library of the C library: each source compiled alone by
# the driver (-C), so that the linker takes from the library only the modules
# a program needs, then all objects put into the library by the librarian.
#   cmake -DKORRIN=<korrin> -DZEMLOR=<zemlor> -DLIBRARY=<.lib> -DWORK=<dir>
#         -DOPTIONS=<driver options> -DSOURCES=<files> -P objlib.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(objects)
foreach(source IN LISTS SOURCES)
  get_filename_component(stem "${source}" NAME_WE)
  execute_process(COMMAND "${KORRIN}" --chip=QL14C80 -Q --warn=3 ${OPTIONS} -C "-O${WORK}/${stem}.obj"
                          "--objdir=${WORK}" "${source}"
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "compiling ${source} failed")
  endif()
  list(APPEND objects "${stem}.obj")
endforeach()
get_filename_component(name "${LIBRARY}" NAME)
file(REMOVE "${WORK}/${name}")
execute_process(COMMAND "${ZEMLOR}" r "${name}" ${objects} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the librarian failed on ${name}")
endif()
file(COPY_FILE "${WORK}/${name}" "${LIBRARY}")
