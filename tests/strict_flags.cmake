# A reader's own strict flags, warnings as errors among them, in
# CMAKE_CXX_FLAGS: the project and its tests still configure. Every probe the
# configure compiles gets those flags, and a probe that a warning stops would
# stop the configure, or worse, decide wrongly what this machine has.
#
#   cmake -DSOURCE=dir -DBUILD=dir -DCXX=compiler -DCOMPILER_ID=GNU|Clang -DGENERATOR=...
#         -DMAKE_PROGRAM=make [-DGTEST_DIR=dir] -P strict_flags.cmake
#
# The strictest each compiler offers: the presets' warnings under GCC, and
# every warning there is under Clang.
cmake_minimum_required(VERSION 3.16...3.25)
file(REMOVE_RECURSE "${BUILD}")
if(COMPILER_ID STREQUAL "GNU")
  set(flags "-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wformat=2 -Wshadow -Wold-style-cast"
            "-Wcast-qual -Wnull-dereference -Wuseless-cast -Wduplicated-cond -Wlogical-op")
else()
  set(flags -Weverything)
endif()
list(JOIN flags " " flags)
set(gtest "")
if(GTEST_DIR)
  set(gtest "-DGTest_DIR=${GTEST_DIR}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BUILD}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
          "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" -DBUILD_TESTING=ON "-DCMAKE_CXX_FLAGS=${flags} -Werror" ${gtest}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "A configure with CMAKE_CXX_FLAGS='${flags} -Werror' failed (${result}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${BUILD}")
