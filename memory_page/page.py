"""Writes the memory page: page.html with page.css, the page's script and
one recorded run put in place, as one file that opens from the disk and asks
for nothing. The script is its files joined, in the order of SCRIPTS: one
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
# words, the model of a run, the views of a step, the arrows, and the
# controls that move through the steps (which start the page).
SCRIPTS = ("words.js", "model.js", "views.js", "arrows.js", "controls.js")
TRACE_LINE = '<script type="application/json" id="trace">null</script>'

# Written as escapes, none of these can end the trace's <script> or open a
# comment or another script inside it, whatever a learner's source or output
# holds; U+2028 and U+2029 are escaped for any reader of the text as script.
JSON_ESCAPES = {
    "<": "\\u003c",
    ">": "\\u003e",
    "&": "\\u0026",
    "\u2028": "\\u2028",
    "\u2029": "\\u2029",
}


def read_source(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as source:
        return source.read()


def trace_json(trace):
    text = json.dumps(trace, ensure_ascii=False, separators=(",", ":"))
    return re.sub("[<>&\u2028\u2029]", lambda found: JSON_ESCAPES[found.group()], text)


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
        TRACE_LINE: '<script type="application/json" id="trace">' + trace_json(trace) + "</script>",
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
    opening = TRACE_LINE[:-len("null</script>")].encode("utf-8")
    found = data.find(opening)
    end = data.find(b"</script>", found)
    if found < 0 or end < 0:
        return False
    try:
        trace = json.loads(data[found + len(opening):end].decode("utf-8"))
    except ValueError:
        return False
    return isinstance(trace, dict) and isinstance(trace.get("steps"), list) and \
        isinstance(trace.get("source"), str)


def write_page(trace, path):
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
