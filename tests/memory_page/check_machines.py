"""Records one program on several machines of the table into one page
(memstep -m ROW -m ROW ...), and holds it to what such a page must be: the
worst of the runs' statuses, one line that says how each run ended, a run
of each machine in the order given, each as the trace's format describes
it, taking the same lines while the runs run the same ones, the page
within its bound.

  check_machines.py --status N --said REGEX PAGE -- COMMAND...

Exit 0 when every check holds; one line per fault on stderr and 1 otherwise.
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                                "memory_page"))
import check_trace  # noqa: E402  (beside this file)
import page as page_file  # noqa: E402  (memory_page/, found through sys.path)
import trace_format  # noqa: E402

faults = []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--said", required=True, help="what memstep says on stderr, a regex")
    parser.add_argument("page")
    split = sys.argv.index("--")
    arguments = parser.parse_args(sys.argv[1:split])
    command = sys.argv[split + 1:]
    rows = [command[i + 1] for i, word in enumerate(command) if word in ("-m", "--machine")]

    ran = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                         check=False)
    sys.stderr.write(ran.stderr)
    if ran.returncode != arguments.status:
        sys.exit(f"memstep ended with status {ran.returncode}, not {arguments.status}")
    if not re.fullmatch(arguments.said, ran.stderr, re.S):
        faults.append(f"memstep said {ran.stderr!r}, not /{arguments.said}/")
    size, most = os.path.getsize(arguments.page), trace_format.LIMITS["MOST_PAGE"]
    if size > most:
        faults.append(f"the page weighs {size} bytes, more than {most}")
    runs = page_file.read_trace(arguments.page)
    if not isinstance(runs, list):
        sys.exit(f"{arguments.page} holds {type(runs).__name__}, not a run of each machine")
    shown = [run["machine"]["row"] for run in runs]
    if shown != rows:
        faults.append(f"the page's runs are of {shown}, not {rows}")
    for run in runs:
        faults.extend(f"{run['machine']['row']}: {text}" for text in check_trace.format_faults(run))
    # The page steps them together by line: the same lines up to where the
    # runs part, and the same source.
    lines = [[step.get("line") for step in run["steps"]] for run in runs]
    parting = next((i for i in range(max(map(len, lines)))
                    if len({line[i] if i < len(line) else None for line in lines}) > 1), None)
    if parting is None:
        faults.append("the runs never part, which this program makes them do")
    if len({run["source"] for run in runs}) != 1:
        faults.append("the runs hold different sources")
    for text in faults:
        print(f"{arguments.page}: {text}", file=sys.stderr)
    return 1 if faults else 0


sys.exit(main())
