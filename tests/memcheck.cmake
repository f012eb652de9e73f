# Runs PROGRAM under valgrind's memcheck with its standard output sent to
# OUTPUT, and fails on any memory error or leak, whatever the program's own
# exit status.
#
#   cmake -DVALGRIND=valgrind -DPROGRAM=path -DOUTPUT=/dev/null -P memcheck.cmake
set(memcheck_failed 99)
execute_process(
  COMMAND "${VALGRIND}" --tool=memcheck --error-exitcode=${memcheck_failed} --leak-check=full
          --show-leak-kinds=all --errors-for-leak-kinds=all "${PROGRAM}"
  OUTPUT_FILE "${OUTPUT}"
  ERROR_VARIABLE report
  RESULT_VARIABLE result)
if(result EQUAL memcheck_failed OR NOT result MATCHES "^[0-9]+$")
  message(FATAL_ERROR "memcheck found faults in ${PROGRAM} (exit ${result}):\n${report}")
endif()
