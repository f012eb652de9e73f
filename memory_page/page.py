"""Writes the memory page: page.html with page.css, the page's script and
one recorded run put in place (or a list of runs, one a machine, for a page
of several machines), as one file that opens from the disk and asks for
nothing. The script is its files joined, in the order of SCRIPTS: one
script, admitted by one hash.

The recorder imports it inside gdb's own Python, so it needs nothing but the
standard library. For work on the page itself, it also makes a page from a
trace saved as JSON:

    python3 memory_page/page.py TRACE.json OUT.html

and writes the script alone, for a linter that reads it whole:

    python3 memory_page/page.py --script OUT.js
"""

import base64
import hashlib
import json
import os
import re
import sys
import zlib

import trace_format  # beside this file, found through sys.path

HERE = os.path.dirname(os.path.abspath(__file__))

# Every page begins as page.html does, up to this line: how memstep knows a
# page it may replace.
GENERATOR_LINE = '<meta name="generator" content="memstep">'
# How pages of earlier versions began, where they began otherwise.
EARLIER_HEADERS = (
    # Until the page's script was split by concern: page.html named page.js.
    '<!DOCTYPE html>\n'
    '<!--\n'
    '  The memory page: one run of a program, step by step. page.py makes the page\n'
    '  a learner opens from this file: it puts page.css and page.js in place of\n'
    '  the two lines that name them, the recorded run in place of the empty trace\n'
    '  below, and a Content-Security-Policy that admits nothing but those two.\n'
    '  Every word the page shows, in English and Portuguese, is in page.js.\n'
    '-->\n'
    '<html lang="en">\n'
    '<head>\n'
    '<meta charset="utf-8">\n'
    '<meta name="generator" content="memstep">',
)

# The lines of page.html that page.py fills, each found exactly once.
POLICY_LINE = '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'">'
STYLE_LINE = '<link rel="stylesheet" href="page.css">'
SCRIPT_LINE = '<script src="page.js"></script>'
# The page's script, one concern a file, each using those before it: the
# words, the model of a run, the views of a step, the arrows, several
# machines side by side, and the controls that move through the steps
# (which start the page).
SCRIPTS = ("words.js", "model.js", "views.js", "arrows.js", "machines.js", "controls.js")
TRACE_LINE = '<script type="application/json" id="trace">null</script>'

# How page.py stores the trace, in place of TRACE_LINE: its JSON, gzipped
# and in base64, which holds no character that could end the <script> or
# open a comment inside it, whatever a learner's source or output holds.
# Compressed, a page stays small where a program rewrites the same bytes at
# every step; page.js opens it with the browser's own DecompressionStream.
TRACE_OPENING = '<script type="application/gzip" id="trace" data-format="{version}">'
# The most bytes of JSON a trace read back from a page may hold: a file that
# merely begins as a page must not make memstep inflate it without end.
MOST_READ_BACK = 1 << 30
# What fit() leaves beside its weighing of the trace: a gzip stream's own
# bytes, and each step's between its neighbours.
FIT_SLACK = 1 << 16
FIT_STEP_SLACK = 8


def read_source(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as source:
        return source.read()


def trace_data(trace):
    """The trace as TRACE_OPENING's script holds it."""
    text = json.dumps(trace, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    # wbits 31: a gzip stream, as DecompressionStream("gzip") reads it, with
    # no time in its header, so that one trace always makes one page.
    packer = zlib.compressobj(6, zlib.DEFLATED, 31)
    return base64.b64encode(packer.compress(text) + packer.flush()).decode("ascii")


def packed_size(value, level=6):
    return len(zlib.compress(json.dumps(value, ensure_ascii=False, separators=(",", ":"))
                             .encode("utf-8"), level))


def fit(trace, most=None):
    """Cuts TRACE at the first step that would take its page past MOST
    bytes (MOST_PAGE), whatever the program did: the steps before it and
    the objects they brought, and an end that says so. Returns whether it
    cut."""
    alone = most is None
    most = trace_format.LIMITS["MOST_PAGE"] if alone else most
    # Base64 writes 4 bytes for 3; and a step is weighed packed alone, which
    # packs no worse than among the others but for a few bytes of its own.
    room = (most - len(page_text(None).encode("utf-8"))) * 3 // 4 - FIT_SLACK
    steps, objects = trace["steps"], trace["objects"]
    head = {key: value for key, value in trace.items() if key not in ("steps", "objects")}
    # Weighed a part at a time, not as one string as long as the whole; as
    # ASCII, never lighter than the page's UTF-8.
    weight = sum(len(json.dumps(part, separators=(",", ":"))) for part in [head, *steps, *objects])
    if weight < room:
        return False
    used = packed_size(head)
    kept = len(steps)
    brought = 0
    for index, step in enumerate(steps):
        last = max(step.get("enter", []), default=-1) + 1
        used += packed_size([step, objects[brought:last]], 1) + FIT_STEP_SLACK
        if used > room and index > 0:
            kept = index
            break
        brought = max(brought, last)
    if kept < len(steps):
        cut(trace, kept, most)
    # The weighing is a close guess; the page itself is what must be within.
    while alone and len(trace["steps"]) > 1 and len(page_text(trace).encode("utf-8")) > most:
        cut(trace, len(trace["steps"]) * 15 // 16, most)
    return trace["ended"].get("limit") == "page"


def fit_runs(traces):
    """Fits the runs of one page, each within its share of MOST_PAGE, and
    the page whole within it: whether each was cut."""
    if len(traces) == 1:
        return [fit(traces[0])]
    most = trace_format.LIMITS["MOST_PAGE"]
    share = most // len(traces)
    cuts = [fit(trace, share) for trace in traces]
    while len(page_text(traces).encode("utf-8")) > most:
        longest = max(traces, key=lambda trace: len(trace["steps"]))
        if len(longest["steps"]) < 2:
            break
        cut(longest, len(longest["steps"]) * 15 // 16, share)
        cuts[traces.index(longest)] = True
    return cuts


def cut(trace, kept, most):
    """TRACE's first KEPT steps, and the objects they brought: an object is
    entered at the step that first holds it, and the objects are listed in
    the order they came, so those are the list's first part."""
    trace["steps"] = trace["steps"][:kept]
    brought = max((entered for step in trace["steps"] for entered in step.get("enter", [])),
                  default=-1) + 1
    trace["objects"] = trace["objects"][:brought]
    trace["ended"] = {"how": "limit", "limit": "page", "bytes": most}


def trace_of(text):
    """The trace a page's TEXT holds, as page.py writes it or as earlier
    pages held it (plain JSON); None where there is none to be read."""
    found = re.search(r'<script type="application/(json|gzip)" id="trace"[^>]*>(.*?)</script>',
                      text, re.S)
    if not found:
        return None
    try:
        if found.group(1) == "json":
            return json.loads(found.group(2))
        unpacker = zlib.decompressobj(31)
        data = unpacker.decompress(base64.b64decode(found.group(2), validate=True), MOST_READ_BACK)
        if unpacker.unconsumed_tail or not unpacker.eof:
            return None
        return json.loads(data.decode("utf-8"))
    except (ValueError, zlib.error):
        return None


def read_trace(path):
    with open(path, encoding="utf-8", errors="replace") as page:
        return trace_of(page.read())


def sha256_source(text):
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def inline(tag, text):
    # An inlined file that held its own end tag would end early, and one that
    # opened a comment could make the parser run past its end: either way the
    # browser would run something else than what the hash admits.
    found = re.search("</" + tag + "|<!--", text, re.IGNORECASE)
    if found:
        kind = "style" if tag == "style" else "script"
        raise ValueError(f"the page's {kind} holds {found.group()}")
    return f"<{tag}>{text}</{tag}>"


def page_script():
    return "\n".join(read_source(name) for name in SCRIPTS)


def page_text(trace):
    css = read_source("page.css")
    js = page_script()
    # Nothing but the page's own style and script, admitted by their hashes:
    # no fetch, image, font, frame or form target of any kind.
    policy = (
        f"default-src 'none'; style-src {sha256_source(css)}; script-src {sha256_source(js)}; "
        "base-uri 'none'; form-action 'none'"
    )
    filled = {
        POLICY_LINE: f'<meta http-equiv="Content-Security-Policy" content="{policy}">',
        STYLE_LINE: inline("style", css),
        SCRIPT_LINE: inline("script", js),
        TRACE_LINE: TRACE_OPENING.format(version=trace_format.VERSION) + trace_data(trace)
        + "</script>",
    }
    template = read_source("page.html")
    for line in filled:
        if template.count(line) != 1:
            raise ValueError(f"page.html must hold {line} exactly once")
    # One pass, so that no filled-in text is searched again.
    pattern = "|".join(re.escape(line) for line in filled)
    return re.sub(pattern, lambda found: filled[found.group()], template)


def headers():
    template = read_source("page.html")
    return (template[:template.index(GENERATOR_LINE) + len(GENERATOR_LINE)], *EARLIER_HEADERS)


def is_own_page(path):
    """Whether the file at PATH is a page memstep wrote: it begins exactly
    as one, and its trace is there whole. A source or a page of notes that
    quotes the generator line is not."""
    known = [header.encode("utf-8") for header in headers()]
    with open(path, "rb") as file:
        start = file.read(max(len(header) for header in known))
        if not any(start.startswith(header) for header in known):
            return False
        data = start + file.read()
    found = trace_of(data.decode("utf-8", errors="replace"))
    # A page of several machines holds a run of each.
    traces = found if isinstance(found, list) and found else [found]
    return all(isinstance(trace, dict) and isinstance(trace.get("steps"), list) and
               isinstance(trace.get("source"), str) for trace in traces)


def write_page(trace, path):
    fit(trace)
    text = page_text(trace)
    with open(path, "w", encoding="utf-8", newline="\n") as page:
        page.write(text)


def main(arguments):
    if len(arguments) != 2:
        print("usage: page.py TRACE.json OUT.html | page.py --script OUT.js", file=sys.stderr)
        return 2
    if arguments[0] == "--script":
        with open(arguments[1], "w", encoding="utf-8", newline="\n") as script:
            script.write(page_script())
        return 0
    with open(arguments[0], encoding="utf-8") as saved:
        trace = json.load(saved)
    write_page(trace, arguments[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
