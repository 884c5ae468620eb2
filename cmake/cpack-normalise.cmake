# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packages it made, before
# it copies them out: see normalise-package.py.
if(NOT CPACK_TOLVEX_PYTHON)
  message(FATAL_ERROR "Making a package needs /usr/bin/python3, which was not "
                      "there when this build folder was configured")
endif()
execute_process(
  COMMAND ${CPACK_TOLVEX_PYTHON}
          ${CMAKE_CURRENT_LIST_DIR}/normalise-package.py
          ${CPACK_TOLVEX_SOURCE_DATE_EPOCH} ${CPACK_PACKAGE_FILES}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not normalise ${CPACK_PACKAGE_FILES}")
endif()
