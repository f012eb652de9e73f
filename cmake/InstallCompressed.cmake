# install_compressed(SOURCE DESTINATION): installs a text file into
# DESTINATION with its @PROJECT_VERSION@ (and other @VARIABLES@) filled in,
# compressed as Debian wants manual pages and changelogs (gzip -9n: best
# compression, no name or time stamp inside). The filled-in file stays in the
# build folder under the same DESTINATION.
#
# The file is made when the project is configured, and again whenever its
# source changes: a build step could not be written where the build path holds
# a '#'.
find_program(GZIP gzip)
if(NOT GZIP)
  message(FATAL_ERROR "Installing the manual pages and the changelog needs gzip, which was not found.")
endif()

function(install_compressed source destination)
  get_filename_component(name "${source}" NAME)
  set(filled ${CMAKE_BINARY_DIR}/${destination}/${name})
  configure_file(${source} ${filled} @ONLY)
  execute_process(COMMAND ${GZIP} -9n -c ${filled} OUTPUT_FILE ${filled}.gz RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${filled} failed: ${result}")
  endif()
  install(FILES ${filled}.gz DESTINATION ${destination})
endfunction()
