# Checks one row's package as a whole, and unpacks it into UNPACKED for the
# tests of its programs.
#
#   cmake -DPACKAGES=dir -DFILES=name.deb;name.tar.gz|name.zip -DARCH=row -DNATIVE=row
#         -DUNPACKED=dir -P package_checks.cmake
#
# A Debian package: lintian finds no error and no warning, with no overrides;
# it is labelled for ARCH, as its file name says; it depends on ARCH's C
# library alone, as dpkg-shlibdeps found it: libc6 where ARCH is the NATIVE
# row it is built on, else libc6:ARCH; it holds both manual pages in English
# and in Portuguese; and the .tar.gz beside it holds the same files. A Windows
# zip: one folder, with the two programs in bin, the licence and each manual
# page, English and Portuguese, as plain text with Windows line ends (the
# Portuguese in UTF-8), and nothing else.
# lintian's and dpkg-deb's text is read below: in the C locale, whatever the
# caller's.
set(ENV{LC_ALL} C)
set(faults "")
list(GET FILES 0 package)
set(package ${PACKAGES}/${package})
file(REMOVE_RECURSE "${UNPACKED}")
file(MAKE_DIRECTORY "${UNPACKED}")

# files_under(DIR VAR): every file below DIR, as paths relative to it, sorted.
function(files_under dir var)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${dir}" "${dir}/*")
  list(SORT found)
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

function(run)
  execute_process(
    COMMAND ${ARGV}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGV} failed (${result}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

if(package MATCHES "[.]zip$")
  string(REGEX REPLACE "[.]zip$" "" folder "${FILES}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${package}" WORKING_DIRECTORY "${UNPACKED}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${package} cannot be unpacked: ${result}")
  endif()
  files_under("${UNPACKED}" found)
  set(expected LICENSE.txt bin/pointer_read_demo.exe bin/pointer_write_demo.exe pointer_read_demo.txt
               pointer_write_demo.txt pointer_read_demo.pt_BR.txt pointer_write_demo.pt_BR.txt)
  list(TRANSFORM expected PREPEND "${folder}/")
  list(SORT expected)
  if(NOT found STREQUAL expected)
    list(APPEND faults "holds ${found}, not ${expected}")
  endif()
  foreach(page IN ITEMS pointer_write_demo pointer_read_demo pointer_write_demo.pt_BR pointer_read_demo.pt_BR)
    set(bytes "")
    if(EXISTS "${UNPACKED}/${folder}/${page}.txt")
      # As bytes: file(READ) would drop each carriage return.
      file(READ "${UNPACKED}/${folder}/${page}.txt" bytes HEX)
      string(REGEX REPLACE "(..)" " \\1" bytes "${bytes}")
    endif()
    string(REGEX MATCHALL " 0a" line_ends "${bytes}")
    string(REGEX MATCHALL " 0d 0a" windows_line_ends "${bytes}")
    list(LENGTH line_ends lines)
    list(LENGTH windows_line_ends windows_lines)
    # NAME, then the page's name and summary: text, with no backspace (08)
    # that a terminal would use to embolden it. The Portuguese page's NOME,
    # and its DESCRIÇÃO in UTF-8.
    set(name_line " 0a 4e 41 4d 45 0d 0a( 20)+")
    set(language_check TRUE)
    if(page MATCHES "pt_BR")
      set(name_line " 0a 4e 4f 4d 45 0d 0a( 20)+")
      if(NOT bytes MATCHES " 44 45 53 43 52 49 c3 87 c3 83 4f 0d 0a")
        set(language_check FALSE)
      endif()
    endif()
    if(lines EQUAL 0 OR NOT lines EQUAL windows_lines OR bytes MATCHES " 08"
       OR NOT bytes MATCHES "${name_line} 70 6f 69 6e 74 65 72 5f" OR NOT language_check)
      list(APPEND faults "${page}.txt is not the manual page as plain text with Windows line ends")
    endif()
  endforeach()
else()
  find_program(LINTIAN lintian)
  find_program(DPKG_DEB dpkg-deb)
  if(NOT LINTIAN OR NOT DPKG_DEB)
    message(FATAL_ERROR "Checking ${package} needs lintian and dpkg-deb. "
                        "On Debian or Ubuntu install them with: apt-get install lintian dpkg")
  endif()
  execute_process(
    COMMAND "${LINTIAN}" --fail-on error,warning "${package}"
    OUTPUT_VARIABLE tags
    ERROR_VARIABLE err
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(APPEND faults "lintian (${result}):\n${tags}${err}")
  endif()

  run("${DPKG_DEB}" --field "${package}" Architecture)
  string(STRIP "${out}" architecture)
  if(NOT architecture STREQUAL ARCH)
    list(APPEND faults "labelled ${architecture}, not ${ARCH}")
  endif()
  run("${DPKG_DEB}" --field "${package}" Depends)
  string(STRIP "${out}" depends)
  if(ARCH STREQUAL NATIVE)
    set(libc "libc6")
  else()
    set(libc "libc6:${ARCH}")
  endif()
  if(NOT depends MATCHES "^${libc} \\(>= [0-9.]+\\)$")
    list(APPEND faults "depends on '${depends}', not on ${libc}")
  endif()

  run("${DPKG_DEB}" -x "${package}" "${UNPACKED}")
  list(GET FILES 1 archive)
  set(archive_tree "${UNPACKED}.tar.gz")
  file(REMOVE_RECURSE "${archive_tree}")
  file(MAKE_DIRECTORY "${archive_tree}")
  run(${CMAKE_COMMAND} -E chdir "${archive_tree}" ${CMAKE_COMMAND} -E tar xzf "${PACKAGES}/${archive}")
  files_under("${UNPACKED}" in_package)
  files_under("${archive_tree}" in_archive)
  if(NOT in_package STREQUAL in_archive)
    list(APPEND faults "${archive} holds ${in_archive}, the package ${in_package}")
  endif()
  foreach(page IN ITEMS man1/pointer_write_demo.1.gz man1/pointer_read_demo.1.gz
                        pt_BR/man1/pointer_write_demo.1.gz pt_BR/man1/pointer_read_demo.1.gz)
    list(FIND in_package "usr/share/man/${page}" at)
    if(at EQUAL -1)
      list(APPEND faults "holds no usr/share/man/${page}")
    endif()
  endforeach()
endif()

if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "${package}:\n  ${faults}")
endif()
