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
  # The store through ptr: the one line whose statement is exactly that,
  # comments and blanks aside, and the first line of code after it, where
  # gdb stops once the store has run.
  file(READ "${SOURCE}" source)
  set(line 0)
  set(stores "")
  set(after_store "")
  while(NOT source STREQUAL "")
    string(FIND "${source}" "\n" end)
    if(end EQUAL -1)
      set(text "${source}")
      set(source "")
    else()
      string(SUBSTRING "${source}" 0 ${end} text)
      math(EXPR next "${end} + 1")
      string(SUBSTRING "${source}" ${next} -1 source)
    endif()
    math(EXPR line "${line} + 1")
    string(REGEX REPLACE "//.*$" "" code "${text}")
    string(STRIP "${code}" code)
    if(code STREQUAL "*ptr = 45;")
      list(APPEND stores ${line})
      set(after_store "")
    elseif(stores AND NOT after_store AND NOT code STREQUAL "")
      set(after_store ${line})
    endif()
  endwhile()
  list(LENGTH stores count)
  if(NOT count EQUAL 1)
    list(APPEND faults "${SOURCE} has ${count} lines that are the store through ptr, '*ptr = 45;', not one")
  elseif(NOT stop_line STREQUAL after_store)
    list(APPEND faults "the watchpoint stopped before line ${stop_line}, not right after the store through ptr on line ${stores} (before line ${after_store})")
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
