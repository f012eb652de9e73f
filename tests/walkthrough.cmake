# Runs a program's gdb walkthrough and checks, against what the debugger sees
# in the running program, what no captured output can show: that the address
# the program prints is the address of valor and the value of ptr, that valor
# is a signed 32-bit integer whose four bytes hold 10 (or 7) in the machine's
# byte order, and, for pointer_write_demo, that valor goes from 10 to 45 right
# after the store through ptr, not after some other store.
#
#   cmake -DGDB=gdb -DPROGRAM=path -DWALKTHROUGH=walkthrough.gdb -DSOURCE=main.cpp
#         -DDEMO=pointer_write_demo|pointer_read_demo -DBYTE_ORDER=little|big -DWORK=dir
#         [-DQEMU=qemu-ARCH -DSYSROOT=/usr/TRIPLET]
#         [-DWINE=wine -DWINE_PREFIX=dir -DGDBSERVER=gdbserver.exe]
#         -P walkthrough.cmake
#
# Natively gdb starts the program. Under qemu-user or wine it connects to the
# program, which waits for it: qemu-user's own gdb stub, reached through a
# socket in WORK, or wine running gdbserver on a loopback port it picks. The
# program's output then goes to the emulator's output, a file in WORK. Only
# that connection is added to the learner's walkthrough, and under qemu-user,
# which has no hardware watchpoints, the watchpoint on valor becomes a
# software one on its four bytes.
# gdb's text is read below: in the C locale, whatever the caller's (a
# Brazilian lab's is pt_BR). The program prints the same in every locale.
set(ENV{LC_ALL} C)
foreach(path IN ITEMS PROGRAM WALKTHROUGH SOURCE)
  get_filename_component(${path} "${${path}}" ABSOLUTE)
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(walkthrough "${WALKTHROUGH}")
set(connect "")
set(program_output "")
# What connects gdb to its target is a shell script in WORK, started from gdb.
if(QEMU)
  file(READ "${WALKTHROUGH}" text)
  string(REPLACE "\nwatch valor\n" "\nwatch -location valor\n" text "${text}")
  set(walkthrough "${WORK}/walkthrough.gdb")
  file(WRITE "${walkthrough}" "${text}")
  # A path relative to WORK: a socket's full path may be too long to bind.
  file(WRITE "${WORK}/start.sh"
       "(timeout -s KILL 60 '${QEMU}' -g gdb.sock -L '${SYSROOT}' -E LD_LIBRARY_PATH=/lib '${PROGRAM}' "
       "</dev/null >program.out 2>emulator.err &)\n")
  # The socket is there a moment before qemu listens on it, and gdb's CLI
  # cannot try again after an error: its Python does, for a bounded time.
  file(WRITE "${WORK}/connect.py"
       "import time\n"
       "deadline = time.monotonic() + 20\n"
       "while True:\n"
       "    try:\n"
       "        gdb.execute('target remote gdb.sock')\n"
       "        break\n"
       "    except gdb.error:\n"
       "        if time.monotonic() > deadline:\n"
       "            raise\n"
       "        time.sleep(0.05)\n")
  set(connect -ex "set sysroot ${SYSROOT}" -ex "set can-use-hw-watchpoints 0" -ex "shell sh start.sh"
              -ex "source connect.py")
  set(program_output "${WORK}/program.out")
elseif(WINE)
  # gdb reads the libraries it is shown through the prefix's drive C.
  file(MAKE_DIRECTORY "${WORK}/sysroot")
  file(CREATE_LINK "${WINE_PREFIX}/drive_c" "${WORK}/sysroot/C" SYMBOLIC)
  get_filename_component(folder "${PROGRAM}" DIRECTORY)
  get_filename_component(name "${PROGRAM}" NAME)
  # gdbserver serves this one program, once, on a port it picks and prints.
  file(WRITE "${WORK}/start.sh"
       "(cd '${folder}' && exec timeout -s KILL 60 env WINEPREFIX='${WINE_PREFIX}' WINEDEBUG=-all "
       "'${WINE}' '${GDBSERVER}' localhost:0 '${name}' </dev/null >'${WORK}/program.out' 2>'${WORK}/gdbserver.err' &)\n"
       "i=0\n"
       "until grep -q 'Listening on port' gdbserver.err 2>/dev/null || [ $i -ge 400 ]; do sleep 0.05; i=$((i + 1)); done\n"
       "sed -n 's/.*Listening on port \\([0-9]*\\).*/target remote localhost:\\1/p' gdbserver.err >connect.gdb\n")
  set(connect -ex "set sysroot ${WORK}/sysroot" -ex "shell sh start.sh" -ex "source connect.gdb")
  set(program_output "${WORK}/program.out")
endif()

execute_process(
  COMMAND "${GDB}" -q -batch -nx -iex "set debuginfod enabled off" ${connect} -x "${walkthrough}" "${PROGRAM}"
  WORKING_DIRECTORY "${WORK}"
  INPUT_FILE /dev/null
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE result
  TIMEOUT 50)
file(REMOVE "${WORK}/gdb.sock")
set(printed "${out}")
if(program_output)
  set(printed "")
  if(EXISTS "${program_output}")
    file(READ "${program_output}" printed)
    string(REPLACE "\r\n" "\n" printed "${printed}")
  endif()
endif()

set(faults "")
if(NOT result EQUAL 0 OR err MATCHES "Error in sourced command file")
  list(APPEND faults "gdb failed (${result}): ${err}")
endif()
if(NOT out MATCHES "\\[Inferior 1 [^\n]* exited normally\\]")
  list(APPEND faults "the program did not run to its end under gdb")
endif()

# gdb writes a pointer as "$1 = (int32_t *) 0x7fffffffe53c"; the program
# writes the same digits without the 0x.
set(pointer "\\(int32_t \\*\\) 0x([0-9a-f]+)\n")
if(out MATCHES "\\$1 = ${pointer}")
  set(address_of_valor ${CMAKE_MATCH_1})
endif()
if(out MATCHES "\\$2 = ${pointer}")
  set(value_of_ptr ${CMAKE_MATCH_1})
endif()
if(NOT address_of_valor OR NOT address_of_valor STREQUAL value_of_ptr)
  list(APPEND faults "gdb shows &valor = ${address_of_valor}, ptr = ${value_of_ptr}")
endif()
if(NOT out MATCHES "\\$3 = \\(int32_t \\*\\*\\) 0x([0-9a-f]+)\n" OR CMAKE_MATCH_1 STREQUAL address_of_valor)
  list(APPEND faults "gdb does not show ptr at an address of its own")
endif()

# bytes_of(NUMBER VAR): the four bytes of a small NUMBER as x/4xb shows them
# at valor's address, lowest address first, in this machine's byte order.
function(bytes_of number var)
  set(low "0x${number}")
  if(BYTE_ORDER STREQUAL "big")
    set(bytes "0x00\t0x00\t0x00\t${low}")
  else()
    set(bytes "${low}\t0x00\t0x00\t0x00")
  endif()
  set(${var} "0x${address_of_valor}:\t${bytes}\n" PARENT_SCOPE)
endfunction()

if(DEMO STREQUAL "pointer_write_demo")
  set(first 10)
  set(first_hex 0a)
  set(sizeof 6)
else()
  set(first 7)
  set(first_hex 07)
  set(sizeof 5)
endif()
if(NOT out MATCHES "type = int32_t\ntype = int\n\\$${sizeof} = 4\n")
  list(APPEND faults "gdb does not show valor as an int32_t, an int of four bytes")
endif()
bytes_of(${first_hex} bytes)
string(FIND "${out}" "${bytes}" at)
if(at EQUAL -1)
  list(APPEND faults "gdb does not show valor's bytes as ${bytes} (${BYTE_ORDER}-endian ${first})")
endif()

if(DEMO STREQUAL "pointer_write_demo")
  if(NOT out MATCHES "\\$4 = 10\n\\$5 = 10\n")
    list(APPEND faults "gdb does not show valor and *ptr as 10 once both are set")
  endif()
  if(NOT printed MATCHES "End\\. valor ([0-9a-f]+) \nEnd\\. ponteiro ([0-9a-f]+) \n"
     OR NOT CMAKE_MATCH_1 STREQUAL address_of_valor OR NOT CMAKE_MATCH_2 STREQUAL address_of_valor)
    list(APPEND faults "the program printed ${CMAKE_MATCH_1} and ${CMAKE_MATCH_2}, where gdb sees valor at ${address_of_valor}")
  endif()
  bytes_of(2d bytes)
  if(NOT out MATCHES "\\$7 = 45\n\\$8 = 45\n\\$9 = ${pointer}" OR NOT CMAKE_MATCH_1 STREQUAL address_of_valor)
    list(APPEND faults "gdb does not show valor and *ptr as 45 after the store, with ptr unchanged")
  endif()
  string(FIND "${out}" "${bytes}" at)
  if(at EQUAL -1)
    list(APPEND faults "gdb does not show valor's bytes as ${bytes} after the store (${BYTE_ORDER}-endian 45)")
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
  if(NOT out MATCHES "\\$4 = 7\n")
    list(APPEND faults "gdb does not show *ptr as 7")
  endif()
  # Natively the program's text ends where gdb says it has exited.
  if(NOT printed MATCHES "(^|\n)([0-9a-f]+)\n 7(\\[Inferior 1 |$)" OR NOT CMAKE_MATCH_2 STREQUAL address_of_valor)
    list(APPEND faults "the program printed ${CMAKE_MATCH_2}, where gdb sees valor at ${address_of_valor}")
  endif()
endif()

if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "${WALKTHROUGH}:\n  ${faults}\ngdb's output:\n${out}\nThe program's output:\n${printed}")
endif()
