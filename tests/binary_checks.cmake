# Checks what a built ELF program asks of the system when it starts:
# the C library and nothing else, a position-independent executable, read-only
# relocations resolved up front, a stack that cannot run code, the stack
# protector's canary check and, exactly where the build fortifies, libc's
# fortified printf.
#
#   cmake -DREADELF=readelf -DPROGRAM=path -DFORTIFIED=0|1 [-DSANITIZED=ON] -P binary_checks.cmake
#
# SANITIZED: the sanitizer runtimes are libraries of their own, so the
# one-library check does not apply.

# The headers are read as text, which binutils translates ("Tipo:" for
# "Type:" under LANG=pt_BR.UTF-8): in the C locale, whatever the caller's.
set(ENV{LC_ALL} C)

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
  # Some architectures also name glibc's dynamic loader (ld-linux-*.so,
  # ld.so.1, ld64.so), which is part of the C library.
  string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
  set(others "${needed}")
  list(FILTER others EXCLUDE REGEX "^Shared library: \\[(libc|ld|ld64|ld-linux[-_a-z0-9]*)\\.so[.0-9]*\\]$")
  if(others)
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
if(NOT symbols MATCHES "__stack_chk_fail")
  list(APPEND faults "no stack protector (-fstack-protector-strong)")
endif()
# Exactly what the build's toolchain and flags deliver, which it found out
# when it was configured.
if(FORTIFIED AND NOT symbols MATCHES "__printf_chk")
  list(APPEND faults "printf not fortified (_FORTIFY_SOURCE)")
elseif(NOT FORTIFIED AND symbols MATCHES "__printf_chk")
  list(APPEND faults "printf fortified, which this build was found not to do")
endif()

if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "${PROGRAM}:\n  ${faults}")
endif()
