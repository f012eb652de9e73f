"""The trace's format as trace_format.json describes it, read once for the
recorder, page.py and the tests alike, so that no writer or reader keeps a
version or a bound of its own that could drift from the others'."""

import json
import os

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "trace_format.json"),
          encoding="utf-8") as described:
    DESCRIPTION = json.load(described)

VERSION = DESCRIPTION["version"]
LIMITS = DESCRIPTION["limits"]
