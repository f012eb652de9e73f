# Installs the build into a home folder with the document's own command, lets
# the manual-page test install from the same build folder as it does in every
# test run, then removes the install with the document's own command: nothing
# the install put there may be left, and nothing else may go.
#
#   cmake -DBUILD=dir -DWORK=dir -DDOCUMENT=INSTALL.md -DMAN=man -DMANDIR=share/man
#         -DMAN_FINDS_PAGES=tests/man_finds_pages.cmake -P install_and_remove.cmake
#
# The document names the build folder `build` and the home `~`: here `build`
# is a link to BUILD, and HOME a folder of WORK's.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home/.local/share/doc/other")
file(WRITE "${WORK}/home/.local/share/doc/other/README" "not the install's\n")
file(CREATE_LINK "${BUILD}" "${WORK}/build" SYMBOLIC)
set(ENV{HOME} "${WORK}/home")

# command_of(PATTERN VAR): the one line of the document's shell blocks that
# matches PATTERN.
file(STRINGS "${DOCUMENT}" lines)
function(command_of pattern var)
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${pattern}")
      list(APPEND found "${line}")
    endif()
  endforeach()
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${DOCUMENT} has ${count} lines matching ${pattern}, not one: ${found}")
  endif()
  set(${var} "${found}" PARENT_SCOPE)
endfunction()
command_of("^cmake --install build --prefix ~/" install)
command_of("^xargs .*install_manifest" remove)

function(shell command)
  execute_process(COMMAND bash -ec "${command}" WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${command} failed (${result}):\n${out}${err}")
  endif()
endfunction()

shell("${install}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DMAN=${MAN} -DBUILD=${BUILD} -DPREFIX=${WORK}/man-install -DMANDIR=${MANDIR} -P
          "${MAN_FINDS_PAGES}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the manual-page test failed: ${result}")
endif()
shell("${remove}")

file(GLOB_RECURSE left LIST_DIRECTORIES false RELATIVE "${WORK}/home" "${WORK}/home/*")
if(NOT left STREQUAL ".local/share/doc/other/README" OR EXISTS "${WORK}/home/.local/share/doc/pointer-demos")
  message(FATAL_ERROR "Removing the install with '${remove}' left ${WORK}/home with: ${left}")
endif()
