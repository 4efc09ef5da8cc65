# The staged p-code libraries define the names the code generator and the
# driver ask for: the run-time routines of the code rules, the library
# functions, and the EEPROM routines in the EEPROM libraries.
#   cmake -DZEMLOR=<zemlor> -DLIBDIR=<staged lib directory> -P contents.cmake
cmake_minimum_required(VERSION 3.25)

set(failed FALSE)
function(expect library)
  execute_process(COMMAND "${ZEMLOR}" t "${LIBDIR}/${library}" RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${library}: the librarian cannot list it: ${err}")
    set(failed TRUE PARENT_SCOPE)
    return()
  endif()
  foreach(name IN LISTS ARGN)
    string(REGEX MATCH "\n +D ${name}\n" found "\n${out}\n")
    if(NOT found)
      message(SEND_ERROR "${library} does not define ${name}")
      set(failed TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

function(absent library)
  execute_process(COMMAND "${ZEMLOR}" t "${LIBDIR}/${library}" OUTPUT_VARIABLE out)
  foreach(name IN LISTS ARGN)
    string(REGEX MATCH "\n +D ${name}\n" found "\n${out}\n")
    if(found)
      message(SEND_ERROR "${library} defines ${name}, which belongs to the other double size")
      set(failed TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

set(integer)
foreach(size b w t l)
  list(APPEND integer ___${size}mul ___a${size}div ___l${size}div ___a${size}mod ___l${size}mod
                      ___${size}shl ___a${size}shr ___l${size}shr)
endforeach()
macro(float_routines form out)
  set(${out} ___${form}add ___${form}sub ___${form}mul ___${form}div ___${form}ge ___${form}eq)
  foreach(class a l)
    foreach(size b w t l)
      list(APPEND ${out} ___${class}${size}to${form} ___${form}to${class}${size})
    endforeach()
  endforeach()
endmacro()
float_routines(ft ft_routines)
float_routines(fl fl_routines)
set(functions _memcpy _memset _memmove _memcmp _strlen _strcpy _strcmp _strchr _strstr _strtok
              _atoi _atol _strtol _strtoul _abs _labs _div _ldiv _rand _srand _qsort _bsearch
              _isdigit _isalpha _toupper _tolower _printf _sprintf _puts _putchar _errno
              _fabs _floor _sqrt _atof)

expect(zvqel--c.lpp ${integer} ${ft_routines} ${functions})
absent(zvqel--c.lpp ${fl_routines} ___fttofl ___fltoft)
expect(zvqel-dc.lpp ${integer} ${ft_routines} ${fl_routines} ___fttofl ___fltoft ${functions})
expect(qeleep-p.lpp _eeprom_read _eeprom_write)
expect(qeleep14e-p.lpp _eeprom_read _eeprom_write)
expect(qeleep12-p.lpp _eeprom_read _eeprom_write)
# The object libraries of each family (when built) hold the run-time
# routines of their double size and the functions that compile alone
# (qsort and bsearch too: they call back through the program's table;
# strtoul and its digit reader, modules of their own).
set(object_functions _abs _labs _isdigit _isalpha _toupper _tolower _fabs _floor _qsort _bsearch _strtoul ___strtoul)
foreach(family qel12 qel14 qel14e)
  if(EXISTS "${LIBDIR}/${family}/zvqel--c.lib")
    expect(${family}/zvqel--c.lib ${integer} ${ft_routines} ${object_functions})
    absent(${family}/zvqel--c.lib ${fl_routines} ___fttofl ___fltoft)
    expect(${family}/zvqel-dc.lib ${integer} ${ft_routines} ${fl_routines} ___fttofl ___fltoft ${object_functions})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "library contents check failed")
endif()
