# Runs PROGRAM under valgrind's memcheck with its standard output sent to
# OUTPUT, and fails on any memory error or leak. The program must also have
# run to its end with the status it gives there (STATUS): a program that
# never started has no memory errors either.
#
#   cmake -DVALGRIND=valgrind -DPROGRAM=path -DOUTPUT=/dev/null -DSTATUS=0 -P memcheck.cmake
set(memcheck_failed 99)
execute_process(
  COMMAND "${VALGRIND}" --tool=memcheck --error-exitcode=${memcheck_failed} --leak-check=full
          --show-leak-kinds=all --errors-for-leak-kinds=all "${PROGRAM}"
  OUTPUT_FILE "${OUTPUT}"
  ERROR_VARIABLE report
  RESULT_VARIABLE result)
if(NOT result STREQUAL STATUS OR NOT report MATCHES "ERROR SUMMARY: 0 errors from 0 contexts"
   OR NOT report MATCHES "All heap blocks were freed")
  message(FATAL_ERROR "memcheck: ${PROGRAM} exited with ${result}, not ${STATUS}, or had faults:\n${report}")
endif()
