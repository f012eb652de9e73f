"""A page within its bound whatever the runs hold: page.py's fit() and
fit_runs() on runs made up here of steps that no compression can shrink
(random bytes, as a program that fills an array with them at every turn
writes), alone and beside another. No gdb: the traces are made here.

  page_bounds.py

Exit 0 when every check holds; one line per fault on stderr and 1 otherwise.
"""

import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                                "memory_page"))
import page as page_file  # noqa: E402  (memory_page/, found through sys.path)
import trace_format  # noqa: E402

MOST = trace_format.LIMITS["MOST_PAGE"]
faults = []


def made_up(steps, size, seed):
    """A run of STEPS steps, each changing SIZE random bytes of one array."""
    draw = random.Random(seed)
    return {"format": trace_format.VERSION, "program": "noise", "source": "",
            "objects": [{"kind": "variable", "name": "a", "address": "1000", "size": size}],
            "steps": [{"line": 1, "enter": [0]} if index == 0 else
                      {"line": 1, "bytes": [[0, 0, draw.randbytes(size).hex()]]}
                      for index in range(steps)],
            "ended": {"how": "exit", "status": 0}}


def weighed(what, runs, cuts, wanted):
    size = len(page_file.page_text(runs[0] if len(runs) == 1 else runs).encode("utf-8"))
    if size > MOST:
        faults.append(f"{what}: the page weighs {size} bytes, more than {MOST}")
    for run, cut, cut_wanted in zip(runs, cuts, wanted):
        ended = run["ended"].get("limit") == "page"
        if cut != cut_wanted or ended != cut_wanted:
            faults.append(f"{what}: a run {'past' if cut_wanted else 'within'} its share "
                          f"{'was not' if cut_wanted else 'was'} cut ({run['ended']})")
        if not run["steps"]:
            faults.append(f"{what}: a run kept no step")


def main():
    # 16 KiB of random bytes a step: some 1,300 steps are 20 MB of page.
    big = 1800
    weighed("one run", [run := made_up(big, 16384, 1)], [page_file.fit(run)], [True])
    runs = [made_up(big, 16384, 2), made_up(big, 16384, 3)]
    weighed("two runs", runs, page_file.fit_runs(runs), [True, True])
    runs = [made_up(20, 16384, 4), made_up(big, 16384, 5)]
    weighed("a small run beside a big one", runs, page_file.fit_runs(runs), [False, True])
    if len(runs[0]["steps"]) != 20:
        faults.append("a small run beside a big one lost steps")
    for text in faults:
        print(text, file=sys.stderr)
    return 1 if faults else 0


sys.exit(main())
