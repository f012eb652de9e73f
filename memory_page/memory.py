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
# struct's fields at their offsets, and its bit fields' bits.
import bisect
import os
import re

import gdb

import stores  # beside this file, found through sys.path
import trace_format  # beside this file too

# How many levels of nested types are described; deeper ones are drawn as
# bytes. A struct of arrays of structs of arrays is deep enough for a course.
TYPE_DEPTH = 8
# The most bytes kept of one object: of a bigger array or block the trace
# holds its first MOST_BYTES (its entry says "drawn"), and the page says so.
MOST_BYTES = trace_format.LIMITS["MOST_BYTES"]
# Live objects closer than SPAN_GAP bytes are read as one span, of at most
# MOST_SPAN bytes: a list of a thousand nodes is one read a step, not a
# thousand.
SPAN_GAP = 512
MOST_SPAN = 1 << 18

# The most of main's arguments whose text is drawn.
MOST_ARGUMENTS = trace_format.LIMITS["MOST_ARGUMENTS"]

CHAR_NAMES = {"char", "signed char", "unsigned char", "char8_t"}

# The C++ library's template arguments that a learner leaves out, since
# they are the defaults: the allocator, the comparison, the hash, the
# character traits.
DEFAULTED = re.compile(r"std::(allocator|less|char_traits|hash|equal_to|default_delete)<")
# Where a library node keeps its element: raw bytes of the element's size
# and alignment, in which the library constructs it.
LIBRARY_MEMBER = re.compile(r"(std|__gnu_cxx)::.*::\w+")
ALIGNED = re.compile(r"__gnu_cxx::__aligned_(membuf|buffer)<")
# The library types that keep their elements in blocks of their own (a
# list's and a map's nodes, a shared_ptr's control block), and those blocks.
CONTAINERS = ((re.compile(r"std::(__cxx11::)?list<.*>"), "list"),
              (re.compile(r"std::(multi)?map<.*>"), "map"),
              (re.compile(r"std::(multi)?set<.*>"), "set"),
              (re.compile(r"std::(shared|weak)_ptr<.*>"), "shared"))
NODES = ((re.compile(r"std::_List_node<.*>"), "list"),
         (re.compile(r"std::_Rb_tree_node<.*>"), "tree"),
         (re.compile(r"std::_Sp_counted_(ptr|ptr_inplace|deleter)<.*>"), "control"))
# What a block made by the C++ library's allocator holds: its frame's
# function names the element type.
ALLOCATOR = re.compile(r"(std::__new_allocator|__gnu_cxx::new_allocator)<(.*)>::allocate\b")


def hex_address(number):
    return format(number, "x")


def template_arguments(text, at):
    """The arguments of the template argument list that starts just past
    AT, and where the list ends; None where it does not end."""
    arguments, depth, start = [], 0, at
    for i in range(at, len(text)):
        char = text[i]
        if char in "<(":
            depth += 1
        elif char in ">)" and depth > 0:
            depth -= 1
        elif char == ">" or char == "," and depth == 0:
            arguments.append(text[start:i].strip())
            start = i + 1
            if char == ">":
                return arguments, i + 1
    return None


def learner_name(name):
    """A type's name as a learner writes it: std::list<int> rather than
    std::__cxx11::list<int, std::allocator<int> >, const int rather than
    int const, std::string for the library's basic_string of char."""
    name = name.replace("std::__cxx11::", "std::")
    written, at = "", 0
    while at < len(name):
        found = template_arguments(name, at + 1) if name[at] == "<" else None
        if found is None:
            written += name[at]
            at += 1
            continue
        arguments, at = found
        arguments = [learner_name(argument) for argument in arguments]
        while len(arguments) > 1 and DEFAULTED.match(arguments[-1]):
            arguments.pop()
        arguments = ["const " + argument[:-6] if argument.endswith(" const")
                     and not re.search(r"[*&]", argument) else argument for argument in arguments]
        written += "<" + ", ".join(arguments) + ">"
    return written.replace("std::basic_string<char>", "std::string")


class Types:
    """Every type the page draws, described once, by index."""

    def __init__(self, classes=False):
        self.described = []
        self.known = {}
        # Whether the program's structs are C++'s classes, which exist from
        # the moment their constructor has run.
        self.classes = classes
        # gdb's own type of each, for what only gdb can tell of an object
        # of it (its dynamic type).
        self.of_gdb = []
        # The classes with a vtable, by index: a pointer to one may hold
        # the address of an object of a class derived from it.
        self.polymorphic = set()

    def index(self, type_, depth=0):
        name = str(type_)
        key = (name, type_.sizeof if type_.code != gdb.TYPE_CODE_FUNC else 0)
        if "{...}" in name:
            # Unnamed types (each lambda's closure) are told apart by their
            # fields.
            key += (self.layout(type_),)
        if key in self.known:
            return self.known[key]
        found = len(self.described)
        self.known[key] = found
        self.described.append(None)
        self.of_gdb.append(type_)
        self.described[found] = self.describe(type_, name, depth)
        if self.described[found].get("polymorphic"):
            self.polymorphic.add(found)
        return found

    @staticmethod
    def layout(type_):
        real = type_.strip_typedefs()
        while real.code in (gdb.TYPE_CODE_PTR, gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF,
                            gdb.TYPE_CODE_ARRAY):
            real = real.target().strip_typedefs()
        try:
            return tuple((field.name, getattr(field, "bitpos", None)) for field in real.fields())
        except TypeError:
            return ()

    def describe(self, type_, name, depth):
        real = type_.strip_typedefs()
        code = real.code
        size = real.sizeof if code != gdb.TYPE_CODE_FUNC else 0
        described = {"name": learner_name(str(plain(type_))), "size": size}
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
            if self.classes:
                described["class"] = True
            for key, table in (("container", CONTAINERS), ("node", NODES)):
                for pattern, kind in table:
                    if pattern.fullmatch(str(real)):
                        described[key] = kind
            if is_polymorphic(real):
                described["polymorphic"] = True
            view = library_view(real, self, depth)
            if view:
                described["view"] = view
        else:
            described["kind"] = "bytes"
        return described

    def fields(self, real, depth):
        fields = []
        for field in real.fields():
            # A static member has no bytes in the object; an unnamed bit
            # field only keeps the next one's bits apart.
            if not hasattr(field, "bitpos") or field.type.sizeof == 0:
                continue
            if field.bitsize and not field.name:
                continue
            described = {"name": field.name or "", "offset": field.bitpos // 8,
                         "type": self.index(element_of(field.type), depth + 1)}
            if field.bitsize:
                # A bit field: its bits, counted as gdb counts them from
                # the first byte that holds any of them.
                described.update(bit=field.bitpos % 8, bits=field.bitsize)
            if field.is_base_class:
                described["base"] = True
            fields.append(described)
        return fields


def plain(type_):
    """A type without the library's member typedefs (element_type,
    _Base_ptr), which name what the learner never wrote."""
    if type_.code == gdb.TYPE_CODE_TYPEDEF and LIBRARY_MEMBER.fullmatch(str(type_)):
        return plain(type_.strip_typedefs())
    if type_.code == gdb.TYPE_CODE_PTR:
        target = plain(type_.target())
        if target is not type_.target():
            return target.pointer()
    return type_


def element_of(type_):
    """The element a library node's storage holds, for what is its raw
    bytes; any other type as it is."""
    real = type_.strip_typedefs()
    if ALIGNED.match(str(real)):
        try:
            element = real.template_argument(0)
            if element.sizeof == real.sizeof:
                return element
        except (gdb.error, RuntimeError, TypeError):
            pass
    return type_


def is_polymorphic(real):
    """Whether a class has a vtable: its objects then say their own class."""
    for field in real.fields():
        if field.artificial and (field.name or "").startswith("_vptr"):
            return True
        if field.is_base_class and is_polymorphic(field.type.strip_typedefs()):
            return True
    return False


def bit_span(field):
    """How many bytes hold a bit field's bits, from its offset."""
    return (field["bit"] + field["bits"] + 7) // 8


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
    name = str(real.unqualified())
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


def value_text(symbol, frame):
    """A variable's value as gdb writes it, or None where it cannot be read
    at this point of the program."""
    try:
        value = symbol.value(frame)
        if value.is_optimized_out:
            return None
        return str(value)
    except (gdb.error, gdb.MemoryError):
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
        operands = stores.split_operands(words[1]) if len(words) > 1 else []
        memory = [i for i, operand in enumerate(operands) if "(" in operand or
                  re.fullmatch(r"(%\w+:)?-?0x[0-9a-f]+", operand)]
        if not memory or memory[-1] != len(operands) - 1:
            return False
        if len(operands) == 1:
            return cls.WRITES_ONE.match(mnemonic) is not None
        return cls.READ_ONLY.match(mnemonic) is None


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
    # A C++ function's name holds blanks: std::f(int, char).
    found = re.match(r".+ \+ (\d+) in section ", said)
    if found:
        return pc - int(found.group(1))
    if re.match(r".+ in section ", said):
        return pc
    return None


def main_parameters(frame):
    """The parameters of FRAME's function, in their order."""
    block = frame.block()
    while block is not None and block.function is None:
        block = block.superblock
    return [symbol for symbol in block or [] if symbol.is_argument]


def function_named(address, program, thumb):
    """The function whose code starts at ADDRESS, as a pointer to it holds
    it: the program's own (its source file is PROGRAM) by its debugging
    information, a library's by its symbol and its file; None for an
    address that starts no function gdb knows."""
    starts = (address, address - 1) if thumb and address & 1 else (address,)
    try:
        block = gdb.block_for_pc(address)
    except RuntimeError:
        block = None
    while block is not None and block.function is None:
        block = block.superblock
    if block is not None and block.start in starts:
        symtab = block.function.symtab
        if symtab is not None and symtab.fullname() == program:
            return {"name": block.function.name}
        objfile = symtab.objfile.owner or symtab.objfile
        return {"name": block.function.name, "in": os.path.basename(objfile.filename)}
    try:
        said = gdb.execute(f"info symbol {address:#x}", to_string=True)
    except gdb.error:
        return None
    found = re.match(r"(\S+?)(@plt)?(?: \+ (\d+))? in section \S+(?: of (\S+))?", said)
    if found is None or address - int(found.group(3) or 0) not in starts:
        return None
    named = {"name": found.group(1)}
    # A stub of the program's own that jumps to the library (its PLT, or a
    # Windows program's thunk of an imported function) is told by the
    # library function's name, in no file.
    own = os.path.basename(gdb.current_progspace().filename or "")
    if found.group(4) and not found.group(2) and os.path.basename(found.group(4)) != own:
        named["in"] = os.path.basename(found.group(4))
    return named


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
        # Loaded data only: the debugging information's sections are
        # read-only too, at addresses of no meaning.
        if "READONLY" in flags and "ALLOC" in flags and "CODE" not in flags \
                and "HAS_CONTENTS" in flags:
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


def shared_bytes_joined(leaves):
    """Pieces as (offset, size), those that share bytes (bit fields in the
    same bytes) made one."""
    result = []
    for offset, size in sorted(leaves):
        if result and offset < result[-1][0] + result[-1][1]:
            last = result[-1]
            result[-1] = (last[0], max(last[1], offset + size - last[0]))
        else:
            result.append((offset, size))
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
        self.types = Types(classes=gdb.current_language() == "c++")
        self.objects = []
        self.frames = []
        self.stack = []
        self.scope = {}
        self.last = {}
        self.live = []
        self.blocks = {}
        # The freed blocks the page still draws, by object: where each lies.
        self.freed = {}
        # The values of each live object's pointers, with the bytes and the
        # type they were read by.
        self.held = {}
        self.literals = []
        # The function at each address a function pointer held: its name,
        # and where it is not the program's own, the file it is in; None
        # for an address that starts no function gdb knows.
        self.functions = {}
        # 32-bit ARM marks a pointer to Thumb code by its lowest bit.
        self.thumb = gdb.selected_frame().architecture().name().startswith("arm")
        self.rodata = read_only_ranges()
        self.bias = load_bias()
        self.leaves = {}
        self.class_leaves = {}
        self.dynamic = {}
        self.shown_texts = {}
        self.block_symbols = {}
        self.deferred = {}
        self.deeper = False
        # The stops the program has made, and the frames and their keys
        # found at the last.
        self.stop_count = 0
        self.frames_seen = (None, None)
        self.keys_seen = (None, {})
        self.sizes = {}
        # LAYOUT changes whenever an object comes, goes or changes size:
        # what is made from the live objects is made again then only.
        self.layout = 0
        self.span_key = None
        self.span_list = []
        self.placed_list = []
        self.starts = []
        self.span_changed = set()
        self.span_count = 0
        self.stores = None
        self.faults = None
        self.declared = set()
        self.allocator_types = {}
        self.counted = {}
        self.closures = {}
        self.closure_boxes = {}
        self.pending = self.fresh_changes()
        self.add_statics(symtab)

    @staticmethod
    def fresh_changes():
        return {"enter": [], "leave": [], "declared": [], "stored": [], "unset_reads": [],
                "freed": [], "gone": [], "refers": [], "texts": [], "moved": [], "faults": [],
                "dynamic": [], "returned": []}

    # The objects and what the trace says of each.

    def add(self, entry, data=None, watch_from=None, size=None):
        """A new object: its entry as the trace lists it (its size is its
        type's, but for a heap block's), and its bytes where it has any."""
        object_id = len(self.objects)
        self.objects.append(entry)
        self.layout += 1
        self.span_changed.add(object_id)
        self.pending["enter"].append(object_id)
        if size is not None:
            self.sizes[object_id] = size
        if data is not None and size is not None and size > len(data):
            entry["drawn"] = len(data)
        if data is not None:
            self.last[object_id] = data
            entry["bytes"] = data.hex()
            self.live.append(object_id)
            self.place(object_id, True)
            if watch_from is not None:
                self.watch(object_id, watch_from)
            self.find_targets(object_id, data)
            self.type_control_blocks(object_id, data)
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

    def add_arguments(self, frame):
        """main's arguments as the system laid them out before main began:
        the array its argv points at, argc + 1 pointers of which the last
        is null, and each argument's text. They are the program's memory and
        hold their values from the start, though no store of its own made
        them; each is labelled by the name main gives its argv."""
        count = vector = None
        for symbol in main_parameters(frame):
            real = symbol.type.strip_typedefs()
            if real.code == gdb.TYPE_CODE_INT and count is None:
                count = symbol
            elif vector is None and real.code == gdb.TYPE_CODE_PTR and \
                    real.target().strip_typedefs().code == gdb.TYPE_CODE_PTR and \
                    real.target().strip_typedefs().target().strip_typedefs().sizeof == 1:
                vector = symbol
        if count is None or vector is None:
            return
        try:
            argc = int(count.value(frame))
            start = int(vector.value(frame))
        except (gdb.error, gdb.MemoryError):
            return
        pointer = vector.type.strip_typedefs().target()
        if not 0 <= argc < MOST_BYTES // pointer.sizeof or start == 0:
            return
        data = self.read(start, (argc + 1) * pointer.sizeof)
        if data is None:
            return
        array = pointer.array(argc)
        self.add({"kind": "argument", "label": vector.name, "address": hex_address(start),
                  "type": self.types.index(array)}, data, size=array.sizeof)
        for index in range(min(argc, MOST_ARGUMENTS)):
            at = index * pointer.sizeof
            address = int.from_bytes(data[at:at + pointer.sizeof], self.byte_order)
            text = self.read_text(address)
            if text is None:
                continue
            string = pointer.target().array(len(text) - 1)
            self.add({"kind": "argument", "label": f"{vector.name}[{index}]", "index": index,
                      "address": hex_address(address), "type": self.types.index(string)},
                     text, size=len(text))

    def read_text(self, address):
        """The bytes at ADDRESS up to its NUL, the NUL included, within
        MOST_BYTES; None where the memory cannot be read before one."""
        text = b""
        while len(text) < MOST_BYTES:
            # No piece crosses into a page of its own: the last argument's
            # text may end near the end of the memory there is.
            at = address + len(text)
            piece = self.read(at, min(64, 4096 - at % 4096))
            if piece is None:
                return None
            end = piece.find(b"\0")
            if end >= 0:
                return text + piece[:end + 1]
            text += piece
        return None

    def add_block(self, address, size, by, owner, zeroed, element=None):
        """A block that an allocation returned, with the frame and line that
        asked for it; ELEMENT, the type the C++ library's allocator made it
        for, where one did: the block holds as many of them as fit."""
        entry = {"kind": "block", "address": hex_address(address), "size": size, "by": by,
                 "owner": owner}
        element = self.allocated_type(element)
        if owner == "program" and element is not None and size % element.sizeof == 0:
            entry["type"] = self.types.index(element)
        if self.faults is not None:
            self.faults.made(address, size)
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

    def allocated_type(self, name):
        if name is None:
            return None
        if name not in self.allocator_types:
            try:
                found = gdb.lookup_type(name)
                self.allocator_types[name] = found if found.sizeof > 0 else None
            except (gdb.error, RuntimeError):
                self.allocator_types[name] = None
        return self.allocator_types[name]

    def free_block(self, address, how=None):
        """The block at ADDRESS given back: by HOW (free, delete, delete[]),
        or by the library's own (realloc)."""
        object_id = self.blocks.pop(address, None)
        if object_id is None:
            return None
        self.pending["freed"].append(object_id)
        if self.faults is not None:
            # What the line stored and read before this free was done while
            # the block was still the program's (a destructor's stores).
            self.stored_places()
            self.faults.freed(object_id, how)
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
        held = self.held
        for object_id in self.live:
            data = self.last[object_id]
            # An object's words are read again only where its bytes changed:
            # a list's thousand nodes are looked at on every step.
            entry = self.objects[object_id]
            known = held.get(object_id)
            if known is not None and known[0] is data and known[1] == entry.get("type"):
                values.update(known[2])
                continue
            if "type" in entry:
                offsets = self.pointer_leaves(entry["type"])
            else:
                offsets = range(0, len(data) - width + 1, width)
            found = [int.from_bytes(data[offset:offset + width], self.byte_order)
                     for offset in offsets if offset + width <= len(data)]
            held[object_id] = (data, entry.get("type"), found)
            values.update(found)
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
        self.layout += 1
        self.span_changed.add(object_id)
        if object_id in self.last:
            data = self.read(address, size) or b""
            self.last[object_id] = data
            self.pending.setdefault("resized", []).append([object_id, size, data.hex()])

    def holder(self, address):
        """The live object whose bytes hold ADDRESS, the program's own, and
        how far into it; None for none."""
        for object_id in self.live:
            start = int(self.objects[object_id]["address"], 16)
            if start <= address < start + self.sizes.get(object_id, 0):
                return object_id, address - start
        return None

    def next_start(self, address, end):
        """Where the first live object after ADDRESS starts, END at most."""
        starts = [int(self.objects[object_id]["address"], 16) for object_id in self.live]
        return min([start for start in starts if address < start < end] + [end])

    def forget(self, object_id):
        self.layout += 1
        self.span_changed.add(object_id)
        self.held.pop(object_id, None)
        if object_id in self.last:
            del self.last[object_id]
            self.live.remove(object_id)
            self.place(object_id, False)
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

    def pointer_leaves(self, type_index, code=False, text=False):
        """The offsets of the pointers in a type's bytes: those to data, or
        with CODE those to functions; with TEXT only those that may point at
        a string literal, to char or to void (a virtual table lies among the
        read-only data too, Windows' .rdata, and is no text)."""
        key = (type_index, code, text)
        if key in self.leaves:
            return self.leaves[key]
        described = self.types.described[type_index]
        found = []
        if described["kind"] == "pointer" and bool(described.get("function")) == code and (
                not text or "target" not in described or
                self.types.described[described["target"]]["kind"] == "char"):
            found = [0]
        elif described["kind"] == "array":
            inner = self.pointer_leaves(described["element"], code, text)
            size = self.types.described[described["element"]]["size"]
            # Only the bytes kept are read.
            if inner and size:
                count = min(described["count"], -(-MOST_BYTES // size))
                found = [i * size + o for i in range(count) for o in inner
                         if i * size + o + self.pointer_bytes <= MOST_BYTES]
        elif described["kind"] in ("struct", "union"):
            found = [field["offset"] + o for field in described["fields"] if "bits" not in field
                     for o in self.pointer_leaves(field["type"], code, text)]
        self.leaves[key] = found
        return found

    def class_pointers(self, type_index):
        """The pointers among a type's bytes whose target is a class with a
        vtable, as (offset, that class's index)."""
        if type_index in self.class_leaves:
            return self.class_leaves[type_index]
        described = self.types.described[type_index]
        found = []
        if described["kind"] == "pointer" and described.get("target") in self.types.polymorphic:
            found = [(0, described["target"])]
        elif described["kind"] == "array":
            inner = self.class_pointers(described["element"])
            size = self.types.described[described["element"]]["size"]
            if inner:
                found = [(i * size + o, c) for i in range(min(described["count"], 1024))
                         for o, c in inner]
        elif described["kind"] in ("struct", "union") and "view" not in described:
            found = [(field["offset"] + o, c) for field in described["fields"]
                     if "bits" not in field for o, c in self.class_pointers(field["type"])]
        self.class_leaves[type_index] = found
        return found

    def dynamic_types(self):
        """The class of each block of the program's that a pointer to a class
        with a vtable holds the start of, as gdb reads it from the vtable the
        block's first bytes point at: an object of a derived class reached
        through a pointer to its base is an object of the derived class."""
        # A program of no class with a vtable has nothing here to look at:
        # its blocks are not gathered at every step.
        if not self.types.polymorphic:
            return
        starts = {int(self.objects[block]["address"], 16): block for block in self.blocks.values()
                  if block in self.last}
        if not starts:
            return
        width = self.pointer_bytes
        for object_id in list(self.live):
            entry = self.objects[object_id]
            if "type" not in entry or entry["kind"] == "block":
                continue
            data = self.last[object_id]
            for offset, target in self.class_pointers(entry["type"]):
                value = int.from_bytes(data[offset:offset + width], self.byte_order)
                block = starts.get(value)
                if block is not None:
                    self.note_class(block, value, target)

    def note_class(self, block, address, target):
        """Notes the class of the block's object, where its vtable has
        changed since last seen."""
        vtable = self.last[block][:self.pointer_bytes]
        if self.dynamic.get(block, (None, None))[0] == vtable:
            return
        static = self.types.of_gdb[target]
        found = self.dynamic_type(address, static) or static
        try:
            found = found.unqualified()
            index = self.types.index(found)
        except (gdb.error, RuntimeError):
            return
        fits = found.sizeof <= self.sizes[block]
        if not fits or not self.types.described[index].get("polymorphic"):
            return
        # gdb gives the pointer's own class where no vtable says another
        # (bytes the constructor has not stored yet): that says nothing new
        # of a block of no class known yet.
        before = self.dynamic.get(block, (None, None))[1]
        if before is None and index == target:
            return
        self.dynamic[block] = (vtable, index)
        if index != before:
            self.pending["dynamic"].append([block, index])

    def counted_leaves(self, type_index):
        """Where a type's bytes keep a shared_ptr's pointer to its control
        block, with the type that pointer names: the control block is of a
        class derived from it, which only its virtual table tells."""
        if type_index in self.counted:
            return self.counted[type_index]
        self.counted[type_index] = []
        described = self.types.described[type_index]
        found = []
        if described["kind"] == "pointer" and "target" in described:
            target = self.types.described[described["target"]]
            if target["name"].startswith("std::_Sp_counted_base<"):
                found = [(0, described["target"])]
        elif described["kind"] == "array":
            inner = self.counted_leaves(described["element"])
            size = self.types.described[described["element"]]["size"]
            found = [(i * size + o, t) for i in range(min(described["count"], 64))
                     for o, t in inner]
        elif described["kind"] in ("struct", "union"):
            found = [(field["offset"] + o, t) for field in described["fields"]
                     for o, t in self.counted_leaves(field["type"])]
        self.counted[type_index] = found
        return found

    def type_control_blocks(self, object_id, data):
        """Types each control block that a shared_ptr among the object's
        bytes points at, by its virtual table: make_shared's holds the
        shared object itself, new's a pointer to it."""
        entry = self.objects[object_id]
        if "type" not in entry:
            return
        size = self.types.described[entry["type"]]["size"]
        leaves = self.counted_leaves(entry["type"])
        width = self.pointer_bytes
        for first in range(0, min(len(data), 64 * size) if leaves else 0, size or len(data)):
            for offset, target in leaves:
                value = int.from_bytes(data[first + offset:first + offset + width],
                                       self.byte_order)
                block_id = self.blocks.get(value)
                if block_id is None or block_id not in self.last or \
                        "type" in self.objects[block_id]:
                    continue
                static = self.types.of_gdb[target]
                dynamic = self.dynamic_type(value, static)
                if dynamic is not None and str(dynamic) != str(static) and \
                        0 < dynamic.sizeof <= self.sizes[block_id]:
                    self.objects[block_id]["type"] = self.types.index(dynamic)

    def dynamic_type(self, address, static):
        """The class of the object at ADDRESS, by its virtual table: gdb's
        own answer, or the table's symbol where gdb cannot tell where the
        program's data was moved to (qemu-user's i386)."""
        try:
            dynamic = gdb.Value(address).cast(static.pointer()).dereference().dynamic_type
            if str(dynamic) != str(static):
                return dynamic
        except (gdb.error, gdb.MemoryError, RuntimeError):
            pass
        table = self.read(address, self.pointer_bytes)
        if table is None:
            return None
        table = int.from_bytes(table, self.byte_order)
        for place in sorted({table, table - self.bias}):
            try:
                said = gdb.execute(f"info symbol {place:#x}", to_string=True)
                found = re.match(r"vtable for (.*) \+ \d+ in ", said)
                if found:
                    return gdb.lookup_type(found.group(1))
            except (gdb.error, RuntimeError):
                pass
        return None

    def find_targets(self, object_id, data):
        """What the object's pointers point at that the trace tells of its
        own: a string literal, the first time a pointer holds an address in
        the read-only data; a function, by its name."""
        if "type" not in self.objects[object_id]:
            return
        width = self.pointer_bytes
        type_index = self.objects[object_id]["type"]
        for offset in self.pointer_leaves(type_index, text=True) if self.rodata else []:
            if offset + width > len(data):
                continue
            value = int.from_bytes(data[offset:offset + width], self.byte_order)
            if any(start <= value < end for start, end in self.rodata) and \
                    not any(start <= value < end for start, end in self.literals):
                self.add_literal(value)
        for offset in self.pointer_leaves(type_index, code=True):
            value = int.from_bytes(data[offset:offset + width], self.byte_order)
            key = hex_address(value)
            if value and key not in self.functions:
                self.functions[key] = function_named(value, self.fullname, self.thumb)

    def watch(self, object_id, offset):
        """Watches an object's scalar pieces from OFFSET on, for its stores."""
        entry = self.objects[object_id]
        start = int(entry["address"], 16)
        # A block is watched in int-sized pieces, whatever it holds: the
        # first of its elements alone would leave the others unwatched.
        type_index = entry.get("type") if entry["kind"] != "block" else None
        for leaf_offset, size in self.scalar_leaves(type_index, self.sizes[object_id]):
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
            leaves = []
            for field in described["fields"]:
                if "bits" in field:
                    leaves.append((field["offset"], bit_span(field)))
                    continue
                size = self.types.described[field["type"]]["size"]
                leaves += [(field["offset"] + o, s)
                           for o, s in self.scalar_leaves(field["type"], size)]
            return shared_bytes_joined(leaves)
        return [(0, described["size"])] if described["size"] else []

    # The frames of the program's own functions.

    def is_program(self, frame):
        sal = frame.find_sal()
        return sal.symtab is not None and sal.symtab.fullname() == self.fullname

    def moved(self):
        """The program is let run: the frames seen where it stopped are
        gone with that stop."""
        self.stop_count += 1

    def program_frames(self):
        """The frames of the program's own functions, outermost first: main
        and whatever it called that was compiled from the same file. Found
        once a stop, however often a step asks."""
        if self.frames_seen[0] == self.stop_count:
            return list(self.frames_seen[1])
        frames = []
        frame = gdb.newest_frame()
        while frame is not None:
            if self.is_program(frame):
                frames.append(frame)
                if frame.name() == "main":
                    break
            frame = frame.older()
        frames.reverse()
        self.frames_seen = (self.stop_count, frames)
        self.keys_seen = (self.stop_count, {})
        return list(frames)

    def frame_key(self, frame):
        """What tells a call from every other, however often its function
        is called: its function, and where its caller's frame is."""
        if self.keys_seen[0] != self.stop_count:
            self.keys_seen = (self.stop_count, {})
        keys = self.keys_seen[1]
        level = frame.level()
        if level in keys:
            return keys[level]
        caller = frame.older()
        if caller is None:
            key = (frame.name(), None, None)
        else:
            key = (frame.name(), int(caller.read_register("sp")), caller.pc())
        keys[level] = key
        return key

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

    def closure(self, frame, frame_id):
        """Where a lambda's call finds its closure, the object the lambda
        expression made: its address, its type, and each member's offset and
        whether it is a reference; None in any other function."""
        if frame_id in self.closures:
            return self.closures[frame_id]
        found = None
        block = frame.block()
        while block is not None and block.function is None:
            block = block.superblock
        for symbol in block if block is not None else []:
            if not symbol.is_argument or symbol.name not in ("__closure", "this"):
                continue
            try:
                value = symbol.value(frame)
                target = value.type.strip_typedefs().target()
                real = target.strip_typedefs()
                # A method's this is a closure's only where its class has no
                # name, as a lambda's has none.
                if symbol.name == "this" and not re.search(r"\{\.\.\.\}|lambda", str(real)):
                    break
                members = {field.name: (field.bitpos // 8, field.type.strip_typedefs().code in
                                        (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF))
                           for field in real.fields() if field.name and hasattr(field, "bitpos")}
                found = (int(value), target, members, symbol.name)
            except (gdb.error, gdb.MemoryError, RuntimeError, TypeError):
                pass
            break
        self.closures[frame_id] = found
        return found

    def capture(self, frame, frame_id, symbol):
        """A variable that a lambda captured, as the lambda's own code names
        it: not a variable of the call but a member of its closure, a copy
        (by value) or the address of the caller's variable (by reference).
        It is drawn as another name for what it is; the closure is drawn in
        the call's frame where no variable drawn holds it."""
        if symbol.is_argument:
            return None
        closure = self.closure(frame, frame_id)
        if closure is None:
            return None
        start, target, members, pointer_name = closure
        member = members.get("__" + symbol.name) or members.get(symbol.name)
        if member is None:
            return None
        offset, by_reference = member
        try:
            value = symbol.value(frame)
            place = int(value.address) if value.address is not None else None
        except (gdb.error, gdb.MemoryError, RuntimeError):
            return None
        if by_reference:
            held = self.read(start + offset, self.pointer_bytes)
            if held is None or place != int.from_bytes(held, self.byte_order):
                return None
        elif place != start + offset:
            return None
        self.draw_closure(frame_id, start, target, pointer_name)
        real = symbol.type.strip_typedefs()
        if real.code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
            real = real.target()
        entry = {"name": symbol.name, "kind": "reference", "frame": frame_id,
                 "type": self.types.index(real), "refers_to": hex_address(place),
                 "capture": "reference" if by_reference else "value"}
        object_id = self.add(entry)
        self.declared.add(object_id)
        return object_id

    def draw_closure(self, frame_id, start, target, pointer_name):
        """The closure of a lambda's call, in the call's frame, where no
        variable drawn holds it (a temporary, or a copy in a library's
        frame), once."""
        if frame_id in self.closure_boxes:
            return
        self.closure_boxes[frame_id] = None
        for object_id in self.live:
            entry = self.objects[object_id]
            if entry["kind"] in ("local", "parameter", "closure") and "address" in entry:
                begin = int(entry["address"], 16)
                if begin <= start < begin + self.sizes[object_id]:
                    return
        data = self.read(start, target.sizeof)
        if data is None:
            return
        entry = {"name": "*" + pointer_name, "kind": "closure", "frame": frame_id,
                 "type": self.types.index(target), "address": hex_address(start)}
        self.closure_boxes[frame_id] = self.add(entry, data, size=target.sizeof)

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
            if self.closure_boxes.get(frame_id) is not None:
                self.forget(self.closure_boxes.pop(frame_id))
        self.stack = self.stack[:same]
        for frame, key in zip(frames[same:], keys[same:]):
            frame_id = len(self.frames)
            self.frames.append(frame.name())
            self.stack.append((key, frame_id))
            self.scope[frame_id] = {}
        for frame, (_, frame_id) in zip(frames, self.stack):
            self.follow_scope(frame, frame_id, ran_line if frame_id == ran_frame else None)
        self.texts(frames)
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
            captured = self.capture(frame, frame_id, symbol)
            if captured is not None:
                scope[key] = captured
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
        """The value of each variable kept in no memory, as it is now: the
        register or the expression that holds it may change from a line to
        the next, and where gdb says it is optimised out here, it cannot be
        read at this step (None)."""
        for frame, (_, frame_id) in zip(frames, self.stack):
            symbols = None
            for key, object_id in self.scope[frame_id].items():
                entry = self.objects[object_id]
                if entry["kind"] not in ("register", "optimized-out"):
                    continue
                if symbols is None:
                    symbols = dict(self.symbols_in_scope(frame))
                text = value_text(symbols[key], frame)
                if text != self.shown_texts.get(object_id, entry.get("text")):
                    self.shown_texts[object_id] = text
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
        if self.faults is not None:
            self.faults.loaded(self.stores.take_loads(pc))
            self.faults.stored(written)
            written = written + self.faults.take_written()
        if not written:
            return
        spans = self.placed_list
        starts = self.starts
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

    def spans(self):
        """The live objects gathered into spans of memory that one read
        takes whole: objects closer than SPAN_GAP bytes share one, up to
        MOST_SPAN bytes. Made again whenever the live objects change."""
        if self.span_key == self.layout:
            return self.span_list
        changed = self.span_changed
        self.span_changed = set()
        self.span_key = self.layout
        if self.span_list and len(self.span_list) + len(changed) < 2 * self.span_count + 32:
            # A few objects came or went: each that came is a span of its
            # own until the next whole sorting.
            for span in self.span_list:
                if changed.intersection(span[2]):
                    span[2] = [object_id for object_id in span[2] if object_id not in changed]
            # A span whose objects are all gone is read no more: a call's
            # parameter, come and gone at each turn, would leave one a turn.
            self.span_list = [span for span in self.span_list if span[2]]
            live = set(self.live)
            for object_id in sorted(changed & live):
                start = int(self.objects[object_id]["address"], 16)
                self.span_list.append([start, start + min(self.sizes[object_id], MOST_BYTES),
                                       [object_id], None])
            return self.span_list
        spans = []
        for start, object_id in self.placed_list:
            end = start + min(self.sizes[object_id], MOST_BYTES)
            last = spans[-1] if spans else None
            if last and start - last[1] <= SPAN_GAP and max(end, last[1]) - last[0] <= MOST_SPAN:
                last[1] = max(last[1], end)
                last[2].append(object_id)
            else:
                spans.append([start, end, [object_id]])
        self.span_list = [[start, end, ids, None] for start, end, ids in spans]
        self.span_count = len(self.span_list)
        return self.span_list

    def place(self, object_id, live):
        """Keeps the live objects in the order of their addresses, as
        PLACED (address, object) and STARTS (the addresses)."""
        start = int(self.objects[object_id]["address"], 16)
        at = bisect.bisect_left(self.placed_list, (start, object_id))
        if live:
            self.placed_list.insert(at, (start, object_id))
            self.starts.insert(at, start)
        elif at < len(self.placed_list) and self.placed_list[at] == (start, object_id):
            del self.placed_list[at]
            del self.starts[at]

    def changes(self):
        """Reads every live object again, a span of neighbours at a time:
        what changed since the last step."""
        self.stored_places()
        runs = []
        for span in self.spans():
            start, end, ids, before = span
            try:
                whole = self.inferior.read_memory(start, end - start).tobytes()
            except gdb.MemoryError:
                whole = None
            if whole is not None and whole == before:
                continue
            span[3] = whole
            for object_id in ids:
                entry = self.objects[object_id]
                address = int(entry["address"], 16)
                if whole is not None:
                    data = whole[address - start:address - start + min(self.sizes[object_id],
                                                                       MOST_BYTES)]
                else:
                    data = self.read(address, self.sizes[object_id])
                if data is None:
                    continue
                old = self.last[object_id]
                if data != old:
                    found = differences(object_id, old, data)
                    runs += found
                    self.last[object_id] = data
                    self.find_targets(object_id, data)
                    self.type_control_blocks(object_id, data)
                    # A changed byte was stored: its watch has done its work.
                    for _, offset, hex_ in found:
                        self.watches.drop_piece(object_id, offset, len(hex_) // 2)
        self.forget_unheld()
        self.dynamic_types()
        changed, self.pending = self.pending, self.fresh_changes()
        changed["bytes"] = runs
        # Stores past the bytes kept of an object are none of the page's.
        changed["stored"] = [[object_id, offset, min(size, MOST_BYTES - offset)]
                             for object_id, offset, size in joined(changed["stored"])
                             if offset < MOST_BYTES]
        return {key: value for key, value in changed.items() if value}
