# Cross-compiles the programs for Windows with Debian's mingw-w64 compilers,
# 64-bit (package g++-mingw-w64-x86-64) or 32-bit (g++-mingw-w64-i686):
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/windows-cross.cmake -DCROSS_TRIPLET=x86_64-w64-mingw32
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/windows-cross.cmake -DCROSS_TRIPLET=i686-w64-mingw32
#
# It names the system and the compiler and nothing else: what a Windows
# program needs (no DLL beyond the C runtime, ASLR, NX) comes from the
# project itself, whichever mingw toolchain file builds it. wine runs the
# programs here:
#
#   wine build-win64/pointer_write_demo.exe

# CMake reads this file again for each compile check it makes: keep the triplet.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLET)
if(NOT CROSS_TRIPLET MATCHES "^(x86_64|i686)-w64-mingw32$")
  message(FATAL_ERROR "Name the target with -DCROSS_TRIPLET=x86_64-w64-mingw32 or i686-w64-mingw32.")
endif()

set(CMAKE_SYSTEM_NAME Windows)

find_program(CROSS_CXX_COMPILER ${CROSS_TRIPLET}-g++)
if(NOT CROSS_CXX_COMPILER)
  include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
  compiler_package(${CROSS_TRIPLET} package)
  message(FATAL_ERROR "No ${CROSS_TRIPLET}-g++ was found. "
                      "On Debian or Ubuntu install it with: apt-get install ${package}")
endif()
set(CMAKE_CXX_COMPILER ${CROSS_CXX_COMPILER})
