"""Opens a memory page in Debian's chromium, as a learner would, and holds
what it shows to the trace the page itself carries.

    /usr/bin/python3 tests/memory_page_browser.py --chromium PATH \
        --chromedriver PATH --axe PATH/axe.min.js PAGE.html

The page is opened from file://, once with the browser set to Brazilian
Portuguese and once to English. Each time it is stepped with the buttons and
with the keys, both ways, and at every step the counter, the marked lines,
each box's address, value and cells, the changed cells, where each arrow
starts and ends, and the output must be the trace's. Then the language
switch must change every label, the page must have made no request and
logged no error, and axe-core must find nothing in the light and the dark
colour scheme. Exit status 0 when all holds; otherwise one line per fault on
stderr and status 1.
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

# Each language the page speaks: how the browser is set to it, and a few of
# the page's words in it.
LANGUAGES = {
    "pt-BR": {
        "browser": "pt-BR",
        "previous": "← Anterior",
        "next": "Próximo →",
        "counter": "passo {n} de {m}",
    },
    "en": {
        "browser": "en-US",
        "previous": "← Previous",
        "next": "Next →",
        "counter": "step {n} of {m}",
    },
}

# What the page shows at this moment, gathered in the page in one call. An
# arrow starts at the first point of its line and ends at the first point of
# its head, its tip. Each end is scrolled to the middle of the window before
# elementFromPoint looks there, so that the sticky controls cannot cover it.
SNAPSHOT = """
function boxAt(shape, inward) {
  const point = shape.getPointAtLength(0);
  const before = point.matrixTransform(shape.getScreenCTM());
  window.scrollBy(0, before.y - window.innerHeight / 2);
  const screen = point.matrixTransform(shape.getScreenCTM());
  const found = document.elementFromPoint(screen.x + inward, screen.y);
  return found && found.closest(".box") ? found.closest(".box").dataset.address : null;
}
const boxes = [...document.querySelectorAll("#boxes .box")].map((box) => ({
  name: box.dataset.name,
  address: box.dataset.address,
  shown_address: box.querySelector(".address").textContent,
  value: box.querySelector(".value").textContent,
  cells: [...box.querySelectorAll(".cell .byte")].map((cell) => cell.textContent),
  changed: [...box.querySelectorAll(".cell")].map((cell) => cell.classList.contains("changed")),
  top: box.getBoundingClientRect().top + window.scrollY,
}));
const arrows = [...document.querySelectorAll("#arrows .arrow")].map((arrow) => ({
  from: arrow.dataset.from,
  starts_in: boxAt(arrow.querySelector("path:not(.head)"), -4),
  ends_in: boxAt(arrow.querySelector(".head"), 2),
}));
window.scrollTo(0, 0);
const lines = (mark) =>
  [...document.querySelectorAll("#source .line." + mark)].map((line) => Number(line.dataset.line));
return {
  counter: document.getElementById("counter").textContent,
  next: lines("next"),
  ran: lines("ran"),
  boxes,
  arrows,
  output: document.getElementById("output").textContent,
  announcement: document.getElementById("announcement").textContent,
  announced: Boolean(document.getElementById("announcement").closest(
    "[aria-live=polite], [aria-live=assertive], [role=status], [role=alert]")),
  byte_order: document.getElementById("byte-order").textContent,
  wine_note_shown: !document.getElementById("wine-note").hidden,
};
"""

# Every piece of text the page words itself, as opposed to what it shows of
# the run (names, types, bytes, the source, the output), with what names it.
WORDS = """
const texts = [...document.querySelectorAll(
  "[data-text], #language, #counter, #announcement, #byte-order, #pointers li, #machine dt, " +
  "#machine dd[data-fact=byte_order], #machine dd[data-fact=runner], .box dt, .gap")];
return texts.map((text) => [text.id || text.dataset.text || text.tagName, text.textContent]);
"""

FOCUS = """
const style = getComputedStyle(document.activeElement);
return [document.activeElement.id,
        style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2];
"""

AXE = """
const done = arguments[arguments.length - 1];
const where = (violation) => violation.nodes.map((node) => node.target.join(" ")).join(", ");
axe.run(document, { resultTypes: ["violations"] })
  .then((results) => done(results.violations.map((found) => found.id + " (" + where(found) + ")")))
  .catch((error) => done(["axe-core failed: " + error]));
"""


class Faults:
    def __init__(self):
        self.lines = []

    def add(self, where, message):
        line = f"{where}: {message}"
        if line not in self.lines:
            self.lines.append(line)

    def check(self, where, holds, message):
        if not holds:
            self.add(where, message)


def cells_of(hex_bytes):
    return re.findall("..", hex_bytes)


def expected_changes(steps, index, local):
    """Which cells of a local the step changed: those whose byte differs
    from the step before, or all of them on the step that set it."""
    cells = cells_of(local["bytes"])
    if index == 0:
        return [False] * len(cells)
    before = next((old for old in steps[index - 1]["locals"]
                   if (old["name"], old["address"]) == (local["name"], local["address"])), None)
    if before is None or (local["set"] and not before["set"]):
        return [local["set"]] * len(cells)
    return [now != then for now, then in zip(cells, cells_of(before["bytes"]))]


def box_holding(locals_, hex_address):
    """The address of the box whose bytes hold the address, if any."""
    wanted = int(hex_address, 16)
    for local in locals_:
        start = int(local["address"], 16)
        if start <= wanted < start + local["size"]:
            return local["address"]
    return None


def check_step(driver, trace, index, language, how, faults):
    where = f"{language}, step {index + 1} ({how})"

    def check(holds, message):
        faults.check(where, holds, message)

    step = trace["steps"][index]
    shown = driver.execute_script(SNAPSHOT)
    counter = LANGUAGES[language]["counter"].format(n=index + 1, m=len(trace["steps"]))
    check(shown["counter"] == counter, f"the counter says {shown['counter']!r}, not {counter!r}")
    for mark, line in (("next", step["next_line"]), ("ran", step["ran_line"])):
        wanted = [] if line is None else [line]
        check(shown[mark] == wanted, f"the line marked {mark} is {shown[mark]}, not {wanted}")

    boxes = {(box["name"], box["address"]): box for box in shown["boxes"]}
    check(len(boxes) == len(step["locals"]), f"{len(boxes)} boxes for {len(step['locals'])} locals")
    for local in step["locals"]:
        name = local["name"]
        box = boxes.get((name, local["address"]))
        if box is None:
            faults.add(where, f"no box for {name} at {local['address']}")
            continue
        check(box["shown_address"] == local["address"],
              f"{name}'s box shows the address {box['shown_address']}")
        if local["set"]:
            cells = cells_of(local["bytes"])
            check(box["value"] == local["value"],
                  f"{name}'s value shows {box['value']!r}, not {local['value']!r}")
        else:
            cells = ["??"] * local["size"]
            # Garbage would show as a number or an address, with digits.
            check(not re.search("[0-9]", box["value"]),
                  f"{name} is not set yet, but shows the value {box['value']!r}")
        check(box["cells"] == cells,
              f"{name}'s cells show {' '.join(box['cells'])}, not {' '.join(cells)}")
        changes = expected_changes(trace["steps"], index, local)
        check(box["changed"] == changes,
              f"{name}'s changed cells are {box['changed']}, not {changes}")
    by_address = sorted(shown["boxes"], key=lambda box: -int(box["address"], 16))
    tops = [box["top"] for box in by_address]
    check(tops == sorted(tops), "the boxes are not in address order, higher addresses above")

    # Each set pointer into one of the boxes: one arrow, from its box into that one.
    pointers = {}
    for local in step["locals"]:
        if local["set"] and local.get("points_to"):
            target = box_holding(step["locals"], local["points_to"])
            if target:
                pointers[local["address"]] = (local["name"], target)
    starts = sorted(arrow["from"] for arrow in shown["arrows"])
    check(starts == sorted(pointers), f"arrows from the boxes at {starts}, not {sorted(pointers)}")
    for arrow in shown["arrows"]:
        if arrow["from"] in pointers:
            name, target = pointers[arrow["from"]]
            check(arrow["starts_in"] == arrow["from"],
                  f"{name}'s arrow starts in the box at {arrow['starts_in']}")
            check(arrow["ends_in"] == target,
                  f"{name}'s arrow ends in the box at {arrow['ends_in']}, not the one at {target}")

    check(shown["output"] == step["output"],
          f"the output shows {shown['output']!r}, not {step['output']!r}")
    order = trace["machine"]["byte_order"] + "-endian"
    check(order in shown["byte_order"], f"the byte order sentence does not say {order}")
    windows = trace["machine"]["system"] == "Windows"
    check(shown["wine_note_shown"] == windows,
          "the note on wine's timing is shown off a Windows row, or hidden on one")
    check(shown["announcement"] != "" and shown["announced"],
          "the step is not announced in a live region")


def step_through(driver, trace, language, faults):
    """Every step with the buttons and the keys, both ways."""
    last = len(trace["steps"]) - 1
    buttons = {name: driver.find_element(By.ID, name) for name in ("previous", "next")}
    for name, button in buttons.items():
        label = LANGUAGES[language][name]
        faults.check(language, button.text == label,
                     f"the {name} button says {button.text!r}, not {label!r}")

    def press(key):
        ActionChains(driver).send_keys(key).perform()

    check_step(driver, trace, 0, language, "opened", faults)
    for index in range(1, last + 1):
        buttons["next"].click()
        check_step(driver, trace, index, language, "Next", faults)
    buttons["next"].click()
    check_step(driver, trace, last, language, "Next at the end", faults)
    for index in range(last - 1, -1, -1):
        buttons["previous"].click()
        check_step(driver, trace, index, language, "Previous", faults)
    press(Keys.END)
    check_step(driver, trace, last, language, "End", faults)
    press(Keys.HOME)
    check_step(driver, trace, 0, language, "Home", faults)
    for index in range(1, last + 1):
        press(Keys.ARROW_RIGHT)
        check_step(driver, trace, index, language, "→", faults)
    for index in range(last - 1, -1, -1):
        press(Keys.ARROW_LEFT)
        check_step(driver, trace, index, language, "←", faults)


def check_keyboard(driver, language, faults):
    """Tab reaches every control, each with a visible focus."""
    driver.execute_script("document.activeElement.blur()")
    reached = {}
    for _ in range(12):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        control, visible = driver.execute_script(FOCUS)
        reached[control] = visible
    for control in ("language", "previous", "next"):
        faults.check(language, control in reached, f"Tab never reaches #{control}")
        faults.check(language, reached.get(control, True), f"#{control} shows no visible focus")


def check_axe(driver, axe_source, where, faults):
    """axe-core in the light and the dark scheme, which must differ."""
    backgrounds = []
    for scheme in ("light", "dark"):
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": scheme}]})
        backgrounds.append(
            driver.execute_script("return getComputedStyle(document.body).backgroundColor"))
        if not driver.execute_script("return typeof axe !== 'undefined'"):
            driver.execute_script(axe_source)
        for violation in driver.execute_async_script(AXE):
            faults.add(f"{where}, {scheme}", f"axe-core: {violation}")
    faults.check(where, backgrounds[0] != backgrounds[1],
                 f"the dark scheme has the light one's background, {backgrounds[1]}")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})


def check_language(driver, language, words_before, faults):
    """The page in LANGUAGE: its lang, every label filled in, and, after the
    switch, none left as it was (both lists taken at the same step)."""
    lang = driver.execute_script("return document.documentElement.lang")
    faults.check(language, lang == language, f"<html lang> is {lang!r}")
    words = driver.execute_script(WORDS)
    for label, word in words:
        faults.check(language, word.strip() and not re.search(r"undefined|null|NaN|\[object", word),
                     f"the label {label} reads {word!r}")
    if words_before is not None:
        faults.check(language, len(words_before) == len(words),
                     "the switch changed how many labels there are")
        for (label, before), (_, now) in zip(words_before, words):
            faults.check(language, before != now,
                         f"the label {label} did not change with the language: {now!r}")
    return words


def check_requests(driver, url, language, faults):
    """Nothing asked for, by the Performance API and by the browser's own
    log, which also holds what the API leaves out (a file: URL that loads)."""
    asked = driver.execute_script(
        "return performance.getEntriesByType('resource').map((entry) => entry.name)")
    faults.check(language, asked == [], f"the page asked for {asked}")
    for entry in driver.get_log("performance"):
        event = json.loads(entry["message"])["message"]
        if event["method"] != "Network.requestWillBeSent":
            continue
        # The browser's own start page comes first, before the page opens.
        if event["params"].get("documentURL") == url and event["params"]["request"]["url"] != url:
            faults.add(language, f"the page asked for {event['params']['request']['url']}")
    for entry in driver.get_log("browser"):
        if entry["level"] in ("SEVERE", "WARNING"):
            faults.add(language, f"the console says: {entry['message']}")


def start_browser(arguments, language, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = arguments.chromium
    browser_language = LANGUAGES[language]["browser"]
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
    service = Service(executable_path=arguments.chromedriver)
    return webdriver.Chrome(service=service, options=options)


def run(arguments, language, axe_source, faults):
    profile = tempfile.mkdtemp(prefix="memory-page-chromium-")
    driver = start_browser(arguments, language, profile)
    try:
        driver.set_script_timeout(60)
        url = pathlib.Path(arguments.page).resolve().as_uri()
        driver.get(url)
        trace = driver.execute_script(
            "return JSON.parse(document.getElementById('trace').textContent)")
        if not trace or not trace.get("steps"):
            faults.add(language, "the page holds no trace")
            return
        source = driver.execute_script(
            "return [...document.querySelectorAll('#source .line .code')]"
            ".map((line) => line.textContent).join('\\n')")
        # One line a line of the source, the newline that ends the last one aside.
        lines = trace["source"][:-1] if trace["source"].endswith("\n") else trace["source"]
        faults.check(language, source == lines,
                     "the source is not shown as its text")
        words = check_language(driver, language, None, faults)
        step_through(driver, trace, language, faults)
        check_keyboard(driver, language, faults)
        check_axe(driver, axe_source, language, faults)

        # The other language by the switch, at the step the words were taken.
        ActionChains(driver).send_keys(Keys.HOME).perform()
        driver.find_element(By.ID, "language").click()
        other = "en" if language == "pt-BR" else "pt-BR"
        where = f"{other} by the switch"
        check_language(driver, other, words, faults)
        counter = driver.find_element(By.ID, "counter").text
        wanted = LANGUAGES[other]["counter"].format(n=1, m=len(trace["steps"]))
        faults.check(where, counter == wanted, f"the counter says {counter!r}, not {wanted!r}")
        if len(trace["steps"]) > 1:
            driver.find_element(By.ID, "next").click()
            check_step(driver, trace, 1, other, "Next after the switch", faults)
        check_axe(driver, axe_source, where, faults)
        check_requests(driver, url, language, faults)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--chromedriver", required=True)
    parser.add_argument("--axe", required=True, help="axe-core's axe.min.js")
    parser.add_argument("page")
    arguments = parser.parse_args()
    with open(arguments.axe, encoding="utf-8") as axe:
        axe_source = axe.read()
    faults = Faults()
    for language in ("pt-BR", "en"):
        run(arguments, language, axe_source, faults)
    for line in faults.lines:
        print(f"{arguments.page}: {line}", file=sys.stderr)
    return 1 if faults.lines else 0


if __name__ == "__main__":
    sys.exit(main())
