# Cross-compiling for a Linux machine that qemu-user runs here, with
# Debian's cross compiler for it and the C library of its cross packages
# (libc6-ARCH-cross, in /usr/TRIPLE): s390x (big-endian, 64-bit, char
# unsigned), arm64, armhf, armel, ppc64el, mips64el, riscv64. The machine
# is given by two cache settings, which the presets set:
#   TOLVEX_CROSS_TRIPLE     the compiler's triple, such as s390x-linux-gnu
#   TOLVEX_CROSS_PROCESSOR  CMAKE_SYSTEM_PROCESSOR, and qemu-user's name
#                           for the machine (qemu-PROCESSOR-static)
# Tests run on qemu-user (qemu-user-static), which finds the loader and the
# libraries in the cross packages' root.
if(NOT TOLVEX_CROSS_TRIPLE OR NOT TOLVEX_CROSS_PROCESSOR)
  message(FATAL_ERROR "cmake/linux-qemu.cmake needs TOLVEX_CROSS_TRIPLE and "
                      "TOLVEX_CROSS_PROCESSOR (the cross presets set them)")
endif()
# The checks' test projects read this file again, and need them too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOLVEX_CROSS_TRIPLE
     TOLVEX_CROSS_PROCESSOR)
set(CMAKE_SYSTEM_PROCESSOR ${TOLVEX_CROSS_PROCESSOR})
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

find_program(TOLVEX_QEMU_${TOLVEX_CROSS_PROCESSOR}
             qemu-${TOLVEX_CROSS_PROCESSOR}-static)
if(TOLVEX_QEMU_${TOLVEX_CROSS_PROCESSOR})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVEX_QEMU_${TOLVEX_CROSS_PROCESSOR}}
                                    -L ${TOLVEX_CROSS_ROOT})
endif()
