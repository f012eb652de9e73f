# memstep, the command that records a learner's own program for its memory
# page. It is staged into the build folder as it is installed, in
# memstep/bin and memstep/share/memstep, so that the memory_pages target and
# the tests run the very files an install puts in place; and it is installed,
# with its manual pages, as a component of its own, memstep, which the
# package target makes into a Debian package of its own. It runs on Linux
# only, and on any architecture: a build for another machine stages it for
# its own memory_pages target, and installs none.
if(CMAKE_HOST_WIN32)
  return()
endif()
include(Targets)

set(MEMSTEP_STAGE ${CMAKE_BINARY_DIR}/memstep)
set(MEMSTEP ${MEMSTEP_STAGE}/bin/memstep)
set(memstep_data ${MEMSTEP_STAGE}/share/memstep)
set(memstep_files recorder.py memory.py stores.py faults.py page.py sandbox.py trace_format.py trace_format.json
                  page.html page.css words.js model.js views.js arrows.js machines.js controls.js)

configure_file(memory_page/memstep ${MEMSTEP} COPYONLY)
foreach(file IN LISTS memstep_files)
  configure_file(memory_page/${file} ${memstep_data}/${file} COPYONLY)
endforeach()
# The table of machines, which the command reads to build and run for a row.
machines_json(${PROJECT_VERSION} machines)
set(machines_file ${memstep_data}/machines.json)
if(EXISTS ${machines_file})
  file(READ ${machines_file} written)
endif()
if(NOT written STREQUAL machines)
  file(WRITE ${machines_file} "${machines}")
endif()

# Its folders 0755 whatever the umask, as the lessons' are (Documents.cmake).
set(memstep_doc ${CMAKE_INSTALL_DATADIR}/doc/memstep)
set(memstep_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR}/memstep ${memstep_doc}
                    ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR}/pt_BR/man1)
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()
install(CODE "set(POINTER_DEMOS_INSTALL_FOLDERS \"${memstep_folders}\")" COMPONENT memstep)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallFolders.cmake COMPONENT memstep)
install(PROGRAMS ${MEMSTEP} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT memstep)
list(TRANSFORM memstep_files PREPEND ${memstep_data}/)
install(FILES ${memstep_files} ${machines_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/memstep COMPONENT memstep)
install_manual_page(memory_page/memstep.1 COMPONENT memstep)
install_manual_page(memory_page/memstep.pt_BR.1 LANGUAGE pt_BR COMPONENT memstep)
# Its package's own copyright and changelog, the project's.
configure_file(packaging/copyright ${CMAKE_BINARY_DIR}/${memstep_doc}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${memstep_doc}/copyright DESTINATION ${memstep_doc} COMPONENT memstep)
install_compressed(packaging/changelog ${memstep_doc} COMPONENT memstep)
