# Builds each lesson the way a learner does without CMake, one command per
# program, under every C++ standard from C++11 to the newest the compiler
# names, and fails on any output at all, warning or error:
#
#   g++-11 -std=c++20 -Wall -Wextra -Wpedantic -o pointer_write_demo pointer_write_demo/main.cpp
#
#   cmake -DCXX=g++-11 [-DFLAGS=--target=...] [-DWINDOWS=ON] -DNAME=name -DSOURCE=dir -DBUILD=dir
#         -DTABLE=INSTALL.md [-DSTRICT=ON] -P by_hand.cmake
#
# The newest standards go by two names, the final one and the one a compiler
# knew before the standard was out (c++23 and c++2b, c++26 and c++2c): each
# is built under the final name where the compiler knows it, else under the
# other. WINDOWS: the compiler builds for Windows with MinGW's headers, so
# each lesson is also built as a new Visual Studio project would build it, with
# the C runtime's deprecation warnings (the ones Visual Studio turns into
# errors) on and as errors. TABLE: the document whose table of compilers has
# a row for NAME that lists exactly the standards built here. A compiler with
# no row there fails under STRICT, and is only reported without it.
file(REMOVE_RECURSE "${BUILD}")
file(MAKE_DIRECTORY "${BUILD}")
file(WRITE "${BUILD}/empty.cpp" "")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")

function(knows standard var)
  execute_process(COMMAND "${CXX}" ${flags} -std=${standard} -fsyntax-only "${BUILD}/empty.cpp"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(${var} TRUE PARENT_SCOPE)
  else()
    set(${var} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(standards c++11 c++14 c++17 c++20)
foreach(names IN ITEMS "c++23 c++2b" "c++26 c++2c")
  string(REPLACE " " ";" names "${names}")
  foreach(name IN LISTS names)
    knows(${name} known)
    if(known)
      list(APPEND standards ${name})
      break()
    endif()
  endforeach()
endforeach()

# Each build's flags, written with commas.
set(builds -Wall,-Wextra,-Wpedantic)
if(WINDOWS)
  list(APPEND builds -Wall,-Wextra,-Wpedantic,-D__MINGW_MSVC_COMPAT_WARNINGS,-Werror)
endif()
set(faults "")
foreach(standard IN LISTS standards)
  foreach(demo IN ITEMS pointer_write_demo pointer_read_demo)
    foreach(build IN LISTS builds)
      string(REPLACE "," ";" build "${build}")
      execute_process(
        COMMAND "${CXX}" ${flags} -std=${standard} ${build} -o "${BUILD}/${demo}" "${SOURCE}/${demo}/main.cpp"
        OUTPUT_VARIABLE out
        ERROR_VARIABLE err
        RESULT_VARIABLE result)
      if(NOT result EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
        string(REPLACE ";" " " build "${build}")
        list(APPEND faults "${CXX} ${FLAGS} -std=${standard} ${build} ${demo}/main.cpp (exit ${result}):\n${out}${err}")
      endif()
    endforeach()
  endforeach()
endforeach()
message(STATUS "${NAME}: ${standards}")

file(STRINGS "${TABLE}" rows REGEX "^\\| `")
set(row "")
foreach(line IN LISTS rows)
  string(FIND "${line}" "| `${NAME}` |" at)
  if(at EQUAL 0)
    set(row "${line}")
  endif()
endforeach()
string(REPLACE ";" ", " listed "${standards}")
set(missing_row "${TABLE}'s table of compilers has no row for ${NAME} (${CXX}), ")
string(APPEND missing_row "which builds the lessons: | `${NAME}` | ${listed} |")
if(NOT row AND STRICT)
  list(APPEND faults "${missing_row}")
elseif(NOT row)
  message(WARNING "${missing_row}")
else()
  string(REGEX MATCHALL "c\\+\\+[0-9a-z]+" written "${row}")
  if(NOT written STREQUAL standards)
    list(APPEND faults "${TABLE} says ${NAME} builds the lessons under ${written}, where it does under ${standards}")
  endif()
endif()

if(faults)
  string(REPLACE ";" "\n" faults "${faults}")
  message(FATAL_ERROR "${faults}")
endif()
