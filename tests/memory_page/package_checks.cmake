# memstep's Debian package, as a lab installs it: lintian finds no error and
# no warning, with no overrides; it is for every architecture; it depends on
# gdb 13 or later and python3 and recommends a compiler, bubblewrap and the
# C library's translations (libc-l10n); it holds the
# command, the recorder and the page's sources, the table of machines, the
# manual pages in English and Portuguese, its copyright and changelog, and
# nothing else; and the command it holds runs from where it is unpacked.
#
#   cmake -DPACKAGE=memstep_VERSION_all.deb -DUNPACKED=dir -DVERSION=v -P package_checks.cmake
set(ENV{LC_ALL} C)
set(faults "")
function(run)
  execute_process(COMMAND ${ARGV} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGV} failed (${result}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

find_program(LINTIAN lintian)
run(${LINTIAN} --fail-on error,warning --no-override "${PACKAGE}")
foreach(field IN ITEMS Package:memstep Architecture:all "Depends:gdb (>= 13), python3" "Recommends:g++, bubblewrap, libc-l10n")
  string(REPLACE ":" ";" field "${field}")
  list(GET field 0 name)
  list(GET field 1 wanted)
  run(dpkg-deb --field "${PACKAGE}" ${name})
  string(STRIP "${out}" out)
  if(NOT out STREQUAL wanted)
    list(APPEND faults "its ${name} is '${out}', not '${wanted}'")
  endif()
endforeach()

file(REMOVE_RECURSE "${UNPACKED}")
run(dpkg-deb -x "${PACKAGE}" "${UNPACKED}")
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${UNPACKED}" "${UNPACKED}/*")
list(SORT found)
set(expected usr/bin/memstep usr/share/doc/memstep/changelog.gz usr/share/doc/memstep/copyright
             usr/share/man/man1/memstep.1.gz usr/share/man/pt_BR/man1/memstep.1.gz)
foreach(file IN ITEMS arrows.js controls.js faults.py machines.js machines.json memory.py model.js page.css page.html page.py recorder.py
                     sandbox.py stores.py trace_format.json trace_format.py views.js words.js)
  list(APPEND expected usr/share/memstep/${file})
endforeach()
list(SORT expected)
if(NOT found STREQUAL expected)
  list(APPEND faults "it holds ${found}, not ${expected}")
endif()
execute_process(COMMAND "${UNPACKED}/usr/bin/memstep" --version OUTPUT_VARIABLE said RESULT_VARIABLE result)
if(NOT said STREQUAL "memstep ${VERSION}\n")
  list(APPEND faults "its memstep --version says '${said}' (status ${result})")
endif()
if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "${PACKAGE}:\n${faults}")
endif()
