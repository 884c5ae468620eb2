# Cross-compiling for 32-bit Windows with Debian's mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TOLVEX_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
set(TOLVEX_EXPECTED_PE_FORMAT pei-i386)

# Tests run on 32-bit Wine: Debian's 32-bit loader (package wine32:i386),
# called by its path since /usr/bin/wine picks a loader of its own.
find_program(TOLVEX_WINE32 NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(TOLVEX_WINE32)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOLVEX_WINE32})
endif()
