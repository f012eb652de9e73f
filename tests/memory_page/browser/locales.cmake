# Builds the UTF-8 locales of LOCALES (pt_BR, en_US: those the machine
# lacks) into FOLDER, which webkit.py gives WebKitGTK as LOCPATH; so a
# normal user needs no locale installed system-wide.
#
#   cmake -DLOCALEDEF=PATH -DLOCALES=pt_BR;en_US -DFOLDER=DIR -P locales.cmake
foreach(locale IN LISTS LOCALES)
  set(built ${FOLDER}/${locale}.UTF-8)
  if(EXISTS ${built}/LC_CTYPE)
    continue()
  endif()
  file(MAKE_DIRECTORY ${FOLDER})
  # --no-archive writes a folder of its own, not the system's archive; the
  # status is 1 for warnings about the locale's sources, which still leave
  # it whole, so what was written is what counts.
  execute_process(COMMAND ${LOCALEDEF} --no-archive -c -i ${locale} -f UTF-8 ${built} RESULT_VARIABLE status
                  ERROR_VARIABLE errors)
  if(NOT EXISTS ${built}/LC_CTYPE)
    message(FATAL_ERROR "localedef could not build ${locale}.UTF-8 (status ${status}):\n${errors}")
  endif()
endforeach()
