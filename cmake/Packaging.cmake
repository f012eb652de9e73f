# The package: `cmake --build build --target package` writes
# pointer-demos_VERSION_ARCH.deb and a .tar.gz of the same install tree. Only
# that target needs Debian's packaging tools (dpkg-deb, dpkg-shlibdeps); a plain
# build and install do not.
set(POINTER_DEMOS_MAINTAINER "The pointer-demos authors <pointer-demos@example.org>"
    CACHE STRING "Who the package names as its maintainer")

# /usr/share/doc/pointer-demos: the licence in Debian's machine-readable
# copyright format, and the changelog, whose newest entry is this version.
configure_file(packaging/copyright ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DOCDIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DOCDIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install_compressed(packaging/changelog ${CMAKE_INSTALL_DOCDIR})

find_program(DPKG dpkg)
if(DPKG)
  execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE package_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  set(package_arch ${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The pointer-demos authors")
set(CPACK_PACKAGE_CONTACT ${POINTER_DEMOS_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console programs that teach what a pointer holds")
set(CPACK_PACKAGE_DESCRIPTION
    "Two small programs, each a one-screen lesson in C++, show how a pointer\n"
    "relates to the integer whose address it holds. pointer_write_demo prints the\n"
    "integer's address and the pointer's value (the same number), reads the\n"
    "integer directly and through the pointer, stores a new value through the\n"
    "pointer and shows that the integer itself changed. pointer_read_demo prints\n"
    "the pointer's value and the integer read through it.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}_${PROJECT_VERSION}_${package_arch})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
