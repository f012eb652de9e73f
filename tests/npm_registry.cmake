# A test build configured as the README's test command configures it, on a
# machine with npm, has no test that needs the npm registry, which a reader
# may not reach: neither npm.install, which runs npm ci, nor a browser test,
# each of which takes axe-core from it; and the configure names them. With
# POINTER_DEMOS_TEST_NPM on, as the presets have it, npm.install is there and
# runs the npm this put on PATH: the sign this looks for is one such a test
# leaves.
#
#   cmake -DSOURCE=dir -DBUILD=dir -DCXX=compiler -DGENERATOR=... -DMAKE_PROGRAM=make [-DGTEST_DIR=dir]
#         -P npm_registry.cmake
#
# Both are Debug builds, which record the memory pages, so that the browser
# tests would be made wherever the machine has their tools.
cmake_minimum_required(VERSION 3.16...3.25)
file(REMOVE_RECURSE "${BUILD}")
# An npm that says so and fails if anything runs it: the configure only finds
# it.
file(WRITE "${BUILD}/npm.sh" "#!/bin/sh\necho 'npm: run by the test of the npm registry' >&2\nexit 1\n")
file(COPY "${BUILD}/npm.sh" DESTINATION "${BUILD}/bin" FILE_PERMISSIONS OWNER_READ OWNER_EXECUTE)
file(RENAME "${BUILD}/bin/npm.sh" "${BUILD}/bin/npm")
set(npm "${BUILD}/bin/npm")
set(ENV{PATH} "${BUILD}/bin:$ENV{PATH}")
set(gtest "")
if(GTEST_DIR)
  set(gtest "-DGTest_DIR=${GTEST_DIR}")
endif()

# configure(NAME ARGS...): a Debug test build in BUILD/NAME, its configure's
# output in NAME_output, its tests' names in NAME_tests, and every test's
# command and properties, as ctest shows them, in NAME_shown.
function(configure name)
  set(build "${BUILD}/${name}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
            "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Debug ${gtest} ${ARGN}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The configure of ${name} failed (${result}):\n${out}${err}")
  endif()
  execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" -N WORKING_DIRECTORY "${build}" OUTPUT_VARIABLE listed)
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" listed "${listed}")
  string(REGEX REPLACE "Test +#[0-9]+: " "" listed "${listed}")
  execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --show-only=json-v1 WORKING_DIRECTORY "${build}"
                  OUTPUT_VARIABLE shown)
  set(${name}_output "${out}${err}" PARENT_SCOPE)
  set(${name}_tests "${listed}" PARENT_SCOPE)
  set(${name}_shown "${shown}" PARENT_SCOPE)
endfunction()

set(faults "")

# As the README's test command has it: no POINTER_DEMOS_TEST_NPM.
configure(plain)
foreach(test IN LISTS plain_tests)
  if(test MATCHES "^(npm[.]|memory_pages[.](chromium|firefox|webkit)[.])")
    string(APPEND faults "\n  the plain test build has ${test}, which needs the npm registry")
  endif()
endforeach()
string(FIND "${plain_shown}" "${npm}" at)
if(NOT at EQUAL -1)
  string(APPEND faults "\n  a test of the plain test build runs npm:\n${plain_shown}")
endif()
# npm.install comes with the memory page's tests, memstep.command among them,
# which a machine without gdb has none of.
if(NOT "memstep.command" IN_LIST plain_tests)
  message(STATUS "No memory page tests here (no gdb, or no python3): npm.install is not looked for")
elseif(NOT plain_output MATCHES "-- The tests that need the npm registry are left out: npm[.]install[,( ]")
  string(APPEND faults "\n  the plain test build's configure does not say it leaves out npm.install:\n${plain_output}")
endif()

# As the presets have it.
configure(presets -DPOINTER_DEMOS_TEST_NPM=ON)
string(FIND "${presets_shown}" "${npm}" at)
if(NOT "memstep.command" IN_LIST presets_tests)
  # No npm.install to look for, as said above.
elseif(NOT "npm.install" IN_LIST presets_tests)
  string(APPEND faults "\n  with POINTER_DEMOS_TEST_NPM on, no npm.install: ${presets_tests}")
elseif(at EQUAL -1)
  string(APPEND faults "\n  with POINTER_DEMOS_TEST_NPM on, no test runs the npm on PATH, ${npm}")
endif()
if(presets_output MATCHES "need the npm registry are left out")
  string(APPEND faults "\n  with POINTER_DEMOS_TEST_NPM on, the configure still leaves tests out:\n${presets_output}")
endif()

if(faults)
  message(FATAL_ERROR "The tests that need the npm registry:${faults}")
endif()
file(REMOVE_RECURSE "${BUILD}")
