# Lists a linked program for the symbol-file writer: its symbols (nm), and where objdump is
# known its disassembly and debug line table, so that traces can name source lines:
#   cmake -DNM=nm [-DOBJDUMP=objdump] -DPROGRAM=prog.exe -DLISTING=prog.syms -P list_symbols.cmake
# writes prog.syms, and with OBJDUMP prog.syms.asm and prog.syms.lines.
execute_process(COMMAND ${NM} -C --defined-only ${PROGRAM}
                OUTPUT_FILE ${LISTING}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${PROGRAM}: ${result}")
endif()
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${PROGRAM}
                  OUTPUT_FILE ${LISTING}.asm
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d failed on ${PROGRAM}: ${result}")
  endif()
  execute_process(COMMAND ${OBJDUMP} --dwarf=decodedline -w ${PROGRAM}
                  OUTPUT_FILE ${LISTING}.lines
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} --dwarf=decodedline failed on ${PROGRAM}: ${result}")
  endif()
endif()
