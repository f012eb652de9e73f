# The memory_pages target of a Release build stops, before it records
# anything, with the command that makes the Debug build it needs: this
# machine's, and, for a build for another machine (the first row whose cross
# compiler is here), that row's, with its toolchain file.
#
#   cmake -DSOURCE=dir -DWORK=dir -DGENERATOR=... -DMAKE_PROGRAM=... "-DTRIPLETS=t;..." -P memory_pages_refusal.cmake
cmake_minimum_required(VERSION 3.16...3.25)
file(REMOVE_RECURSE "${WORK}")
set(faults "")

# refuses(NAME WANTED ARGS...): configures a Release build with ARGS and
# holds what its memory_pages target says to WANTED.
function(refuses name wanted)
  set(build "${WORK}/${name}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build}" -G "${GENERATOR}"
                          "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" -DCMAKE_BUILD_TYPE=Release ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring ${name} failed (${result}):\n${out}${err}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${build}" --target memory_pages
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  string(FIND "${out}${err}" "${wanted}" at)
  if(result EQUAL 0 OR at LESS 0)
    set(faults "${faults}${name}'s memory_pages (status ${result}) did not say: ${wanted}\n${out}${err}\n"
        PARENT_SCOPE)
  endif()
  if(EXISTS "${build}/pointer_write_demo.html")
    set(faults "${faults}${name}'s memory_pages wrote a page\n" PARENT_SCOPE)
  endif()
endfunction()

refuses(native "memory_pages records a Debug build, not Release: cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug && cmake --build build-debug --target memory_pages")
foreach(triplet IN LISTS TRIPLETS)
  find_program(compiler ${triplet}-g++ NO_CACHE)
  if(compiler)
    include("${SOURCE}/cmake/Targets.cmake")
    target_names(rows)
    foreach(row IN LISTS rows)
      target_row(${row} found)
      if(found_TRIPLET STREQUAL triplet)
        set(name ${row})
      endif()
    endforeach()
    refuses(${name} "memory_pages records a Debug build, not Release: cmake -S . -B build-${name}-debug -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake -DCROSS_TRIPLET=${triplet} -DCMAKE_BUILD_TYPE=Debug && cmake --build build-${name}-debug --target memory_pages"
            "-DCMAKE_TOOLCHAIN_FILE=${SOURCE}/cmake/linux-cross.cmake" -DCROSS_TRIPLET=${triplet})
    break()
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
