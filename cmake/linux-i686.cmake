# Cross-compiling for 32-bit x86 Linux (i386: 32-bit, little-endian) with
# Debian's g++-i686-linux-gnu.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOLVEX_CROSS_TRIPLE i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

# The programs built here load the cross packages' C library and C++
# runtime from their root, by path: so they run as they are on a kernel that
# runs 32-bit programs, with no i386 packages installed, and through qemu
# (whose -L finds the same files by the same paths) on one that does not.
string(JOIN " " CMAKE_EXE_LINKER_FLAGS_INIT
       -Wl,--dynamic-linker=${TOLVEX_CROSS_ROOT}/lib/ld-linux.so.2
       -Wl,-rpath,${TOLVEX_CROSS_ROOT}/lib)

# The loader is itself a program: if it runs, the kernel runs 32-bit code,
# itself or through a binfmt_misc handler. scripts/test registers qemu-i386
# as one, for 32-bit Wine, where the kernel runs none itself; such a handler
# comes before the kernel's own and passes qemu the program's path as its
# argv[0], so then qemu is named here too, and given the argv[0] the tests
# choose.
execute_process(COMMAND ${TOLVEX_CROSS_ROOT}/lib/ld-linux.so.2 --version
                RESULT_VARIABLE runs_32bit OUTPUT_QUIET ERROR_QUIET)
set(binfmt_i386 /proc/sys/fs/binfmt_misc/qemu-i386)
if(runs_32bit EQUAL 0 AND EXISTS ${binfmt_i386})
  file(STRINGS ${binfmt_i386} binfmt_i386_state LIMIT_COUNT 1)
  if(binfmt_i386_state STREQUAL "enabled")
    set(runs_32bit 1)
  endif()
endif()
if(NOT runs_32bit EQUAL 0)
  find_program(TOLVEX_QEMU_I386 qemu-i386-static)
  if(TOLVEX_QEMU_I386)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVEX_QEMU_I386} -L
                                      ${TOLVEX_CROSS_ROOT})
  endif()
endif()
