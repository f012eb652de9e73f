# Renders a manual page the way man does and fails on any warning that groff
# or man gives about it; and its source as it stands in the tree, which must
# render without a warning too and show no @PLACEHOLDER@ of the build's,
# while the page the build installs shows the project's version in its
# footer.
#
#   cmake -DMAN=man -DPAGE=B/share/man/man1/pointer_write_demo.1 \
#         -DSOURCE=pointer_write_demo/pointer_write_demo.1 -DVERSION=1.0.0 -P manual_page.cmake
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

# rendered(PAGE VAR): PAGE as man shows it, with no warning; its last line,
# the footer, in VAR_footer.
function(rendered page var)
  execute_process(
    COMMAND "${MAN}" --warnings -E UTF-8 -l "${page}"
    OUTPUT_VARIABLE text
    ERROR_VARIABLE warnings
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "" OR text STREQUAL "")
    message(FATAL_ERROR "man --warnings -l ${page} (exit ${result}):\n${warnings}")
  endif()
  string(STRIP "${text}" text)
  string(REGEX REPLACE ".*\n" "" footer "${text}")
  set(${var} "${text}" PARENT_SCOPE)
  set(${var}_footer "${footer}" PARENT_SCOPE)
endfunction()

rendered("${PAGE}" built)
if(DEFINED VERSION AND NOT built_footer MATCHES " ${VERSION} ")
  message(FATAL_ERROR "${PAGE}'s footer does not show the version ${VERSION}:\n${built_footer}")
endif()
if(DEFINED SOURCE)
  rendered("${SOURCE}" source)
  string(REGEX MATCHALL "@[A-Za-z_]+@" placeholders "${source}")
  if(placeholders)
    list(REMOVE_DUPLICATES placeholders)
    message(FATAL_ERROR "${SOURCE}, as it stands, shows ${placeholders}; its footer:\n${source_footer}")
  endif()
endif()
