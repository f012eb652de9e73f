# Runs a program's gdb walkthrough and checks, against what the debugger sees
# in the running program, what no captured output can show: that the address
# the program prints is the address of valor and the value of ptr, and, for
# pointer_write_demo, that valor goes from 10 to 45 right after the store
# through ptr, not after some other store.
#
#   cmake -DGDB=gdb -DPROGRAM=path -DWALKTHROUGH=walkthrough.gdb -DSOURCE=main.cpp
#         -DDEMO=pointer_write_demo|pointer_read_demo -P walkthrough.cmake
execute_process(
  COMMAND "${GDB}" -q -batch -nx -x "${WALKTHROUGH}" "${PROGRAM}"
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE result)
set(faults "")
if(NOT result EQUAL 0 OR err MATCHES "Error in sourced command file")
  list(APPEND faults "gdb failed (${result}): ${err}")
endif()

# gdb writes a pointer as "$1 = (int32_t *) 0x7fffffffe53c"; the program
# writes the same digits without the 0x.
set(pointer "\\([^)\n]*\\*\\) 0x([0-9a-f]+)\n")
if(out MATCHES "\\$1 = ${pointer}")
  set(address_of_valor ${CMAKE_MATCH_1})
endif()
if(out MATCHES "\\$2 = ${pointer}")
  set(value_of_ptr ${CMAKE_MATCH_1})
endif()
if(NOT address_of_valor OR NOT address_of_valor STREQUAL value_of_ptr)
  list(APPEND faults "gdb shows &valor = ${address_of_valor}, ptr = ${value_of_ptr}")
endif()

if(DEMO STREQUAL "pointer_write_demo")
  if(NOT out MATCHES "\\$3 = 10\n\\$4 = 10\n")
    list(APPEND faults "gdb does not show valor and *ptr as 10 once both are set")
  endif()
  if(NOT out MATCHES "End\\. valor ([0-9a-f]+) \nEnd\\. ponteiro ([0-9a-f]+) \n"
     OR NOT CMAKE_MATCH_1 STREQUAL address_of_valor OR NOT CMAKE_MATCH_2 STREQUAL address_of_valor)
    list(APPEND faults "the program printed ${CMAKE_MATCH_1} and ${CMAKE_MATCH_2}, where gdb sees valor at ${address_of_valor}")
  endif()

  # Where the watchpoint stopped: the line that runs next.
  if(out MATCHES "Old value = 10\nNew value = 45\nmain \\(\\) at [^\n]*:([0-9]+)\n")
    set(stop_line ${CMAKE_MATCH_1})
  else()
    list(APPEND faults "the watchpoint on valor did not see 10 become 45 in main")
  endif()
  # The first line of code after the store through ptr.
  file(READ "${SOURCE}" source)
  string(FIND "${source}" "*ptr = 45;" store_at)
  if(store_at EQUAL -1)
    list(APPEND faults "${SOURCE} has no store through ptr")
  else()
    string(SUBSTRING "${source}" 0 ${store_at} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines line)
    string(SUBSTRING "${source}" ${store_at} -1 rest)
    string(FIND "${rest}" "\n" end)
    set(text "")
    while(NOT end EQUAL -1 AND text MATCHES "^[ \t]*(//[^\n]*)?$")
      math(EXPR line "${line} + 1")
      math(EXPR next "${end} + 1")
      string(SUBSTRING "${rest}" ${next} -1 rest)
      string(FIND "${rest}" "\n" end)
      string(SUBSTRING "${rest}" 0 ${end} text)
    endwhile()
    math(EXPR line "${line} + 1")
    if(NOT stop_line EQUAL line)
      list(APPEND faults "the watchpoint stopped before line ${stop_line}, not right after the store through ptr (before line ${line})")
    endif()
  endif()
else()
  if(NOT out MATCHES "\\$3 = 7\n")
    list(APPEND faults "gdb does not show *ptr as 7")
  endif()
  if(NOT out MATCHES "([0-9a-f]+)\n 7\\[Inferior 1 [^\n]* exited normally\\]"
     OR NOT CMAKE_MATCH_1 STREQUAL address_of_valor)
    list(APPEND faults "the program printed ${CMAKE_MATCH_1}, where gdb sees valor at ${address_of_valor}")
  endif()
endif()

if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "${WALKTHROUGH}:\n  ${faults}\ngdb's output:\n${out}")
endif()
