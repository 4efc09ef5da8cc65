# Every header of the C library compiles under the preprocessor and the
# parser alone, twice in a row (include guards), and together with all the
# others in both orders, for a chip of each family and both double sizes,
# without a message. setjmp.h must stop the compilation with its #error.
# With EACH_FAMILY_ONCE (the sanitizer build, which checks the toolchain's
# programs rather than the headers) each family compiles them once, the
# 32-bit double and float on the Qel14E chip.
#   cmake -DKORRIN=<korrin> -DINCLUDE=<include directory> -DWORK=<dir> [-DEACH_FAMILY_ONCE=1] -P headers.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB headers RELATIVE "${INCLUDE}" "${INCLUDE}/*.h")
list(REMOVE_ITEM headers setjmp.h)
list(SORT headers)
list(APPEND headers qelchip.h)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(sources)
foreach(h IN LISTS headers)
  string(MAKE_C_IDENTIFIER "${h}" id)
  # A declaration after the includes keeps the unit from being empty.
  file(WRITE "${WORK}/h_${id}.c" "#include <${h}>\n#include <${h}>\nint h_${id};\n")
  list(APPEND sources "h_${id}.c")
endforeach()
set(all "")
foreach(h IN LISTS headers)
  string(APPEND all "#include <${h}>\n")
endforeach()
file(WRITE "${WORK}/all_forward.c" "${all}int all_forward;\n")
list(REVERSE headers)
set(all "")
foreach(h IN LISTS headers)
  string(APPEND all "#include <${h}>\n")
endforeach()
file(WRITE "${WORK}/all_backward.c" "${all}int all_backward;\n")
list(APPEND sources all_forward.c all_backward.c)

set(failed FALSE)
function(compile label expect_ok)
  execute_process(COMMAND "${KORRIN}" ${ARGN} -Q --output=lpp -Ocheck.lpp
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expect_ok AND (NOT status EQUAL 0 OR NOT text STREQUAL ""))
    message(SEND_ERROR "${label}: status ${status}\n${text}")
    set(failed TRUE PARENT_SCOPE)
  elseif(NOT expect_ok AND (status EQUAL 0 OR NOT text MATCHES "setjmp"))
    message(SEND_ERROR "${label}: expected the #error of setjmp.h, got status ${status}\n${text}")
    set(failed TRUE PARENT_SCOPE)
  endif()
  file(REMOVE "${WORK}/check.lpp")
endfunction()

if(EACH_FAMILY_ONCE)
  set(configs "--chip=QL12C20" "--chip=QL14C80" "--chip=QL14EC13|--double=32|--float=32")
else()
  set(configs "--chip=QL12C20" "--chip=QL14C80" "--chip=QL14EC13" "--chip=QL14C80|--double=32"
              "--chip=QL14EC13|--double=32|--float=32")
endif()
foreach(config IN LISTS configs)
  string(REPLACE "|" ";" config "${config}")
  compile("${config}" TRUE ${config} ${sources})
endforeach()
file(WRITE "${WORK}/setjmp_use.c" "#include <setjmp.h>\nint x;\n")
compile("setjmp.h" FALSE --chip=QL14C80 setjmp_use.c)

file(REMOVE_RECURSE "${WORK}")
if(failed)
  message(FATAL_ERROR "header check failed")
endif()
