# A learner's day, in a test build of its own: INSTALL.md's install into a
# home, then a test run in the same build folder, then INSTALL.md's removal.
# Nothing the install put there may be left, and nothing else may go. The
# removal reads build/install_manifest.txt, so every test that installs from
# its build folder (label install, this one too) must leave that file as the
# learner's install wrote it. The build is the test's own because the
# learner's install would otherwise be made in the reader's build folder, whose
# install_manifest.txt is the reader's.
#
#   cmake -DSOURCE=dir -DWORK=dir -DDOCUMENT=INSTALL.md -DCXX=compiler -DGENERATOR=...
#         -DMAKE_PROGRAM=make -DCTEST=ctest [-DGTEST_DIR=dir] -P install_and_remove.cmake
#
# The document names the build folder `build` and the home `~`: here both are
# folders of WORK's.
cmake_minimum_required(VERSION 3.16...3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home/.local/share/doc/other")
file(WRITE "${WORK}/home/.local/share/doc/other/README" "not the install's\n")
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

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${out}${err}")
  endif()
endfunction()

# Only the programs: the tests that install need nothing else built.
set(gtest "")
if(GTEST_DIR)
  set(gtest "-DGTest_DIR=${GTEST_DIR}")
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/build" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" -DBUILD_TESTING=ON -DPOINTER_DEMOS_TEST_README=OFF ${gtest})
run("${CMAKE_COMMAND}" --build "${WORK}/build" --target pointer_write_demo pointer_read_demo)

run(bash -ec "${install}")
file(READ "${WORK}/build/install_manifest.txt" manifest HEX)
# This test, run by the one below, installs from a build of its own too, and
# there goes no further.
if(DEFINED ENV{POINTER_DEMOS_INSTALL_TEST})
  message(STATUS "left out: the tests that install, inside this test")
else()
  set(ENV{POINTER_DEMOS_INSTALL_TEST} 1)
  execute_process(COMMAND "${CTEST}" -L "^install$" --no-tests=error --output-on-failure
                  WORKING_DIRECTORY "${WORK}/build" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  unset(ENV{POINTER_DEMOS_INSTALL_TEST})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The tests that install failed in ${WORK}/build (${result}):\n${out}${err}")
  endif()
  file(READ "${WORK}/build/install_manifest.txt" after HEX)
  if(NOT after STREQUAL manifest)
    message(FATAL_ERROR "A test that installs wrote ${WORK}/build/install_manifest.txt over the learner's:\n${out}")
  endif()
endif()
run(bash -ec "${remove}")

file(GLOB_RECURSE left LIST_DIRECTORIES false RELATIVE "${WORK}/home" "${WORK}/home/*")
set(folders_left "")
foreach(folder IN ITEMS share/doc/pointer-demos share/doc/memstep share/memstep)
  if(EXISTS "${WORK}/home/.local/${folder}")
    list(APPEND folders_left "${folder}")
  endif()
endforeach()
if(NOT left STREQUAL ".local/share/doc/other/README" OR folders_left)
  message(FATAL_ERROR "Removing the install with '${remove}' left ${WORK}/home with: ${left} ${folders_left}")
endif()
