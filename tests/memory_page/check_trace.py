"""Records a program's memory page with memstep, then holds the trace in the
page to facts memstep did not make: what the program printed in the same
run, its source, the row's pointer width and byte order, and what the
program is known to do (a table of the fixtures, below).

  check_trace.py --program NAME --source FILE --pointer-bytes N --byte-order little|big
                 --system Linux|Windows [--status N] PAGE -- COMMAND...

COMMAND records PAGE (memstep ...) and must end with --status (0 unless
given). Each fixture prints facts as it runs, one a line:

  @NAME ADDRESS = NUMBER     the object NAME, at ADDRESS, holds NUMBER; a bit
                             field's ADDRESS is its struct's (f.count)
  @NAME register = NUMBER    the variable NAME, kept in no memory, holds NUMBER
  @NAME ADDRESS -> ADDRESS   the pointer NAME, at ADDRESS, holds that address
  @node ADDRESS = NUMBER     a heap block that the trace types as a node of
                             a std::list or std::map holds NUMBER there
  @control ADDRESS = NUMBER  the same of a shared_ptr's control block
  @NAME ADDRESS : TYPE, line N
                             the heap block at ADDRESS, which the pointer NAME
                             holds the start of, is drawn as TYPE, and was
                             made on line N

(ADDRESS as printf's %p writes it), and at the step whose output first holds
the whole line, the trace's memory must say the same. A pointer's fact may
end with what the program knows it points at, which the trace must take it
to point at, by the page's rules (taken_to):

  ... -> ADDRESS N bytes     the N bytes there (sizeof *NAME): a whole
                             object or a part of one, never its first field
  ... -> ADDRESS past ARRAY  the place just past the end of the array ARRAY,
                             whatever object happens to lie there
  ... -> ADDRESS NAME()      the function NAME, as the trace names it

Python rather than a CMake script: the trace is JSON, which CMake 3.16
cannot read, and the checks are about bytes. Exit 0 when every check
holds; one line per fault on stderr and 1 otherwise.
"""

import argparse
import array
import json
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                                "memory_page"))
import page as page_file  # noqa: E402  (memory_page/, found through sys.path)
import trace_format  # noqa: E402

faults = []


def fault(text):
    faults.append(text)


# What each fixture is known to do, by row kind where the machines differ.
# ended: how the program ends; stored_at: a variable, and the line that
# first stores into it (a store of the bytes that were there included);
# stored_again: a variable, and the line after whose run a step tells a
# store into it of the bytes it held;
# frames: the most frames at once; blocks: the
# heap blocks the program allocates for itself, and how many stay unfreed;
# made_by: what made each of them, in turn; most_kept: the most freed blocks
# drawn at once;
# output: what it writes, as a regular expression; no_memory: some variable
# of an optimised build has no place in memory, and is said so; deeper: the
# calls go deeper than the frames drawn; zeroed: blocks that hold a value
# from the start (calloc's); returned_pointer: a pointer that holds the
# address of a variable of a frame that has returned; declared: variables
# whose declaration has run by the end of main; reached: statements that are
# the line of some step; nodes: the heap blocks that
# the trace types as a library's nodes (list, tree) or control blocks
# (control), by kind; type_names: variables' types as the learner wrote
# them; no_literals: no string literal drawn (a virtual table is none);
# captures: the variables a lambda captured, by value or by reference,
# each drawn as the member of its closure, with no read of leftover bytes;
# faults: every fault the
# trace names, each at the step after its statement ran (a store past the end
# of a part of an object, into the bytes of the same object beside it; a
# read or a store of a block given back; a block given back by another
# function than its maker's pair), and no other: a fixture without it names
# none;
# arguments: main's argv
# drawn, with these arguments after the program's name; past_neighbour:
# some pointer printed as past an array's end has another object at that
# address, so that the fixture holds the page to it on that row;
# kept_in_part: the objects longer than the trace keeps of one;
# unreadable: a variable kept in no memory that could be read at one step
# cannot at a later one, where gdb finds no value of it;
# reused: a block is made at the address of a block freed before.
EXPECTED = {
    "assigned": {"ended": {"how": "exit", "status": 0},
                 "stored_at": {"x": "x = 5;", "sum": "sum = 0;", "p": "p = &x;"}},
    "input": {"ended": {"how": "exit", "status": 0},
              "output": r"Numbers: 3\n@total \S+ = 3\nNumbers: 10\n@total \S+ = 13\n"
                        r"Numbers: 20\n@total \S+ = 33\nNumbers: \nTotal: 33\n"},
    "input_none": {"ended": {"how": "exit", "status": 0}, "output": r"Numbers: \nTotal: 0\n"},
    "pointers": {"ended": {"how": "exit", "status": 0}, "stored_at": {"wild": "wild = &value;"}},
    "segv": {"ended": {"how": "signal", "signal": "SIGSEGV", "line": 8},
             "windows": {"how": "exception", "exception": "ACCESS_VIOLATION", "line": 8}},
    "wild": {"ended": {"how": "signal", "signal": "SIGSEGV", "line": 11},
             "windows": {"how": "exception", "exception": "ACCESS_VIOLATION", "line": 11},
             "leftover_address": True},
    "fpe": {"ended": {"how": "signal", "signal": "SIGFPE", "line": 7},
            "windows": {"how": "exception", "exception": "INTEGER_DIVIDE_BY_ZERO", "line": 7}},
    "assert": {"ended": {"how": "signal", "signal": "SIGABRT", "line": 8},
               "windows": {"how": "exit", "status": 3}},
    "exit3": {"ended": {"how": "exit", "status": 3}, "frames": 2},
    "args": {"ended": {"how": "exit", "status": 0},
             "output": r"1: one\n2: two words\n@argc \S+ = 3\n(@argv.*\n){3}",
             "arguments": ["one", "two words"]},
    "loop": {"ended": {"how": "limit", "limit": "steps"}, "steps": 50},
    "forever": {"ended": {"how": "limit", "limit": "line", "line": 5}},
    "kinds": {"ended": {"how": "exit", "status": 0}, "references": {"r": "x", "n": "x"}},
    "swap": {"ended": {"how": "exit", "status": 0}, "frames": 2},
    "factorial": {"ended": {"how": "exit", "status": 0}, "frames": 5,
                  "returned": {"factorial": ["1", "2", "6", "24"]}},
    "heap": {"ended": {"how": "exit", "status": 0}, "blocks": 3, "unfreed": 1,
             "made_by": ["new", "malloc", "new[]"], "freed_at": ["delete h;", "std::free(a);"],
             "dangling": "old"},
    "list": {"ended": {"how": "exit", "status": 0}, "blocks": 3, "unfreed": 0},
    "same": {"ended": {"how": "exit", "status": 0}, "blocks": 1, "unfreed": 0,
             "stored_again": {"total": "total = keep(total);"}},
    "gone": {"ended": {"how": "exit", "status": 0}, "blocks": 20, "unfreed": 0, "most_kept": 1,
             "dangling": "p"},
    "initialised": {"ended": {"how": "exit", "status": 0}, "declared": ["n", "p", "k"]},
    "callback": {"ended": {"how": "exit", "status": 0}, "frames": 2},
    "caught": {"ended": {"how": "exit", "status": 0}, "reached": ["result = -1;"]},
    "walk": {"ended": {"how": "exit", "status": 0}},
    "structs": {"ended": {"how": "exit", "status": 0}},
    "strings": {"ended": {"how": "exit", "status": 0}, "literal": "abc"},
    "library": {"ended": {"how": "exit", "status": 0}},
    "streams": {"ended": {"how": "exit", "status": 0}, "output": r"5\n"},
    "optimised": {"ended": {"how": "exit", "status": 0}, "no_memory": True, "unreadable": True},
    "vla": {"ended": {"how": "exit", "status": 0}},
    "long_array": {"ended": {"how": "exit", "status": 0}, "kept_in_part": ["table", "text"]},
    "deep": {"ended": {"how": "exit", "status": 0}, "frames": 5, "deeper": True},
    "blocks": {"ended": {"how": "exit", "status": 0}, "blocks": 3, "unfreed": 0, "zeroed": 1},
    "returned": {"ended": {"how": "exit", "status": 0}, "returned_pointer": "gone"},
    "targets": {"ended": {"how": "exit", "status": 0}, "blocks": 1, "unfreed": 0,
                "past_neighbour": True},
    "bits": {"ended": {"how": "exit", "status": 0}},
    "derived": {"ended": {"how": "exit", "status": 0}, "blocks": 1, "unfreed": 0},
    "reused": {"ended": {"how": "exit", "status": 0}, "blocks": 2, "unfreed": 0, "reused": True},
    "edited_lesson": {"ended": {"how": "exit", "status": 0},
                      "points": {"ptr": "valor", "pp": "ptr"}},
    "lambda": {"ended": {"how": "exit", "status": 0},
               "captures": {"base": "value", "total": "reference"}},
    "containers": {"ended": {"how": "exit", "status": 0}, "nodes": {"list": 3, "tree": 3},
                   "type_names": {"numbers": "std::list<int>", "squares": "std::map<int, int>"}},
    "shared": {"ended": {"how": "exit", "status": 0}, "nodes": {"control": 3},
               "type_names": {"made": "std::shared_ptr<int>"}, "no_literals": True},
    "overflow": {"ended": {"how": "exit", "status": 0}, "faults": [
        {"kind": "overflow", "at": "strcpy(p->name, text);", "by": "strcpy", "what": "p->name",
         "part": [0, 8], "wrote": [0, 17], "into": [[8, 9]]},
        {"kind": "overflow", "at": "pair.a[4] = 9;", "by": "program", "what": "pair.a",
         "part": [0, 16], "wrote": [16, 4], "into": [[16, 4]]}]},
    "freed": {"ended": {"how": "exit", "status": 0}, "faults": [
        {"kind": "freed", "at": 'free(p); printf("%d\\n", *p != 12345);', "access": "read",
         "offset": 0, "size": 4},
        {"kind": "freed", "at": "p[7] = 8;", "access": "write", "offset": 28, "size": 4}]},
    "dangling": {"ended": {"how": "exit", "status": 0}, "faults": [
        {"kind": "freed", "at": "int seen = *first;", "access": "read", "offset": 0, "size": 4},
        {"kind": "freed", "at": "*last = 5;", "access": "write", "offset": 20, "size": 4}]},
    "mismatch": {"ended": {"how": "exit", "status": 0}, "faults": [
        {"kind": "mismatch", "at": "delete many;", "made": "new[]", "freed": "delete"},
        {"kind": "mismatch", "at": "delete[] one;", "made": "new", "freed": "delete[]"},
        {"kind": "mismatch", "at": "std::free(made);", "made": "new", "freed": "free"},
        {"kind": "mismatch", "at": "delete taken;", "made": "malloc", "freed": "delete"}]},
}
# The facts about a block that the trace types itself, by the kinds of
# node each may name.
BLOCK_FACTS = {"node": ("list", "tree"), "control": ("control",)}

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


class Memory:
    """The trace's memory, a step at a time, put back together here as the
    page does it, but by a code of its own."""

    def __init__(self, trace):
        self.trace = trace
        self.objects = trace["objects"]
        self.live = set()
        self.bytes = {}
        self.stored = {}
        self.declared = set()
        self.freed = {}
        # The freed blocks gone from the page, by the step they went.
        self.freed_gone = {}
        self.stack = []
        self.texts = {}
        self.classes = {}
        self.output = ""
        self.index = -1
        self.ran = None
        self.ran_frame = None
        self.gone = set()

    def apply(self, index):
        step = self.trace["steps"][index]
        previous = self.trace["steps"][index - 1] if index > 0 else None
        stack = step.get("stack", self.stack)
        # The line that ran: the step before's, unless this step called a
        # function or stopped midway.
        called = bool(stack) and stack[-1] not in self.stack
        self.ran = None if previous is None or "at" in step or called else previous["line"]
        self.ran_frame = None if self.ran is None else (self.stack[-1] if self.stack else None)
        for object_id in step.get("enter", []):
            entry = self.objects[object_id]
            self.live.add(object_id)
            if "bytes" in entry:
                self.bytes[object_id] = bytearray.fromhex(entry["bytes"])
                whole = entry["kind"] in ("static", "global", "literal", "parameter", "closure",
                                          "argument")
                self.stored[object_id] = stores(len(self.bytes[object_id]), index if whole else -1)
            if "text" in entry:
                self.texts[object_id] = entry["text"]
        for object_id in step.get("leave", []):
            self.live.discard(object_id)
            self.gone.add(object_id)
        for object_id, size, text in step.get("resized", []):
            # realloc, in place: the block's new bytes, the old ones as they were.
            stored = self.stored[object_id][:size]
            self.bytes[object_id] = bytearray.fromhex(text)
            self.stored[object_id] = stored + stores(size - len(stored), -1)
        for source, target, size in step.get("moved", []):
            if source in self.stored and target in self.stored:
                self.stored[target][:size] = self.stored[source][:size]
        for object_id, offset, text in step.get("bytes", []):
            data = bytes.fromhex(text)
            self.bytes[object_id][offset:offset + len(data)] = data
            self.store(object_id, offset, len(data), index)
        for object_id, offset, size in step.get("stored", []):
            self.store(object_id, offset, size, index)
        for object_id, text in step.get("texts", []):
            self.texts[object_id] = text
        for object_id, class_ in step.get("dynamic", []):
            self.classes[object_id] = class_
        self.declared.update(step.get("declared", []))
        for object_id in step.get("freed", []):
            self.freed[object_id] = index
            self.live.discard(object_id)
        for object_id in step.get("gone", []):
            if object_id not in self.freed or object_id in self.freed_gone:
                fault(f"step {index + 1}: object {object_id} is gone, but was no freed block kept")
            self.freed_gone[object_id] = index
        if "stack" in step:
            # A frame's variables go with it.
            for object_id in list(self.live):
                entry = self.objects[object_id]
                gone = "frame" in entry and entry["frame"] not in step["stack"]
                if gone and entry["kind"] != "block":
                    self.live.discard(object_id)
                    self.gone.add(object_id)
            self.stack = step["stack"]
        for _, text in step.get("output", []):
            self.output += text
        self.index = index

    def store(self, object_id, offset, size, index):
        flags = self.stored[object_id]
        size = max(min(size, len(flags) - offset), 0)
        flags[offset:offset + size] = stores(size, index)

    def last_store(self, object_id, offset, size):
        """The step of the last store into those bytes; -1 for none."""
        return max(self.stored[object_id][offset:offset + size], default=0) - 1

    def holding(self, address, size=1, kinds=()):
        """The live object whose bytes hold [address, address + size), of
        none of KINDS."""
        for object_id in self.live:
            entry = self.objects[object_id]
            if "address" not in entry or entry["kind"] == "block" and entry["owner"] != "program":
                continue
            if entry["kind"] in kinds:
                continue
            start = int(entry["address"], 16)
            if start <= address and address + size <= start + len(self.bytes.get(object_id, b"")):
                return object_id, address - start
        return None

    def kept_freed(self):
        """The freed blocks the page still draws."""
        return {object_id: at for object_id, at in self.freed.items()
                if object_id not in self.freed_gone}

    def named(self, name):
        """The live variable NAME, innermost frame first."""
        found = [object_id for object_id in self.live
                 if self.objects[object_id].get("name") == name]
        frames = {frame: depth for depth, frame in enumerate(self.stack)}
        found.sort(key=lambda object_id: -frames.get(self.objects[object_id].get("frame"), -1))
        return found[0] if found else None


def stores(size, index):
    """Each byte's last store, as its step's index and 1; 0 for none."""
    return array.array("i", [index + 1]) * size


def types_of(trace):
    return trace["types"]


def part_type(types, index, offset):
    """The scalar type at OFFSET within type INDEX, and where it starts."""
    described = types[index]
    if described["kind"] == "array":
        size = types[described["element"]]["size"]
        element = offset // size
        inner, start = part_type(types, described["element"], offset - element * size)
        return inner, start + element * size
    if described["kind"] in ("struct", "union"):
        for field in described["fields"]:
            size = types[field["type"]]["size"]
            # An empty base class shares its byte with the next field.
            if field.get("base") and empty(types, field["type"]):
                continue
            if "bits" not in field and field["offset"] <= offset < field["offset"] + size:
                inner, start = part_type(types, field["type"], offset - field["offset"])
                return inner, start + field["offset"]
    return index, 0


def empty(types, index):
    """Whether a struct has no bytes of its own, but those of empty bases."""
    fields = types[index].get("fields", [])
    return types[index]["kind"] == "struct" and all(
        field.get("base") and empty(types, field["type"]) for field in fields)


def pointed_type(types, memory, name):
    """The type of what NAME names, for a fact about a heap block: h[1] (h's
    target), p->value (a field of p's target, or of the class of the object
    it points at), v[2] (a vector's element)."""
    found = re.match(r"(\w+)(.*)", name)
    object_id = memory.named(found.group(1))
    if object_id is None or "type" not in memory.objects[object_id]:
        return None
    described = types[memory.objects[object_id]["type"]]
    rest = found.group(2)
    if described.get("view"):
        return described["view"]["element"]
    if described["kind"] != "pointer" or "target" not in described:
        return None
    target = described["target"]
    field = re.match(r"->(\w+)", rest)
    if field:
        width = described["size"]
        held = int.from_bytes(bytes(memory.bytes[object_id][:width]),
                              memory.trace["machine"]["byte_order"])
        block = memory.holding(held)
        if block is not None and block[1] == 0:
            target = own_class(types, memory, block[0], target)
        member = field_named(types, target, field.group(1))
        return member["type"] if member else None
    return target


def field_named(types, index, name):
    """The field NAME of a struct, its base classes' included."""
    for field in types[index].get("fields", []):
        if field["name"] == name and not field.get("base"):
            return field
        if field.get("base"):
            inner = field_named(types, field["type"], name)
            if inner is not None:
                return dict(inner, offset=field["offset"] + inner["offset"])
    return None


def own_class(types, memory, block, target):
    """The class a pointer to TARGET finds in a block: the block's own, as
    the trace read it from its vtable, once the program has stored the
    vtable's address and where it is TARGET or derived from it."""
    found = memory.classes.get(block)
    width = memory.trace["machine"]["pointer_bytes"]
    if found is None or not types[target].get("polymorphic") or \
            not any(memory.stored[block][:width]):
        return target
    return found if derives(types, found, target) else target


def derives(types, derived, base):
    def plain(name):
        return re.sub(r"^((const|volatile) )+", "", name)
    if plain(types[derived]["name"]) == plain(types[base]["name"]):
        return True
    return any(field.get("base") and derives(types, field["type"], base)
               for field in types[derived].get("fields", []))


def bit_field(types, index, path):
    """The bit field PATH names in type INDEX (.flags.count, [1].ready), with
    its offset from the start of the type; None where PATH names none."""
    offset, field = 0, None
    for member, element in re.findall(r"\.(\w+)|\[(\d+)\]", path):
        described = types[index]
        if field is not None:
            return None
        if element:
            if described["kind"] != "array":
                return None
            index = described["element"]
            offset += int(element) * types[index]["size"]
            continue
        found = field_named(types, index, member)
        if found is None:
            return None
        if "bits" in found:
            field = dict(found, container=offset)
        offset += found["offset"]
        index = found["type"]
    return dict(field, offset=offset) if field else None


def bit_field_value(data, field, types, byte_order):
    """A bit field's value, from the bytes of what holds it: gdb counts its
    bits from its first byte, from the least significant bit of a
    little-endian machine and from the most significant of a big-endian one."""
    span = (field["bit"] + field["bits"] + 7) // 8
    held = int.from_bytes(data[field["offset"]:field["offset"] + span], byte_order)
    shift = field["bit"] if byte_order == "little" else 8 * span - field["bit"] - field["bits"]
    value = held >> shift & (1 << field["bits"]) - 1
    if types[field["type"]].get("signed") and value >> field["bits"] - 1:
        value -= 1 << field["bits"]
    return value, span


def number_of(data, described, byte_order):
    if described["kind"] in ("int", "char", "enum"):
        return int.from_bytes(data, byte_order, signed=described.get("signed", False))
    if described["kind"] == "float":
        order = "<" if byte_order == "little" else ">"
        return struct.unpack(order + ("f" if len(data) == 4 else "d"), data)[0]
    return int.from_bytes(data, byte_order)


def parse_address(text):
    return 0 if text in ("(nil)", "0") else int(text, 16)


FACT = re.compile(r"^@(\S+) (\S+) (=|->) (\S+)(?: (.+))?$")
# The pointers printed as past an array's end with another object at that
# address, by the step that printed them.
neighbours = []


BLOCK_FACT = re.compile(r"^@(\w+) (\S+) : (.+), line (\d+)$")


def check_fact(trace, memory, states, line, arguments):
    if BLOCK_FACT.match(line):
        check_block_fact(trace, memory, states, line)
        return
    name, where, kind, value, aim = FACT.match(line).groups()
    at = f"step {memory.index + 1}, {line!r}"
    if where == "register":
        check_register_fact(memory, name, value, at)
        return
    address = parse_address(where)
    types = types_of(trace)
    found = memory.holding(address)
    if found is None:
        fault(f"{at}: no object drawn holds the address {address:x}")
        return
    object_id, offset = found
    entry = memory.objects[object_id]
    base = re.match(r"\w+", name).group()
    recorded = types[entry["type"]] if entry["kind"] == "block" and "type" in entry else None
    if entry.get("name") and entry["name"] != base:
        fault(f"{at}: the object there is {entry['name']}, not {base}")
    elif name in BLOCK_FACTS:
        if entry["kind"] != "block" or recorded is None or \
                recorded.get("node") not in BLOCK_FACTS[name]:
            fault(f"{at}: the object there is not a block typed as a {name}, "
                  f"but {recorded['name'] if recorded else entry['kind']}")
            return
    elif entry["kind"] == "block" and re.fullmatch(r"\w+", name):
        fault(f"{at}: the address is in a heap block, not the variable {name}")
    if kind == "->":
        width = arguments.pointer_bytes
        data = bytes(memory.bytes[object_id][offset:offset + width])
        held = int.from_bytes(data, arguments.byte_order)
        if held != parse_address(value):
            fault(f"{at}: its cells hold {data.hex()}, "
                  f"not {value} in {arguments.byte_order}-endian")
        target = parse_address(value)
        function = aim is not None and aim.endswith("()")
        if target and memory.holding(target) is None and not past_the_end(memory, target) \
                and not freed_block(memory, target) and not gone_object(memory, target) \
                and not function:
            fault(f"{at}: {value} is in no object drawn")
        if aim is not None:
            pointer = pointed_type(types, memory, name) if entry["kind"] == "block" else \
                part_type(types, entry["type"], offset)[0]
            check_aim(trace, memory, (object_id, offset, pointer), target, aim, at)
        size = width
    elif entry["kind"] != "block" and bit_field(types, entry["type"], name[len(base):]):
        # Bits have no address of their own: the fact gives their struct's.
        field = bit_field(types, entry["type"], name[len(base):])
        if field["container"] != offset:
            fault(f"{at}: the address is not that of the struct that holds {name}")
        number, size = bit_field_value(bytes(memory.bytes[object_id]), field, types,
                                       arguments.byte_order)
        offset = field["offset"]
        if number != int(value):
            fault(f"{at}: its bits hold {number}, not {value}")
    else:
        if name in BLOCK_FACTS:
            index = part_type(types, entry["type"], offset % recorded["size"])[0]
        elif entry["kind"] == "block":
            index = pointed_type(types, memory, name)
        else:
            index = part_type(types, entry["type"], offset)[0]
        if index is None:
            fault(f"{at}: cannot tell the type of {name}")
            return
        described = types[index]
        size = described["size"]
        data = bytes(memory.bytes[object_id][offset:offset + size])
        number = float(value) if described["kind"] == "float" else int(value)
        if number_of(data, described, arguments.byte_order) != number:
            fault(f"{at}: its cells are {data.hex()}, not {value} as a {described['name']}")
    stored = memory.stored[object_id][offset:offset + size]
    watched = trace["watches"] and not entry.get("unwatched")
    # The C++ library builds a node, not the program's own code: a store of
    # the bytes already there (0 in a fresh block) leaves no trace.
    if not any(stored) and watched and entry["kind"] not in ("parameter",) and \
            name not in BLOCK_FACTS:
        fault(f"{at}: the program printed it, but the trace says nothing was stored there")


def check_aim(trace, memory, pointer, value, aim, at):
    """The pointer (its object, offset and type) that holds VALUE is taken
    to point at what the program said of it: AIM."""
    function = re.fullmatch(r"(\w+)\(\)", aim)
    if function:
        named = trace.get("functions", {}).get(format(value, "x"))
        if named is None or named["name"] != function.group(1):
            fault(f"{at}: the trace names the function at {value:x} {named}, "
                  f"not {function.group(1)}")
        return
    object_id, offset, type_index = pointer
    given = given_on(trace, memory.index, object_id, offset, trace["machine"]["pointer_bytes"])
    taken = taken_to(trace, memory, type_index, value, given)
    shown = describe_aim(trace, taken)
    size = re.fullmatch(r"(\d+) bytes?", aim)
    past = re.fullmatch(r"past (\w+)", aim)
    if size:
        wanted = taken is not None and taken[0] == "part" and \
            int(trace["objects"][taken[1]]["address"], 16) + taken[2] == value and \
            taken[3] == int(size.group(1))
    elif past:
        wanted = taken is not None and taken[0] == "past" and \
            trace["objects"][taken[1]].get("name") == past.group(1)
        if wanted and taken[2] is not None:
            neighbours.append(at)
    else:
        fault(f"{at}: no such fact of what a pointer points at: {aim!r}")
        return
    if not wanted:
        fault(f"{at}: the trace takes it to point at {shown}, not {aim}")


def describe_aim(trace, taken):
    if taken is None:
        return "nothing drawn"
    entry = trace["objects"][taken[1]]
    name = entry.get("name") or entry.get("label") or f"the {entry['kind']} at {entry['address']}"
    if taken[0] == "past":
        return f"the end of {name}"
    return f"{taken[3]} bytes at {name}+{taken[2]}"


def taken_to(trace, memory, pointer, value, given):
    """What a pointer of type POINTER that holds VALUE is taken to point at,
    by the rules the page follows: ("part", object, offset, size), the part
    of an object that the pointer's target type says (a whole struct, a
    row, not a first field), else the innermost part there; ("past", array,
    object or None) just past the end of a variable's array, where it wins
    over an object that starts there by the pointer's type where only one
    of them fits it, else by the line GIVEN that gave the pointer its value
    where that names only the other, else past the end; None elsewhere."""
    types = trace["types"]
    target = types[pointer].get("target") if pointer is not None else None
    objects = trace["objects"]
    ends = [object_id for object_id in memory.live if "type" in objects[object_id]
            and types[objects[object_id]["type"]]["kind"] == "array"
            and objects[object_id]["kind"] not in ("literal", "argument", "block")
            and int(objects[object_id]["address"], 16) + len(memory.bytes.get(object_id, b""))
            == value]
    found = memory.holding(value)
    if found is None:
        return ("past", ends[0], None) if ends else None
    object_id, offset = found
    entry = objects[object_id]
    if entry["kind"] == "block":
        # A block has the type of the pointers that hold its start.
        size = types[target]["size"] if target is not None else 1
        typed = (offset, size) if target is not None and \
            offset + size <= len(memory.bytes[object_id]) else None
        part = typed or (offset, 1)
    else:
        typed = typed_part(types, entry["type"], offset, target)
        index, start = part_type(types, entry["type"], offset)
        part = typed or (start, types[index]["size"])
    if ends:
        array = objects[ends[0]]
        fits_end = target is None or any(same_type(types, element, target)
                                         for element in element_types(types, array["type"]))
        fits_there = target is None or typed is not None
        if fits_end != fits_there:
            past = fits_end
        else:
            names = names_on(trace["source"], given)
            past = not (entry.get("name") in names and array["name"] not in names)
        if past:
            return ("past", ends[0], object_id)
    return ("part", object_id) + part


def typed_part(types, index, offset, target):
    """The outermost part of type INDEX that starts at OFFSET and is of the
    type TARGET, as (its offset, its size); None where none is."""
    start = 0
    while target is not None:
        if start == offset and same_type(types, index, target):
            return start, types[index]["size"]
        described = types[index]
        inner = None
        if described["kind"] == "array":
            size = types[described["element"]]["size"]
            if size and (offset - start) // size < described["count"]:
                inner = ((offset - start) // size * size, described["element"])
        elif described["kind"] in ("struct", "union"):
            inner = next(((field["offset"], field["type"]) for field in described["fields"]
                          if field["offset"] <= offset - start
                          < field["offset"] + types[field["type"]]["size"]), None)
        if inner is None:
            return None
        start += inner[0]
        index = inner[1]
    return None


def same_type(types, a, b, depth=0):
    """Whether two types lay out their bytes alike: const and typedefs aside."""
    x, y = types[a], types[b]
    if a == b:
        return True
    if (x["kind"], x["size"]) != (y["kind"], y["size"]):
        return False
    if x["kind"] == "array":
        return x["count"] == y["count"] and same_type(types, x["element"], y["element"], depth + 1)
    if x["kind"] in ("struct", "union"):
        return len(x["fields"]) == len(y["fields"]) and all(
            (f["name"], f["offset"]) == (g["name"], g["offset"])
            and (depth > 4 or same_type(types, f["type"], g["type"], depth + 1))
            for f, g in zip(x["fields"], y["fields"]))
    return True


def element_types(types, index):
    found = []
    while types[index]["kind"] == "array":
        index = types[index]["element"]
        found.append(index)
    return found


def given_on(trace, index, object_id, offset, size):
    """The line that ran before the last step by INDEX that stored into the
    bytes at OFFSET of the object, or brought it in; None for none."""
    for at in range(index, 0, -1):
        step = trace["steps"][at]
        pieces = [(o, start, len(text) // 2) for o, start, text in step.get("bytes", [])] + \
            [tuple(piece) for piece in step.get("stored", [])]
        if any(o == object_id and start < offset + size and offset < start + length
               for o, start, length in pieces) or object_id in step.get("enter", []):
            return trace["steps"][at - 1]["line"]
    return None


def names_on(source, line):
    """The names a line's code uses, its strings and members aside."""
    code = code_lines(source).get(line, "")
    code = re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'', " ", code)
    return set(re.findall(r"(?<![\w.>])[A-Za-z_]\w*", code))


def check_register_fact(memory, name, value, at):
    """A variable kept in no memory holds, at the step that printed it, the
    value the program printed: what gdb read of it there."""
    object_id = memory.named(name)
    if object_id is None or "address" in memory.objects[object_id]:
        fault(f"{at}: no variable {name} is drawn as kept in no memory")
        return
    text = memory.texts.get(object_id)
    if text is None:
        fault(f"{at}: the trace says {name} cannot be read here")
    elif text != value:
        fault(f"{at}: the trace says {name} holds {text}")


def check_block_fact(trace, memory, states, line):
    """The heap block at ADDRESS is drawn as the pointers the program gave
    its address since it was made type it, and was made on its own line."""
    name, where, shown, made = BLOCK_FACT.match(line).groups()
    at = f"step {memory.index + 1}, {line!r}"
    address = parse_address(where)
    found = memory.holding(address)
    if found is None or found[1] != 0 or memory.objects[found[0]]["kind"] != "block":
        fault(f"{at}: no heap block drawn starts at {address:x}")
        return
    block = found[0]
    entered = next(index for index, step in enumerate(trace["steps"])
                   if block in step.get("enter", []))
    if states[entered].ran != int(made):
        fault(f"{at}: the block came at the step after line {states[entered].ran}, not line {made}")
    typed = block_types(trace, memory, block, entered)
    if name not in typed:
        fault(f"{at}: {name} was not given the block's start since it was made")
    for pointer, described in typed.items():
        if described != shown:
            fault(f"{at}: {pointer}, given the block's start since it was made, "
                  f"types it {described}")


def block_types(trace, memory, block, entered):
    """What the pointers of the program's variables that were given the
    start of BLOCK at or after the step it came in make of it: a pointer
    given that address before then held an older block's, freed since."""
    types = types_of(trace)
    start = int(memory.objects[block]["address"], 16)
    size = len(memory.bytes[block])
    typed = {}
    for object_id in memory.live:
        entry = memory.objects[object_id]
        if entry["kind"] == "block" or "type" not in entry or object_id not in memory.bytes:
            continue
        for offset, pointer in pointer_leaves(types, entry["type"], 0):
            width = types[pointer]["size"]
            data = bytes(memory.bytes[object_id][offset:offset + width])
            target = types[pointer].get("target")
            if int.from_bytes(data, trace["machine"]["byte_order"]) != start or target is None \
                    or memory.last_store(object_id, offset, width) < entered:
                continue
            element = own_class(types, memory, block, target)
            count = size // types[element]["size"]
            name = types[element]["name"]
            typed[entry["name"]] = name if count == 1 else f"{name} [{count}]"
    return typed


def pointer_leaves(types, index, base):
    """The pointers among a type's bytes, as (offset, their type)."""
    described = types[index]
    if described["kind"] == "pointer" and not described.get("function"):
        return [(base, index)]
    if described["kind"] == "array":
        size = types[described["element"]]["size"]
        return [leaf for i in range(min(described["count"], 64))
                for leaf in pointer_leaves(types, described["element"], base + i * size)]
    if described["kind"] in ("struct", "union") and not described.get("view"):
        return [leaf for field in described["fields"] if "bits" not in field
                for leaf in pointer_leaves(types, field["type"], base + field["offset"])]
    return []


def past_the_end(memory, address):
    for object_id in memory.live:
        entry = memory.objects[object_id]
        size = len(memory.bytes.get(object_id, b""))
        if "address" in entry and int(entry["address"], 16) + size == address:
            return True
    return False


def freed_block(memory, address):
    for object_id in memory.kept_freed():
        entry = memory.objects[object_id]
        start = int(entry["address"], 16)
        if start <= address < start + entry["size"]:
            return True
    return False


def gone_object(memory, address):
    """Whether ADDRESS is in a variable that is gone: of a frame that
    returned, or of a block that ended."""
    for object_id in memory.gone:
        entry = memory.objects[object_id]
        start = int(entry["address"], 16) if "address" in entry else -1
        if start <= address < start + len(memory.bytes.get(object_id, b"")):
            return True
    return False


def code_lines(source):
    """Each line's code, comments and blanks aside, by line number."""
    return {number: re.sub(r"//.*|/\*.*?\*/", "", text).strip()
            for number, text in enumerate(source.split("\n"), start=1)}


def check_returns(trace, wanted):
    """What each call returned, in the order of the returns, each told on
    the step whose frames no longer hold its frame."""
    said = {}
    before = []
    for index, step in enumerate(trace["steps"]):
        stack = step.get("stack", before)
        for frame, text in step.get("returned", []):
            if frame not in before or frame in stack:
                fault(f"step {index + 1}: frame {frame} returned {text}, "
                      "but it did not return there")
            said.setdefault(trace["frames"][frame], []).append(text)
        before = stack
    for function, values in wanted.items():
        if said.get(function) != values:
            fault(f"{function} returned {said.get(function)}, not {values}")


def check_fault_address(trace):
    """A fault through a pointer of leftover bytes 0x44 is told at that
    address, where the system gives it; on x86-64, where such an address
    cannot be used at all and the kernel gives none, as no address."""
    ended = trace["ended"]
    width = trace["machine"]["pointer_bytes"]
    if trace["machine"]["architecture"] == "i386:x86-64" and trace["machine"]["system"] == "Linux":
        if not ended.get("address_unknown") or "address" in ended:
            fault(f"it ended as {ended}: the kernel gives no address for 0x{'42' * width}")
    elif ended.get("address", "44" * width) != "44" * width:
        fault(f"it ended as {ended}, not at 0x{'42' * width}")


def check_expected(trace, name, arguments, states, source):
    expected = EXPECTED.get(name, {})
    ended = expected.get("windows" if arguments.system == "Windows" else "ended",
                         expected.get("ended"))
    if ended is not None:
        shown = {key: trace["ended"].get(key) for key in ended}
        if shown != ended:
            fault(f"it ended as {trace['ended']}, not {ended}")
    if expected.get("leftover_address"):
        check_fault_address(trace)
    if "returned" in expected:
        check_returns(trace, expected["returned"])
    if "steps" in expected and len(trace["steps"]) != expected["steps"]:
        fault(f"{len(trace['steps'])} steps, not {expected['steps']}")
    final = states[-1]
    if "output" in expected and not re.fullmatch(expected["output"], final.output):
        fault(f"the output is {final.output!r}, not {expected['output']!r}")
    code = code_lines(source)
    for variable, statement in expected.get("stored_at", {}).items():
        lines = [number for number, text in code.items() if text == statement]
        check_stored_at(trace, states, variable, lines, statement)
    for variable, statement in expected.get("stored_again", {}).items():
        lines = [number for number, text in code.items() if text == statement]
        check_stored_again(trace, states, variable, lines, statement)
    for statement in expected.get("reached", []):
        lines = {number for number, text in code.items() if text == statement}
        if not lines & {step.get("line") for step in trace["steps"]}:
            fault(f"no step is on {statement!r}")
    for variable in expected.get("declared", []):
        last = [state for state in states if state.named(variable) is not None]
        if not last or last[-1].named(variable) not in last[-1].declared:
            fault(f"{variable}'s declaration never ran")
    if "frames" in expected:
        most = max(len(state.stack) for state in states)
        if most != expected["frames"]:
            fault(f"at most {most} frames at once, not {expected['frames']}")
    check_blocks(trace, states, expected, code)
    check_freed(trace, states)
    check_kept(trace, expected)
    for reference, target in expected.get("references", {}).items():
        found = [entry for entry in trace["objects"] if entry.get("name") == reference]
        targets = {entry["address"] for entry in trace["objects"] if entry.get("name") == target}
        if not found or any(entry.get("kind") != "reference"
                            or entry.get("refers_to") not in targets for entry in found):
            fault(f"the reference {reference} is not drawn as another name for {target}")
    if expected.get("deeper") and not any(step.get("deeper") for step in trace["steps"]):
        fault("the calls never go deeper than the frames drawn")
    if "zeroed" in expected:
        # Stored whole at the step the block came in.
        zeroed = [object_id for object_id, entry in enumerate(trace["objects"])
                  if entry["kind"] == "block" and entry["owner"] == "program"
                  and any(object_id in step.get("enter", [])
                          and [object_id, 0, entry["size"]] in step.get("stored", [])
                          for step in trace["steps"])]
        if len(zeroed) != expected["zeroed"]:
            fault(f"{len(zeroed)} blocks hold a value from the start, not {expected['zeroed']}")
    if expected.get("reused") and not any(
            trace["objects"][entered]["kind"] == "block" and any(
                trace["objects"][freed]["address"] == trace["objects"][entered]["address"]
                for freed in state.freed)
            for state, step in zip(states, trace["steps"]) for entered in step.get("enter", [])):
        fault("no block is made where a block freed before was")
    if "returned_pointer" in expected:
        check_returned(trace, states, expected["returned_pointer"])
    if expected.get("no_memory") and not any(entry["kind"] in ("optimized-out", "register")
                                             for entry in trace["objects"]):
        fault("no variable is drawn as optimised out or kept in a register")
    if expected.get("no_literals") and any(entry["kind"] == "literal"
                                           for entry in trace["objects"]):
        fault("a string literal is drawn, though no pointer of the program points at one")
    blocks = [(int(entry["address"], 16), entry["size"]) for entry in trace["objects"]
              if entry["kind"] == "block"]
    for entry in trace["objects"]:
        if entry["kind"] == "literal" and any(start <= int(entry["address"], 16) < start + size
                                              for start, size in blocks):
            fault(f"a string literal is drawn at {entry['address']}, in a heap block")
    if expected.get("unreadable") and not any(
            earlier.texts.get(object_id) is not None and later.texts.get(object_id, "") is None
            for earlier, later in zip(states, states[1:]) for object_id in later.live):
        fault("no variable kept in no memory that could be read at one step cannot at the next")
    if "literal" in expected:
        texts = [bytes.fromhex(entry["bytes"]) for entry in trace["objects"]
                 if entry["kind"] == "literal"]
        if expected["literal"].encode() + b"\0" not in texts:
            fault(f"the literal \"{expected['literal']}\" is not drawn")
    for pointer, target in expected.get("points", {}).items():
        for state in states:
            check_points(trace, state, pointer, target)
    check_library(trace, expected)
    if "captures" in expected:
        check_captures(trace, expected["captures"])
    check_faults(trace, states, expected.get("faults", []), code)
    if "arguments" in expected:
        check_arguments(trace, states[0], expected["arguments"])
    if expected.get("past_neighbour") and not neighbours:
        fault("no pointer printed as past an array's end has another object at its address")


def check_library(trace, expected):
    """The blocks the trace types as nodes and control blocks, each its
    type's size; the variables' types by the names the learner wrote."""
    types = trace["types"]
    if "nodes" in expected:
        counted = {}
        for entry in trace["objects"]:
            if entry["kind"] == "block" and entry["owner"] == "program" and "type" in entry:
                kind = types[entry["type"]].get("node")
                if kind:
                    counted[kind] = counted.get(kind, 0) + 1
                    if types[entry["type"]]["size"] != entry["size"]:
                        fault(f"the block at {entry['address']} ({entry['size']} bytes) is typed "
                              f"{types[entry['type']]['name']} of {types[entry['type']]['size']}")
        if counted != expected["nodes"]:
            fault(f"the blocks typed as nodes are {counted}, not {expected['nodes']}")
    for variable, wanted in expected.get("type_names", {}).items():
        named = {types[entry["type"]]["name"] for entry in trace["objects"]
                 if entry.get("name") == variable and "type" in entry}
        if named != {wanted}:
            fault(f"{variable}'s type is named {sorted(named)}, not {wanted}")


def check_captures(trace, captures):
    """Each variable a lambda captured is, inside the lambda, another name
    for its closure's member: the copy the closure holds, or the address of
    the caller's variable; never a variable of its own whose leftover bytes
    the lambda reads."""
    objects = trace["objects"]
    for name, how in captures.items():
        inside = [entry for entry in objects if entry.get("name") == name and
                  entry["kind"] != "local"]
        callers = {entry["address"] for entry in objects
                   if entry.get("name") == name and entry["kind"] == "local"}
        if not inside or any(entry["kind"] != "reference" or entry.get("capture") != how
                             for entry in inside):
            fault(f"{name} is not drawn, inside the lambda, as captured by {how}")
            continue
        for entry in inside:
            place = int(entry["refers_to"], 16)
            holders = [other for other in objects if other["kind"] in ("local", "closure") and
                       "address" in other and int(other["address"], 16) <= place <
                       int(other["address"], 16) + types_size(trace, other)]
            if how == "reference" and entry["refers_to"] not in callers:
                fault(f"the lambda's {name} refers to {entry['refers_to']}, "
                      f"not the caller's {name}")
            members = [member_at(trace["types"], other["type"], place - int(other["address"], 16))
                       for other in holders if other.get("name") != name]
            if how == "value" and not {"__" + name, name} & set(members):
                fault(f"the lambda's {name} is not its closure's member, but {members}")
    read = [piece for step in trace["steps"] for piece in step.get("unset_reads", [])]
    if read:
        fault(f"the lambdas read leftover bytes: {read}")


def member_at(types, index, offset):
    """The name of the innermost field of a struct that starts at OFFSET."""
    for field in types[index].get("fields", []):
        size = types[field["type"]]["size"]
        if field["offset"] <= offset < field["offset"] + size and not field.get("base"):
            inner = member_at(types, field["type"], offset - field["offset"])
            return inner if inner is not None else field["name"]
    return None


def types_size(trace, entry):
    return trace["types"][entry["type"]]["size"]


FAULT_FIELDS = {"overflow": ("by", "what", "part", "wrote"), "freed": ("access", "offset", "size"),
                "mismatch": ("made", "freed")}


def check_faults(trace, states, wanted, code):
    """Every fault the trace names is one that WANTED lists, at the step
    after its statement ran, and each holds to the memory replayed here."""
    named = [(index, told) for index, step in enumerate(trace["steps"])
             for told in step.get("faults", [])]
    for index, told in named:
        check_fault(trace, states, index, told)
    for want in wanted:
        lines = [number for number, text in code.items() if text == want["at"]]
        found = [told for index, told in named if states[index].ran in lines
                 and told["kind"] == want["kind"]
                 and all(told.get(key) == want[key] for key in FAULT_FIELDS[want["kind"]])
                 and [[offset, size] for _, offset, size, *_ in told.get("into", [])]
                 == want.get("into", [])]
        if len(found) != 1:
            fault_text = [told for index, told in named if states[index].ran in lines]
            fault(f"{len(found)} faults named after {want['at']!r} are {want}: {fault_text}")
    if len(named) != len(wanted):
        fault(f"the trace names {len(named)} faults, not {len(wanted)}: "
              f"{[told for _, told in named]}")


def check_fault(trace, states, index, named):
    at = f"step {index + 1}, the fault {named}"
    before = states[index - 1] if index > 0 else None
    now = states[index]
    if named["kind"] == "overflow":
        start = int(trace["objects"][named["object"]]["address"], 16)
        offset, size = named["wrote"]
        outside = sum(piece[2] for piece in named["into"])
        part_start, part_size = named["part"]
        inside = max(0, min(offset + size, part_start + part_size) - max(offset, part_start))
        if outside + inside != size:
            fault(f"{at}: its pieces beside hold {outside} of the {size - inside} bytes past it")
        for piece in named["into"]:
            if piece[0] is None:
                address = int(piece[1], 16)
                for byte in range(address, address + piece[2]):
                    if before is not None and before.holding(byte) is not None:
                        fault(f"{at}: {byte:x} is in an object, not in none")
                continue
            object_id, where, length, was = piece
            shown = before.bytes.get(object_id) if before is not None else None
            if shown is None or bytes(shown[where:where + length]).hex() != was:
                fault(f"{at}: the bytes beside were not {was} before the step")
            wrote_at = start + offset
            piece_at = int(trace["objects"][object_id]["address"], 16) + where
            if not wrote_at <= piece_at < wrote_at + size:
                fault(f"{at}: the piece at {piece_at:x} is not in what was written")
    elif named["kind"] == "freed":
        if named["block"] not in now.freed or now.freed[named["block"]] > index:
            fault(f"{at}: the block was not freed before")
    elif named["kind"] == "mismatch":
        if now.freed.get(named["block"]) != index:
            fault(f"{at}: the block was not freed at this step")


def check_kept(trace, expected):
    """Every object's bytes are in the trace up to the bound it says, no
    further: an object longer than that has exactly the bound's, and says
    so (drawn)."""
    bound = trace["limits"].get("bytes")
    if not isinstance(bound, int) or bound <= 0:
        fault(f"the trace says no bound of the bytes it keeps of an object ({bound!r})")
        return
    types = types_of(trace)
    in_part = set()
    for entry in trace["objects"]:
        if "bytes" not in entry:
            continue
        size = entry["size"] if entry["kind"] == "block" else types[entry["type"]]["size"]
        name = entry.get("name") or f"the block at {entry['address']}"
        kept = len(entry["bytes"]) // 2
        if kept != min(size, bound) or entry.get("drawn", size) != kept:
            fault(f"{name} has {kept} of its {size} bytes in the trace (drawn: "
                  f"{entry.get('drawn')}), its bound being {bound}")
        if kept < size:
            in_part.add(name)
    sizes = {}
    for number, step in enumerate(trace["steps"], start=1):
        for object_id, size, text in step.get("resized", []):
            sizes[object_id] = size
            if len(text) // 2 != min(size, bound):
                fault(f"a block resized to {size} bytes has {len(text) // 2} in the trace")
        pieces = [(object_id, offset, len(text) // 2)
                  for object_id, offset, text in step.get("bytes", [])]
        for object_id, offset, size in pieces + [tuple(piece) for piece in step.get("stored", [])]:
            entry = trace["objects"][object_id]
            whole = sizes.get(object_id, entry["size"] if entry["kind"] == "block"
                              else types[entry["type"]]["size"])
            if offset + size > min(whole, bound):
                fault(f"step {number}: bytes {offset} to {offset + size} of object {object_id}, "
                      f"past the {min(whole, bound)} kept of it")
    wanted = set(expected.get("kept_in_part", []))
    if in_part != wanted:
        fault(f"the objects kept in part are {sorted(in_part)}, not {sorted(wanted)}")


def check_stored_at(trace, states, variable, lines, statement):
    """Nothing is stored into VARIABLE before the step after STATEMENT's line
    runs; from that step on, it holds a value."""
    if len(lines) != 1:
        fault(f"the source has {len(lines)} lines that are {statement!r}")
        return
    ran = False
    for state in states:
        object_id = state.named(variable)
        if object_id is None:
            continue
        entry = trace["objects"][object_id]
        stored = any(state.stored.get(object_id, b""))
        if state.ran == lines[0] and state.ran_frame == entry.get("frame"):
            ran = True
        watched = trace["watches"] and not entry.get("unwatched")
        if stored and not ran:
            fault(f"step {state.index + 1}: {variable} holds a value before {statement!r} ran")
        changed = bytes(state.bytes[object_id]) != bytes.fromhex(entry["bytes"])
        if ran and not stored and (watched or changed):
            fault(f"step {state.index + 1}: {variable} holds no value after {statement!r} ran")
    if not ran:
        fault(f"{statement!r} never ran")


def check_stored_again(trace, states, variable, lines, statement):
    """Each step that ends a run of STATEMENT's line, back in its frame after
    the call it makes, tells a store into VARIABLE, which it gives the bytes
    it held: a store just after a call returns, at every turn of a loop."""
    runs = 0
    for index, state in enumerate(states[:-1]):
        object_id = state.named(variable)
        if object_id is None or len(lines) != 1 or trace["steps"][index].get("line") != lines[0]:
            continue
        runs += 1
        back = next((later for later in states[index + 1:] if later.stack == state.stack), None)
        step = trace["steps"][back.index] if back else {}
        told = step.get("stored", []) + step.get("bytes", [])
        if not any(entry[0] == object_id for entry in told):
            fault(f"step {back.index + 1 if back else '?'}: {statement!r} stored into {variable}, "
                  "which the step does not tell")
    if runs == 0:
        fault(f"{statement!r} never ran")


def check_blocks(trace, states, expected, code):
    blocks = [object_id for object_id, entry in enumerate(trace["objects"])
              if entry["kind"] == "block" and entry["owner"] == "program"]
    if "blocks" in expected and len(blocks) != expected["blocks"]:
        fault(f"{len(blocks)} blocks of the program's own, not {expected['blocks']}")
    made_by = [trace["objects"][object_id]["by"] for object_id in blocks]
    if "made_by" in expected and made_by != expected["made_by"]:
        fault(f"the blocks are made by {made_by}, not {expected['made_by']}")
    final = states[-1]
    unfreed = [object_id for object_id in blocks if object_id not in final.freed]
    if "unfreed" in expected and len(unfreed) != expected["unfreed"]:
        fault(f"{len(unfreed)} blocks never freed, not {expected['unfreed']}")
    most = max(len(state.kept_freed()) for state in states)
    if "most_kept" in expected and most != expected["most_kept"]:
        fault(f"at most {most} freed blocks drawn at once, not {expected['most_kept']}")
    for statement in expected.get("freed_at", []):
        lines = [number for number, text in code.items() if text == statement]
        freed_then = [final.freed[object_id] for object_id in blocks if object_id in final.freed
                      and states[final.freed[object_id]].ran in lines]
        if len(freed_then) != 1:
            fault(f"{len(freed_then)} blocks freed by {statement!r}, not 1")
    dangling = expected.get("dangling")
    if dangling:
        # Once its block is freed, the pointer still holds its address.
        held = False
        for state in states:
            object_id = state.named(dangling)
            if object_id is None or not state.kept_freed():
                continue
            value = int.from_bytes(bytes(state.bytes[object_id]), trace["machine"]["byte_order"])
            held = held or any(int(trace["objects"][block]["address"], 16) == value
                               for block in state.kept_freed())
        if not held:
            fault(f"{dangling} never holds the address of a freed block")


def pointer_offsets(types, index, end, base=0):
    """Where the pointers lie in the first END bytes of type INDEX."""
    described = types[index]
    if described["kind"] == "pointer" and not described.get("function"):
        return [base] if base + described["size"] <= end else []
    found = []
    if described["kind"] == "array":
        size = types[described["element"]]["size"]
        inner = pointer_offsets(types, described["element"], size) if size else []
        if inner:
            count = min(described["count"], max(0, -(-(end - base) // size)))
            for element in range(count):
                found += pointer_offsets(types, described["element"], end, base + element * size)
    elif described["kind"] in ("struct", "union"):
        for field in described["fields"]:
            found += pointer_offsets(types, field["type"], end, base + field["offset"])
    return found


def check_freed(trace, states):
    """A freed block is kept for the page, which draws it, while a pointer
    holds an address in it and no block since has its bytes; from the step
    after it was freed, once neither holds, it is gone."""
    types = types_of(trace)
    width = trace["machine"]["pointer_bytes"]
    order = trace["machine"]["byte_order"]
    places = {}
    for state in states:
        held, blocks = [], []
        for object_id in state.live:
            entry = state.objects[object_id]
            start = int(entry.get("address", "0"), 16)
            if entry["kind"] == "block":
                blocks.append((start, start + entry["size"]))
            data = state.bytes.get(object_id)
            if data is None:
                continue
            if entry["kind"] == "block":
                # Every aligned word of a block may be a pointer.
                offsets = range(0, len(data) - width + 1, width)
            else:
                key = (entry["type"], len(data))
                if key not in places:
                    places[key] = pointer_offsets(types, entry["type"], len(data))
                offsets = places[key]
            for offset in offsets:
                value = int.from_bytes(data[offset:offset + width], order)
                # A variable's pointer that the program stored into, by name.
                stored = any(state.stored[object_id][offset:offset + width])
                held.append((value, entry["kind"] != "block" and stored and entry.get("name")))
        for object_id, at in state.freed.items():
            entry = trace["objects"][object_id]
            start = int(entry["address"], 16)
            end = start + entry["size"]
            reused = any(other < end and start < other_end for other, other_end in blocks)
            holders = [name for value, name in held if start <= value < end]
            where = f"step {state.index + 1}: the block at {entry['address']}, freed at {at + 1},"
            gone = state.freed_gone.get(object_id)
            if gone is None and at < state.index and (reused or not holders):
                fault(f"{where} is still drawn, though " +
                      ("a block since has its bytes" if reused else "no pointer holds its address"))
            named = [name for name in holders if name]
            if gone == state.index and not reused and named:
                fault(f"{where} is gone, though {named[0]} still holds its address")


def check_returned(trace, states, pointer):
    """Once POINTER is given its value, it holds the address of a variable
    of a frame that is gone."""
    final = states[-1]
    held = False
    for state in states:
        object_id = state.named(pointer)
        if object_id is None or not any(state.stored.get(object_id, b"")):
            continue
        value = int.from_bytes(bytes(state.bytes[object_id]), trace["machine"]["byte_order"])
        for other, entry in enumerate(trace["objects"]):
            if entry["kind"] == "local" and entry.get("frame") not in state.stack and \
                    "address" in entry and entry["frame"] != final.stack and \
                    int(entry["address"], 16) == value:
                held = True
    if not held:
        fault(f"{pointer} never holds the address of a variable of a frame that returned")


def check_points(trace, state, pointer, target):
    object_id, target_id = state.named(pointer), state.named(target)
    if object_id is None or target_id is None or not any(state.stored.get(object_id, b"")):
        return
    value = int.from_bytes(bytes(state.bytes[object_id]), trace["machine"]["byte_order"])
    if value != int(trace["objects"][target_id]["address"], 16):
        fault(f"step {state.index + 1}: {pointer} holds {value:x}, not {target}'s address")


def check_arguments(trace, first, given):
    """From the first step, main's argv points at an array of the system's
    that holds argc + 1 pointers, the last null, each other one the address
    of its argument's text, the program's name first and then GIVEN."""
    objects = trace["objects"]
    width, order = trace["machine"]["pointer_bytes"], trace["machine"]["byte_order"]
    arrays = [object_id for object_id in first.live
              if objects[object_id]["kind"] == "argument" and "index" not in objects[object_id]]
    argv = first.named("argv")
    if len(arrays) != 1 or argv is None:
        fault(f"{len(arrays)} arrays of main's arguments drawn, and argv "
              f"{'not ' if argv is None else ''}drawn")
        return
    data = first.bytes[arrays[0]]
    if int.from_bytes(first.bytes[argv], order) != int(objects[arrays[0]]["address"], 16):
        fault("argv does not hold the address of the arguments' array")
    pointers = [int.from_bytes(data[at:at + width], order) for at in range(0, len(data), width)]
    if len(pointers) != len(given) + 2 or pointers[-1] != 0:
        fault(f"the arguments' array holds {[format(p, 'x') for p in pointers]}, "
              f"not {len(given) + 1} addresses and a null pointer")
        return
    for index, pointer in enumerate(pointers[:-1]):
        found = first.holding(pointer)
        entry = objects[found[0]] if found else {}
        text = bytes(first.bytes[found[0]]) if found else b""
        if entry.get("kind") != "argument" or entry.get("index") != index or found[1] != 0 or \
                index > 0 and text != given[index - 1].encode() + b"\0":
            fault(f"argv[{index}] holds {pointer:x}, which is not the start of its text drawn")


def check_lesson(trace, lesson, states, source, arguments):
    final = states[-1].output
    pieces = LESSONS[lesson]["printed"]
    pattern = re.escape("".join(pieces)).replace(re.escape("{A}"), "([0-9a-f]+)")
    printed = re.fullmatch(pattern, final)
    if not printed:
        fault(f"the output at the end is {final!r}, not the lesson's")
        return
    address = printed.group(1)
    pieces = [piece.replace("{A}", address) for piece in pieces]
    code = code_lines(source)
    declarations = {name: [n for n, text in code.items()
                           if re.match(rf"std::int32_t\*? {name} =", text)]
                    for name in ("valor", "ptr")}
    stores = [n for n, text in code.items() if text == "*ptr = 45;"]
    printfs = [n for n, text in code.items() if text.startswith("std::printf(")]
    flushes = [n for n, text in code.items() if "std::fflush(stdout)" in text]
    if lesson == "pointer_write_demo" and len(stores) != 1:
        fault(f"the source has {len(stores)} lines that are the store through ptr, not one")
    ran = []
    for state in states:
        step = trace["steps"][state.index]
        at = f"step {state.index + 1}"
        if state.ran is not None and state.ran != step.get("line"):
            ran.append(state.ran)
        # On a terminal the text shows up a line at a time, and all of it
        # once flushed.
        written = "".join(pieces[:sum(line in printfs for line in ran)])
        flushed = any(line in flushes for line in ran)
        shown = written if flushed else written[:written.rfind("\n") + 1]
        if step["line"] is not None and state.output != shown:
            fault(f"{at} (after line {step.get('ran')}): output {state.output!r}, not {shown!r}")
        valor, ptr = state.named("valor"), state.named("ptr")
        if valor is None or ptr is None:
            continue
        # A variable holds a value from the step its declaration, which
        # gives it one, has run: not before.
        for name, object_id in (("valor", valor), ("ptr", ptr)):
            declared = any(line in declarations[name] for line in ran)
            holds = any(state.stored[object_id])
            if holds != declared:
                fault(f"{at}: {name} {'holds' if holds else 'holds no'} value, "
                      f"and its declaration {'has' if declared else 'has not'} run")
        if trace["objects"][valor]["address"] != address:
            fault(f"{at}: valor's box is at {trace['objects'][valor]['address']}, "
                  f"the program printed {address}")
        if any(state.stored[valor]):
            stored = any(line in stores for line in ran)
            number = LESSONS[lesson]["after_store" if stored else "before_store"]
            expected = number.to_bytes(4, arguments.byte_order).hex()
            if bytes(state.bytes[valor]).hex() != expected:
                fault(f"{at}: valor's cells are {bytes(state.bytes[valor]).hex()}, "
                      f"not {number} ({expected})")
        if any(state.stored[ptr]):
            expected = int(address, 16).to_bytes(arguments.pointer_bytes,
                                                 arguments.byte_order).hex()
            if bytes(state.bytes[ptr]).hex() != expected:
                fault(f"{at}: ptr's cells are {bytes(state.bytes[ptr]).hex()}, "
                      f"not {address} ({expected})")


def check_literals(trace, states):
    """A string literal lies in the program's read-only data, never inside
    a block of the heap or a variable."""
    said = set()
    for state in states:
        for object_id in state.live:
            entry = trace["objects"][object_id]
            if entry["kind"] != "literal" or object_id in said:
                continue
            found = state.holding(int(entry["address"], 16), kinds=("literal",))
            if found is not None:
                said.add(object_id)
                holder = trace["objects"][found[0]]
                fault(f"step {state.index + 1}: the literal at {entry['address']} lies in "
                      f"{holder.get('name', holder['kind'])}")


def check_like(trace, arguments):
    """The same program recorded on another machine of the table takes the
    same steps, on the same lines, and makes the same blocks of its own."""
    command = list(arguments.command)
    with tempfile.TemporaryDirectory() as folder:
        page = os.path.join(folder, "like.html")
        command[command.index("--machine") + 1] = arguments.like
        command[command.index("-o") + 1] = page
        if subprocess.run(command, stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          check=False).returncode != arguments.status:
            fault(f"the recording on {arguments.like} ended otherwise")
            return
        other = read_trace(page)

    def lines(run):
        return [step.get("line") for step in run["steps"]]

    def blocks(run):
        return sum(1 for entry in run["objects"]
                   if entry["kind"] == "block" and entry.get("owner") == "program")

    if lines(trace) != lines(other):
        fault(f"its steps are on lines {lines(trace)}, on {arguments.like} {lines(other)}")
    if blocks(trace) != blocks(other):
        fault(f"it makes {blocks(trace)} blocks of its own, on {arguments.like} {blocks(other)}")


def read_trace(page):
    trace = page_file.read_trace(page)
    if trace is None:
        sys.exit(f"{page}: no trace")
    found = format_faults(trace)
    if len(found) > MOST_FORMAT_FAULTS:
        found[MOST_FORMAT_FAULTS:] = [f"{len(found) - MOST_FORMAT_FAULTS} faults more"]
    # The other checks read the trace by its format: one not of it would
    # only make them fail for that.
    if found:
        sys.exit("\n".join(f"{page}: the trace's format: {text}" for text in found))
    return trace


# The shapes of trace_format.json that are names, each by what holds it.
PLAIN_SHAPES = {
    "int": lambda value: isinstance(value, int) and not isinstance(value, bool),
    "number": lambda value: isinstance(value, (int, float)) and not isinstance(value, bool),
    "string": lambda value: isinstance(value, str),
    "bool": lambda value: isinstance(value, bool),
    "null": lambda value: value is None,
    "hex": lambda value: isinstance(value, str) and bool(re.fullmatch("([0-9a-f]{2})*", value)),
    "address": lambda value: isinstance(value, str) and bool(re.fullmatch("[0-9a-f]+", value)),
}
# A fault planted in every object would otherwise be said once an object.
MOST_FORMAT_FAULTS = 20


def format_faults(trace):
    """Where TRACE is not as trace_format.json describes it, one line each:
    a field it does not name, a required field missing, a wrong shape, a
    version or a bound other than its own."""
    found = shape_faults(trace, trace_format.DESCRIPTION["trace"], "the trace")
    if trace.get("format") != trace_format.VERSION:
        found.append(f"format {trace.get('format')!r}, not {trace_format.VERSION}")
    if (trace.get("limits") or {}).get("bytes") != trace_format.LIMITS["MOST_BYTES"]:
        found.append(f"limits.bytes is not MOST_BYTES, {trace_format.LIMITS['MOST_BYTES']}")
    return found


def fields_faults(value, fields, where, known=()):
    if not isinstance(value, dict):
        return [f"{where} is {json.dumps(value)[:60]}, not a record"]
    found = [f"{where} has {name}, which the format does not name" for name in value
             if name not in fields and name not in known]
    found += [f"{where} lacks {name}" for name, field in fields.items()
              if field.get("required") and name not in value]
    for name, field in fields.items():
        if name in value:
            found += shape_faults(value[name], field["shape"], f"{where}.{name}")
    return found


def shape_faults(value, shape, where):
    """Where VALUE is not of SHAPE, as trace_format.json writes a shape."""
    shapes = trace_format.DESCRIPTION["shapes"]
    if isinstance(shape, str):
        if PLAIN_SHAPES[shape](value):
            return []
        return [f"{where} is {json.dumps(value)[:60]}, not {shape}"]
    (form, inner), = shape.items()
    if form == "shape":
        return shape_faults(value, shapes[inner], where)
    if form == "record":
        return fields_faults(value, inner, where)
    if form == "kinds":
        key = inner["key"]
        if not isinstance(value, dict) or value.get(key) not in inner["each"]:
            return [f"{where} is of no {key} the format names: {json.dumps(value)[:60]}"]
        own = inner["each"][value[key]]
        if isinstance(own, str):
            own = shapes[own]["record"]
        return fields_faults(value, {**inner["common"], **own}, f"{where} ({value[key]})", (key,))
    if form == "enum":
        return [] if value in inner else [f"{where} is {json.dumps(value)[:60]}, none of {inner}"]
    if form == "any":
        if any(not shape_faults(value, one, where) for one in inner):
            return []
        return [f"{where} is {json.dumps(value)[:60]}, of none of its shapes"]
    if form == "list" and isinstance(value, list):
        return [text for index, item in enumerate(value)
                for text in shape_faults(item, inner, f"{where}[{index}]")]
    if form == "tuple" and isinstance(value, list) and len(value) == len(inner):
        return [text for index, (item, one) in enumerate(zip(value, inner))
                for text in shape_faults(item, one, f"{where}[{index}]")]
    if form == "map" and isinstance(value, dict):
        return [text for name, item in value.items()
                for text in shape_faults(item, inner, f"{where}[{name!r}]")]
    return [f"{where} is {json.dumps(value)[:60]}, not a {form}"]


def replay(trace):
    """A copy of the memory at every step."""
    memory = Memory(trace)
    states = []
    for index in range(len(trace["steps"])):
        memory.apply(index)
        snapshot = Memory(trace)
        snapshot.__dict__.update({
            key: value.copy() if isinstance(value, (set, dict, list)) else value
            for key, value in memory.__dict__.items()})
        snapshot.bytes = {key: bytearray(value) for key, value in memory.bytes.items()}
        snapshot.stored = {key: array.array("i", value) for key, value in memory.stored.items()}
        states.append(snapshot)
    return states


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--pointer-bytes", type=int, required=True)
    parser.add_argument("--byte-order", required=True, choices=["little", "big"])
    parser.add_argument("--system", required=True, choices=["Linux", "Windows"])
    parser.add_argument("--status", type=int, default=0)
    parser.add_argument("--like", metavar="MACHINE",
                        help="record the program on MACHINE too: the same steps and blocks")
    parser.add_argument("page")
    # The command, after the first --, may hold a -- of its own.
    split = sys.argv.index("--")
    arguments = parser.parse_args(sys.argv[1:split])
    arguments.command = sys.argv[split + 1:]

    recorded = subprocess.run(arguments.command, stdin=subprocess.DEVNULL, check=False)
    if recorded.returncode != arguments.status:
        sys.exit(f"recording {arguments.page} ended with status {recorded.returncode}, "
                 f"not {arguments.status}")
    trace = read_trace(arguments.page)
    with open(arguments.source, encoding="utf-8") as file:
        source = file.read()
    if trace["source"] != source:
        fault(f"the page's source is not {arguments.source} as it is")
    machine = trace["machine"]
    said = (machine["pointer_bytes"], machine["byte_order"])
    if said != (arguments.pointer_bytes, arguments.byte_order):
        fault(f"the page says {said[0]}-byte pointers, {said[1]}-endian")
    # Every store of the program's own code is known, on every row.
    if not trace["watches"]:
        fault("the trace cannot tell every store of the program's own code")
    unwatched = [entry.get("name", entry["kind"]) for entry in trace["objects"]
                 if entry.get("unwatched")]
    if unwatched:
        fault(f"the trace cannot tell the stores into {', '.join(unwatched)}")
    if arguments.like:
        check_like(trace, arguments)
    # A string literal lies in the program's read-only data: never in a heap
    # block, nor where a global or a static is.
    places = [(int(entry["address"], 16), entry["size"] if entry["kind"] == "block"
               else trace["types"][entry["type"]]["size"]) for entry in trace["objects"]
              if entry["kind"] in ("block", "global", "static")]
    for entry in trace["objects"]:
        if entry["kind"] == "literal" and any(start <= int(entry["address"], 16) < start + size
                                              for start, size in places):
            fault(f"a string literal is drawn at {entry['address']}, in a block or a variable")
    states = replay(trace)
    check_literals(trace, states)
    if arguments.program in LESSONS:
        check_lesson(trace, arguments.program, states, source, arguments)
    else:
        checked = 0
        for state in states:
            for line in state.output.split("\n")[:-1][checked:]:
                checked += 1
                if FACT.match(line) or BLOCK_FACT.match(line):
                    check_fact(trace, state, states, line, arguments)
        check_expected(trace, arguments.program, arguments, states, source)
    for text in faults:
        print(f"{arguments.page}: {text}", file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
