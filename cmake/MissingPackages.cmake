# A configure that lacks several tools names them all in one message, rather
# than one per try: each check records the Debian package it missed, and the
# end of the configure reports them together.
#
#   missing_package(PACKAGE WHAT): PACKAGE was not found, and WHAT needs it.
#   stop_if_packages_missing(): ends the configure naming every one recorded.
function(missing_package package what)
  set_property(GLOBAL APPEND PROPERTY POINTER_DEMOS_MISSING_PACKAGES ${package})
  set_property(GLOBAL APPEND PROPERTY POINTER_DEMOS_MISSING_REASONS "  ${package}: ${what}")
endfunction()

function(stop_if_packages_missing)
  get_property(packages GLOBAL PROPERTY POINTER_DEMOS_MISSING_PACKAGES)
  if(NOT packages)
    return()
  endif()
  get_property(reasons GLOBAL PROPERTY POINTER_DEMOS_MISSING_REASONS)
  list(REMOVE_DUPLICATES packages)
  list(REMOVE_DUPLICATES reasons)
  list(JOIN packages " " packages)
  list(JOIN reasons "\n" reasons)
  set(foreign "")
  if(packages MATCHES ":i386")
    set(foreign "\n(wine32:i386 after: dpkg --add-architecture i386 && apt-get update)")
  endif()
  message(FATAL_ERROR "This configure needs tools that were not found:\n${reasons}\n"
                      "On Debian or Ubuntu install them with: apt-get install ${packages}${foreign}")
endfunction()
