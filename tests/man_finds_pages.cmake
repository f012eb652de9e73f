# Installs the build into PREFIX and asks man where each page is, as a reader
# of English and a reader of Brazilian Portuguese who have PREFIX/bin on their
# PATH and no MANPATH: each must get the page of their language, from where it
# was installed.
#
#   cmake -DMAN=man -DBUILD=dir -DPREFIX=dir -DMANDIR=share/man -DPAGES=name;... -P man_finds_pages.cmake
file(REMOVE_RECURSE "${PREFIX}")
# The lessons are the unnamed component, memstep its own; naming each makes
# the install list its files in install_manifest_COMPONENT.txt, and leaves
# the build's install_manifest.txt to the reader's own install, which
# INSTALL.md removes by it.
foreach(component IN ITEMS Unspecified memstep)
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" --component ${component}
                  OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install ${BUILD} --prefix ${PREFIX} --component ${component} failed: ${result}")
  endif()
endforeach()

foreach(variable IN ITEMS MANPATH MANOPT LANG LANGUAGE LC_ALL LC_MESSAGES)
  unset(ENV{${variable}})
endforeach()
set(ENV{PATH} "${PREFIX}/bin:$ENV{PATH}")
set(faults "")
foreach(demo IN LISTS PAGES)
  foreach(language IN ITEMS en pt_BR)
    if(language STREQUAL "en")
      set(expected "${PREFIX}/${MANDIR}/man1/${demo}.1.gz")
      set(options "")
    else()
      set(expected "${PREFIX}/${MANDIR}/${language}/man1/${demo}.1.gz")
      set(options -L ${language})
    endif()
    execute_process(
      COMMAND "${MAN}" ${options} -w ${demo}
      OUTPUT_VARIABLE found
      ERROR_VARIABLE err
      RESULT_VARIABLE result)
    string(STRIP "${found}" found)
    if(NOT result EQUAL 0 OR NOT found STREQUAL expected)
      list(APPEND faults "man ${options} -w ${demo} found '${found}' (exit ${result}, ${err}), not ${expected}")
    endif()
  endforeach()
endforeach()
if(faults)
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR "${faults}")
endif()
