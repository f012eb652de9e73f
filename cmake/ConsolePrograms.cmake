# add_console_program(TARGET SOURCE): a console program with what every build
# of one gets, whoever builds it.
include(CheckPIESupported)
check_pie_supported()

# The hardening flags below are GCC's and Clang's, for glibc on Linux.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(hardened_toolchain ON)
else()
  set(hardened_toolchain OFF)
endif()

# glibc fortifies printf only when the optimiser runs, and in C++ only under
# GCC (its wrappers need a GCC built-in). Which configurations that is depends
# on the compiler and on the flags each configuration brings, so a small
# program is compiled with each configuration's flags and read for the
# fortified call. POINTER_DEMOS_FORTIFIED ends up as a generator expression
# that is 1 in exactly those configurations.
function(pointer_demos_find_fortified_configs)
  if(CMAKE_CONFIGURATION_TYPES)
    set(configs ${CMAKE_CONFIGURATION_TYPES})
  else()
    set(configs ${CMAKE_BUILD_TYPE})
  endif()
  set(fortified "")
  set(names "")
  if(hardened_toolchain)
    foreach(config IN LISTS configs)
      set(probe_dir ${CMAKE_BINARY_DIR}/fortify_probe/${config})
      set(CMAKE_TRY_COMPILE_CONFIGURATION ${config})
      # Warnings off: the reader's -Werror, with Clang's -Weverything, would
      # stop the probe at its _FORTIFY_SOURCE, a reserved name.
      try_compile(compiled ${probe_dir} SOURCES ${CMAKE_CURRENT_LIST_DIR}/fortify_probe.cpp
                  COMPILE_DEFINITIONS -w
                  COPY_FILE ${probe_dir}/probe
                  OUTPUT_VARIABLE log)
      # A probe that does not build tells nothing: better stop than quietly
      # build the programs unfortified.
      if(NOT compiled)
        message(FATAL_ERROR "The fortification probe did not build for ${config}:\n${log}")
      endif()
      file(STRINGS ${probe_dir}/probe calls REGEX "__printf_chk" LIMIT_COUNT 1)
      if(calls)
        list(APPEND fortified "$<CONFIG:${config}>")
        list(APPEND names ${config})
      endif()
    endforeach()
  endif()
  if(fortified)
    list(JOIN fortified "," fortified)
    set(POINTER_DEMOS_FORTIFIED "$<OR:${fortified}>" PARENT_SCOPE)
  else()
    set(POINTER_DEMOS_FORTIFIED 0 PARENT_SCOPE)
  endif()
  message(STATUS "Configurations with a fortified printf: ${names}")
endfunction()
pointer_demos_find_fortified_configs()

function(add_console_program target source)
  add_executable(${target} ${source})
  target_compile_features(${target} PRIVATE cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF POSITION_INDEPENDENT_CODE ON)
  if(hardened_toolchain)
    # The programs throw nothing. Without exception tables, ARM EABI builds
    # stop asking for libgcc_s's unwinder.
    target_compile_options(
      ${target} PRIVATE -fstack-protector-strong -fno-exceptions
                        "$<${POINTER_DEMOS_FORTIFIED}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    # Read-only relocations resolved at start-up, a stack that cannot run
    # code, and only the libraries the program calls: some compilers link the
    # C++ runtime anyway, which would load three more libraries at every start.
    target_link_options(${target} PRIVATE "LINKER:-z,relro" "LINKER:-z,now" "LINKER:-z,noexecstack"
                        "LINKER:--as-needed")
  elseif(MINGW)
    # A learner's Windows has the C runtime and KERNEL32, not the compiler's
    # own DLLs: 32-bit programs would otherwise import libgcc's and not start.
    # The program is placed at a random address, above 4 GiB where it can be,
    # and its data cannot run as code, whatever this linker's defaults are.
    target_link_options(${target} PRIVATE -static-libgcc "LINKER:--dynamicbase" "LINKER:--nxcompat")
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      target_link_options(${target} PRIVATE "LINKER:--high-entropy-va")
    endif()
  endif()
endfunction()
