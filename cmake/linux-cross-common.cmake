# Shared by the Linux cross toolchain files (Debian's cross compilers, the C
# library of the cross packages in /usr/TRIPLE); expects TOLVEX_CROSS_TRIPLE.
# The host's libgtest is of the host's architecture: a build with unit tests
# names a GoogleTest built for the target with GTest_DIR
# (tests/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TOLVEX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TOLVEX_CROSS_TRIPLE}-g++)
set(TOLVEX_CROSS_ROOT /usr/${TOLVEX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${TOLVEX_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
