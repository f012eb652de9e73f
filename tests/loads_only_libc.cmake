# Fails unless the ELF program PROGRAM names the C library as its only shared
# library. Run as: cmake -DREADELF=... -DPROGRAM=... -P loads_only_libc.cmake
execute_process(
  COMMAND "${READELF}" -d "${PROGRAM}"
  OUTPUT_VARIABLE dynamic_section
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed: ${result}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic_section}")
if(NOT needed MATCHES "^Shared library: \\[libc\\.so[.0-9]*\\]$")
  message(FATAL_ERROR "${PROGRAM} should load only the C library, but needs: ${needed}")
endif()
