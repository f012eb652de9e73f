"""The faults a teacher looks for in the bytes of a run, each named on the
step where it happens, as the trace's "faults":

- a store past the end of an object (or before its start) into what lies
  beside it: by the program's own code, told by the stores of stores.py and
  the destinations its line names, or by a C library function that writes
  the program's memory, told by its arguments at its first instruction and
  by what it returned;
- a read or a store of a block the program gave back;
- a block given back by another function than the one its maker pairs with
  (delete of new[]'s block, free of new's).

Each breakpoint here notes what it sees and lets the program go on: a
program that makes a fault runs as it would without the recording."""

import bisect
import re

import gdb  # pylint: disable=import-error

import memory

# Each machine's first three arguments at a function's first instruction,
# and its result where the function returns to, by gdb's name of the
# architecture (and the system, where the calling conventions differ).
ARGUMENTS = [
    (r"i386:x86-64", "Windows", ("$rcx", "$rdx", "$r8"), "$rax"),
    (r"i386:x86-64", "Linux", ("$rdi", "$rsi", "$rdx"), "$rax"),
    (r"i386", None, tuple(f"*(unsigned int *)($esp + {4 * n})" for n in (1, 2, 3)), "$eax"),
    (r"aarch64", None, ("$x0", "$x1", "$x2"), "$x0"),
    (r"arm", None, ("$r0", "$r1", "$r2"), "$r0"),
    (r"mips", None, ("$a0", "$a1", "$a2"), "$v0"),
    (r"powerpc|rs6000", None, ("$r3", "$r4", "$r5"), "$r3"),
    (r"s390", None, ("$r2", "$r3", "$r4"), "$r2"),
    (r"riscv", None, ("$a0", "$a1", "$a2"), "$a0"),
]

# The C library's functions that write where their arguments say: for each,
# the argument that names the destination, and how many bytes it writes,
# from the arguments at its start (a number) or from what it returned (None
# here: told by WRITTEN_AT_RETURN).
WRITERS = {
    "strcpy": 0, "strncpy": 0, "strcat": 0, "strncat": 0, "memcpy": 0, "memmove": 0,
    "memset": 0, "sprintf": 0, "vsprintf": 0, "fgets": 0, "gets": 0, "read": 1,
}
WRITTEN_AT_RETURN = ("sprintf", "vsprintf", "fgets", "gets", "read")

# C++'s operators that give a block back, by their mangled names: each
# calls free.
DELETES = {"_ZdlPv": "delete", "_ZdlPvm": "delete", "_ZdlPvj": "delete", "_ZdaPv": "delete[]",
           "_ZdaPvm": "delete[]", "_ZdaPvj": "delete[]"}
# C++'s operators new[], which call operator new, often by a jump that leaves
# no frame of their own for the allocation to see.
NEW_ARRAYS = ("_Znam", "_Znaj", "_ZnamRKSt9nothrow_t", "_ZnajRKSt9nothrow_t",
              "_ZnamSt11align_val_t", "_ZnajSt11align_val_t")
# How each maker's blocks are given back.
PAIRS = {"malloc": "free", "calloc": "free", "realloc": "free", "new": "delete",
         "new[]": "delete[]"}

# A destination the program's line names: an element (a[i], p->name[k],
# m[i][j], pts[2].y) stored into, or the first argument of a function that
# writes memory (strcpy(p->name, ...)), which the compiler may have made
# stores of its own.
PLAIN = r"[A-Za-z_]\w*(?:\s*(?:\.|->)\s*[A-Za-z_]\w*|\s*\[[^\[\]=;]+\])*?"
ELEMENT = re.compile(r"(?<![\w.\]>)])(" + PLAIN + r")\s*\[([^\[\]=;]+)\]((?:\s*(?:\.|->)\s*"
                     r"[A-Za-z_]\w*)*)\s*(?:(?:[-+*/%&|^]|<<|>>)?=(?!=)|\+\+|--)")
CALLED = re.compile(r"\b(strcpy|strncpy|strcat|strncat|memcpy|memmove|memset|sprintf|fgets|gets)"
                    r"\s*\(")
# What may be evaluated in the program's frame without changing it: names,
# members, numbers, arithmetic; no call, no assignment.
HARMLESS = re.compile(r"[\w\s.\[\]+\-*/%&>()]*")
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def arguments(architecture, system):
    for pattern, named_system, registers, result in ARGUMENTS:
        if re.match(pattern, architecture) and named_system in (None, system):
            return registers, result
    return None, None


def harmless(text):
    text = text.strip()
    return bool(text) and "++" not in text and "--" not in text and \
        not re.search(r"\w\s*\(", re.sub(r"\bsizeof\s*\(", "(", text)) and \
        HARMLESS.fullmatch(text) is not None


def call_arguments(text, start):
    """The arguments of the call whose '(' is at START, as written."""
    found, depth, current = [], 0, ""
    for char in text[start + 1:]:
        if char in "([{":
            depth += 1
        elif char in ")]}":
            if depth == 0:
                found.append(current.strip())
                return found
            depth -= 1
        elif char == "," and depth == 0:
            found.append(current.strip())
            current = ""
            continue
        current += char
    return None


def evaluate(text):
    try:
        return gdb.parse_and_eval(text)
    except (gdb.error, RuntimeError):
        return None


class Faults:
    """What the recorder has seen of the faults since the last step, and
    what it keeps to see them: the blocks given back, the destinations of
    the line that runs."""

    def __init__(self, memory, architecture, system, pointer_bytes):
        self.memory = memory
        self.mask = (1 << (8 * pointer_bytes)) - 1
        self.registers, self.result = arguments(architecture, system)
        # The blocks given back and not made again, by object: start, size;
        # and the same in the order of their starts, with the order each
        # was given back in, for a look-up at each of the program's reads.
        self.gone = {}
        self.gone_starts = []
        self.gone_order = {}
        self.gone_count = 0
        self.deleting = None
        self.making = False
        self.last_call = None
        # What the C library wrote for the program since the last step: its
        # stores, as the program's own are.
        self.written = []
        self.destinations = []
        self.library = []
        self.returns = {}
        self.pending = []
        self.read_freed = []
        # The destinations each line's text names, by the text.
        self.named = {}

    # The heap.

    def made(self, address, size):
        """A new block: what was given back there is another block now."""
        for object_id, (start, length) in list(self.gone.items()):
            if start < address + max(size, 1) and address < start + length:
                self.forget_gone(object_id)

    def forget_gone(self, object_id):
        start, _ = self.gone.pop(object_id)
        del self.gone_order[object_id]
        at = bisect.bisect_left(self.gone_starts, (start, object_id))
        del self.gone_starts[at]

    def freed(self, object_id, how):
        """A block given back, by HOW (free, delete, delete[]; None where a
        function of the library did it, as realloc)."""
        entry = self.memory.objects[object_id]
        if entry.get("owner") != "program":
            return
        start = int(entry["address"], 16)
        if object_id not in self.gone:
            self.gone_order[object_id] = self.gone_count
            self.gone_count += 1
            bisect.insort(self.gone_starts, (start, object_id))
        self.gone[object_id] = (start, self.memory.sizes.get(object_id, 0))
        made = entry.get("by")
        if how is None or PAIRS.get(made, how) == how:
            return
        self.memory.pending["faults"].append({"kind": "mismatch", "block": object_id,
                                              "made": made, "freed": how})

    def maker(self, by):
        """Who made the block that malloc is making, as its frames tell BY:
        operator new[] told apart from operator new."""
        making, self.making = self.making, False
        return "new[]" if making and by == "new" else by

    def freeing(self, address):
        """How the block at ADDRESS is given back, as free's first
        instruction sees it: by one of C++'s deletes, or free itself."""
        deleting, self.deleting = self.deleting, None
        if deleting and deleting[0] == address:
            return deleting[1]
        return "free"

    def in_freed(self, address, size):
        """The block given back that holds [ADDRESS, ADDRESS + SIZE), and
        where in it."""
        if not self.gone:
            return None
        # Those that start within it, and the last that starts before it.
        starts = self.gone_starts
        first = bisect.bisect_left(starts, (address, -1))
        last = bisect.bisect_left(starts, (address + size, -1))
        found = []
        for _, object_id in starts[max(first - 1, 0):max(last, first)]:
            start, length = self.gone[object_id]
            if start <= address < start + length or \
                    address <= start < address + size:
                found.append(object_id)
        if not found:
            return None
        object_id = min(found, key=self.gone_order.get)
        start, length = self.gone[object_id]
        offset = max(address, start) - start
        return object_id, offset, min(address + size, start + length) - start - offset

    def accessed_freed(self, address, size, access):
        found = self.in_freed(address, size)
        if found is None or self.memory.holder(address) is not None:
            return
        object_id, offset, length = found
        faults = self.memory.pending["faults"]
        for fault in faults:
            if fault["kind"] == "freed" and fault["block"] == object_id and \
                    fault["access"] == access:
                end = max(fault["offset"] + fault["size"], offset + length)
                fault["offset"] = min(fault["offset"], offset)
                fault["size"] = end - fault["offset"]
                return
        faults.append({"kind": "freed", "access": access, "block": object_id,
                       "offset": offset, "size": length})

    def loaded(self, read):
        """The program's own reads since the last step (stores.Loads)."""
        for address, size in read:
            self.accessed_freed(address, size, "read")

    # The line's destinations, and the stores and calls that write there.

    def expect(self, frame, line, text):
        """The destinations that LINE names, evaluated in FRAME as the line
        is about to run: the program's own subscripts and the calls that
        write memory."""
        self.destinations = []
        if frame is None or line is None:
            return
        # A line is read once, however often it runs.
        if text not in self.named:
            self.named[text] = self.named_in(text)
        wanted = self.named[text]
        if not wanted:
            return
        gdb.execute("set may-call-functions off", to_string=True)
        try:
            frame.select()
            for want in wanted:
                found = self.element(*want[1:]) if want[0] == "element" else self.call(*want[1:])
                if found:
                    self.destinations.append(found)
        except (gdb.error, RuntimeError):
            pass
        finally:
            gdb.execute("set may-call-functions on", to_string=True)
            try:
                gdb.newest_frame().select()
            except gdb.error:
                pass

    @staticmethod
    def named_in(text):
        """The destinations a line's text names, as written."""
        text = STRING.sub(lambda found: found.group(0).replace(",", "\1").replace(";", "\2"),
                          text.split("//")[0])
        wanted = []
        for found in ELEMENT.finditer(text):
            base, index, rest = found.group(1), found.group(2), found.group(3) or ""
            if harmless(base) and harmless(index) and harmless(rest or "x"):
                wanted.append(("element", base.strip(), index.strip(), rest.replace(" ", "")))
        for found in CALLED.finditer(text):
            given = call_arguments(text, found.end() - 1)
            if given and given[0] and harmless(given[0]):
                given = [argument.replace("\1", ",").replace("\2", ";") for argument in given]
                wanted.append(("call", found.group(1), given))
        return wanted

    def container(self, value, text):
        """What the expression TEXT, of VALUE, lets a store reach: an array's
        own bytes, or the object that a pointer points into."""
        real = value.type.strip_typedefs()
        if real.code == gdb.TYPE_CODE_ARRAY and value.address is not None:
            return int(value.address) & self.mask, real.sizeof
        if real.code == gdb.TYPE_CODE_PTR:
            held = self.memory.holder(int(value) & self.mask)
            if held is not None:
                object_id = held[0]
                return int(self.memory.objects[object_id]["address"], 16), \
                    self.memory.sizes[object_id]
        return None

    def element(self, base, index, rest):
        value = evaluate(base)
        number = evaluate(index)
        if value is None or number is None or \
                number.type.strip_typedefs().code not in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR,
                                                          gdb.TYPE_CODE_ENUM, gdb.TYPE_CODE_BOOL):
            return None
        if value.type.strip_typedefs().code not in (gdb.TYPE_CODE_ARRAY, gdb.TYPE_CODE_PTR):
            return None
        reach = self.container(value, base)
        target = evaluate(f"&(({base})[{index}]{rest})")
        if reach is None or target is None:
            return None
        size = target.type.strip_typedefs().target().sizeof
        return {"text": f"{base}[{int(number)}]{rest}", "address": int(target) & self.mask,
                "size": size, "reach": reach, "what": base}

    def call(self, function, given):
        destination = given[0]
        value = evaluate(destination)
        kinds = (gdb.TYPE_CODE_ARRAY, gdb.TYPE_CODE_PTR)
        if value is None or value.type.strip_typedefs().code not in kinds:
            return None
        reach = self.container(value, destination)
        if reach is None:
            return None
        address = int(value.address if value.type.strip_typedefs().code == gdb.TYPE_CODE_ARRAY
                      else value) & self.mask
        size = self.call_size(function, given, address)
        return {"text": destination, "address": address, "size": size, "reach": reach,
                "what": destination, "by": function}

    def call_size(self, function, given, address):
        """How many bytes a call writes, where its line tells: its count, or
        the length of the text it copies; None where it does not."""
        try:
            if function in ("memcpy", "memmove", "memset", "strncpy") and len(given) > 2 \
                    and harmless(given[2]):
                return int(gdb.parse_and_eval(given[2]))
            if function in ("strcpy", "strcat") and len(given) > 1:
                source = given[1]
                if STRING.fullmatch(source):
                    length = int(gdb.parse_and_eval(f"sizeof({source})"))
                elif harmless(source):
                    length = len(gdb.parse_and_eval(source).string(length=-1)
                                 .encode("utf-8", "surrogateescape")) + 1
                else:
                    return None
                if function == "strcat":
                    return self.text_length(address) + length
                return length
        except (gdb.error, RuntimeError, UnicodeError, ValueError):
            return None
        return None

    def text_length(self, address, most=1 << 16):
        """The length of the text at ADDRESS, read a piece at a time: its
        end may lie just before memory that cannot be read."""
        length = 0
        while length < most:
            piece = 256 - (address + length) % 256
            data = self.memory.read(address + length, piece)
            if not data:
                return length
            end = data.find(b"\0")
            if end >= 0:
                return length + end
            length += len(data)
        return length

    def stored(self, written):
        """The program's own stores since the last step: those into a block
        given back, and those that reach past what the line's destination
        may reach, are told."""
        for address, size in written:
            self.accessed_freed(address, size, "write")
        if not self.destinations:
            return
        for destination in self.destinations:
            start = destination["address"]
            size = destination["size"]
            if size is None:
                continue
            span = [(address, length) for address, length in written
                    if start <= address < start + max(size, 1)]
            if span:
                low = min(address for address, _ in span)
                high = max(address + length for address, length in span)
                self.overflow(destination, low, high - low, destination.get("by", "program"))

    def library_wrote(self, function, address, size):
        """A C library function wrote SIZE bytes at ADDRESS, for the
        program."""
        if size <= 0:
            return
        self.written.append((address, size))
        for destination in self.destinations:
            low, high = destination["reach"]
            if destination.get("by") == function and low <= address <= low + high:
                self.overflow(destination, address, size, function)
                return
        held = self.memory.holder(address)
        if held is None:
            return
        object_id = held[0]
        start = int(self.memory.objects[object_id]["address"], 16)
        self.overflow({"reach": (start, self.memory.sizes[object_id])}, address, size, function)

    def take_written(self):
        written, self.written = self.written, []
        return written

    def overflow(self, destination, address, size, by):
        """A write of [ADDRESS, ADDRESS + SIZE) for DESTINATION: a fault where
        it reaches past the bytes the destination may reach."""
        low, length = destination["reach"]
        high = low + length
        if low <= address and address + size <= high:
            return
        held = self.memory.holder(low)
        if held is None:
            return
        object_id, offset = held
        beside = self.beside(address, size, low, high)
        fault = {"kind": "overflow", "by": by, "object": object_id, "part": [offset, length],
                 "wrote": [address - low + offset, size], "into": beside}
        if destination.get("what"):
            fault["what"] = destination["what"]
        for other in self.memory.pending["faults"]:
            if other["kind"] == "overflow" and other["object"] == object_id and \
                    other["part"] == fault["part"]:
                return
        self.memory.pending["faults"].append(fault)

    def beside(self, address, size, low, high):
        """What the bytes of [ADDRESS, ADDRESS + SIZE) outside [LOW, HIGH)
        were: pieces of objects as [object, offset, size, their bytes
        before], and of no object as [null, address, size]."""
        pieces = []
        outside = [(address, min(address + size, low)), (max(address, high), address + size)]
        for start, end in outside:
            at = start
            while at < end:
                held = self.memory.holder(at)
                if held is None:
                    following = self.memory.next_start(at, end)
                    pieces.append([None, format(at, "x"), following - at])
                    at = following
                    continue
                object_id, offset = held
                length = min(end - at, self.memory.sizes[object_id] - offset)
                before = self.memory.last.get(object_id, b"")[offset:offset + length]
                pieces.append([object_id, offset, length, before.hex()])
                at += length
        return pieces

    # The C library's functions that write the program's memory.

    def call_started(self, function, frame):
        """At the first instruction of FUNCTION, called by the program."""
        if self.registers is None:
            return
        given = [int(gdb.parse_and_eval(register)) & self.mask for register in self.registers]
        # A call through the program's table of the library's functions
        # stops at its stub, and again where the stub leads.
        call = (function, int(gdb.parse_and_eval("$sp")), given)
        if call == self.last_call:
            return
        self.last_call = call
        destination = given[WRITERS[function]]
        if function in WRITTEN_AT_RETURN:
            caller = frame.older()
            if caller is None:
                return
            back = caller.pc()
            if back not in self.returns:
                self.returns[back] = Returned(self, back)
            self.pending.append((int(gdb.parse_and_eval("$sp")), function, destination))
            return
        try:
            if function == "strcpy":
                size = self.text_length(given[1]) + 1
            elif function == "strcat":
                destination += self.text_length(destination)
                size = self.text_length(given[1]) + 1
            elif function == "strncat":
                destination += self.text_length(destination)
                size = min(self.text_length(given[1]), given[2]) + 1
            else:
                size = given[2]
        except gdb.MemoryError:
            return
        self.library_wrote(function, destination, size)

    def call_returned(self, function, destination):
        result = int(gdb.parse_and_eval(self.result)) & self.mask
        if function in ("sprintf", "vsprintf"):
            size = result + 1 if result < 1 << 31 else 0
        elif function == "read":
            size = result if result < 1 << 31 else 0
        else:
            size = self.text_length(destination) + 1 if result else 0
        self.library_wrote(function, destination, size)


class Returned(gdb.Breakpoint):
    """Where a writing function returns to in the program: what it wrote is
    told by what it returned."""

    def __init__(self, faults, address):
        super().__init__(f"*{address:#x}", internal=True)
        self.faults = faults

    def stop(self):
        faults = self.faults
        if not faults.pending or int(gdb.parse_and_eval("$sp")) < faults.pending[-1][0]:
            return False
        _, function, destination = faults.pending.pop()
        faults.call_returned(function, destination)
        return False


class Writer(gdb.Breakpoint):
    """The first instruction of one of the C library's writing functions:
    a call from the program's own code is taken note of."""

    def __init__(self, faults, memory, name, address):
        super().__init__(f"*{address:#x}", internal=True)
        self.faults = faults
        self.memory = memory
        self.function = name

    def stop(self):
        frame = gdb.selected_frame()
        caller = frame.older()
        if caller is not None and self.memory.is_program(caller):
            self.faults.call_started(self.function, frame)
        return False


def starts(name):
    """Where the program calls the C library's function NAME: its stub in
    the program, where it has one, which only the program's own calls
    reach; otherwise where the program's table of the library's functions
    says the function is (a GNU indirect function of glibc's, whose choice
    gdb cannot tell without the library's debugging information), and each
    place gdb finds its code."""
    try:
        stub = int(gdb.parse_and_eval(f"(long) &'{name}@plt'"))
        # A stub that gdb left where the file puts it (qemu-user's i386).
        bias = memory.load_bias()
        return [stub + bias if stub < bias else stub]
    except (gdb.error, RuntimeError):
        pass
    try:
        found = gdb.decode_line(name)[1] or []
    except gdb.error:
        return []
    places = set()
    try:
        places.add(int(gdb.parse_and_eval(f"*(void **) &'{name}@got.plt'")))
    except (gdb.error, RuntimeError):
        pass
    for sal in found:
        block = gdb.block_for_pc(sal.pc)
        while block is not None and block.function is None:
            block = block.superblock
        if block is not None:
            places.add(block.start)
            continue
        said = gdb.execute(f"info symbol {sal.pc:#x}", to_string=True)
        offset = re.match(r"\S+ \+ (\d+) in ", said)
        places.add(sal.pc - int(offset.group(1)) if offset else sal.pc)
    return sorted(places)


class Delete(gdb.Breakpoint):
    """The first instruction of one of C++'s operators delete: the free it
    calls next gives back a block by it."""

    def __init__(self, faults, address, how):
        super().__init__(f"*{address:#x}", internal=True)
        self.faults = faults
        self.how = how

    def stop(self):
        if self.faults.registers is not None:
            address = int(gdb.parse_and_eval(self.faults.registers[0])) & self.faults.mask
            # delete[] calls delete, which calls free: the first one called
            # says how.
            if not self.faults.deleting or self.faults.deleting[0] != address:
                self.faults.deleting = (address, self.how)
        return False


class NewArray(gdb.Breakpoint):
    """The first instruction of one of C++'s operators new[]: the malloc it
    leads to makes an array's block."""

    def __init__(self, faults, address):
        super().__init__(f"*{address:#x}", internal=True)
        self.faults = faults

    def stop(self):
        self.faults.making = True
        return False


def watch_calls(faults, memory, entry_point):
    """The breakpoints that tell the C library's writes and C++'s deletes;
    a function the program does not link is left out."""
    for name in WRITERS:
        for address in starts(name):
            try:
                Writer(faults, memory, name, address)
            except (gdb.error, RuntimeError):
                pass
    for name, how in DELETES.items():
        try:
            Delete(faults, entry_point(name), how)
        except (gdb.error, RuntimeError):
            pass
    for name in NEW_ARRAYS:
        try:
            NewArray(faults, entry_point(name))
        except (gdb.error, RuntimeError):
            pass
