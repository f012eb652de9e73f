# Read by cpack as it makes each kind of package, with the project's CPack
# settings in force.

# The .tar.gz is the lessons' alone: memstep is a Debian package's.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL Unspecified)
endif()
# CPack puts the project's summary in front of each package's description,
# unless the summary is its own default: each of ours starts with its own.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CPACK_DEFAULT_PACKAGE_DESCRIPTION_SUMMARY}")
endif()

# A multi-configuration build packages what users run, whichever
# configuration asked for the package, and builds it first.
if(CPACK_BUILD_CONFIG AND NOT CPACK_BUILD_CONFIG STREQUAL "Release")
  set(CPACK_BUILD_CONFIG Release)
  # The project's build folder: the first of its (folder, name, component,
  # prefix).
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${build}" --config Release RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Building the Release programs to package failed: ${result}")
  endif()
endif()

# Without dpkg-shlibdeps, CPack would write a package that declares no
# dependency at all; without file, with which CPack tells the programs among
# the files, it stops with a message that names no package. Each is looked
# for as CPack looks for it: where CMake knows policy CMP0109 (3.19), among
# the files that can be executed, so one that cannot is as good as missing.
if(CPACK_GENERATOR STREQUAL "DEB")
  cmake_policy(PUSH)
  if(POLICY CMP0109)
    cmake_policy(SET CMP0109 NEW)
  endif()
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(FILE_PROGRAM file)
  cmake_policy(POP)
  set(missing "")
  set(packages "")
  if(NOT DPKG_SHLIBDEPS)
    list(APPEND missing "dpkg-shlibdeps (to work out what it depends on), of the package dpkg-dev")
    list(APPEND packages dpkg-dev)
  endif()
  if(NOT FILE_PROGRAM)
    list(APPEND missing "file (to tell the programs among its files), of the package file")
    list(APPEND packages file)
  endif()
  if(missing)
    list(JOIN missing " and " missing)
    list(JOIN packages " " packages)
    message(FATAL_ERROR "A Debian package needs what this machine lacks: ${missing}. "
                        "On Debian or Ubuntu install it with: apt-get install ${packages}")
  endif()
endif()

# A cross build's package finds the target's C library through a setting
# that CMake 3.20 brought.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
   AND CMAKE_VERSION VERSION_LESS 3.20)
  message(FATAL_ERROR "A cross-built Debian package needs CMake 3.20 or later.")
endif()
