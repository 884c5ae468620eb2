# Reads tests/wine.env: each lower-case name becomes a variable of that name
# (wine_loader_64, wine_loader_32, wine_server, setarch), and the upper-case
# ones make up TOLVEX_WINE_ENVIRONMENT, a list of NAME=value for the tests'
# runs.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tests/wine.env tolvex_wine_lines
     REGEX "^[A-Za-z_0-9]+=")
set(TOLVEX_WINE_ENVIRONMENT)
foreach(line IN LISTS tolvex_wine_lines)
  string(REGEX REPLACE "=.*" "" name "${line}")
  string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  if(name MATCHES "^[a-z_0-9]+$")
    set(${name} "${value}")
  else()
    list(APPEND TOLVEX_WINE_ENVIRONMENT "${line}")
  endif()
endforeach()
