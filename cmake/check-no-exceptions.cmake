# cmake -DNM=nm -DPROGRAM=tolvex -P this
# Fails when PROGRAM holds or imports the C++ exception runtime: a
# personality routine (__gxx_personality_v0, or _sj0 or _seh0 on Windows)
# or the unwinder's _Unwind_Resume. Either comes back with any code built
# with exceptions, or any library function that throws, and costs every
# start-up (CMakeLists.txt says how the program does without).
execute_process(COMMAND ${NM} ${PROGRAM} OUTPUT_VARIABLE symbols
                ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ${PROGRAM} failed: ${errors}")
endif()
# A program without its symbol table (stripped) could not be judged. (On
# 32-bit Windows, C names take a leading underscore.)
if(NOT symbols MATCHES " _?main\n")
  message(FATAL_ERROR "${PROGRAM}: no main in its symbol table: cannot tell")
endif()
string(REGEX MATCHALL
       " _?(__gxx_personality_[a-z0-9]+|_Unwind_Resume)(@[^\n]*)?\n"
       found "${symbols}")
if(found)
  string(REPLACE "\n" "" found "${found}")
  message(FATAL_ERROR
          "${PROGRAM} has the C++ exception runtime:${found}")
endif()
message(STATUS "${PROGRAM}: no exception runtime")
