# The memory pages: each lesson's run drawn step by step, from the learner's
# own Debug build.
#
#   cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug && cmake --build build-debug --target memory_pages
#
# writes build-debug/pointer_write_demo.html and pointer_read_demo.html. Each
# page is recorded by memstep (cmake/Memstep.cmake), the command a learner
# runs on a file of their own, on the build's own Debug program: natively,
# under qemu-user in a build for another Linux machine, or under wine in a
# build for Windows. The target is not part of `all`, and memstep looks for
# its tools only when it runs: a plain build needs no debugger.

# CMake makes no custom target in such a folder.
if(CMAKE_BINARY_DIR MATCHES "#")
  message(STATUS "memory_pages: left out, as this build folder's path has a '#'")
  return()
endif()

# The row of the table whose programs this build makes, and the configure
# that makes its Debug build, for the refusal below.
include(Targets)
set(memory_page_configure "cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug")
set(memory_page_folder build-debug)
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(memory_page_row win64)
  else()
    set(memory_page_row win32)
  endif()
  target_row(${memory_page_row} row)
  set(memory_page_toolchain windows-cross.cmake)
else()
  debian_architecture_of("${CMAKE_LIBRARY_ARCHITECTURE}" memory_page_row)
  target_row(${memory_page_row} row)
  set(memory_page_toolchain linux-cross.cmake)
endif()
if(CMAKE_CROSSCOMPILING AND memory_page_row)
  set(memory_page_folder build-${memory_page_row}-debug)
  set(memory_page_configure "cmake -S . -B ${memory_page_folder} -DCMAKE_TOOLCHAIN_FILE=cmake/${memory_page_toolchain} "
                            "-DCROSS_TRIPLET=${row_TRIPLET} -DCMAKE_BUILD_TYPE=Debug")
  string(CONCAT memory_page_configure ${memory_page_configure})
endif()

# memstep is staged by every build, one for another machine too, since it
# runs here (cmake/Memstep.cmake).
set(memory_page_memstep ${CMAKE_BINARY_DIR}/memstep/bin/memstep)

# The page says how it was made: this target, from the project's folder if
# the build folder lies within it.
file(RELATIVE_PATH memory_page_build ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
if(memory_page_build MATCHES "^[.][.]")
  set(memory_page_build .)
endif()
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(memory_page_made_by "cmake --build ${memory_page_build} --target memory_pages")
if(multi_config)
  set(memory_page_made_by "cmake --build ${memory_page_build} --config Debug --target memory_pages")
endif()

set(memory_page_commands "")
foreach(demo IN ITEMS pointer_write_demo pointer_read_demo)
  list(APPEND memory_page_commands COMMAND ${CMAKE_COMMAND} -E env "MEMSTEP_MADE_BY=${memory_page_made_by}"
       ${memory_page_memstep} --machine ${memory_page_row} -o ${CMAKE_BINARY_DIR}/${demo}.html $<TARGET_FILE:${demo}>)
endforeach()
# Any other configuration stops the target with one line, before a page is
# written: a Release build keeps no variable names.
set(memory_page_other "$<NOT:$<CONFIG:Debug>>")
set(memory_page_refusal "memory_pages records a Debug build, not $<CONFIG>: ${memory_page_configure} "
                        "&& cmake --build ${memory_page_folder} --target memory_pages")
string(CONCAT memory_page_refusal ${memory_page_refusal})
add_custom_target(
  memory_pages
  COMMAND "$<${memory_page_other}:${CMAKE_COMMAND};-E;echo;${memory_page_refusal}>"
  COMMAND "$<${memory_page_other}:${CMAKE_COMMAND};-E;false>"
  ${memory_page_commands}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMAND_EXPAND_LISTS VERBATIM)
add_dependencies(memory_pages pointer_write_demo pointer_read_demo)
