# Cross-compiles the programs for another Linux architecture with Debian's
# cross compiler for it (package g++-TRIPLET), for example:
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DCROSS_TRIPLET=aarch64-linux-gnu
#
# The programs then run under qemu-user (package qemu-user), which finds the
# target's C library through -L:
#
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/pointer_write_demo

# CMake reads this file again for each compile check it makes: keep the triplet.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLET)
if(NOT CROSS_TRIPLET)
  message(FATAL_ERROR "Name the target with -DCROSS_TRIPLET=TRIPLET, for example aarch64-linux-gnu.")
endif()

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR "${CROSS_TRIPLET}")

find_program(CROSS_CXX_COMPILER ${CROSS_TRIPLET}-g++)
if(NOT CROSS_CXX_COMPILER)
  include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
  compiler_package(${CROSS_TRIPLET} package)
  message(FATAL_ERROR "No ${CROSS_TRIPLET}-g++ was found. "
                      "On Debian or Ubuntu install it with: apt-get install ${package}")
endif()
set(CMAKE_CXX_COMPILER ${CROSS_CXX_COMPILER})

# Libraries and headers come from the target's tree alone; tools from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
