# The Debian packages the table of machines names: the cross compilers that
# .ci/run installs and a configure asks for, and the words memstep's table
# (machines.json) names its compilers by, each spelled as Debian spells a
# package: lowercase letters, digits, "+", "-" and ".", and no "_"
# (g++-x86-64-linux-gnu, not g++-x86_64-linux-gnu).
#
#   cmake -DTARGETS=cmake/Targets.cmake -DMACHINES=B/memstep/share/memstep/machines.json -P package_names.cmake
cmake_minimum_required(VERSION 3.16...3.25)
set(faults "")
# Every row's compiler: from a machine of another architecture, amd64's too.
execute_process(COMMAND ${CMAKE_COMMAND} -DPRINT=compiler-packages -DNATIVE=arm64 -P "${TARGETS}"
                OUTPUT_VARIABLE packages RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TARGETS} printed no compiler packages: ${result}")
endif()
string(REPLACE "\n" ";" packages "${packages}")
if(EXISTS "${MACHINES}")
  file(READ "${MACHINES}" machines)
  string(REGEX MATCHALL "\"package_(triplet|cpu)\": \"[^\"]*\"" words "${machines}")
  foreach(word IN LISTS words)
    string(REGEX REPLACE ".*: \"([^\"]*)\"" "\\1" word "${word}")
    list(APPEND packages gcc-${word} g++-${word})
  endforeach()
endif()
foreach(package IN LISTS packages)
  if(NOT package STREQUAL "" AND NOT package MATCHES "^[a-z0-9][a-z0-9+.-]+$")
    list(APPEND faults "${package} is no Debian package's name")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "${faults}")
endif()
