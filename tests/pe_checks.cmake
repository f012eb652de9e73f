# Checks what a built Windows program asks of the system when it starts: a
# console program that needs no DLL but KERNEL32 and the C runtime (msvcrt),
# placed at a random address (anywhere in the 64-bit space where pointers are
# 64 bits wide) and whose data cannot run as code.
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DPROGRAM=path.exe -DPOINTER_BYTES=8 -P pe_checks.cmake

# The headers are read as text, which binutils translates ("Tipo:" for
# "Type:" under LANG=pt_BR.UTF-8): in the C locale, whatever the caller's.
set(ENV{LC_ALL} C)
execute_process(
  COMMAND "${OBJDUMP}" -p "${PROGRAM}"
  OUTPUT_VARIABLE headers
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${result}")
endif()

set(faults "")
string(REGEX MATCHALL "DLL Name: [^\n]*" dlls "${headers}")
set(others "${dlls}")
list(FILTER others EXCLUDE REGEX "^DLL Name: ([Kk][Ee][Rr][Nn][Ee][Ll]32|[Mm][Ss][Vv][Cc][Rr][Tt])\\.[Dd][Ll][Ll]$")
if(others OR NOT dlls)
  list(APPEND faults "imports more than KERNEL32.dll and msvcrt.dll: ${dlls}")
endif()
if(NOT headers MATCHES "Subsystem[ \t]+0*3[ \t]")
  list(APPEND faults "not a console program (subsystem 3, Windows CUI)")
endif()

set(characteristics 0)
if(headers MATCHES "DllCharacteristics[ \t]+([0-9a-fA-F]+)")
  math(EXPR characteristics "0x${CMAKE_MATCH_1}")
endif()
math(EXPR dynamic_base "${characteristics} & 0x40")
math(EXPR nx_compat "${characteristics} & 0x100")
math(EXPR high_entropy_va "${characteristics} & 0x20")
if(NOT dynamic_base)
  list(APPEND faults "not placed at a random address (DYNAMIC_BASE)")
endif()
if(NOT nx_compat)
  list(APPEND faults "data may run as code (NX_COMPAT)")
endif()
if(POINTER_BYTES GREATER 4 AND NOT high_entropy_va)
  list(APPEND faults "not randomised over the 64-bit address space (HIGH_ENTROPY_VA)")
endif()

if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "${PROGRAM}:\n  ${faults}")
endif()
