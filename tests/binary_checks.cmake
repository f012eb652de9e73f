# Checks what a built ELF program asks of the system when it starts:
# the C library and nothing else, a position-independent executable, read-only
# relocations resolved up front, a stack that cannot run code and, in optimised
# builds, libc's fortified printf.
#
#   cmake -DREADELF=readelf -DPROGRAM=path [-DFORTIFIED=ON] [-DSANITIZED=ON] -P binary_checks.cmake
#
# SANITIZED: the sanitizer runtimes are libraries of their own, so the
# one-library check does not apply.

function(read_elf option out)
  execute_process(
    COMMAND "${READELF}" -W ${option} "${PROGRAM}"
    OUTPUT_VARIABLE text
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${READELF} ${option} ${PROGRAM} failed: ${result}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_elf(--file-header header)
read_elf(--program-headers segments)
read_elf(--dynamic dynamic)
read_elf(--dyn-syms symbols)

set(faults "")
if(NOT SANITIZED)
  string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
  if(NOT needed MATCHES "^Shared library: \\[libc\\.so[.0-9]*\\]$")
    list(APPEND faults "loads more than the C library: ${needed}")
  endif()
endif()
if(NOT header MATCHES "Type: +DYN")
  list(APPEND faults "not a position-independent executable")
endif()
if(NOT segments MATCHES "GNU_RELRO")
  list(APPEND faults "no read-only relocations (-z relro)")
endif()
if(NOT dynamic MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW" AND NOT dynamic MATCHES "\\(FLAGS_1\\)[^\n]* NOW")
  list(APPEND faults "symbols not bound at start-up (-z now)")
endif()
if(NOT segments MATCHES "GNU_STACK[^\n]* RW  ")
  list(APPEND faults "stack not marked non-executable")
endif()
if(FORTIFIED AND NOT symbols MATCHES "__printf_chk")
  list(APPEND faults "printf not fortified (_FORTIFY_SOURCE)")
endif()

if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "${PROGRAM}:\n  ${faults}")
endif()
