# The memory pages: each lesson's run drawn step by step, from the learner's
# own Debug build.
#
#   cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug && cmake --build build-debug --target memory_pages
#
# writes build-debug/pointer_write_demo.html and pointer_read_demo.html. The
# recorder (memory_page/recorder.py) runs in gdb: natively gdb starts the
# program; in a build for another Linux machine it runs under qemu-user and
# gdb-multiarch; in a build for Windows under wine, MinGW's gdbserver and
# MinGW's gdb. The target is not part of `all`, and it looks for its tools only
# when it runs: a plain build needs no debugger.
#
# As a script, it records one page (the target runs it so, and so do the
# tests):
#
#   cmake -DPROGRAM=path -DOUTPUT=page.html -DGDB=gdb [-DROW=name]
#         [-DQEMU=qemu-ARCH -DSYSROOT=/usr/TRIPLET]
#         [-DWINE=wine -DWINE_PREFIX=dir -DGDBSERVER=path/gdbserver.exe]
#         [-DREMAKE=command] -P MemoryPages.cmake
#
# PROGRAM is a Debug build's: another carries no line table and no locals to
# read. GDB, QEMU and WINE are names or paths; a missing one stops the build
# naming its Debian package.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.16...3.25)
  # Every tool this page needs, with the Debian package that has it; the
  # missing ones are named in one line.
  get_filename_component(gdb_name "${GDB}" NAME)
  set(gdb_package ${gdb_name})
  if(gdb_name MATCHES "mingw32-gdb$")
    set(gdb_package gdb-mingw-w64)
  endif()
  set(tools "GDB ${gdb_package}")
  if(QEMU)
    list(APPEND tools "QEMU qemu-user")
  elseif(WINE)
    list(APPEND tools "WINE wine")
  endif()
  set(missing "")
  foreach(tool IN LISTS tools)
    string(REPLACE " " ";" tool "${tool}")
    list(GET tool 0 variable)
    list(GET tool 1 package)
    find_program(found NAMES "${${variable}}" NO_CACHE)
    if(found)
      set(${variable} "${found}")
    else()
      list(APPEND missing ${package})
    endif()
    unset(found)
  endforeach()
  if(WINE AND NOT EXISTS "${GDBSERVER}")
    list(APPEND missing gdb-mingw-w64-target)
  endif()
  # 32-bit programs run on the loader of wine32:i386.
  if(WINE AND ROW STREQUAL "win32" AND NOT EXISTS /usr/lib/wine/wine)
    list(APPEND missing wine32:i386)
  endif()
  if(missing)
    list(JOIN missing " " missing)
    # A leading blank keeps CMake from wrapping the line.
    message(FATAL_ERROR " memory_pages needs tools that were not found. On Debian or Ubuntu: apt-get install ${missing}")
  endif()

  # The recorder reads a line of gdb's text (show endian), and this script its
  # errors: in the C locale, whatever the learner's.
  set(ENV{LC_ALL} C)
  set(ENV{MEMORY_PAGE_OUTPUT} "${OUTPUT}")
  set(ENV{MEMORY_PAGE_ROW} "${ROW}")
  set(ENV{MEMORY_PAGE_REMAKE} "${REMAKE}")
  if(QEMU)
    set(ENV{MEMORY_PAGE_QEMU} "${QEMU}")
    set(ENV{MEMORY_PAGE_SYSROOT} "${SYSROOT}")
  elseif(WINE)
    set(ENV{MEMORY_PAGE_WINE} "${WINE}")
    set(ENV{MEMORY_PAGE_WINE_PREFIX} "${WINE_PREFIX}")
    set(ENV{MEMORY_PAGE_GDBSERVER} "${GDBSERVER}")
  endif()

  file(REMOVE "${OUTPUT}")
  get_filename_component(folder "${OUTPUT}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  execute_process(
    COMMAND "${GDB}" -q -batch -nx -iex "set debuginfod enabled off"
            -x "${CMAKE_CURRENT_LIST_DIR}/../memory_page/recorder.py" "${PROGRAM}"
    INPUT_FILE /dev/null
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    RESULT_VARIABLE result
    TIMEOUT 120)
  if(err MATCHES "Python scripting is not supported")
    message(FATAL_ERROR " memory_pages needs gdb 13 or later with Python: ${GDB} has no Python")
  elseif(NOT result EQUAL 0 OR NOT EXISTS "${OUTPUT}")
    message(FATAL_ERROR "memory_pages: recording ${PROGRAM} failed (${result}):\n${err}${out}")
  endif()
  return()
endif()

# CMake makes no custom target in such a folder.
if(CMAKE_BINARY_DIR MATCHES "#")
  message(STATUS "memory_pages: left out, as this build folder's path has a '#'")
  return()
endif()

# The target: how this build's programs run, from the table of machines.
include(Targets)
set(memory_page_args "")
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(memory_page_row win64)
  else()
    set(memory_page_row win32)
  endif()
  target_row(${memory_page_row} row)
  # Debian's gdb-mingw-w64-target keeps each width's gdbserver in a folder
  # named as the row is.
  list(APPEND memory_page_args -DGDB=${row_TRIPLET}-gdb -DWINE=wine -DWINE_PREFIX=${CMAKE_BINARY_DIR}/wine-prefix
       -DGDBSERVER=/usr/share/${memory_page_row}/gdbserver.exe)
else()
  debian_architecture_of("${CMAKE_LIBRARY_ARCHITECTURE}" memory_page_row)
  if(CMAKE_CROSSCOMPILING AND memory_page_row)
    target_row(${memory_page_row} row)
    list(APPEND memory_page_args -DGDB=gdb-multiarch -DQEMU=${row_EMULATOR} -DSYSROOT=/usr/${row_TRIPLET})
  else()
    list(APPEND memory_page_args -DGDB=gdb)
  endif()
endif()

get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(memory_page_remake "cmake --build ${CMAKE_BINARY_DIR} --target memory_pages")
if(multi_config)
  set(memory_page_remake "cmake --build ${CMAKE_BINARY_DIR} --config Debug --target memory_pages")
endif()
set(memory_page_commands "")
foreach(demo IN ITEMS pointer_write_demo pointer_read_demo)
  list(APPEND memory_page_commands COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${demo}>
       -DOUTPUT=${CMAKE_BINARY_DIR}/${demo}.html -DROW=${memory_page_row} ${memory_page_args}
       "-DREMAKE=${memory_page_remake}" -P ${CMAKE_CURRENT_LIST_FILE})
endforeach()
# Any other configuration stops the target with one line, before a page is
# written.
set(memory_page_other "$<NOT:$<CONFIG:Debug>>")
set(memory_page_refusal "memory_pages records a Debug build, not $<CONFIG>: cmake -S . -B build-debug "
                        "-DCMAKE_BUILD_TYPE=Debug && cmake --build build-debug --target memory_pages")
string(CONCAT memory_page_refusal ${memory_page_refusal})
add_custom_target(
  memory_pages
  COMMAND "$<${memory_page_other}:${CMAKE_COMMAND};-E;echo;${memory_page_refusal}>"
  COMMAND "$<${memory_page_other}:${CMAKE_COMMAND};-E;false>"
  ${memory_page_commands}
  COMMAND_EXPAND_LISTS VERBATIM)
add_dependencies(memory_pages pointer_write_demo pointer_read_demo)
