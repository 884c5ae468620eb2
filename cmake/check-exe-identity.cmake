# cmake -DWINDRES=... -DEXE=tolvex.exe -DVERSION=1.2.3 -P this
# Reads the resources back from the built EXE and fails unless it carries
# the version resource and the application manifest, both of VERSION.
execute_process(COMMAND ${WINDRES} -i ${EXE} -O rc OUTPUT_VARIABLE rc
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WINDRES} could not read the resources of ${EXE}")
endif()
string(REPLACE "." ", " numeric "${VERSION}, 0")
set(expected
    "FILEVERSION ${numeric}\n"
    "PRODUCTVERSION ${numeric}\n"
    "VALUE \"FileDescription\", \"tolvex: prints the current date and time as one line\""
    "VALUE \"FileVersion\", \"${VERSION}\""
    "VALUE \"ProductVersion\", \"${VERSION}\""
    "VALUE \"ProductName\", \"tolvex\""
    "VALUE \"OriginalFilename\", \"tolvex.exe\""
    "VALUE \"LegalCopyright\", \"Copyright (c) 2026 the tolvex authors. MIT License.\""
    "1 24 /* RT_MANIFEST */"
    "name=\"\"tolvex\"\" version=\"\"${VERSION}.0\"\""
    "level=\"\"asInvoker\"\""
    # Windows Vista, 7, 8, 8.1, and 10 and 11.
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}"
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")
foreach(text IN LISTS expected)
  string(FIND "${rc}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${EXE}: no ${text} in its resources:\n${rc}")
  endif()
endforeach()
# The active code page stays the system's: %Z goes through it.
string(FIND "${rc}" "activeCodePage" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${EXE}: the manifest sets an active code page")
endif()
message(STATUS "${EXE}: version ${VERSION} resource and manifest present")
