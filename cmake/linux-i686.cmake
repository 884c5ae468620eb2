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
                RESULT_VARIABLE loader_status OUTPUT_QUIET ERROR_QUIET)
include(${CMAKE_CURRENT_LIST_DIR}/qemu-i386-binfmt.cmake)
if(NOT loader_status EQUAL 0 OR TOLVEX_QEMU_RUNS_I386)
  find_program(TOLVEX_QEMU_I386 qemu-i386-static)
  if(TOLVEX_QEMU_I386)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVEX_QEMU_I386} -L
                                      ${TOLVEX_CROSS_ROOT})
  endif()
endif()
