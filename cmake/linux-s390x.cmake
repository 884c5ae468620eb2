# Cross-compiling for IBM Z (s390x: big-endian, 64-bit, char unsigned) with
# Debian's g++-s390x-linux-gnu. Tests run on qemu-user (qemu-user-static),
# which finds the loader and the libraries in the cross packages' root.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TOLVEX_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)

find_program(TOLVEX_QEMU_S390X qemu-s390x-static)
if(TOLVEX_QEMU_S390X)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVEX_QEMU_S390X} -L
                                    ${TOLVEX_CROSS_ROOT})
endif()
