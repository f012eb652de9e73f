# A plain build where none of the tools that only installing and packaging
# need (gzip, groff, dpkg, man) can be found, as on Windows or a minimal
# machine: it configures and builds, and installing or packaging then names
# what it lacks instead of making a part of it.
#
#   cmake -DSOURCE=dir -DBUILD=dir -DCXX=compiler -DMAKE_PROGRAM=make -DGENERATOR=... -P without_tools.cmake
#
# CMake finds no program at all in the machine's usual folders; the compiler
# and the build tool are named outright.
cmake_minimum_required(VERSION 3.16...3.25)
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
# In a build folder whose path holds a '#' (which a learner's may), it rightly
# refuses those builds before it looks for anything, and says why.
run(FALSE ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}-every-row" -G "${GENERATOR}" "-DCMAKE_IGNORE_PATH=${hidden}"
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DBUILD_TESTING=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DPOINTER_DEMOS_PACKAGE_ARCHS=all)
if(BUILD MATCHES "#")
  if(result EQUAL 0 OR NOT err MATCHES "needs a build folder whose path has no '#'")
    message(FATAL_ERROR "A configure of every row in a path with '#' did not say it cannot (${result}):\n${err}")
  endif()
else()
  string(REGEX MATCH "apt-get install [^\n]*(\n  [^\n]+)*" install "${err}")
  string(REGEX REPLACE "[ \n]+" " " install "${install} ")
  foreach(package IN ITEMS g++-aarch64-linux-gnu qemu-user lintian dpkg-dev libgtest-dev)
    string(FIND "${install}" " ${package} " at)
    if(result EQUAL 0 OR at EQUAL -1)
      message(FATAL_ERROR "A configure with none of its tools did not name ${package} (${result}):\n${err}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE "${BUILD}-every-row")
run(FALSE ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${BUILD}/installed")
if(result EQUAL 0 OR NOT err MATCHES "needs gzip")
  message(FATAL_ERROR "Installing without gzip did not say it needs gzip (${result}):\n${err}")
endif()

# Nor does the Debian package come out without its dependency, which
# dpkg-shlibdeps works out, nor stop at CPack's bare word on file: each
# missing, packaging names its Debian package. The tools cpack is given are
# stand-ins, which it never runs: the check comes first. One that cannot be
# executed is as good as none where CMake looks only for files that can be
# (policy CMP0109, CMake 3.19).
#
# Each case: the tools given, that can be executed; the one that cannot; what
# packaging must name.
set(cases file::dpkg-dev dpkg-shlibdeps::file)
if(POLICY CMP0109)
  list(APPEND cases file:dpkg-shlibdeps:dpkg-dev)
endif()
set(stand_ins "${BUILD}/stand-ins")
foreach(tool IN ITEMS file dpkg-shlibdeps)
  file(WRITE "${stand_ins}/${tool}" "#!/bin/sh\nexit 1\n")
endforeach()
set(number 0)
foreach(case IN LISTS cases)
  string(REPLACE ":" ";" case "${case}")
  list(GET case 0 executable)
  list(GET case 1 not_executable)
  list(GET case 2 package)
  math(EXPR number "${number} + 1")
  set(tools "${BUILD}/tools-${number}")
  # file(COPY) sets the modes that file(WRITE) cannot: an executable.
  file(COPY "${stand_ins}/${executable}" DESTINATION "${tools}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  if(not_executable)
    file(WRITE "${tools}/${not_executable}" "")
  endif()
  run(FALSE ${CMAKE_CPACK_COMMAND} -G DEB -D "CMAKE_IGNORE_PATH=${hidden}" -D "CMAKE_PROGRAM_PATH=${tools}"
      --config "${BUILD}/CPackConfig.cmake")
  file(GLOB packages "${BUILD}/*.deb")
  if(result EQUAL 0 OR packages OR NOT err MATCHES "install[ \n]+${package}")
    set(given ${executable})
    if(not_executable)
      string(APPEND given " and a ${not_executable} that cannot be executed")
    endif()
    message(FATAL_ERROR "Packaging given only ${given} did not say it needs ${package} (${result}):\n${err}")
  endif()
endforeach()
