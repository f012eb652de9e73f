# Starts or stops the one wineserver that every Windows test shares, for a
# wine prefix of the build folder's own (never the user's ~/.wine).
#
#   cmake -DACTION=start -DWINE=wine -DWINESERVER=wineserver -DPREFIX=dir -P wine.cmake
#   cmake -DACTION=stop -DWINESERVER=wineserver -DPREFIX=dir -P wine.cmake
#
# start: a persistent server, then the prefix made the first time (a few
# seconds) or brought up to date. stop: the server ends, and with it any wine
# process still running in the prefix.
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} -all)

# run(COMMAND...): runs one wine tool. What wine starts in the background
# keeps its standard streams open, so they go to files, never to pipes that
# the caller would wait on.
function(run)
  set(log "${PREFIX}.log")
  execute_process(
    COMMAND ${ARGV}
    INPUT_FILE /dev/null
    OUTPUT_FILE "${log}"
    ERROR_FILE "${log}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(READ "${log}" err)
    message(FATAL_ERROR "${ARGV} (in ${PREFIX}) failed: ${result}\n${err}")
  endif()
endfunction()

if(ACTION STREQUAL "start")
  # A server left over from an interrupted run would not be persistent.
  execute_process(COMMAND "${WINESERVER}" -k INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET)
  file(MAKE_DIRECTORY "${PREFIX}")
  run("${WINESERVER}" -p)
  run("${WINE}" wineboot --init)
elseif(ACTION STREQUAL "stop")
  run("${WINESERVER}" -k)
  # wine's services (services.exe, winedevice.exe, explorer.exe ...) may
  # outlive their server: every process still working in the prefix ends.
  execute_process(COMMAND sh -c "for p in /proc/[0-9]*; do
                                   if { tr '\\0' '\\n' <\"$p/environ\"; } 2>/dev/null | grep -qxF \"WINEPREFIX=$1\"; then
                                     kill -KILL \"\${p#/proc/}\" 2>/dev/null
                                   fi
                                 done" sh "${PREFIX}")
else()
  message(FATAL_ERROR "usage: cmake -DACTION=start|stop -DWINESERVER=... -DPREFIX=... [-DWINE=...] -P wine.cmake")
endif()
