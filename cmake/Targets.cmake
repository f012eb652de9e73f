# Every machine the programs are built for and tested on: the one list of them.
#
# A Debian architecture's row: its Debian name, the GNU triplet of its cross
# compiler (package g++-TRIPLET), its multiarch tuple (what CMake finds as
# CMAKE_LIBRARY_ARCHITECTURE), the qemu-user emulator that runs its programs
# on another machine, the width of its pointers in bytes, and its byte order
# (little: the lowest address holds a number's least significant byte; big:
# its most significant).
set(DEBIAN_ARCHITECTURES
    "amd64 x86_64-linux-gnu x86_64-linux-gnu qemu-x86_64 8 little"
    "i386 i686-linux-gnu i386-linux-gnu qemu-i386 4 little"
    "arm64 aarch64-linux-gnu aarch64-linux-gnu qemu-aarch64 8 little"
    "armhf arm-linux-gnueabihf arm-linux-gnueabihf qemu-arm 4 little"
    "armel arm-linux-gnueabi arm-linux-gnueabi qemu-arm 4 little"
    "mips64el mips64el-linux-gnuabi64 mips64el-linux-gnuabi64 qemu-mips64el 8 little"
    "mipsel mipsel-linux-gnu mipsel-linux-gnu qemu-mipsel 4 little"
    "ppc64el powerpc64le-linux-gnu powerpc64le-linux-gnu qemu-ppc64le 8 little"
    "s390x s390x-linux-gnu s390x-linux-gnu qemu-s390x 8 big"
    "riscv64 riscv64-linux-gnu riscv64-linux-gnu qemu-riscv64 8 little"
    "powerpc powerpc-linux-gnu powerpc-linux-gnu qemu-ppc 4 big")

# A Windows row: its name, the GNU triplet of its mingw-w64 compiler (package
# g++-mingw-w64-CPU, with the CPU's "_" written "-"), the width of its
# pointers in bytes, and its byte order. wine runs both.
set(WINDOWS_TARGETS
    "win64 x86_64-w64-mingw32 8 little"
    "win32 i686-w64-mingw32 4 little")

# target_row(NAME PREFIX): sets PREFIX_SYSTEM (Linux or Windows),
# PREFIX_TRIPLET, PREFIX_EMULATOR (the qemu-user program, or wine),
# PREFIX_POINTER_BYTES and PREFIX_BYTE_ORDER for the row called NAME.
function(target_row name prefix)
  foreach(row IN LISTS DEBIAN_ARCHITECTURES)
    string(REPLACE " " ";" row "${row}")
    list(GET row 0 row_name)
    if(row_name STREQUAL name)
      list(GET row 1 triplet)
      list(GET row 3 emulator)
      list(GET row 4 pointer_bytes)
      list(GET row 5 byte_order)
      set(system Linux)
    endif()
  endforeach()
  foreach(row IN LISTS WINDOWS_TARGETS)
    string(REPLACE " " ";" row "${row}")
    list(GET row 0 row_name)
    if(row_name STREQUAL name)
      list(GET row 1 triplet)
      list(GET row 2 pointer_bytes)
      list(GET row 3 byte_order)
      set(emulator wine)
      set(system Windows)
    endif()
  endforeach()
  if(NOT system)
    target_names(names)
    message(FATAL_ERROR "${name} is not one of the rows: ${names}")
  endif()
  set(${prefix}_SYSTEM ${system} PARENT_SCOPE)
  set(${prefix}_TRIPLET ${triplet} PARENT_SCOPE)
  set(${prefix}_EMULATOR ${emulator} PARENT_SCOPE)
  set(${prefix}_POINTER_BYTES ${pointer_bytes} PARENT_SCOPE)
  set(${prefix}_BYTE_ORDER ${byte_order} PARENT_SCOPE)
endfunction()

# target_names(VAR [DEBIAN]): the names of the rows, of both tables or of the
# Debian architectures alone.
function(target_names var)
  set(tables DEBIAN_ARCHITECTURES WINDOWS_TARGETS)
  if(ARGV1 STREQUAL "DEBIAN")
    set(tables DEBIAN_ARCHITECTURES)
  endif()
  set(names "")
  foreach(table IN LISTS tables)
    foreach(row IN LISTS ${table})
      string(REGEX MATCH "^[^ ]+" name "${row}")
      list(APPEND names ${name})
    endforeach()
  endforeach()
  set(${var} ${names} PARENT_SCOPE)
endfunction()

# debian_architecture_of(MULTIARCH ARCH_VAR): the Debian name of a multiarch
# tuple such as CMAKE_LIBRARY_ARCHITECTURE, or nothing when it has no row.
function(debian_architecture_of multiarch arch_var)
  set(${arch_var} "" PARENT_SCOPE)
  foreach(row IN LISTS DEBIAN_ARCHITECTURES)
    string(REPLACE " " ";" row "${row}")
    list(GET row 2 row_multiarch)
    if(row_multiarch STREQUAL multiarch)
      list(GET row 0 arch)
      set(${arch_var} ${arch} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# package_name(SYSTEM NAME VAR): the file name, less its extension, of the
# package built for NAME (a Debian architecture or a Windows row).
function(package_name system name var)
  if(system STREQUAL "Windows")
    set(${var} ${PROJECT_NAME}-${PROJECT_VERSION}-${name} PARENT_SCOPE)
  else()
    set(${var} ${PROJECT_NAME}_${PROJECT_VERSION}_${name} PARENT_SCOPE)
  endif()
endfunction()

# package_files(NAME VAR): the files that `--target package` writes for the
# row NAME, without their folder.
function(package_files name var)
  target_row(${name} row)
  package_name(${row_SYSTEM} ${name} base)
  if(row_SYSTEM STREQUAL "Windows")
    set(${var} ${base}.zip PARENT_SCOPE)
  else()
    set(${var} ${base}.deb ${base}.tar.gz PARENT_SCOPE)
  endif()
endfunction()

# memstep_package_file(VAR): memstep's Debian package, which a build for
# this machine makes beside the lessons' own (cmake/Memstep.cmake).
function(memstep_package_file var)
  set(${var} memstep_${PROJECT_VERSION}_all.deb PARENT_SCOPE)
endfunction()

# c_library_dir(COMPILER VAR): the folder of the C library that COMPILER
# links against; for a cross compiler, its own under /usr/TRIPLET.
function(c_library_dir compiler var)
  execute_process(COMMAND ${compiler} -print-file-name=libc.so.6 OUTPUT_VARIABLE libc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(dir "${libc}" DIRECTORY)
  get_filename_component(dir "${dir}" REALPATH)
  set(${var} ${dir} PARENT_SCOPE)
endfunction()

# package_word(TRIPLET VAR): a triplet as Debian's package names spell it,
# whose words have no "_" (x86_64-linux-gnu: x86-64-linux-gnu).
function(package_word triplet var)
  string(REPLACE "_" "-" word "${triplet}")
  set(${var} ${word} PARENT_SCOPE)
endfunction()

# compiler_package(TRIPLET VAR): the Debian package of a row's compiler.
function(compiler_package triplet var)
  if(triplet MATCHES "^([^-]+)-w64-mingw32$")
    package_word(${CMAKE_MATCH_1} cpu)
    set(${var} g++-mingw-w64-${cpu} PARENT_SCOPE)
  else()
    package_word(${triplet} word)
    set(${var} g++-${word} PARENT_SCOPE)
  endif()
endfunction()

# machines_json(VERSION VAR): the table as memstep reads it, a JSON object
# with the project's version and one row a line.
function(machines_json version var)
  set(rows "")
  target_names(names)
  foreach(name IN LISTS names)
    target_row(${name} row)
    set(line "{\"name\": \"${name}\", \"system\": \"${row_SYSTEM}\", \"triplet\": \"${row_TRIPLET}\"")
    if(row_SYSTEM STREQUAL "Windows")
      string(REGEX MATCH "^[^-]+" cpu "${row_TRIPLET}")
      package_word(${cpu} cpu)
      string(APPEND line ", \"package_cpu\": \"${cpu}\"")
    else()
      package_word(${row_TRIPLET} word)
      string(APPEND line ", \"package_triplet\": \"${word}\", \"emulator\": \"${row_EMULATOR}\"")
    endif()
    string(APPEND line ", \"pointer_bytes\": ${row_POINTER_BYTES}, \"byte_order\": \"${row_BYTE_ORDER}\"}")
    list(APPEND rows "${line}")
  endforeach()
  list(JOIN rows ",\n  " rows)
  set(${var} "{\"version\": \"${version}\", \"rows\": [\n  ${rows}\n]}\n" PARENT_SCOPE)
endfunction()

# As a script, it prints what tools outside CMake need, a word a line:
#
#   cmake -DPRINT=compiler-packages [-DNATIVE=ARCH] -P cmake/Targets.cmake
#   cmake -DPRINT=names -P cmake/Targets.cmake
#
# compiler-packages: the cross compiler of every row but NATIVE, the machine's
# own (dpkg --print-architecture), whose compiler is plain g++.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.16...3.25)
  target_names(names)
  if(PRINT STREQUAL "names")
    set(words ${names})
  elseif(PRINT STREQUAL "compiler-packages")
    set(words "")
    list(REMOVE_ITEM names "${NATIVE}")
    foreach(name IN LISTS names)
      target_row(${name} row)
      compiler_package(${row_TRIPLET} package)
      list(APPEND words ${package})
    endforeach()
  else()
    message(FATAL_ERROR "usage: cmake -DPRINT=compiler-packages|names -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  list(JOIN words "\n" words)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${words}")
endif()
