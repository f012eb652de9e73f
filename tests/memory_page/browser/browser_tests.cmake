# The memory pages in real browsers, one engine a test: Blink (Debian's
# chromium, through chromedriver and python3-selenium), Gecko (firefox-esr,
# over WebDriver BiDi by puppeteer-core from npm) and WebKit (WebKitGTK's
# MiniBrowser, through WebKitWebDriver and python3-selenium, under
# xvfb-run). Each engine's driver is a thin one: every check is checks.js,
# evaluated in the page. npm ci installs axe-core and puppeteer-core (and the
# linter tools/lint runs) into the build folder, never the source tree, from
# the committed lock; test npm.install does it once for every browser test.
#
# memory_page_browser_tests(ENGINE FILE PATTERN PAGES PAGE...): the PAGEs
# in ENGINE, chromium, firefox or webkit, eight to a test, named
# memory_pages.ENGINE.N. A PAGE is ROW.NAME, the page that fixture
# memory_page.ROW.NAME records into PATTERN with <ROW> and <NAME> put in;
# a fault is reported led by its page's file. Without POINTER_DEMOS_TEST_NPM
# (a plain test build, which may have no network) no engine's tests are
# made, since each takes axe-core from npm. With POINTER_DEMOS_TEST_BROWSER,
# a tool the engine needs and the machine lacks stops the configure, named by
# its Debian package; without, the engine's tests are left out, and a status
# line says which packages would bring them.

set(memory_page_browser_dir ${CMAKE_CURRENT_LIST_DIR})

# Where the tools are: the browsers and WebDriver servers Debian installs,
# /usr/bin/python3 for Debian's selenium.
find_program(SELENIUM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(selenium_found OFF)
if(SELENIUM_PYTHON)
  execute_process(COMMAND ${SELENIUM_PYTHON} -c "import selenium" RESULT_VARIABLE selenium_status OUTPUT_QUIET
                  ERROR_QUIET)
  if(selenium_status EQUAL 0)
    set(selenium_found ON)
  endif()
endif()
find_program(NPM npm)
find_program(NODE node)
find_program(CHROMIUM chromium)
find_program(CHROMEDRIVER chromedriver)
find_program(FIREFOX NAMES firefox-esr firefox)
find_program(WEBKIT_WEBDRIVER WebKitWebDriver)
find_program(MINIBROWSER MiniBrowser PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/webkit2gtk-4.1 NO_DEFAULT_PATH)
find_program(XVFB_RUN xvfb-run)
find_program(XAUTH xauth)
find_program(LOCALEDEF localedef)

# WebKitGTK takes its language from the locale, which must be one the C
# library knows; the ones the machine lacks are built into the build folder
# from the sources of Debian's locales package.
set(memory_page_locales ${CMAKE_CURRENT_BINARY_DIR}/locales)
set(memory_page_missing_locales "")
execute_process(COMMAND locale -a OUTPUT_VARIABLE machine_locales ERROR_QUIET)
string(TOLOWER "${machine_locales}" machine_locales)
set(locales_found ON)
foreach(locale IN ITEMS pt_BR en_US)
  string(TOLOWER "${locale}.utf8" name)
  if(NOT machine_locales MATCHES "(^|\n)${name}(\n|$)")
    list(APPEND memory_page_missing_locales ${locale})
    if(NOT LOCALEDEF OR NOT EXISTS /usr/share/i18n/locales/${locale})
      set(locales_found OFF)
    endif()
  endif()
endforeach()

# Each engine's tools, each with the Debian package that brings it.
set(memory_page_tools_chromium selenium_found:python3-selenium CHROMIUM:chromium CHROMEDRIVER:chromium-driver
                               NPM:npm)
set(memory_page_tools_firefox NODE:nodejs FIREFOX:firefox-esr NPM:npm)
set(memory_page_tools_webkit selenium_found:python3-selenium WEBKIT_WEBDRIVER:webkit2gtk-driver
                             MINIBROWSER:libwebkit2gtk-4.1-0 XVFB_RUN:xvfb XAUTH:xauth locales_found:locales NPM:npm)

# The npm install every browser test needs, once; without
# POINTER_DEMOS_TEST_NPM only named, for tests/CMakeLists.txt to say.
function(memory_page_npm)
  get_property(done GLOBAL PROPERTY memory_page_npm_done)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY memory_page_npm_done ON)
  if(NOT POINTER_DEMOS_TEST_NPM)
    set_property(GLOBAL APPEND PROPERTY npm_left_out npm.install)
    return()
  endif()
  foreach(file IN ITEMS package.json package-lock.json eslint.config.mjs)
    configure_file(${PROJECT_SOURCE_DIR}/tests/${file} ${CMAKE_CURRENT_BINARY_DIR}/npm/${file} COPYONLY)
  endforeach()
  add_test(NAME npm.install ${browser_configurations}
           COMMAND ${NPM} ci --prefix ${CMAKE_CURRENT_BINARY_DIR}/npm --no-audit --no-fund --no-update-notifier
                   --loglevel=error)
  set_tests_properties(npm.install PROPERTIES FIXTURES_SETUP npm TIMEOUT 300)
endfunction()

function(memory_page_browser_tests engine)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE" "PAGES")
  set(pages ${arg_PAGES})
  if(NOT pages)
    return()
  endif()
  # Every engine's run evaluates axe-core from npm in the page (and Gecko's
  # is driven by puppeteer-core from npm): none runs without the registry.
  if(NOT POINTER_DEMOS_TEST_NPM)
    set_property(GLOBAL APPEND PROPERTY npm_left_out memory_pages.${engine}.*)
    return()
  endif()
  set(missing "")
  foreach(tool IN LISTS memory_page_tools_${engine})
    string(REPLACE ":" ";" tool ${tool})
    list(GET tool 0 found)
    list(GET tool 1 package)
    if(NOT ${found})
      list(APPEND missing ${package})
    endif()
  endforeach()
  if(missing)
    if(POINTER_DEMOS_TEST_BROWSER)
      foreach(package IN LISTS missing)
        missing_package(${package} "the memory pages' browser tests in ${engine}")
      endforeach()
    else()
      list(JOIN missing " " missing)
      message(STATUS "The memory pages' browser tests in ${engine} are left out: apt-get install ${missing}")
    endif()
    return()
  endif()

  set(browser_configurations "")
  if(multi_config)
    set(browser_configurations CONFIGURATIONS Debug)
  endif()
  memory_page_npm()
  set(npm_folder ${CMAKE_CURRENT_BINARY_DIR}/npm)
  set(axe ${npm_folder}/node_modules/axe-core/axe.min.js)
  set(fixtures npm)
  # Seconds a page, both languages: about four times what one takes in
  # the slowest engine, Gecko, on 2 cores.
  set(per_page 40)
  set(lock "")
  if(engine STREQUAL "chromium")
    # -B: no __pycache__ in a source tree that may be read-only, or another's.
    set(driver ${SELENIUM_PYTHON} -B ${memory_page_browser_dir}/chromium.py --chromium ${CHROMIUM}
               --chromedriver ${CHROMEDRIVER})
  elseif(engine STREQUAL "firefox")
    set(driver ${NODE} ${memory_page_browser_dir}/firefox.mjs --firefox ${FIREFOX} --modules ${npm_folder})
  elseif(engine STREQUAL "webkit")
    # A screen larger than the largest window webkit.py sets, 1920x1080
    # and MiniBrowser's toolbar: xvfb-run's own is 1280x1024.
    set(driver ${XVFB_RUN} -a -s "-screen 0 2560x1440x24" ${SELENIUM_PYTHON} -B
               ${memory_page_browser_dir}/webkit.py --webdriver ${WEBKIT_WEBDRIVER} --minibrowser ${MINIBROWSER}
               --locales ${memory_page_locales})
    if(NOT TEST webkit.locales)
      add_test(NAME webkit.locales ${browser_configurations}
               COMMAND ${CMAKE_COMMAND} -DLOCALEDEF=${LOCALEDEF} "-DLOCALES=${memory_page_missing_locales}"
                       -DFOLDER=${memory_page_locales} -P ${memory_page_browser_dir}/locales.cmake)
      set_tests_properties(webkit.locales PROPERTIES FIXTURES_SETUP webkit_locales TIMEOUT 60)
    endif()
    list(APPEND fixtures webkit_locales)
    # xvfb-run -a picks a free display, but two started at once may pick the
    # same one, and MiniBrowser then finds none: one WebKit test at a time.
    # ctest starts the costliest first, and a cost set here stands over the
    # one it measures: the WebKit tests start before the other engines', as
    # last they would run one at a time while the other cores idle.
    set(lock RESOURCE_LOCK xvfb COST 1000)
  else()
    message(FATAL_ERROR "memory_page_browser_tests: no engine ${engine}")
  endif()
  # A browser's start costs about as much as the walk of a page: each test
  # starts it once a language for a group of pages, enough of them to keep
  # the starts few and few enough to spread over the cores.
  set(group_size 8)
  list(LENGTH pages count)
  set(number 0)
  foreach(first RANGE 0 ${count} ${group_size})
    if(first EQUAL count)
      break()
    endif()
    math(EXPR number "${number} + 1")
    list(SUBLIST pages ${first} ${group_size} group)
    set(files "")
    set(required ${fixtures})
    foreach(page IN LISTS group)
      string(REGEX MATCH "^([^.]+)[.](.+)$" page_parts "${page}")
      string(REPLACE "<ROW>" "${CMAKE_MATCH_1}" file "${arg_FILE}")
      string(REPLACE "<NAME>" "${CMAKE_MATCH_2}" file "${file}")
      list(APPEND files ${file})
      list(APPEND required memory_page.${page})
    endforeach()
    list(LENGTH group size)
    math(EXPR timeout "60 + ${per_page} * ${size}")
    set(name memory_pages.${engine}.${number})
    add_test(NAME ${name} ${browser_configurations} COMMAND ${driver} --axe ${axe} ${files})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${required}" TIMEOUT ${timeout} ${lock})
  endforeach()
endfunction()
