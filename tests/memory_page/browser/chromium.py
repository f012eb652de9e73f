"""Opens memory pages in Debian's chromium (Blink), as a learner would, and
runs checks.js in each through chromedriver.

    /usr/bin/python3 tests/memory_page/browser/chromium.py --chromium PATH \
        --chromedriver PATH --axe PATH/axe.min.js PAGE.html...

The browser starts once set to Brazilian Portuguese and once to English;
each time it opens every page from file://, in turn, and checks.js's plan
is done in each, in the light and the dark colour scheme, which Blink
switches without a new start. Beside the faults checks.js finds, the
browser's own network log must hold no request of a page's and its console
no error or warning, and a step of swap's or the list's page must print on
one A4 page. Exit status 0 when all holds; otherwise one line per
fault on stderr, led by its page, and status 1.
"""

import base64
import json
import os
import pathlib
import re
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

import walk

BROWSER_LANGUAGES = {"pt-BR": "pt-BR", "en": "en-US"}
# The pages a step of which must print on one A4 page, and which are walked
# again at each size a classroom shows them at: a laptop's, a large
# screen's and a phone's, beside the projector's 853x480 of every page.
ONE_PAGE = ("swap.html", "list.html")
SIZES = ((1366, 768, 1), (1920, 1080, 1), (390, 844, 3))
PROJECTOR = (853, 480, 1.5)


def set_size(driver, width, height, scale):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": scale, "mobile": False})


def start_browser(arguments, language, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = arguments.chromium
    browser_language = BROWSER_LANGUAGES[language]
    for flag in ("--headless=new", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1280,900", f"--user-data-dir={profile}",
                 f"--lang={browser_language}", f"--accept-lang={browser_language}"):
        options.add_argument(flag)
    # Chromium's sandbox cannot start as root; as any other user it stays.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"intl.accept_languages": browser_language})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    # GTK's settings cache too goes into the fresh profile, not the user's home.
    env = dict(os.environ, XDG_CACHE_HOME=f"{profile}/cache", XDG_CONFIG_HOME=f"{profile}/config")
    service = Service(executable_path=arguments.chromedriver, env=env)
    return webdriver.Chrome(service=service, options=options)


def browser_faults(driver, url, language):
    """What the browser's own logs hold against the page: any request, even
    for a file: URL that loads (the Performance API leaves those out), and
    any console error or warning, the browser's own among them."""
    faults = []
    for entry in driver.get_log("performance"):
        event = json.loads(entry["message"])["message"]
        if event["method"] != "Network.requestWillBeSent":
            continue
        # The browser's own start page comes first, before the page opens.
        if event["params"].get("documentURL") == url and event["params"]["request"]["url"] != url:
            faults.append(f"{language}: the page asked for {event['params']['request']['url']}")
    for entry in driver.get_log("browser"):
        if entry["level"] in ("SEVERE", "WARNING"):
            faults.append(f"{language}: the console says: {entry['message']}")
    return faults


def printed_pages(driver):
    """How many A4 pages the step shown prints on, as Blink prints it."""
    printed = driver.execute_cdp_cmd("Page.printToPDF", {
        "paperWidth": 8.27, "paperHeight": 11.69, "printBackground": True})
    return len(re.findall(rb"/Type\s*/Page(?!s)", base64.b64decode(printed["data"])))


def run(arguments, language, axe_source):
    profile = tempfile.mkdtemp(prefix="memory-page-chromium-")
    driver = start_browser(arguments, language, profile)
    try:
        # checks.js before each page's own script, to watch the page from
        # its start: a Content-Security-Policy violation is reported once,
        # as it happens.
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": walk.SUITE})
        # A projector's 1280x720 at 150 %: the smallest screen the page keeps
        # the source and the memory side by side on.
        set_size(driver, *PROJECTOR)

        def set_scheme(scheme):
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": scheme}]})

        faults = []
        for page in arguments.pages:
            url = walk.url_of(page)
            driver.get(url)
            found = walk.run_plan(driver, language, ["light", "dark"], set_scheme, axe_source, {})
            # The logs are read, and emptied, once a page.
            lines = found["faults"] + browser_faults(driver, url, language)
            if pathlib.Path(page).name in ONE_PAGE:
                lines += walk.walked_at_sizes(driver, language, SIZES,
                                              lambda *size: set_size(driver, *size))
                set_size(driver, *PROJECTOR)
                count = printed_pages(driver)
                if count != 1:
                    lines.append(f"{language}: a step prints on {count} A4 pages, not one")
            faults += [f"{page}: {line}" for line in lines]
        return faults
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    arguments = walk.arguments_of(__doc__, ("--chromium", "the browser"),
                                  ("--chromedriver", "its WebDriver"))
    axe_source = pathlib.Path(arguments.axe).read_text(encoding="utf-8")
    faults = []
    for language in ("pt-BR", "en"):
        faults += run(arguments, language, axe_source)
    return walk.report(faults)


if __name__ == "__main__":
    sys.exit(main())
