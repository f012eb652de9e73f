# Builds each lesson the way a learner does without CMake, one command per
# program, under every C++ standard from C++11 to C++23, and fails on any
# warning or error:
#
#   g++ -Wall -o pointer_write_demo pointer_write_demo/main.cpp
#
#   cmake -DCXX=g++ -DSOURCE=dir -DBUILD=dir -P by_hand.cmake
#
# A compiler that predates the name c++23 knows it as c++2b.
file(REMOVE_RECURSE "${BUILD}")
file(MAKE_DIRECTORY "${BUILD}")
file(WRITE "${BUILD}/empty.cpp" "")

set(faults "")
foreach(standard IN ITEMS c++11 c++14 c++17 c++20 c++23)
  execute_process(COMMAND "${CXX}" -std=${standard} -fsyntax-only "${BUILD}/empty.cpp"
                  RESULT_VARIABLE known OUTPUT_QUIET ERROR_QUIET)
  if(NOT known EQUAL 0 AND standard STREQUAL "c++23")
    set(standard c++2b)
  endif()
  foreach(demo IN ITEMS pointer_write_demo pointer_read_demo)
    execute_process(
      COMMAND "${CXX}" -std=${standard} -Wall -o "${BUILD}/${demo}-${standard}" "${SOURCE}/${demo}/main.cpp"
      OUTPUT_VARIABLE out
      ERROR_VARIABLE err
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
      list(APPEND faults "${CXX} -std=${standard} -Wall ${demo}/main.cpp (exit ${result}):\n${out}${err}")
    endif()
  endforeach()
endforeach()

if(faults)
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR "${faults}")
endif()
