# Cross-compiling for 32-bit Windows with Debian's mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TOLVEX_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
set(TOLVEX_EXPECTED_PE_FORMAT pei-i386)

# Tests run on 32-bit Wine (tests/wine.env).
include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
if(EXISTS ${wine_loader_32})
  # Through the one launcher of Wine, tests/wine-run.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_run} 32)
endif()
