# Read by cpack as it makes each kind of package, with the project's CPack
# settings in force.

# A multi-configuration build packages what users run, whichever
# configuration asked for the package; cpack builds it first.
if(CPACK_BUILD_CONFIG)
  set(CPACK_BUILD_CONFIG Release)
endif()

# Without dpkg-shlibdeps, CPack would write a package that declares no
# dependency at all.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT DPKG_SHLIBDEPS)
    message(FATAL_ERROR "A Debian package needs dpkg-shlibdeps to work out what it depends on, "
                        "and it was not found. On Debian or Ubuntu install it with: "
                        "apt-get install dpkg-dev")
  endif()
endif()
