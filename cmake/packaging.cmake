# Installation and packages: the .tar.gz (the static program, TOLVEX_STATIC)
# and the Windows zip. The .deb is the Debian source package's (debian/),
# which builds and installs through this file too. Every package is the
# same, byte for byte, whoever builds it from the same sources with the same
# SOURCE_DATE_EPOCH.

# The one date that the packages and the exe carry: SOURCE_DATE_EPOCH when
# set, else the last commit's time, else 2026-01-01 00:00:00 UTC (a source
# tree without its git history). Fixed when the build folder is configured.
set(TOLVEX_FALLBACK_EPOCH 1767225600)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TOLVEX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  set(epoch_from "SOURCE_DATE_EPOCH")
else()
  set(TOLVEX_SOURCE_DATE_EPOCH ${TOLVEX_FALLBACK_EPOCH})
  set(epoch_from "no git history: the fixed date")
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only this tree's own history: a tree unpacked inside some other
    # repository must not take that one's date.
    execute_process(
      COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
      RESULT_VARIABLE status)
    if(status EQUAL 0)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${PROJECT_SOURCE_DIR}" here)
    endif()
    if(status EQUAL 0 AND top STREQUAL here)
      execute_process(
        COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET RESULT_VARIABLE status)
      if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(TOLVEX_SOURCE_DATE_EPOCH ${commit_time})
        set(epoch_from "the last commit")
      endif()
    endif()
  endif()
endif()
if(NOT TOLVEX_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: "
                      "${TOLVEX_SOURCE_DATE_EPOCH}")
endif()
message(STATUS "Package date: ${TOLVEX_SOURCE_DATE_EPOCH} (${epoch_from})")

# The manual page, with the project's version in its header.
set(TOLVEX_MANUAL ${CMAKE_CURRENT_BINARY_DIR}/tolvex.1)
configure_file(doc/tolvex.1.in ${TOLVEX_MANUAL} @ONLY)

# The release's changelog is debian/changelog, whose first entry must be of
# the version the project() call gives.
file(STRINGS debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^tolvex \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog's first entry is not of version "
                      "${PROJECT_VERSION}: ${changelog_top}")
endif()
include(GNUInstallDirs)
if(WIN32)
  # The PE header's time stamp: the linker takes SOURCE_DATE_EPOCH from its
  # environment, else the time of the link.
  set_property(TARGET tolvex PROPERTY CXX_LINKER_LAUNCHER
               ${CMAKE_COMMAND} -E env
               SOURCE_DATE_EPOCH=${TOLVEX_SOURCE_DATE_EPOCH})
  # The manual, for a system without man: rendered as HTML where the zip
  # is made. A build for the tests alone can do without mandoc.
  find_program(TOLVEX_MANDOC mandoc)
  if(TOLVEX_MANDOC)
    set(html ${CMAKE_CURRENT_BINARY_DIR}/tolvex.html)
    add_custom_command(
      OUTPUT ${html}
      COMMAND ${TOLVEX_MANDOC} -T html -W error ${TOLVEX_MANUAL} > ${html}
      DEPENDS ${TOLVEX_MANUAL}
      VERBATIM)
    add_custom_target(tolvex_html ALL DEPENDS ${html})
    install(FILES ${html} DESTINATION .)
  else()
    install(CODE "message(FATAL_ERROR \"The Windows zip holds the manual \
as HTML, which mandoc renders: install mandoc (Debian package mandoc) and \
configure this build folder again.\")")
  endif()
  # The zip holds the program, its manual, the README and the license.
  install(TARGETS tolvex RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  # Where a release's zips are published, and tolvex's home page: the
  # winget and scoop manifests name them (scripts/write-manifests, which
  # reads them from CPackConfig.cmake). A zip's address is the download
  # location, the version and the zip's name: LOCATION/1.0.0/NAME.zip.
  set(TOLVEX_DOWNLOAD_URL "https://example.org/tolvex/releases"
      CACHE STRING "Where the release's zips are published (the package \
managers' manifests name it)")
  set(TOLVEX_HOMEPAGE "https://example.org/tolvex"
      CACHE STRING "tolvex's home page, as the package managers show it")
  set(CPACK_TOLVEX_DOWNLOAD_URL "${TOLVEX_DOWNLOAD_URL}")
  set(CPACK_TOLVEX_HOMEPAGE "${TOLVEX_HOMEPAGE}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME windows-x86)
  else()
    set(CPACK_SYSTEM_NAME windows-AMD64)
  endif()
else()
  # The manual page and the changelog are installed compressed, as Debian
  # policy asks; gzip -n keeps the archives reproducible.
  option(TOLVEX_INSTALL_DOCS
         "Install the copyright file and the changelog (a Debian package's \
debhelper installs them itself)" ON)
  set(gzip_sources ${TOLVEX_MANUAL})
  if(TOLVEX_INSTALL_DOCS)
    configure_file(debian/changelog changelog COPYONLY)
    list(APPEND gzip_sources ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  endif()
  set(gzipped)
  foreach(source ${gzip_sources})
    get_filename_component(name ${source} NAME)
    set(target ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(
      OUTPUT ${target}
      COMMAND sh -c "gzip -9 -n -c \"$1\" >\"$2\"" sh ${source} ${target}
      DEPENDS ${source}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      VERBATIM)
    list(APPEND gzipped ${target})
  endforeach()
  add_custom_target(tolvex_docs ALL DEPENDS ${gzipped})
  install(TARGETS tolvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tolvex.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(TOLVEX_INSTALL_DOCS)
    install(FILES debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()
  if(TOLVEX_STATIC)
    include(${CMAKE_CURRENT_LIST_DIR}/static-notices.cmake)
    set(CPACK_GENERATOR TGZ)
    # The x86-64 tarball keeps its name; another machine's names it.
    if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
      set(CPACK_SYSTEM_NAME Linux-${CMAKE_SYSTEM_PROCESSOR})
    endif()
  endif()
endif()
set(CPACK_PACKAGE_NAME tolvex)
set(CPACK_PACKAGE_VENDOR "the tolvex authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "print the current date and time as one line")
set(CPACK_PACKAGE_DESCRIPTION
    "tolvex prints the current date and time as one line, in a default or a
given % format, from the local or the UTC clock.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The same package from any builder: member times from the package date,
# modes whatever the umask, members in name order and owned by root. cpack
# does part of it; normalise-package.py, run on every package it makes,
# does the rest.
# Debian's Python, as the tests run on (tests/CMakeLists.txt): not whatever
# python3 comes first on the PATH, which may be another Python.
set(CPACK_TOLVEX_PYTHON /usr/bin/python3)
if(NOT EXISTS ${CPACK_TOLVEX_PYTHON})
  unset(CPACK_TOLVEX_PYTHON)
endif()
set(CPACK_TOLVEX_SOURCE_DATE_EPOCH ${TOLVEX_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-reproducible.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-staging.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-normalise.cmake)
include(CPack)
