# How the manual pages and the changelog are installed. Each text file is
# written into the build folder under the same destination when the project
# is configured, and again whenever its source changes: a build step could
# not be written where the build path holds a '#'. The changelog has its
# @VARIABLES@ filled in; a manual page gets the project's version in its
# footer, which its source leaves out, so that the source reads as it stands
# (man -l) and no page or translation carries the version itself.
#
# The tools these need are looked for here, and asked for only when what needs
# them is installed: a plain build of the programs needs none of them.
find_program(GZIP gzip)
find_program(GROFF groff)

# Every folder the project installs into, made with 0755 whatever the umask
# (cmake/InstallFolders.cmake): the first install step, since this file is
# included before the project installs anything.
if(NOT WIN32)
  set(install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DOCDIR} ${CMAKE_INSTALL_MANDIR}/man1
                      ${CMAKE_INSTALL_MANDIR}/pt_BR/man1)
  install(CODE "set(POINTER_DEMOS_INSTALL_FOLDERS \"${install_folders}\")")
  install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallFolders.cmake)
endif()

# install_needing(TOOL FILE [COMPONENT]): installing FILE needs TOOL, which
# was not found.
function(install_needing tool file)
  set(component "")
  if(ARGV2)
    set(component COMPONENT ${ARGV2})
  endif()
  install(CODE "message(FATAL_ERROR \"Installing ${file} needs ${tool}, which was not found \"
                \"when the project was configured. On Debian or Ubuntu install it with: \"
                \"apt-get install ${tool}, then configure again.\")" ${component})
endfunction()

# fill_manual_page(SOURCE FILLED): the manual page SOURCE as the build
# installs it, in FILLED: the project's version after the name in its footer,
# the fourth argument of .TH ("memstep" becomes "memstep 1.0.0").
function(fill_manual_page source filled)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  set(head "(\n[.]TH +[^ \n]+ +[^ \n]+ +[^ \n]+ +)")
  string(REGEX REPLACE "${head}\"([^\"\n]*)\"" "\\1\"\\2 ${PROJECT_VERSION}\"" page "\n${text}")
  string(REGEX REPLACE "${head}([^ \"\n]+)" "\\1\"\\2 ${PROJECT_VERSION}\"" page "${page}")
  string(SUBSTRING "${page}" 1 -1 page)
  if(page STREQUAL text)
    message(FATAL_ERROR "${source} has no .TH line with a footer for the version (.TH NAME 1 DATE \"NAME\" ...)")
  endif()
  # Written only when it changes, as configure_file does.
  set(old "")
  if(EXISTS ${filled})
    file(READ ${filled} old)
  endif()
  if(NOT old STREQUAL page)
    file(WRITE ${filled} "${page}")
  endif()
endfunction()

# install_compressed(SOURCE DESTINATION [NAME name] [COMPONENT component]
# [MANUAL]): installs SOURCE into DESTINATION compressed as Debian wants
# manual pages and changelogs (gzip -9n: best compression, no name or time
# stamp inside), as NAME.gz (SOURCE's own name if not given), in the
# install's COMPONENT (the lessons' if not given); MANUAL: SOURCE is a
# manual page.
function(install_compressed source destination)
  cmake_parse_arguments(PARSE_ARGV 2 arg "MANUAL" "NAME;COMPONENT" "")
  get_filename_component(name "${source}" NAME)
  if(arg_NAME)
    set(name ${arg_NAME})
  endif()
  set(component "")
  if(arg_COMPONENT)
    set(component COMPONENT ${arg_COMPONENT})
  endif()
  set(filled ${CMAKE_BINARY_DIR}/${destination}/${name})
  if(arg_MANUAL)
    fill_manual_page(${source} ${filled})
  else()
    configure_file(${source} ${filled} @ONLY)
  endif()
  if(NOT GZIP)
    install_needing(gzip ${name}.gz ${arg_COMPONENT})
    return()
  endif()
  execute_process(COMMAND ${GZIP} -9n -c ${filled} OUTPUT_FILE ${filled}.gz RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${filled} failed: ${result}")
  endif()
  install(FILES ${filled}.gz DESTINATION ${destination} ${component})
endfunction()

# install_manual_page(SOURCE [LANGUAGE language] [COMPONENT component]): a
# manual page where this system reads one, NAME.1 in English or
# NAME.LANGUAGE.1 translated. On Linux that is man1, or LANGUAGE/man1 where
# man looks for a reader of that language. On Windows, which has no man, it
# is plain text beside the programs' folder, NAME.txt or NAME.LANGUAGE.txt,
# with Windows line ends, for any text editor to open: ASCII in English,
# UTF-8 in another language.
function(install_manual_page source)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LANGUAGE;COMPONENT" "")
  get_filename_component(name "${source}" NAME)
  string(REGEX REPLACE "[.].*" "" name "${name}")
  set(language "${arg_LANGUAGE}")
  set(component "")
  if(arg_COMPONENT)
    set(component COMPONENT ${arg_COMPONENT})
  endif()
  if(NOT WIN32)
    if(language)
      install_compressed(${source} ${CMAKE_INSTALL_MANDIR}/${language}/man1 NAME ${name}.1 ${component} MANUAL)
    else()
      install_compressed(${source} ${CMAKE_INSTALL_MANDIR}/man1 ${component} MANUAL)
    endif()
    return()
  endif()
  set(device -Tascii)
  if(language)
    set(name ${name}.${language})
    set(device -Tutf8 -Kutf-8)
  endif()
  set(filled ${CMAKE_BINARY_DIR}/manual/${name}.1)
  fill_manual_page(${source} ${filled})
  if(NOT GROFF)
    install_needing(groff ${name}.txt)
    return()
  endif()
  # No overstriking: bold and underlines would show as stray characters
  # outside a terminal.
  execute_process(
    COMMAND ${GROFF} -man ${device} -P-cbou ${filled}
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
