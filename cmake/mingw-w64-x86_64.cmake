# Cross-compiling for 64-bit Windows with Debian's mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TOLVEX_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
set(TOLVEX_EXPECTED_PE_FORMAT pei-x86-64)

# Tests run on Wine (tests/wine.env).
include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
if(EXISTS ${wine_loader_64})
  # Through the one launcher of Wine, tests/wine-run.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_run} 64)
endif()
