# install_manual_page(SOURCE): installs a section 1 manual page, its version
# filled in from project(), compressed as Debian wants them (gzip -9n: best
# compression, no name or time stamp inside).
#
# The page is made when the project is configured, and again whenever its
# source changes: a build step could not be written where the build path holds
# a '#'.
find_program(GZIP gzip)
if(NOT GZIP)
  message(FATAL_ERROR "Installing the manual pages needs gzip, which was not found.")
endif()

function(install_manual_page source)
  get_filename_component(name "${source}" NAME)
  set(page ${CMAKE_BINARY_DIR}/man/${name})
  configure_file(${source} ${page} @ONLY)
  execute_process(COMMAND ${GZIP} -9n -c ${page} OUTPUT_FILE ${page}.gz RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${page} failed: ${result}")
  endif()
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
