# Reads tests/wine.env: each lower-case name becomes a variable of that name
# (wine_loader_64, wine_loader_32, wine_server, setarch). The environment it
# names is tests/wine-run's business.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tests/wine.env tolvex_wine_lines
     REGEX "^[a-z_0-9]+=")
foreach(line IN LISTS tolvex_wine_lines)
  string(REGEX REPLACE "=.*" "" name "${line}")
  string(REGEX REPLACE "^[^=]*=" "" value "${line}")
  set(${name} "${value}")
endforeach()
# The one way the tests start a program on Wine.
get_filename_component(wine_run ${CMAKE_CURRENT_LIST_DIR}/../tests/wine-run
                       ABSOLUTE)
