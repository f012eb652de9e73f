"""What the selenium drivers (chromium.py, webkit.py) share: the pages
opened in one browser a language, checks.js's plan done in each with
WebDriver's real clicks and keys, and the faults reported."""

import argparse
import pathlib
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

SUITE = (pathlib.Path(__file__).parent / "checks.js").read_text(encoding="utf-8")

KEYS = {
    "ArrowLeft": Keys.ARROW_LEFT,
    "ArrowRight": Keys.ARROW_RIGHT,
    "Home": Keys.HOME,
    "End": Keys.END,
    "Tab": Keys.TAB,
    "Enter": Keys.ENTER,
}

# Every call waited for, whether it returns a promise (axe-core) or not.
CALL = """
const done = arguments[arguments.length - 1];
Promise.resolve()
  .then(() => window.memoryPageChecks[arguments[0]](...arguments[1]))
  .then(() => done(null), (error) => done(String(error)));
"""


def run_plan(driver, language, schemes, set_scheme, axe_source, backgrounds):
    """checks.js's plan for one opening of the page, which must be open;
    SET_SCHEME is None where the browser cannot switch its scheme. Returns
    what end() returns: the faults and the backgrounds seen."""
    driver.set_script_timeout(60)
    driver.execute_script(SUITE)
    driver.execute_script(axe_source)
    plan = driver.execute_script("return window.memoryPageChecks.plan(...arguments)",
                                 language, schemes, set_scheme is not None)
    for action in plan:
        if "click" in action:
            driver.find_element(By.ID, action["click"]).click()
        elif "key" in action:
            ActionChains(driver).send_keys(KEYS[action["key"]]).perform()
        elif "scheme" in action:
            set_scheme(action["scheme"])
        else:
            failed = driver.execute_async_script(CALL, action["call"], action["args"])
            if failed:
                return {"faults": [f"{language}: {action['call']} failed: {failed}"],
                        "backgrounds": backgrounds}
    return driver.execute_script("return window.memoryPageChecks.end(arguments[0])", backgrounds)


def walked_at_sizes(driver, language, sizes, set_size):
    """The walk from the first step again at each of SIZES, a (width, height,
    scale) each, to which SET_SIZE sets the page's viewport: the faults it
    finds there. A size the viewport did not take is one too: the walk would
    check another."""
    faults = []
    seen = len(driver.execute_script("return window.memoryPageChecks.end({})")["faults"])
    for width, height, scale in sizes:
        set_size(width, height, scale)
        shown = driver.execute_script("return [window.innerWidth, window.innerHeight]")
        if shown != [width, height]:
            faults.append(f"{language}: set to {width}x{height}, the page is {shown[0]}x{shown[1]}")
            continue
        driver.execute_script(
            'document.dispatchEvent(new KeyboardEvent("keydown", { key: "Home" }))')
        failed = driver.execute_async_script(CALL, "walk", [])
        if failed:
            faults.append(f"{language}: at {width}x{height} the walk failed: {failed}")
        found = driver.execute_script("return window.memoryPageChecks.end({})")["faults"]
        faults += [f"at {width}x{height}: {line}" for line in found[seen:]]
        seen = len(found)
    return faults


def arguments_of(doc, *engine):
    """The command line: --axe and the pages, and ENGINE's own options, each
    a (name, help) pair."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    for name, help_text in engine:
        parser.add_argument(name, required=True, help=help_text)
    parser.add_argument("--axe", required=True, help="axe-core's axe.min.js")
    parser.add_argument("pages", nargs="+", metavar="PAGE")
    return parser.parse_args()


def url_of(page):
    return pathlib.Path(page).resolve().as_uri()


def report(faults):
    """Each fault once, on stderr, each already led by its page; the exit
    status."""
    shown = []
    for line in faults:
        if line not in shown:
            shown.append(line)
            print(line, file=sys.stderr)
    return 1 if shown else 0
