# Run as the first step of an install, and by cpack before it stages one:
# makes the install's prefix and each of POINTER_DEMOS_INSTALL_FOLDERS (below
# the prefix, or absolute) that is not there yet, every folder on the way
# with 0755. Each folder an install makes is made under the umask of whoever
# installs: under 077 (a hardened lab machine) /usr/local/share/man/pt_BR/man1,
# or the Debian package's usr/, would come out 0700, unreadable to the
# learners (and lintian warns); CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
# goes through the umask too. A folder that was there keeps its mode.
if(CPACK_TEMPORARY_DIRECTORY)
  # By cpack, whose CMAKE_INSTALL_PREFIX is not yet the staged one here. A
  # package made of components stages each in a folder of its own.
  set(folders "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    list(APPEND folders "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")
  endforeach()
else()
  set(folders "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  foreach(folder IN LISTS POINTER_DEMOS_INSTALL_FOLDERS)
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    list(APPEND folders "$ENV{DESTDIR}${folder}")
  endforeach()
endif()
foreach(folder IN LISTS folders)
  get_filename_component(folder "${folder}" ABSOLUTE)
  string(REPLACE "/" ";" names "${folder}")
  set(path "")
  foreach(name IN LISTS names)
    if(name STREQUAL "")
      continue()
    endif()
    string(APPEND path "/${name}")
    if(NOT EXISTS "${path}")
      file(MAKE_DIRECTORY "${path}")
      execute_process(COMMAND chmod 0755 "${path}" RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "chmod 0755 ${path} failed: ${result}")
      endif()
    endif()
  endforeach()
endforeach()
