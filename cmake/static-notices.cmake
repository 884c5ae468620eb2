# The static program carries parts of the C library and the C++ runtime.
# Their license notices and license texts go into the tarball's doc folder,
# with the Debian source packages (and versions) they were built from, as
# found on the building machine. Without them the tarball may not ship, so
# a machine that cannot say fails here.
find_program(TOLVEX_DPKG_QUERY dpkg-query)
if(NOT TOLVEX_DPKG_QUERY)
  message(FATAL_ERROR "TOLVEX_STATIC: dpkg-query is needed to name the "
                      "libraries linked into the program")
endif()
# library: the archive the compiler links, and the tag naming it below.
foreach(library libc.a:GLIBC libstdc++.a:GCC)
  string(REPLACE ":" ";" library ${library})
  list(GET library 0 archive)
  list(GET library 1 tag)
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${archive}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${path}" path)
  execute_process(
    COMMAND ${TOLVEX_DPKG_QUERY} -S ${path}
    OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    RESULT_VARIABLE status)
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  if(NOT status EQUAL 0 OR owner STREQUAL "")
    message(FATAL_ERROR "TOLVEX_STATIC: no Debian package holds ${path}")
  endif()
  execute_process(
    COMMAND ${TOLVEX_DPKG_QUERY} -W -f=\${source:Package}\ \${source:Version}
            ${owner}
    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE " " ";" source "${source}")
  list(GET source 0 ${tag}_SOURCE)
  list(GET source 1 ${tag}_VERSION)
  string(REPLACE "+" "%2B" ${tag}_URL_VERSION "${${tag}_VERSION}")
  string(REGEX REPLACE ":[^:]*$" "" owner "${owner}")
  set(${tag}_COPYRIGHT /usr/share/doc/${owner}/copyright)
  if(NOT EXISTS ${${tag}_COPYRIGHT})
    message(FATAL_ERROR "TOLVEX_STATIC: no ${${tag}_COPYRIGHT}")
  endif()
  message(STATUS "Linked statically: ${archive} from the Debian source "
                 "package ${${tag}_SOURCE} ${${tag}_VERSION}")
endforeach()
foreach(license LGPL-2.1 GPL-3)
  if(NOT EXISTS /usr/share/common-licenses/${license})
    message(FATAL_ERROR "TOLVEX_STATIC: no /usr/share/common-licenses/${license}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/static-libraries.in
               static-libraries @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/static-libraries
              /usr/share/common-licenses/LGPL-2.1
              /usr/share/common-licenses/GPL-3
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${GLIBC_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME copyright.glibc)
install(FILES ${GCC_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME copyright.gcc)
