# The programs built for other machines, and their packages, each one built
# as a user builds it: a plain configure of this project in Release, with
# the toolchain file of its row in cmake/Targets.cmake (none for this
# machine's own Debian architecture), in a build folder of its own,
# cross/NAME. They are ExternalProject sub-builds, which under Makefiles
# share the parent's job server.
#
#   POINTER_DEMOS_CROSS_ARCHS    rows whose programs the tests run too (and,
#                                with the tests on, their Debug programs)
#   POINTER_DEMOS_PACKAGE_ARCHS  rows whose packages go into packages/
#
# Each is a list of row names, or "all": for the first, every Debian
# architecture but this machine's; for the second, every one.
include(ExternalProject)
include(MissingPackages)
include(Targets)

set(POINTER_DEMOS_CROSS_ARCHS "" CACHE STRING
    "Rows of cmake/Targets.cmake whose cross-built programs are tested too (a list, or all)")
set(POINTER_DEMOS_PACKAGE_ARCHS "" CACHE STRING
    "Rows of cmake/Targets.cmake whose packages are built into packages/ (a list, or all)")

debian_architecture_of("${CMAKE_LIBRARY_ARCHITECTURE}" POINTER_DEMOS_NATIVE_ARCH)

foreach(kind IN ITEMS CROSS PACKAGE)
  set(rows ${POINTER_DEMOS_${kind}_ARCHS})
  if(rows STREQUAL "all")
    target_names(rows DEBIAN)
    if(kind STREQUAL "CROSS")
      list(REMOVE_ITEM rows "${POINTER_DEMOS_NATIVE_ARCH}")
    endif()
  endif()
  set(POINTER_DEMOS_${kind}_ROWS ${rows})
endforeach()
set(rows ${POINTER_DEMOS_CROSS_ROWS} ${POINTER_DEMOS_PACKAGE_ROWS})
list(REMOVE_DUPLICATES rows)
if(NOT rows)
  return()
endif()

get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(multi_config)
  message(FATAL_ERROR "Building for other rows (${rows}) needs a single-configuration generator.")
endif()
# CMake makes no custom target in such a folder.
if(CMAKE_BINARY_DIR MATCHES "#")
  message(FATAL_ERROR "Building for other rows (${rows}) needs a build folder whose path has no '#'.")
endif()

foreach(name IN LISTS rows)
  target_row(${name} row)
  if(NOT name STREQUAL POINTER_DEMOS_NATIVE_ARCH)
    find_program(CROSS_CXX_${name} ${row_TRIPLET}-g++)
    if(NOT CROSS_CXX_${name})
      compiler_package(${row_TRIPLET} package)
      missing_package(${package} "the ${name} programs")
    endif()
  endif()
endforeach()

# A Debian package's dependency is what dpkg-shlibdeps works out.
foreach(name IN LISTS POINTER_DEMOS_PACKAGE_ROWS)
  target_row(${name} row)
  if(row_SYSTEM STREQUAL "Linux")
    find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(NOT DPKG_SHLIBDEPS)
      missing_package(dpkg-dev "the Debian packages")
    endif()
    # CPack reads each program's kind with it.
    find_program(FILE_PROGRAM file)
    if(NOT FILE_PROGRAM)
      missing_package(file "the Debian packages")
    endif()
  endif()
endforeach()

foreach(name IN LISTS rows)
  target_row(${name} row)
  set(args -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
  if(row_SYSTEM STREQUAL "Windows")
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/windows-cross.cmake
         -DCROSS_TRIPLET=${row_TRIPLET})
  elseif(NOT name STREQUAL POINTER_DEMOS_NATIVE_ARCH)
    list(APPEND args -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/linux-cross.cmake
         -DCROSS_TRIPLET=${row_TRIPLET})
  else()
    # GCC, as for every other row, whatever this build's own compiler is.
    list(APPEND args -DCMAKE_CXX_COMPILER=g++)
  endif()
  ExternalProject_Add(
    cross_${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/cross/${name}
    CMAKE_ARGS ${args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  # The tested rows' Debug programs too, in cross/NAME-debug, for the
  # walkthroughs in the debugger.
  if(BUILD_TESTING AND name IN_LIST POINTER_DEMOS_CROSS_ROWS)
    list(TRANSFORM args REPLACE "^-DCMAKE_BUILD_TYPE=Release$" "-DCMAKE_BUILD_TYPE=Debug" OUTPUT_VARIABLE debug_args)
    ExternalProject_Add(
      cross_${name}_debug
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${CMAKE_BINARY_DIR}/cross/${name}-debug
      CMAKE_ARGS ${debug_args}
      BUILD_ALWAYS ON
      INSTALL_COMMAND "")
  endif()
  # The package is made as `--target package` makes it, then copied beside
  # the other rows' packages.
  if(name IN_LIST POINTER_DEMOS_PACKAGE_ROWS)
    package_files(${name} files)
    if(name STREQUAL POINTER_DEMOS_NATIVE_ARCH)
      memstep_package_file(memstep_package)
      list(APPEND files ${memstep_package})
    endif()
    ExternalProject_Add_Step(
      cross_${name} package
      COMMAND ${CMAKE_CPACK_COMMAND} --config CPackConfig.cmake
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packages
      COMMAND ${CMAKE_COMMAND} -E copy ${files} ${CMAKE_BINARY_DIR}/packages
      WORKING_DIRECTORY <BINARY_DIR>
      DEPENDEES build
      DEPENDERS install
      ALWAYS ON)
  endif()
endforeach()
