# The Debian architectures the programs are proven on. A row: the Debian name,
# the GNU triplet of its cross compiler (g++-TRIPLET), the qemu-user emulator
# that runs its programs here, and the width of its pointers in bytes.
set(DEBIAN_ARCHITECTURES
    "amd64 x86_64-linux-gnu qemu-x86_64 8"
    "i386 i686-linux-gnu qemu-i386 4"
    "arm64 aarch64-linux-gnu qemu-aarch64 8"
    "armhf arm-linux-gnueabihf qemu-arm 4"
    "armel arm-linux-gnueabi qemu-arm 4"
    "mips64el mips64el-linux-gnuabi64 qemu-mips64el 8"
    "mipsel mipsel-linux-gnu qemu-mipsel 4"
    "ppc64el powerpc64le-linux-gnu qemu-ppc64le 8"
    "s390x s390x-linux-gnu qemu-s390x 8"
    "riscv64 riscv64-linux-gnu qemu-riscv64 8"
    "powerpc powerpc-linux-gnu qemu-ppc 4")

# Every row but amd64, which is this machine's own.
set(DEBIAN_CROSS_ARCHITECTURES i386 arm64 armhf armel mips64el mipsel ppc64el s390x riscv64 powerpc)

# debian_architecture(ARCH TRIPLET_VAR EMULATOR_VAR POINTER_BYTES_VAR): the
# row of one Debian architecture.
function(debian_architecture arch triplet_var emulator_var pointer_bytes_var)
  foreach(row IN LISTS DEBIAN_ARCHITECTURES)
    string(REPLACE " " ";" row "${row}")
    list(GET row 0 name)
    if(name STREQUAL arch)
      list(GET row 1 triplet)
      list(GET row 2 emulator)
      list(GET row 3 pointer_bytes)
      set(${triplet_var} ${triplet} PARENT_SCOPE)
      set(${emulator_var} ${emulator} PARENT_SCOPE)
      set(${pointer_bytes_var} ${pointer_bytes} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${arch} is not one of the architectures: ${DEBIAN_CROSS_ARCHITECTURES}")
endfunction()

# debian_architecture_of(TRIPLET ARCH_VAR): the Debian name of a multiarch
# triplet such as CMAKE_LIBRARY_ARCHITECTURE, or nothing when it has no row.
# i386's is i386-linux-gnu, although its cross compiler says i686.
function(debian_architecture_of triplet arch_var)
  set(${arch_var} "" PARENT_SCOPE)
  if(triplet MATCHES "^i[3-6]86-linux-gnu$")
    set(triplet i686-linux-gnu)
  endif()
  foreach(row IN LISTS DEBIAN_ARCHITECTURES)
    string(REPLACE " " ";" row "${row}")
    list(GET row 1 row_triplet)
    if(row_triplet STREQUAL triplet)
      list(GET row 0 arch)
      set(${arch_var} ${arch} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
