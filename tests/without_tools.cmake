# A plain build where none of the tools that only installing and packaging
# need (gzip, groff, dpkg, man) can be found, as on Windows or a minimal
# machine: it configures and builds, and installing or packaging then names
# what it lacks instead of making a part of it.
#
#   cmake -DSOURCE=dir -DBUILD=dir -DCXX=compiler -DMAKE_PROGRAM=make -DGENERATOR=... -P without_tools.cmake
#
# CMake finds no program at all in the machine's usual folders; the compiler
# and the build tool are named outright.
file(REMOVE_RECURSE "${BUILD}")
# Written for the command line: execute_process would split a list.
set(hidden "/usr/local/bin\\;/usr/bin\\;/bin\\;/usr/sbin\\;/sbin")

function(run expect_success)
  execute_process(
    COMMAND ${ARGN}
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE result)
  if(expect_success AND NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${out}${err}")
  endif()
  set(result ${result} PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run(TRUE ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}" -G "${GENERATOR}" "-DCMAKE_IGNORE_PATH=${hidden}"
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
file(STRINGS "${BUILD}/CMakeCache.txt" found REGEX "^(GZIP|GROFF|DPKG|MAN):FILEPATH=.*[^D]$")
if(found)
  message(FATAL_ERROR "The tools were not hidden: ${found}")
endif()
run(TRUE ${CMAKE_COMMAND} --build "${BUILD}")
run(FALSE ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${BUILD}/installed")
if(result EQUAL 0 OR NOT err MATCHES "needs gzip")
  message(FATAL_ERROR "Installing without gzip did not say it needs gzip (${result}):\n${err}")
endif()

# Nor does the Debian package come out without its dependency, which
# dpkg-shlibdeps works out: cpack is given gzip and file, which it needs to
# get as far, and not dpkg-shlibdeps.
find_program(GZIP gzip)
find_program(FILE_PROGRAM file)
run(TRUE ${CMAKE_COMMAND} -DGZIP=${GZIP} "${BUILD}")
set(tools "${BUILD}/tools")
file(MAKE_DIRECTORY "${tools}")
file(CREATE_LINK "${FILE_PROGRAM}" "${tools}/file" SYMBOLIC)
run(FALSE ${CMAKE_CPACK_COMMAND} -G DEB -D "CMAKE_IGNORE_PATH=${hidden}" -D "CMAKE_PROGRAM_PATH=${tools}"
    --config "${BUILD}/CPackConfig.cmake")
file(GLOB packages "${BUILD}/*.deb")
if(result EQUAL 0 OR packages OR NOT err MATCHES "dpkg-shlibdeps.*install[ \n]+dpkg-dev")
  message(FATAL_ERROR "Packaging without dpkg-shlibdeps did not say it needs dpkg-dev (${result}):\n${err}")
endif()
