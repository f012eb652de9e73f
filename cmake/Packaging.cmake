# The package: `cmake --build build --target package`. On Linux it writes
# pointer-demos_VERSION_ARCH.deb for the Debian architecture the programs are
# built for, and a .tar.gz of the same install tree; on Windows,
# pointer-demos-VERSION-win64.zip (or -win32). Only that target needs the
# packaging tools; a plain build and install do not.
include(Targets)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The pointer-demos authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console programs that teach what a pointer holds")
set(CPACK_STRIP_FILES ON)
# Read by cpack as it makes each package: the checks that need its settings.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)

# The changelog is history, an entry written once for each version, newest
# first: a version with no entry of its own would be described by the one
# before it.
file(STRINGS packaging/changelog newest LIMIT_COUNT 1)
string(REPLACE "." "[.]" version_pattern ${PROJECT_VERSION})
if(NOT newest MATCHES "^${PROJECT_NAME} \\(${version_pattern}\\) ")
  message(FATAL_ERROR "The newest entry of packaging/changelog is '${newest}', "
                      "not one for ${PROJECT_NAME} ${PROJECT_VERSION}: write its entry at the top.")
endif()

if(WIN32)
  # A folder to unzip anywhere: the programs in bin, the licence and the
  # manual pages beside it, all text with Windows line ends.
  file(READ LICENSE licence)
  string(REPLACE "\n" "\r\n" licence "${licence}")
  file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.txt "${licence}")
  install(FILES ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  package_name(Windows ${CPACK_SYSTEM_NAME} CPACK_PACKAGE_FILE_NAME)
  include(CPack)
  return()
endif()

set(POINTER_DEMOS_MAINTAINER "The pointer-demos authors <pointer-demos@example.org>"
    CACHE STRING "Who the package names as its maintainer")

# /usr/share/doc/pointer-demos: the licence in Debian's machine-readable
# copyright format, and the changelog.
configure_file(packaging/copyright ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DOCDIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DOCDIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install_compressed(packaging/changelog ${CMAKE_INSTALL_DOCDIR})

# The package is labelled for the machine the programs run on, which a cross
# build's compiler tells, not for the one that builds them.
debian_architecture_of("${CMAKE_LIBRARY_ARCHITECTURE}" package_arch)
if(package_arch)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${package_arch})
elseif(CMAKE_CROSSCOMPILING)
  message(WARNING "${CMAKE_LIBRARY_ARCHITECTURE} is not one of the Debian architectures in "
                  "cmake/Targets.cmake: its package cannot be labelled right.")
  set(package_arch ${CMAKE_SYSTEM_PROCESSOR})
else()
  find_program(DPKG dpkg)
  if(DPKG)
    execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE package_arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  else()
    set(package_arch ${CMAKE_SYSTEM_PROCESSOR})
  endif()
endif()

set(CPACK_GENERATOR DEB TGZ)
# Two packages: the lessons, and memstep (cmake/Memstep.cmake), which runs on
# every architecture and so is made by a build for this machine alone. The
# .tar.gz holds the lessons (cmake/PackageChecks.cmake).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified)
if(NOT CMAKE_CROSSCOMPILING)
  list(APPEND CPACK_COMPONENTS_ALL memstep)
endif()
set(CPACK_PACKAGE_CONTACT ${POINTER_DEMOS_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION
    "Two small programs, each a one-screen lesson in C++, show how a pointer\n"
    "relates to the integer whose address it holds. pointer_write_demo prints the\n"
    "integer's address and the pointer's value (the same number), reads the\n"
    "integer directly and through the pointer, stores a new value through the\n"
    "pointer and shows that the integer itself changed. pointer_read_demo prints\n"
    "the pointer's value and the integer read through it.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
# Each package's description starts with its summary (cmake/PackageChecks.cmake).
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
package_name(Linux ${package_arch} CPACK_PACKAGE_FILE_NAME)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_DEBIAN_UNSPECIFIED_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}.deb)
set(CPACK_ARCHIVE_UNSPECIFIED_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})

# memstep needs gdb 13 with its Python and python3, and builds with the
# compiler a learner has; without libc-l10n the C library's reasons in its
# Portuguese messages stay in English; the other machines' tools are for
# --machine.
set(CPACK_DEBIAN_MEMSTEP_PACKAGE_NAME memstep)
set(CPACK_DEBIAN_MEMSTEP_FILE_NAME memstep_${PROJECT_VERSION}_all.deb)
set(CPACK_DEBIAN_MEMSTEP_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_MEMSTEP_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_MEMSTEP_PACKAGE_DEPENDS "gdb (>= 13), python3")
set(CPACK_DEBIAN_MEMSTEP_PACKAGE_RECOMMENDS "g++, bubblewrap, libc-l10n")
set(CPACK_DEBIAN_MEMSTEP_PACKAGE_SUGGESTS "gdb-multiarch, qemu-user, gdb-mingw-w64, gdb-mingw-w64-target, wine")
set(CPACK_DEBIAN_MEMSTEP_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_MEMSTEP_DESCRIPTION
    "records a C or C++ program's run as a page of its memory\n"
    "memstep builds one C or C++ source file with debugging information, runs it\n"
    "under gdb a line at a time and writes one HTML page that shows every step:\n"
    "each frame of the program's functions with its variables, the heap blocks it\n"
    "allocated, its static storage and string literals, by element and field, an\n"
    "arrow from each pointer to what it points at, and what the program wrote and\n"
    "read. It runs the program with the rights of whoever runs it. Other machines\n"
    "of its table run under qemu-user, and Windows programs under wine.")
list(JOIN CPACK_DEBIAN_MEMSTEP_DESCRIPTION "" CPACK_DEBIAN_MEMSTEP_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# The staged install's prefix too gets 0755 whatever the umask, as the
# folders below it do (cmake/InstallFolders.cmake).
set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/InstallFolders.cmake)

set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the dependency from the C library the programs were
# linked against. A cross compiler's C library is its own, under /usr/TRIPLET
# (its loader in lib64 on some architectures), with a shlibs file that names
# the target's libc6; this machine may have no libc6 of that architecture at
# all, or another version of it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_CROSSCOMPILING)
  c_library_dir(${CMAKE_CXX_COMPILER} libc_dir)
  get_filename_component(target_root "${libc_dir}/.." REALPATH)
  file(GLOB CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS LIST_DIRECTORIES true "${target_root}/lib*")
endif()
include(CPack)
