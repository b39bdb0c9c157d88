# Runs nm on a linked program and keeps its listing for the symbol-file writer:
#   cmake -DNM=nm -DPROGRAM=prog.exe -DLISTING=prog.syms -P list_symbols.cmake
execute_process(COMMAND ${NM} -C --defined-only ${PROGRAM}
                OUTPUT_FILE ${LISTING}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${PROGRAM}: ${result}")
endif()
