"""Records a lesson's memory page, then holds the trace embedded in it to
facts the recorder did not make: what the program printed in the same run,
the lesson's source, and the machine's row in cmake/Targets.cmake.

  python3 memory_page_check.py --lesson pointer_write_demo|pointer_read_demo|memory_page_fixture
      --source main.cpp --pointer-bytes N --byte-order little|big PAGE.html
      -- COMMAND...

COMMAND records PAGE.html (cmake -P cmake/MemoryPages.cmake). Python rather
than a CMake script: the trace is JSON, which CMake 3.16 cannot read, and
the checks are about bytes, which Python turns a number into in one call.
Exit 0 when every check holds; one line per fault on stderr and 1 otherwise.
"""

import argparse
import json
import re
import subprocess
import sys

ADDRESS = "([0-9a-f]+)"

# What each lesson prints, one piece per printf call, "{A}" standing for the
# address of valor; valor's value before and after the store through ptr.
LESSONS = {
    "pointer_write_demo": {
        "printed": ["End. valor {A} \n", "End. ponteiro {A} \n", "Cont. valor  10 \n",
                    "Cont. *ptr 10 \n ", "Cont. valor  45 \n", "Cont. *ptr 45 \n "],
        "before_store": 10,
        "after_store": 45,
    },
    "pointer_read_demo": {
        "printed": ["{A}", "\n 7"],
        "before_store": 7,
        "after_store": 7,
    },
}

# The fixture lesson: its locals, and which one points at which.
FIXTURE_LOCALS = ["valor", "outro", "ptr", "pp", "trio"]
FIXTURE_POINTERS = {"ptr": "valor", "pp": "ptr"}

faults = []


def fault(text):
    faults.append(text)


def code_lines(source):
    """Each line's code, comments and blanks aside, by line number."""
    return {number: re.sub(r"//.*", "", text).strip()
            for number, text in enumerate(source.split("\n"), start=1)}


def lines_where(code, test):
    return [number for number, text in code.items() if test(text)]


def read_trace(page):
    with open(page, encoding="utf-8") as file:
        html = file.read()
    # The first end of a script ends the trace, as in a browser.
    found = re.search(r'<script type="application/json" id="trace">(.*?)</script>', html, re.S)
    if not found:
        sys.exit(f"{page}: no trace")
    return json.loads(found.group(1))


def ran_once(step):
    # A line whose code lies in two ranges is stepped twice; it ran once.
    return step["ran_line"] is not None and step["ran_line"] != step["next_line"]


def local(step, name):
    for variable in step["locals"]:
        if variable["name"] == name:
            return variable
    fault(f"step {step['index']}: no local {name}")
    return None


def check_lesson(trace, lesson, code, pointer_bytes, byte_order, source_name):
    final = trace["steps"][-1]["output"]
    pieces = LESSONS[lesson]["printed"]
    pattern = re.escape("".join(pieces)).replace(re.escape("{A}"), ADDRESS)
    printed = re.fullmatch(pattern, final)
    if not printed:
        fault(f"the output at the end is {final!r}, not the lesson's")
        return
    address = printed.group(1)
    pieces = [piece.replace("{A}", address) for piece in pieces]

    declarations = {
        name: lines_where(code, lambda text, n=name: re.match(rf"std::int32_t\*? {n} =", text))
        for name in ("valor", "ptr")}
    stores = lines_where(code, lambda text: text == "*ptr = 45;")
    printfs = lines_where(code, lambda text: text.startswith("std::printf("))
    flushes = lines_where(code, lambda text: "std::fflush(stdout)" in text)
    if lesson == "pointer_write_demo" and len(stores) != 1:
        fault(f"{source_name} has {len(stores)} lines that are the store through ptr, not one")
    if len(printfs) != len(pieces):
        fault(f"{source_name} has {len(printfs)} printf lines, not {len(pieces)}")

    ran = []
    for step in trace["steps"]:
        at = f"step {step['index']}"
        if ran_once(step):
            ran.append(step["ran_line"])
        # On a terminal the text shows up a line at a time, and all of it
        # once flushed.
        written = "".join(pieces[:sum(line in printfs for line in ran)])
        if any(line in flushes for line in ran):
            shown = written
        else:
            shown = written[:written.rfind("\n") + 1]
        if step["output"] != shown:
            fault(f"{at} (after line {step['ran_line']}): output {step['output']!r}, not {shown!r}")

        valor, ptr = local(step, "valor"), local(step, "ptr")
        if valor is None or ptr is None:
            continue
        for variable in (valor, ptr):
            declared = any(line in declarations[variable["name"]] for line in ran)
            if variable["set"] != declared:
                fault(f"{at}: {variable['name']} set={variable['set']}, "
                      f"its declaration {'has' if declared else 'has not'} run")
        if valor["address"] != address:
            fault(f"{at}: valor's box is at {valor['address']}, the program printed {address}")
        if valor["set"]:
            stored = any(line in stores for line in ran)
            number = LESSONS[lesson]["after_store" if stored else "before_store"]
            expected = number.to_bytes(4, byte_order).hex()
            if valor["bytes"] != expected:
                fault(f"{at}: valor's cells are {valor['bytes']}, not {number} ({expected})")
        elif valor["value"] is not None:
            fault(f"{at}: valor shows {valor['value']} before its declaration ran")
        if ptr["set"]:
            expected = int(address, 16).to_bytes(pointer_bytes, byte_order).hex()
            if ptr["bytes"] != expected or ptr["points_to"] != address:
                fault(f"{at}: ptr's cells are {ptr['bytes']}, it points to {ptr['points_to']}: "
                      f"not {address} ({expected})")


def check_fixture(trace):
    final = trace["steps"][-1]
    names = [variable["name"] for variable in final["locals"]]
    if sorted(names) != sorted(FIXTURE_LOCALS):
        fault(f"the locals are {names}, not {FIXTURE_LOCALS}")
        return
    boxes = {name: local(final, name) for name in names}
    for name, box in boxes.items():
        if not box["set"]:
            fault(f"{name} is not set at the end")
    for pointer, target in FIXTURE_POINTERS.items():
        if boxes[pointer]["points_to"] != boxes[target]["address"]:
            fault(f"{pointer} points to {boxes[pointer]['points_to']}, "
                  f"not to {target} at {boxes[target]['address']}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lesson", required=True, choices=[*LESSONS, "memory_page_fixture"])
    parser.add_argument("--source", required=True)
    parser.add_argument("--pointer-bytes", type=int, required=True)
    parser.add_argument("--byte-order", required=True, choices=["little", "big"])
    parser.add_argument("page")
    parser.add_argument("command", nargs="+")
    arguments = parser.parse_args()

    recorded = subprocess.run(arguments.command, stdin=subprocess.DEVNULL, check=False)
    if recorded.returncode != 0:
        sys.exit(f"recording {arguments.page} failed ({recorded.returncode})")
    trace = read_trace(arguments.page)
    for index, step in enumerate(trace["steps"]):
        step["index"] = index
    with open(arguments.source, encoding="utf-8") as file:
        source = file.read()
    if trace["source"] != source:
        fault(f"the page's source is not {arguments.source} as it is")
    if trace["exit_status"] != 0 or trace["steps"][-1]["next_line"] is not None:
        fault(f"the program did not run to its end (status {trace['exit_status']})")
    machine = trace["machine"]
    if (machine["pointer_bytes"], machine["byte_order"]) != (arguments.pointer_bytes,
                                                             arguments.byte_order):
        fault(f"the page says {machine['pointer_bytes']}-byte pointers, "
              f"{machine['byte_order']}-endian")

    if arguments.lesson == "memory_page_fixture":
        check_fixture(trace)
    else:
        check_lesson(trace, arguments.lesson, code_lines(source), arguments.pointer_bytes,
                     arguments.byte_order, arguments.source)
    for text in faults:
        print(f"{arguments.page}: {text}", file=sys.stderr)
    sys.exit(1 if faults else 0)


main()
