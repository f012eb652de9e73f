# What the recorder reads of the program's memory at each step, in gdb's own
# Python: the frames of the program's own functions and their variables, its
# static storage, the heap blocks it allocates, and the string literals its
# pointers point at. Each of them is an object: a name (or none, for a block),
# a type, an address and its bytes. The page gets every object once, and then
# at each step only what changed: the objects that came or went, the bytes
# that changed, the stores that left the bytes as they were.
#
# Types are described once each, by what the page needs to draw their bytes:
# an integer's width and sign, a pointer's target, an array's elements, a
# struct's fields at their offsets.
import bisect
import re

import gdb

# How many levels of nested types are described; deeper ones are drawn as
# bytes. A struct of arrays of structs of arrays is deep enough for a course.
TYPE_DEPTH = 8
# The most bytes kept of one object: of a bigger array or block the trace
# holds its first MOST_BYTES (its entry says "drawn"), and the page says so.
MOST_BYTES = 16384

CHAR_NAMES = {"char", "signed char", "unsigned char", "char8_t"}


def hex_address(number):
    return format(number, "x")


class Types:
    """Every type the page draws, described once, by index."""

    def __init__(self):
        self.described = []
        self.known = {}

    def index(self, type_, depth=0):
        name = str(type_)
        key = (name, type_.sizeof if type_.code != gdb.TYPE_CODE_FUNC else 0)
        if key in self.known:
            return self.known[key]
        found = len(self.described)
        self.known[key] = found
        self.described.append(None)
        self.described[found] = self.describe(type_, name, depth)
        return found

    def describe(self, type_, name, depth):
        real = type_.strip_typedefs()
        code = real.code
        size = real.sizeof if code != gdb.TYPE_CODE_FUNC else 0
        described = {"name": name, "size": size}
        if code == gdb.TYPE_CODE_BOOL:
            described["kind"] = "bool"
        elif code == gdb.TYPE_CODE_INT and size == 1 and str(real.unqualified()) in CHAR_NAMES:
            described.update(kind="char", signed=real.is_signed)
        elif code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR):
            described.update(kind="int", signed=real.is_signed)
        elif code == gdb.TYPE_CODE_FLT and size in (4, 8):
            described["kind"] = "float"
        elif code == gdb.TYPE_CODE_ENUM:
            described.update(kind="enum", signed=real.is_signed,
                             values={str(field.enumval): field.name for field in real.fields()})
        elif code in (gdb.TYPE_CODE_PTR, gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            target = real.target()
            described["kind"] = "pointer"
            if target.strip_typedefs().code == gdb.TYPE_CODE_FUNC:
                described["function"] = True
            elif target.strip_typedefs().code != gdb.TYPE_CODE_VOID and depth < TYPE_DEPTH:
                described["target"] = self.index(target, depth + 1)
        elif code == gdb.TYPE_CODE_ARRAY and depth < TYPE_DEPTH:
            element = real.target()
            if element.sizeof > 0:
                described.update(kind="array", element=self.index(element, depth + 1),
                                 count=size // element.sizeof)
            else:
                described["kind"] = "bytes"
        elif code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION) and depth < TYPE_DEPTH:
            described["kind"] = "struct" if code == gdb.TYPE_CODE_STRUCT else "union"
            described["fields"] = self.fields(real, depth)
            view = library_view(real, self, depth)
            if view:
                described["view"] = view
        else:
            described["kind"] = "bytes"
        return described

    def fields(self, real, depth):
        fields = []
        for field in real.fields():
            # Static members and bit-fields have no bytes of their own to draw.
            if not hasattr(field, "bitpos") or field.bitsize or field.bitpos % 8:
                continue
            if field.type.sizeof == 0:
                continue
            described = {"name": field.name or "", "offset": field.bitpos // 8,
                         "type": self.index(field.type, depth + 1)}
            if field.is_base_class:
                described["base"] = True
            fields.append(described)
        return fields


def field_offset(real, path):
    """The offset and type of a member reached by PATH, through base classes
    and unnamed unions too."""
    offset = 0
    for name in path:
        found = member(real, name)
        if found is None:
            return None
        offset += found[0]
        real = found[1]
    return offset, real


def member(real, name):
    for field in real.strip_typedefs().fields():
        if not hasattr(field, "bitpos"):
            continue
        if field.name == name:
            return field.bitpos // 8, field.type
        if field.is_base_class or not field.name:
            inner = member(field.type, name)
            if inner is not None:
                return field.bitpos // 8 + inner[0], inner[1]
    return None


def library_view(real, types, depth):
    """How the page shows a std::string or a std::vector of the C++ library:
    by where its bytes keep the pointer to the text or the elements."""
    name = str(real)
    try:
        if re.match(r"std::(__cxx11::)?basic_string<char[,>]", name):
            pointer = field_offset(real, ["_M_dataplus", "_M_p"])
            length = field_offset(real, ["_M_string_length"])
            buffer = field_offset(real, ["_M_local_buf"])
            if pointer and length:
                view = {"kind": "string", "pointer": pointer[0], "length": length[0],
                        "length_size": length[1].strip_typedefs().sizeof,
                        "element": types.index(pointer[1].strip_typedefs().target(), depth + 1)}
                if buffer:
                    view.update(buffer=buffer[0], buffer_size=buffer[1].sizeof)
                return view
        elif re.match(r"std::vector<", name) and not name.startswith("std::vector<bool"):
            ends = [field_offset(real, ["_M_impl", member])
                    for member in ("_M_start", "_M_finish", "_M_end_of_storage")]
            if all(ends):
                element = ends[0][1].strip_typedefs().target()
                return {"kind": "vector", "start": ends[0][0], "finish": ends[1][0],
                        "end": ends[2][0], "element": types.index(element, depth + 1)}
    except gdb.error:
        pass
    return None


def declared_with_value(symbol, source_lines, linetable):
    """Whether a local's declaration gives it a value: an initialiser, or a
    constructor, runs on its line. A declaration with neither leaves its
    bytes as they were, and makes no code of its own."""
    line = symbol.line
    if not linetable.has_line(line):
        return False
    text = source_lines[line - 1] if 0 < line <= len(source_lines) else ""
    real = symbol.type.strip_typedefs()
    if real.code in (gdb.TYPE_CODE_STRUCT, gdb.TYPE_CODE_UNION) and real.name:
        if re.match(r"(struct|union|class)\b", str(symbol.type)) is None:
            return True
    # The name, then any array bounds, then = or { or (.
    pattern = r"(?<![\w.>])" + re.escape(symbol.name) + r"\s*(\[[^\]]*\]\s*)*(=|\{|\()"
    return re.search(pattern, text) is not None


class Store:
    """Tells a store from a read when an access watchpoint stops the program:
    the instruction that just ran, found by disassembling its function up to
    the stop, writes memory when its last operand is memory (x86, in gdb's
    AT&T syntax) and it is not one that only compares or reads."""

    READ_ONLY = re.compile(r"(cmp|test|bt|ucomis|comis|vucomis|vcomis|ptest|vptest|scas|lods|"
                           r"push|prefetch|clflush|lea|nop|call|jmp|j[a-z]+|mul|div|imul|idiv|"
                           r"fld|fild|fcom|fucom|fadd|fsub|fmul|fdiv)")
    WRITES_ONE = re.compile(r"(inc|dec|neg|not|pop|set|fst|fist|fnst|stmxcsr|vstmxcsr)")

    @classmethod
    def is_write(cls, arch, pc):
        start = function_start(pc)
        if start is None or pc - start > 65536:
            return None
        try:
            instructions = arch.disassemble(start, pc)
        except gdb.error:
            return None
        before = [ins for ins in instructions if ins["addr"] + ins["length"] == pc]
        at = [ins for ins in instructions if ins["addr"] == pc and "rep" in ins["asm"]]
        for instruction in before + at:
            if cls.writes(instruction["asm"]):
                return True
        return False if before or at else None

    @classmethod
    def writes(cls, text):
        text = text.split("#")[0].strip()
        words = text.split(None, 1)
        while words and words[0] in ("lock", "rep", "repz", "repe", "repnz", "repne", "data16",
                                     "notrack", "bnd", "cs", "ds", "es"):
            words = words[1].split(None, 1) if len(words) > 1 else []
        if not words:
            return False
        mnemonic = words[0]
        operands = split_operands(words[1]) if len(words) > 1 else []
        memory = [i for i, operand in enumerate(operands) if "(" in operand or
                  re.fullmatch(r"(%\w+:)?-?0x[0-9a-f]+", operand)]
        if not memory or memory[-1] != len(operands) - 1:
            return False
        if len(operands) == 1:
            return cls.WRITES_ONE.match(mnemonic) is not None
        return cls.READ_ONLY.match(mnemonic) is None


def split_operands(text):
    operands, depth, current = [], 0, ""
    for char in text:
        if char == "," and depth == 0:
            operands.append(current.strip())
            current = ""
            continue
        depth += (char == "(") - (char == ")")
        current += char
    if current.strip():
        operands.append(current.strip())
    return operands


def function_start(pc):
    block = gdb.block_for_pc(pc)
    while block is not None and block.function is None:
        block = block.superblock
    if block is not None:
        return block.start
    # A function without debugging information: its minimal symbol.
    try:
        said = gdb.execute(f"info symbol {pc:#x}", to_string=True)
    except gdb.error:
        return None
    found = re.match(r"\S+ \+ (\d+) in ", said)
    if found:
        return pc - int(found.group(1))
    if re.match(r"\S+ in ", said):
        return pc
    return None


class Watches:
    """Access watchpoints on the bytes of variables and blocks that were given
    no value yet, each piece until the program first stores into it. x86 has
    four debug registers of up to 8 bytes (4 on 32-bit machines): a piece that
    finds none free is not watched, and the page cannot tell a store of the
    bytes that were already there into it."""

    def __init__(self, usable, pointer_bytes):
        self.usable = usable
        self.free = 4 if usable else 0
        self.widest = 8 if pointer_bytes == 8 else 4
        self.pieces = {}

    def chunks(self, address, size):
        count, end = 0, address + size
        while address < end:
            width = self.widest
            while width > 1 and (address % width or address + width > end):
                width //= 2
            address += width
            count += 1
        return count

    def watch(self, object_id, offset, address, size):
        """Watches one leaf of an object; False where no register is free."""
        needed = self.chunks(address, size)
        if needed > self.free:
            return False
        try:
            point = gdb.Breakpoint(f"*(char (*)[{size}]) {address:#x}", gdb.BP_WATCHPOINT,
                                   gdb.WP_ACCESS, internal=True)
        except (gdb.error, RuntimeError):
            return False
        self.free -= needed
        self.pieces[point.number] = (point, object_id, offset, size, needed)
        return True

    def hit(self, breakpoints):
        """The watched pieces among the breakpoints that stopped the program."""
        return [self.pieces[point.number] for point in breakpoints if point.number in self.pieces]

    def drop(self, number):
        point, _, _, _, needed = self.pieces.pop(number)
        self.free += needed
        try:
            point.delete()
        except (gdb.error, RuntimeError):
            pass

    def drop_piece(self, object_id, offset, size):
        """A piece stored by the program: its watch has done its work."""
        for number, piece in list(self.pieces.items()):
            if piece[1] == object_id and piece[2] < offset + size and offset < piece[2] + piece[3]:
                self.drop(number)

    def drop_object(self, object_id):
        for number, piece in list(self.pieces.items()):
            if piece[1] == object_id:
                self.drop(number)

    def drop_all(self):
        for number in list(self.pieces):
            self.drop(number)


def read_only_ranges():
    """Where the program's read-only data lies (.rodata, or .rdata on
    Windows): a pointer into it may point at a string literal."""
    try:
        text = gdb.execute("maint info sections", to_string=True)
    except gdb.error:
        return []
    ranges = []
    sections = re.findall(r"0x([0-9a-f]+)->0x([0-9a-f]+) at 0x[0-9a-f]+: \S+ (.*)", text)
    bias = load_bias()
    for start, end, flags in sections:
        if "READONLY" in flags and "CODE" not in flags and "HAS_CONTENTS" in flags:
            start, end = int(start, 16), int(end, 16)
            # A section that gdb left where the file puts it (qemu-user's
            # i386 tells gdb the shift of code and data only).
            if start < bias:
                start, end = start + bias, end + bias
            ranges.append((start, end))
    return ranges


def load_bias():
    """How far the program was moved from the addresses its file gives (a
    position-independent executable): where it started, less its file's
    entry point; 0 for one that was not moved, or where that is unknown."""
    try:
        with open(gdb.current_progspace().filename, "rb") as file:
            header = file.read(64)
        said = gdb.execute("info auxv", to_string=True)
    except (OSError, TypeError, gdb.error):
        return 0
    entry = re.search(r"^\S+\s+AT_ENTRY\s.*\s(0x[0-9a-f]+)$", said, re.M)
    if len(header) < 64 or header[:4] != b"\x7fELF" or entry is None:
        return 0
    order = "little" if header[5] == 1 else "big"
    if int.from_bytes(header[16:18], order) != 3:
        return 0
    width = 8 if header[4] == 2 else 4
    return int(entry.group(1), 16) - int.from_bytes(header[24:24 + width], order)


def joined(pieces):
    """Pieces of objects as [object, offset, size], those that touch or
    overlap joined, each object's in the order of their offsets."""
    result = []
    for object_id, offset, size in sorted(pieces):
        last = result[-1] if result else None
        if last and last[0] == object_id and offset <= last[1] + last[2]:
            last[2] = max(last[2], offset + size - last[1])
        else:
            result.append([object_id, offset, size])
    return result


def differences(object_id, old, new):
    """The runs of bytes that differ, as [object, offset, hex]: runs closer
    than four bytes are joined, which is shorter to write down."""
    runs = []
    start = None
    last = -8
    for i in range(min(len(old), len(new))):
        if old[i] != new[i]:
            if start is None or i - last > 4:
                if start is not None:
                    runs.append([object_id, start, new[start:last + 1].hex()])
                start = i
            last = i
    if start is not None:
        runs.append([object_id, start, new[start:last + 1].hex()])
    return runs


class Memory:
    """The objects of the program's memory, and what changed from a step to
    the next."""

    def __init__(self, symtab, source, byte_order, pointer_bytes, depth, watches):
        self.fullname = symtab.fullname()
        self.linetable = symtab.linetable()
        self.source_lines = source.split("\n")
        self.byte_order = byte_order
        self.pointer_bytes = pointer_bytes
        self.depth = depth
        self.watches = watches
        self.inferior = gdb.selected_inferior()
        self.types = Types()
        self.objects = []
        self.frames = []
        self.stack = []
        self.scope = {}
        self.last = {}
        self.live = []
        self.blocks = {}
        # The freed blocks the page still draws, by object: where each lies.
        self.freed = {}
        self.literals = []
        self.rodata = read_only_ranges()
        self.leaves = {}
        self.block_symbols = {}
        self.deferred = {}
        self.deeper = False
        self.sizes = {}
        self.stores = None
        self.declared = set()
        self.pending = self.fresh_changes()
        self.add_statics(symtab)

    @staticmethod
    def fresh_changes():
        return {"enter": [], "leave": [], "declared": [], "stored": [], "unset_reads": [],
                "freed": [], "gone": [], "refers": [], "texts": [], "moved": []}

    # The objects and what the trace says of each.

    def add(self, entry, data=None, watch_from=None, size=None):
        """A new object: its entry as the trace lists it (its size is its
        type's, but for a heap block's), and its bytes where it has any."""
        object_id = len(self.objects)
        self.objects.append(entry)
        self.pending["enter"].append(object_id)
        if size is not None:
            self.sizes[object_id] = size
        if data is not None and size is not None and size > len(data):
            entry["drawn"] = len(data)
        if data is not None:
            self.last[object_id] = data
            entry["bytes"] = data.hex()
            self.live.append(object_id)
            if watch_from is not None:
                self.watch(object_id, watch_from)
            self.find_literals(object_id, data)
        return object_id

    def read(self, address, size):
        try:
            return self.inferior.read_memory(address, min(size, MOST_BYTES)).tobytes()
        except gdb.MemoryError:
            return None

    def add_statics(self, symtab):
        """The file's globals and statics, and every function's static
        locals, found through the lines of code that each block holds."""
        seen = set()
        for block, kind in ((symtab.global_block(), "global"), (symtab.static_block(), "static")):
            for symbol in block:
                if symbol.is_variable and symbol.addr_class == gdb.SYMBOL_LOC_STATIC:
                    self.add_static(symbol, kind, None, seen)
        pcs = sorted({entry.pc for entry in self.linetable})
        visited = set()
        for pc in pcs:
            block = gdb.block_for_pc(pc)
            while block is not None and not block.is_global and not block.is_static:
                if (block.start, block.end) in visited:
                    break
                visited.add((block.start, block.end))
                function = self.function_of(block)
                for symbol in block:
                    if symbol.is_variable and symbol.addr_class == gdb.SYMBOL_LOC_STATIC:
                        self.add_static(symbol, "static", function, seen)
                block = block.superblock

    @staticmethod
    def function_of(block):
        while block is not None and block.function is None:
            block = block.superblock
        return block.function.name if block is not None else None

    def add_static(self, symbol, kind, function, seen):
        if symbol.symtab is None or symbol.symtab.fullname() != self.fullname:
            return
        value = symbol.value()
        if value.address is None or int(value.address) in seen:
            return
        address = int(value.address)
        seen.add(address)
        data = self.read(address, value.type.sizeof)
        if data is None:
            return
        entry = {"name": symbol.name, "kind": kind, "line": symbol.line,
                 "type": self.types.index(value.type), "address": hex_address(address)}
        if function:
            entry["function"] = function
        self.add(entry, data, size=value.type.sizeof)

    def add_block(self, address, size, by, owner, zeroed):
        """A block that an allocation returned, with the frame and line that
        asked for it."""
        entry = {"kind": "block", "address": hex_address(address), "size": size, "by": by,
                 "owner": owner}
        # A freed block whose bytes the allocator gives out again is gone.
        self.forget_freed(lambda _, start, end: start < address + size and address < end)
        if owner != "program":
            self.blocks[address] = self.add(entry, size=size)
            return
        data = self.read(address, size) or b""
        object_id = self.add(entry, data, watch_from=None if zeroed else 0, size=size)
        self.blocks[address] = object_id
        if zeroed:
            self.pending["stored"].append([object_id, 0, size])

    def free_block(self, address):
        object_id = self.blocks.pop(address, None)
        if object_id is None:
            return None
        self.pending["freed"].append(object_id)
        self.freed[object_id] = (address, address + self.sizes[object_id])
        self.forget(object_id)
        return object_id

    def forget_freed(self, gone):
        """The freed blocks that are gone by GONE(object, start, end), from
        the page and from here."""
        for object_id, (start, end) in list(self.freed.items()):
            if gone(object_id, start, end):
                del self.freed[object_id]
                self.pending["gone"].append(object_id)

    def held_addresses(self):
        """Every value among the live objects' bytes that may be an address,
        in order: each pointer of a variable's type, and every aligned word
        of a block, whose type the page alone tells."""
        width = self.pointer_bytes
        values = set()
        for object_id in self.live:
            data = self.last[object_id]
            entry = self.objects[object_id]
            if "type" in entry:
                offsets = self.pointer_leaves(entry["type"])
            else:
                offsets = range(0, len(data) - width + 1, width)
            for offset in offsets:
                if offset + width <= len(data):
                    values.add(int.from_bytes(data[offset:offset + width], self.byte_order))
        return sorted(values)

    def forget_unheld(self):
        """A freed block is drawn on the step that freed it, and after only
        while a pointer holds an address in it: once none does, it is gone,
        and a run that frees block after block keeps few of them."""
        if not set(self.freed) - set(self.pending["freed"]):
            return
        held = self.held_addresses()

        def unheld(start, end):
            at = bisect.bisect_left(held, start)
            return at == len(held) or held[at] >= end

        freed_now = set(self.pending["freed"])
        self.forget_freed(lambda object_id, start, end:
                          object_id not in freed_now and unheld(start, end))

    def move_block(self, old, address, size, by, owner):
        """realloc made a new block and copied the old one's bytes into it:
        what was stored there is stored in the new one."""
        old_size = self.sizes.get(self.blocks.get(old))
        old_id = self.free_block(old)
        self.add_block(address, size, by, owner, zeroed=False)
        new_id = self.blocks[address]
        if old_id is not None and old_size and new_id in self.last:
            self.pending["moved"].append([old_id, new_id, min(old_size, size)])
            self.watches.drop_piece(new_id, 0, min(old_size, size))

    def resize_block(self, address, size):
        """A block that realloc grew or shrank where it was: its new bytes."""
        object_id = self.blocks.get(address)
        if object_id is None:
            return
        self.sizes[object_id] = size
        if object_id in self.last:
            data = self.read(address, size) or b""
            self.last[object_id] = data
            self.pending.setdefault("resized", []).append([object_id, size, data.hex()])

    def forget(self, object_id):
        if object_id in self.last:
            del self.last[object_id]
            self.live.remove(object_id)
        self.watches.drop_object(object_id)

    def add_literal(self, address):
        """The string literal around ADDRESS: back through the text before it
        (at most 64 bytes, up to a NUL or a byte that is no text), on to its
        own NUL (within 256)."""
        before = self.read(max(address - 64, 0), min(address, 64)) or b""
        start = address
        while start > address - len(before):
            byte = before[start - 1 - (address - len(before))]
            if not (32 <= byte < 127 or byte in b"\t\n\r"):
                break
            start -= 1
        text = self.read(start, 256 + (address - start)) or b""
        end = text.find(b"\0")
        if end < 0:
            return
        data = text[:end + 1]
        type_ = gdb.lookup_type("char").array(len(data) - 1).const()
        entry = {"kind": "literal", "address": hex_address(start), "type": self.types.index(type_),
                 "bytes": data.hex()}
        self.literals.append((start, start + len(data)))
        object_id = len(self.objects)
        self.objects.append(entry)
        self.pending["enter"].append(object_id)

    def pointer_leaves(self, type_index):
        """The offsets of the pointers in a type's bytes."""
        if type_index in self.leaves:
            return self.leaves[type_index]
        described = self.types.described[type_index]
        found = []
        if described["kind"] == "pointer" and not described.get("function"):
            found = [0]
        elif described["kind"] == "array":
            inner = self.pointer_leaves(described["element"])
            size = self.types.described[described["element"]]["size"]
            # Only the bytes kept are read.
            if inner and size:
                count = min(described["count"], -(-MOST_BYTES // size))
                found = [i * size + o for i in range(count) for o in inner
                         if i * size + o + self.pointer_bytes <= MOST_BYTES]
        elif described["kind"] in ("struct", "union"):
            found = [field["offset"] + o for field in described["fields"]
                     for o in self.pointer_leaves(field["type"])]
        self.leaves[type_index] = found
        return found

    def find_literals(self, object_id, data):
        if not self.rodata or "type" not in self.objects[object_id]:
            return
        width = self.pointer_bytes
        for offset in self.pointer_leaves(self.objects[object_id]["type"]):
            if offset + width > len(data):
                continue
            value = int.from_bytes(data[offset:offset + width], self.byte_order)
            if any(start <= value < end for start, end in self.rodata) and \
                    not any(start <= value < end for start, end in self.literals):
                self.add_literal(value)

    def watch(self, object_id, offset):
        """Watches an object's scalar pieces from OFFSET on, for its stores."""
        entry = self.objects[object_id]
        start = int(entry["address"], 16)
        for leaf_offset, size in self.scalar_leaves(entry.get("type"), self.sizes[object_id]):
            if leaf_offset >= offset:
                if not self.watches.watch(object_id, leaf_offset, start + leaf_offset, size):
                    if self.stores is None or self.stores.unread:
                        entry.setdefault("unwatched", True)
                    return

    def scalar_leaves(self, type_index, size):
        if type_index is None:
            # A block has no type of its own: int-sized pieces, the most
            # common element of a course's blocks.
            # Only the bytes drawn are watched: a block of a gigabyte would
            # otherwise make a piece of every four of its bytes.
            return [(i, min(4, size - i)) for i in range(0, min(size, MOST_BYTES), 4)]
        described = self.types.described[type_index]
        kind = described["kind"]
        if kind == "array":
            element = self.types.described[described["element"]]
            inner = self.scalar_leaves(described["element"], element["size"])
            return [(i * element["size"] + o, s) for i in range(min(described["count"], 8))
                    for o, s in inner]
        if kind in ("struct", "union"):
            return [(field["offset"] + o, s) for field in described["fields"]
                    for o, s in self.scalar_leaves(field["type"],
                                                   self.types.described[field["type"]]["size"])]
        return [(0, described["size"])] if described["size"] else []

    # The frames of the program's own functions.

    def is_program(self, frame):
        sal = frame.find_sal()
        return sal.symtab is not None and sal.symtab.fullname() == self.fullname

    def program_frames(self):
        """The frames of the program's own functions, outermost first: main
        and whatever it called that was compiled from the same file."""
        frames = []
        frame = gdb.newest_frame()
        while frame is not None:
            if self.is_program(frame):
                frames.append(frame)
                if frame.name() == "main":
                    break
            frame = frame.older()
        frames.reverse()
        return frames

    @staticmethod
    def frame_key(frame):
        caller = frame.older()
        if caller is None:
            return (frame.name(), None, None)
        return (frame.name(), int(caller.read_register("sp")), caller.pc())

    def symbols_in_scope(self, frame):
        """Every variable of the frame's function that is in scope where the
        frame is, innermost block first."""
        found = []
        block = frame.block()
        while block is not None:
            key = (block.start, block.end)
            if key not in self.block_symbols:
                self.block_symbols[key] = [
                    ((symbol.name, symbol.line, block.start), symbol) for symbol in block
                    if (symbol.is_variable or symbol.is_argument)
                    and symbol.addr_class != gdb.SYMBOL_LOC_STATIC]
            found += self.block_symbols[key]
            if block.function is not None:
                break
            block = block.superblock
        return found

    def add_variable(self, frame, frame_id, symbol):
        entry = {"name": symbol.name, "kind": "parameter" if symbol.is_argument else "local",
                 "frame": frame_id}
        if not symbol.is_argument:
            entry["line"] = symbol.line
        real = symbol.type.strip_typedefs()
        try:
            value = symbol.value(frame)
        except gdb.error:
            value = None
        if real.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            entry.update(kind="reference", type=self.types.index(real.target()))
            if symbol.is_argument:
                entry["refers_to"] = self.referent(value)
            return self.add(entry)
        if value is None or value.is_optimized_out:
            entry.update(kind="optimized-out", type=self.types.index(symbol.type))
            return self.add(entry)
        if value.address is None:
            entry.update(kind="register", type=self.types.index(symbol.type), text=str(value))
            return self.add(entry)
        type_ = value.type
        address = int(value.address)
        data = self.read(address, type_.sizeof)
        if data is None:
            entry.update(kind="optimized-out", type=self.types.index(symbol.type))
            return self.add(entry)
        entry.update(type=self.types.index(type_), address=hex_address(address))
        # A parameter holds its argument from the start.
        given = symbol.is_argument or declared_with_value(symbol, self.source_lines,
                                                          self.linetable)
        if given and not symbol.is_argument:
            entry["given"] = True
        object_id = self.add(entry, data, watch_from=None if given else 0, size=type_.sizeof)
        if not symbol.is_argument and not self.linetable.has_line(symbol.line):
            # A declaration that makes no code (int sum;) has done all it
            # does once its block is entered.
            self.declared.add(object_id)
            self.pending["declared"].append(object_id)
        return object_id

    @staticmethod
    def referent(value):
        try:
            return hex_address(int(value.referenced_value().address))
        except (gdb.error, gdb.MemoryError, TypeError, AttributeError):
            return None

    def follow_frames(self, ran_line, ran_frame):
        """Brings the frames and the objects in scope up to date with where
        the program is now; declares what ran_line declared in ran_frame."""
        frames = self.program_frames()
        self.deeper = len(frames) > self.depth
        frames = frames[:self.depth]
        keys = [self.frame_key(frame) for frame in frames]
        same = 0
        while same < min(len(keys), len(self.stack)) and keys[same] == self.stack[same][0]:
            same += 1
        # A frame's variables go with it: the trace says so of the frame.
        for _, frame_id in self.stack[same:]:
            for object_id in self.scope.pop(frame_id).values():
                self.forget(object_id)
        self.stack = self.stack[:same]
        for frame, key in zip(frames[same:], keys[same:]):
            frame_id = len(self.frames)
            self.frames.append(frame.name())
            self.stack.append((key, frame_id))
            self.scope[frame_id] = {}
        for frame, (_, frame_id) in zip(frames, self.stack):
            self.follow_scope(frame, frame_id, ran_line if frame_id == ran_frame else None)
        return [frame_id for _, frame_id in self.stack]

    def leave(self, object_id):
        self.pending["leave"].append(object_id)
        self.forget(object_id)

    def follow_scope(self, frame, frame_id, ran_line):
        scope = self.scope[frame_id]
        now = self.symbols_in_scope(frame)
        keys = {key for key, _ in now}
        for key in [key for key in scope if key not in keys]:
            self.leave(scope.pop(key))
        for key in [key for key in self.deferred.get(frame_id, {}) if key not in keys]:
            del self.deferred[frame_id][key]
        for key, symbol in now:
            if key in scope or key in self.deferred.get(frame_id, {}):
                continue
            # A variable whose size or address comes from its declaration
            # (an array of variable length), or a reference, which holds no
            # address of its own until its declaration has run.
            if not symbol.is_argument and (symbol.type.dynamic or symbol.type.strip_typedefs().code
                                           in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF)):
                self.deferred.setdefault(frame_id, {})[key] = symbol
                continue
            scope[key] = self.add_variable(frame, frame_id, symbol)
        if ran_line is None:
            return
        for key, symbol in list(self.deferred.get(frame_id, {}).items()):
            if symbol.line == ran_line:
                del self.deferred[frame_id][key]
                object_id = self.add_variable(frame, frame_id, symbol)
                scope[key] = object_id
                entry = self.objects[object_id]
                if entry["kind"] == "reference":
                    entry["refers_to"] = self.referent(symbol.value(frame))
                self.declare(object_id)
        for key, object_id in scope.items():
            entry = self.objects[object_id]
            if entry.get("line") == ran_line and object_id not in self.declared:
                self.declare(object_id)

    def declare(self, object_id):
        entry = self.objects[object_id]
        self.declared.add(object_id)
        self.pending["declared"].append(object_id)
        if entry.get("given") and object_id in self.sizes:
            self.pending["stored"].append([object_id, 0, self.sizes[object_id]])
            self.watches.drop_object(object_id)

    def texts(self, frames):
        for frame, (_, frame_id) in zip(frames, self.stack):
            for key, object_id in self.scope[frame_id].items():
                entry = self.objects[object_id]
                if entry["kind"] == "register":
                    text = str(dict(self.symbols_in_scope(frame))[key].value(frame))
                    if text != entry["text"]:
                        entry["text"] = text
                        self.pending["texts"].append([object_id, text])

    def stored_places(self):
        """The program's stores since the last step, each as the pieces of
        the live objects it wrote."""
        if self.stores is None:
            return
        try:
            pc = gdb.newest_frame().pc()
        except gdb.error:
            pc = None
        written = self.stores.take(pc)
        if not written:
            return
        spans = sorted((int(self.objects[object_id]["address"], 16), object_id)
                       for object_id in self.live)
        starts = [start for start, _ in spans]
        for address, size in written:
            at = max(bisect.bisect_right(starts, address) - 1, 0)
            while at < len(spans) and spans[at][0] < address + size:
                start, object_id = spans[at]
                end = start + self.sizes[object_id]
                if start < address + size and address < end:
                    offset = max(address, start) - start
                    piece = [object_id, offset, min(address + size, end) - start - offset]
                    self.pending["stored"].append(piece)
                    self.watches.drop_piece(object_id, offset, piece[2])
                at += 1

    def changes(self):
        """Reads every live object again: what changed since the last step."""
        self.stored_places()
        runs = []
        for object_id in self.live:
            entry = self.objects[object_id]
            data = self.read(int(entry["address"], 16), self.sizes[object_id])
            if data is None:
                continue
            old = self.last[object_id]
            if data != old:
                found = differences(object_id, old, data)
                runs += found
                self.last[object_id] = data
                self.find_literals(object_id, data)
                # A changed byte was stored: its watch has done its work.
                for number, (_, watched, offset, size, _) in list(self.watches.pieces.items()):
                    if watched == object_id and any(
                            start < offset + size and offset < start + len(hex_) // 2
                            for _, start, hex_ in found):
                        self.watches.drop(number)
        self.forget_unheld()
        changed, self.pending = self.pending, self.fresh_changes()
        changed["bytes"] = runs
        # Stores past the bytes kept of an object are none of the page's.
        changed["stored"] = [[object_id, offset, min(size, MOST_BYTES - offset)]
                             for object_id, offset, size in joined(changed["stored"])
                             if offset < MOST_BYTES]
        return {key: value for key, value in changed.items() if value}
