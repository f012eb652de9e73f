"""How long chromium takes to draw one step of a memory page: the median and
the slowest of 20 steps taken across the page, each drawn from the step
before it, and how long after the page was asked for its first step was
drawn, for each page named. Debian's chromium, chromedriver and selenium:

    /usr/bin/python3 bench/draw_step.py PAGE.html...
"""

import os
import pathlib
import shutil
import statistics
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# go(N) draws step N as the keys and buttons do; the page's own top-level
# function, timed with the layout it forces.
TIME_STEP = """
const to = arguments[0];
go(to - 1);
const start = performance.now();
go(to);
document.body.getBoundingClientRect();
return performance.now() - start;
"""

# The page draws once it has read its trace, busy until then.
STEPS = """
const done = arguments[arguments.length - 1];
const drawn = () => document.body.hasAttribute("aria-busy") ? setTimeout(drawn, 5)
  : done([trace.steps.length, performance.now()]);
drawn();
"""


def median_draw(driver, page):
    driver.get(pathlib.Path(page).resolve().as_uri())
    driver.set_script_timeout(120)
    count, first = driver.execute_async_script(STEPS)
    steps = [1 + (count - 2) * i // 19 for i in range(20)]
    times = [driver.execute_script(TIME_STEP, to) for to in steps]
    return count, statistics.median(times), max(times), first


def main(*pages):
    profile = tempfile.mkdtemp(prefix="draw-step-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless=new", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1366,768", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(executable_path=shutil.which("chromedriver"))
    driver = webdriver.Chrome(service=service, options=options)
    try:
        for page in pages:
            count, median, slowest, first = median_draw(driver, page)
            name = pathlib.Path(page).stem
            print(f"draw a step of {name:>12} ({count:5} steps) {median:8.1f} ms,"
                  f" slowest {slowest:6.1f} ms, first step shown at {first:6.0f} ms")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:])
