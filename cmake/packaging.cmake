# Installation and packages: the .tar.gz (the static program, TOLVEX_STATIC)
# and the Windows zip. The .deb is the Debian source package's (debian/),
# which builds and installs through this file too. Every package is the
# same, byte for byte, whoever builds it from the same sources with the same
# SOURCE_DATE_EPOCH.

# The release is the first entry of debian/changelog, the changelog of
# every package: its upstream part (the version without an epoch and the
# Debian revision, -1, -1+b1, -1.1, -1ubuntu1...) must be the project()
# call's version, the one place that states it.
file(STRINGS debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES
   "^tolvex \\(([0-9]+:)?([^ ]+)-([A-Za-z0-9.+~]+)\\) ")
  message(FATAL_ERROR "debian/changelog's first entry has no version of the "
                      "form UPSTREAM-REVISION: ${changelog_top}")
endif()
if(NOT CMAKE_MATCH_2 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's first entry is of upstream version "
                      "${CMAKE_MATCH_2}, not the project's ${PROJECT_VERSION}: "
                      "${changelog_top}")
endif()

# The one date that the packages, the exe and the manual page carry:
# SOURCE_DATE_EPOCH when set (dpkg-buildpackage sets it from the same
# entry), else the date of that first entry, the release's. Fixed when the
# build folder is configured.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TOLVEX_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  set(epoch_from "SOURCE_DATE_EPOCH")
  if(NOT TOLVEX_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: "
                        "${TOLVEX_SOURCE_DATE_EPOCH}")
  endif()
else()
  # The entry's trailer, " -- NAME <EMAIL>  Mon, 14 Dec 2026 12:00:00 +0000",
  # counted in seconds since 1970 (the days by the civil calendar's rule).
  file(STRINGS debian/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES "  [A-Z][a-z][a-z], +([0-9]+) ([A-Z][a-z][a-z]) \
([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])\
([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "debian/changelog's first trailer has no date: "
                        "${trailer}")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  set(clock "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
  set(offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
  if(month LESS 0)
    message(FATAL_ERROR "debian/changelog's first trailer: no month "
                        "${CMAKE_MATCH_2}")
  endif()
  # Days since 1970-01-01, in years counted from March (month from 0).
  if(month LESS 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 10")
  else()
    math(EXPR month "${month} - 2")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 \
- ${year_of_era} / 100 + ${day_of_year} - 719468")
  math(EXPR TOLVEX_SOURCE_DATE_EPOCH
       "${days} * 86400 + ${clock} - ${offset}")
  set(epoch_from "debian/changelog")
endif()
message(STATUS "Package date: ${TOLVEX_SOURCE_DATE_EPOCH} (${epoch_from})")

# The manual page, with the project's version and the release's date in its
# header (string(TIMESTAMP) gives SOURCE_DATE_EPOCH's date when it is set).
set(given_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${TOLVEX_SOURCE_DATE_EPOCH})
string(TIMESTAMP TOLVEX_MANUAL_DATE "%Y-%m-%d" UTC)
if(given_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${given_epoch}")
endif()
set(TOLVEX_MANUAL ${CMAKE_CURRENT_BINARY_DIR}/tolvex.1)
configure_file(doc/tolvex.1.in ${TOLVEX_MANUAL} @ONLY)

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
    # Named by its machine as the kernel names it: x86_64-linux,
    # aarch64-linux.
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_PROCESSOR}-linux)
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
