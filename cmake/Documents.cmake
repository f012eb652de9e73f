# How the manual pages and the changelog are installed. Each text file has its
# @PROJECT_VERSION@ (and other @VARIABLES@) filled in when the project is
# configured, into the build folder under the same destination, and again
# whenever its source changes: a build step could not be written where the
# build path holds a '#'.
#
# The tools these need are looked for here, and asked for only when what needs
# them is installed: a plain build of the programs needs none of them.
find_program(GZIP gzip)
find_program(GROFF groff)

# install_needing(TOOL FILE): installing FILE needs TOOL, which was not found.
function(install_needing tool file)
  install(CODE "message(FATAL_ERROR \"Installing ${file} needs ${tool}, which was not found \"
                \"when the project was configured. On Debian or Ubuntu install it with: \"
                \"apt-get install ${tool}, then configure again.\")")
endfunction()

# install_compressed(SOURCE DESTINATION): installs SOURCE into DESTINATION
# compressed as Debian wants manual pages and changelogs (gzip -9n: best
# compression, no name or time stamp inside).
function(install_compressed source destination)
  get_filename_component(name "${source}" NAME)
  set(filled ${CMAKE_BINARY_DIR}/${destination}/${name})
  configure_file(${source} ${filled} @ONLY)
  if(NOT GZIP)
    install_needing(gzip ${name}.gz)
    return()
  endif()
  execute_process(COMMAND ${GZIP} -9n -c ${filled} OUTPUT_FILE ${filled}.gz RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${filled} failed: ${result}")
  endif()
  install(FILES ${filled}.gz DESTINATION ${destination})
endfunction()

# install_manual_page(SOURCE): a manual page where this system reads one. On
# Windows, which has no man, that is plain text beside the programs' folder,
# NAME.txt, with Windows line ends, for any text editor to open.
function(install_manual_page source)
  if(NOT WIN32)
    install_compressed(${source} ${CMAKE_INSTALL_MANDIR}/man1)
    return()
  endif()
  get_filename_component(name "${source}" NAME_WE)
  set(filled ${CMAKE_BINARY_DIR}/manual/${name}.1)
  configure_file(${source} ${filled} @ONLY)
  if(NOT GROFF)
    install_needing(groff ${name}.txt)
    return()
  endif()
  # ASCII with no overstriking: bold and underlines would show as stray
  # characters outside a terminal.
  execute_process(
    COMMAND ${GROFF} -man -Tascii -P-cbou ${filled}
    OUTPUT_VARIABLE text
    ERROR_VARIABLE warnings
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff ${filled} failed (${result}):\n${warnings}")
  endif()
  string(REGEX REPLACE "^\n+" "" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/manual/${name}.txt "${text}")
  install(FILES ${CMAKE_BINARY_DIR}/manual/${name}.txt DESTINATION .)
endfunction()
