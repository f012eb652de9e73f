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

# A configure of the other rows' programs and packages, and their tests,
# names in one message every package it lacks, not the first it looked for.
run(FALSE ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}-every-row" -G "${GENERATOR}" "-DCMAKE_IGNORE_PATH=${hidden}"
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DBUILD_TESTING=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DPOINTER_DEMOS_PACKAGE_ARCHS=all)
string(REGEX MATCH "apt-get install [^\n]*(\n  [^\n]+)*" install "${err}")
string(REGEX REPLACE "[ \n]+" " " install "${install} ")
foreach(package IN ITEMS g++-aarch64-linux-gnu qemu-user lintian dpkg-dev libgtest-dev)
  string(FIND "${install}" " ${package} " at)
  if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "A configure with none of its tools did not name ${package} (${result}):\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE "${BUILD}-every-row")
run(FALSE ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${BUILD}/installed")
if(result EQUAL 0 OR NOT err MATCHES "needs gzip")
  message(FATAL_ERROR "Installing without gzip did not say it needs gzip (${result}):\n${err}")
endif()

# Nor does the Debian package come out without its dependency, which
# dpkg-shlibdeps works out: cpack is given gzip and file, which it needs to
# get as far, and a dpkg-shlibdeps that cannot be executed, which is as good
# as none.
find_program(GZIP gzip)
find_program(FILE_PROGRAM file)
run(TRUE ${CMAKE_COMMAND} -DGZIP=${GZIP} "${BUILD}")
set(tools "${BUILD}/tools")
file(MAKE_DIRECTORY "${tools}")
file(CREATE_LINK "${FILE_PROGRAM}" "${tools}/file" SYMBOLIC)
file(WRITE "${tools}/dpkg-shlibdeps" "")
file(CHMOD "${tools}/dpkg-shlibdeps" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
run(FALSE ${CMAKE_CPACK_COMMAND} -G DEB -D "CMAKE_IGNORE_PATH=${hidden}" -D "CMAKE_PROGRAM_PATH=${tools}"
    --config "${BUILD}/CPackConfig.cmake")
file(GLOB packages "${BUILD}/*.deb")
if(result EQUAL 0 OR packages OR NOT err MATCHES "dpkg-shlibdeps.*install[ \n]+dpkg-dev")
  message(FATAL_ERROR "Packaging without dpkg-shlibdeps did not say it needs dpkg-dev (${result}):\n${err}")
endif()
