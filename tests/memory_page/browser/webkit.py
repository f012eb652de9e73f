"""Opens memory pages in WebKitGTK's MiniBrowser (WebKit), as a learner
would, and runs checks.js in each through WebKitWebDriver.

    xvfb-run -a -s "-screen 0 2560x1440x24" \
        /usr/bin/python3 tests/memory_page/browser/webkit.py \
        --webdriver PATH --minibrowser PATH --locales DIR --axe PATH/axe.min.js PAGE.html...

The browser starts twice: first set to Brazilian Portuguese in the light
colour scheme, then to English in the dark one. WebKitGTK takes its language
from the locale (LANG and LC_ALL) and MiniBrowser its scheme from
--dark-mode, both only as it starts; a locale the machine lacks is taken
from DIR (LOCPATH), where locales.cmake built it. Each time, the browser
opens every page from file://, one after another, and does checks.js's plan
in each (walk.py); swap's and the list's pages are walked again at more
sizes (SIZES), on a screen large enough for the largest. WebKitWebDriver
passes on no console message, so each of the two runs starts with a
MiniBrowser of its own that writes the console to its standard error while
the pages load, one after another, in a frame: the console must hold no
error or warning. checks.js then watches each page from
the moment it is evaluated in it. Exit status 0 when all holds; otherwise one
line per fault on stderr, led by its page, and status 1.
"""

import json
import os
import pathlib
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading

from selenium import webdriver

import walk

# Each opening: the language, the locale that sets WebKitGTK to it, the scheme.
OPENINGS = (("pt-BR", "pt_BR.UTF-8", "light"), ("en", "en_US.UTF-8", "dark"))

# The page's viewport, 1280x900 as in Gecko; swap's and the list's pages are
# walked again at a projector's 853x480 (its 1280x720 at 150 %, the
# smallest the page keeps the source and the memory side by side on) and a
# large screen's 1920x1080, each at a scale of 1: WebKitGTK's is the
# display's, one for the whole run.
VIEWPORT = (1280, 900)
AT_SIZES = ("swap.html", "list.html")
SIZES = ((853, 480, 1), (1920, 1080, 1))

LOADED = "memory-page-check: the frame has loaded page "
LOAD_BOUND = 60
# A console line of MiniBrowser's: [URL:LINE:COLUMN: ]CONSOLE [SOURCE ]LEVEL TEXT,
# with no source for the page's own console calls.
CONSOLE_LINE = re.compile(r"CONSOLE (?:[A-Z]+ )?(ERROR|WARN) (.*)")


def environment(locales, locale, folder):
    """The environment that sets WebKitGTK's language: one locale for
    everything, from LOCALES when the machine lacks it. WebKitGTK, GTK and
    Mesa keep their caches and data in FOLDER, not in the user's home."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith("LC_") and name not in ("LANGUAGE", "LOCPATH")}
    env["LANG"] = env["LC_ALL"] = locale
    if (pathlib.Path(locales) / locale).is_dir():
        env["LOCPATH"] = locales
    for name in ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
        env[name] = str(folder / name.lower())
    # Mesa's shader cache would be written by processes that end a moment
    # after the browser has quit, into the folder as it is removed.
    env["MESA_SHADER_CACHE_DISABLE"] = "true"
    return env


def browser_arguments(scheme):
    return ["--dark-mode"] if scheme == "dark" else []


def read_lines(stream, lines):
    for line in stream:
        lines.put(line)
    lines.put(None)


def console_faults(arguments, env, scheme, language, folder):
    """The console of the pages' loading, in a MiniBrowser of its own: the
    pages one after another in a frame, whose load event says which has
    loaded; what the console says in between is the next page's. A
    MiniBrowser that ends before a page has loaded (under a loaded X server
    it may) is started again from that page, once: a page it ends at twice
    is a fault."""
    faults, ended = console_of(arguments, arguments.pages, env, scheme, language, folder)
    if ended is not None:
        again, ended_again = console_of(arguments, arguments.pages[ended:], env, scheme, language,
                                        folder)
        faults += again
        if ended_again is not None:
            page = arguments.pages[ended + ended_again]
            faults.append(f"{page}: {language}: MiniBrowser ended before the page loaded, twice")
    return faults


def console_of(arguments, pages, env, scheme, language, folder):
    """The faults the console tells of PAGES, and the index of the page
    before whose load MiniBrowser ended, or None."""
    frame = folder / "frame.html"
    urls = json.dumps([walk.url_of(page) for page in pages])
    frame.write_text(
        "<!DOCTYPE html><title>frame</title><body style='margin:0'>"
        "<iframe style='border:0;width:100vw;height:100vh'></iframe><script>"
        f"const urls = {urls}; let loaded = 0; const frame = document.querySelector('iframe');"
        f"frame.onload = () => {{ console.log('{LOADED}' + loaded); loaded += 1;"
        " if (loaded < urls.length) frame.src = urls[loaded]; };"
        "frame.src = urls[0];</script>", encoding="utf-8")
    browser = subprocess.Popen(
        [arguments.minibrowser, "--enable-write-console-messages-to-stdout=true",
         *browser_arguments(scheme), frame.as_uri()],
        env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE, text=True, errors="replace")
    lines = queue.Queue()
    threading.Thread(target=read_lines, args=(browser.stderr, lines), daemon=True).start()
    faults = []
    loaded = 0
    ended = None
    try:
        while loaded < len(pages):
            page = pages[loaded]
            # Not a measure of anything: a bound on a wait that could
            # otherwise last as long as the test's own timeout.
            line = lines.get(timeout=LOAD_BOUND)
            if line is None:
                ended = loaded
                break
            if LOADED in line:
                loaded += 1
                continue
            found = CONSOLE_LINE.search(line)
            if found:
                faults.append(f"{page}: {language}: the console says: {found.group(2)}")
    except queue.Empty:
        faults.append(f"{page}: {language}: the page had not loaded in MiniBrowser"
                      f" after {LOAD_BOUND} s")
    finally:
        browser.terminate()
        browser.wait()
    return faults, ended


def start_browser(arguments, env, scheme):
    options = webdriver.WebKitGTKOptions()
    options.binary_location = arguments.minibrowser
    for argument in ["--automation", *browser_arguments(scheme)]:
        options.add_argument(argument)
    # Selenium 4.8's WebKitGTK driver starts WebKitWebDriver in the
    # environment of this process, and WebKitWebDriver MiniBrowser in its own.
    saved = dict(os.environ)
    os.environ.clear()
    os.environ.update(env)
    # Its output, and the browser's, to /dev/null: by default they would
    # have this process's, and a browser process that ends a moment after
    # the test would hold ctest's pipe open until the test's timeout.
    try:
        return webdriver.WebKitGTK(executable_path=arguments.webdriver, options=options,
                                   service_log_path=os.devnull)
    finally:
        os.environ.clear()
        os.environ.update(saved)


def set_size(driver, width, height, scale=1):
    """The window that gives the page WIDTH x HEIGHT, over the middle of
    the screen: MiniBrowser's toolbar takes a part of the window's height,
    and with no window manager under xvfb the keyboard's focus is the
    window's that the pointer, left in the middle, is on. SCALE is the
    display's, not the window's to set."""
    shown = driver.execute_script(
        "return [innerWidth, innerHeight, outerWidth, outerHeight, screen.width, screen.height]")
    window_width = width + shown[2] - shown[0]
    window_height = height + shown[3] - shown[1]
    driver.set_window_rect((shown[4] - window_width) // 2, (shown[5] - window_height) // 2,
                           window_width, window_height)


def run(arguments, opening, axe_source, backgrounds):
    """Every page in one opening; BACKGROUNDS, by page, what end() saw in
    the openings before, updated with what it sees in this one."""
    language, locale, scheme = opening
    folder = pathlib.Path(tempfile.mkdtemp(prefix="memory-page-webkit-"))
    try:
        env = environment(arguments.locales, locale, folder)
        faults = console_faults(arguments, env, scheme, language, folder)
        driver = start_browser(arguments, env, scheme)
        try:
            set_size(driver, *VIEWPORT)
            for page in arguments.pages:
                driver.get(walk.url_of(page))
                seen = backgrounds.get(page, {})
                found = walk.run_plan(driver, language, [scheme], None, axe_source, seen)
                backgrounds[page] = found["backgrounds"]
                lines = found["faults"]
                if pathlib.Path(page).name in AT_SIZES:
                    lines += walk.walked_at_sizes(driver, language, SIZES,
                                                  lambda *size: set_size(driver, *size))
                    set_size(driver, *VIEWPORT)
                faults += [f"{page}: {line}" for line in lines]
            return faults
        finally:
            driver.quit()
    finally:
        # A browser process may still be writing its cache as it ends.
        shutil.rmtree(folder, ignore_errors=True)


def main():
    arguments = walk.arguments_of(
        __doc__, ("--webdriver", "WebKitWebDriver"), ("--minibrowser", "WebKitGTK's MiniBrowser"),
        ("--locales", "where locales.cmake built the locales the machine lacks"))
    axe_source = pathlib.Path(arguments.axe).read_text(encoding="utf-8")
    faults = []
    backgrounds = {}
    for opening in OPENINGS:
        faults += run(arguments, opening, axe_source, backgrounds)
    return walk.report(faults)


if __name__ == "__main__":
    sys.exit(main())
