# Renders a manual page the way man does and fails on any warning that groff
# or man gives about it.
#
#   cmake -DMAN=man -DPAGE=pointer_write_demo.1 -P manual_page.cmake
#
# The page is rendered as on an 80-column terminal, whatever the terminal,
# locale and man settings of whoever runs the test: a narrower one makes groff
# warn about lines it cannot break.
foreach(variable IN ITEMS COLUMNS LINES MANOPT MANROFFOPT MANPAGER PAGER MAN_KEEP_FORMATTING MANSECT
                          GROFF_SGR GROFF_NO_SGR LC_ALL LANGUAGE)
  unset(ENV{${variable}})
endforeach()
set(ENV{MANWIDTH} 80)
set(ENV{LANG} C.UTF-8)
execute_process(
  COMMAND "${MAN}" --warnings -E UTF-8 -l "${PAGE}"
  OUTPUT_VARIABLE rendered
  ERROR_VARIABLE warnings
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "" OR rendered STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${PAGE} (exit ${result}):\n${warnings}")
endif()
