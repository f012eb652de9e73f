# Renders a manual page the way man does and fails on any warning that groff
# or man gives about it.
#
#   cmake -DMAN=man -DPAGE=pointer_write_demo.1 -P manual_page.cmake
execute_process(
  COMMAND "${MAN}" --warnings -E UTF-8 -l "${PAGE}"
  OUTPUT_VARIABLE rendered
  ERROR_VARIABLE warnings
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "" OR rendered STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${PAGE} (exit ${result}):\n${warnings}")
endif()
