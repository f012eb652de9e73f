"""Where the program's own code stores: each store instruction of its
functions, found by disassembling them, and the place it writes to, read
from the registers as the instruction is about to run. A breakpoint on each
tells every store, the very bytes that were already there included, on every
machine: natively, under qemu-user (which has no watchpoints) and under
wine. Only stores to the stack's own upkeep (push, call) are left out.

Each machine's disassembly is gdb's, as its opcodes library writes it; a
store in a form this file does not read is counted, and the recording then
says that it cannot tell every store."""

import re

import gdb  # pylint: disable=import-error


class Place:
    """A store's place: DISPLACEMENT + BASE + INDEX * SCALE, or a fixed
    ADDRESS; SIZE bytes, or COUNT times SIZE where COUNT is a register (x86's
    rep stos)."""

    def __init__(self, size, base=None, index=None, scale=1, displacement=0, count=None):
        self.size = size
        self.base = base
        self.index = index
        self.scale = scale
        self.displacement = displacement
        self.count = count

    def at(self, mask):
        """Where the store writes, in the frame the program stopped in: its
        registers read as gdb's expressions, which make no frame object of
        their own at each of a run's many stops."""
        address = self.displacement
        if self.base is not None:
            address += int(gdb.parse_and_eval("$" + self.base))
        if self.index is not None:
            address += int(gdb.parse_and_eval("$" + self.index)) * self.scale
        size = self.size
        if self.count is not None:
            size *= int(gdb.parse_and_eval("$" + self.count)) & mask
        return address & mask, size


def number(text):
    text = text.strip().lstrip("#$")
    return int(text, 0)


# x86 in AT&T syntax, 32 and 64 bits.

X86_NOT_STORES = re.compile(r"(cmp|test|bt[^scr]|bt$|ucomis|comis|vucomis|vcomis|ptest|vptest|"
                            r"lea|nop|call|jmp|j[a-z]+|push|prefetch|clflush|mul|div|imul|idiv|"
                            r"fld|fild|fcom|fucom|fadd|fsub|fmul|fdiv|lods|scas|cmps|out|ins$|"
                            r"loop|lgdt|lidt|sgdt|sidt|invlpg|endbr)")
X86_WRITES_ONE = re.compile(r"(inc|dec|neg|not|pop|set|fst|fist|fnst|fbstp|stmxcsr|vstmxcsr|"
                            r"fisttp|sh[lr]|sa[lr]|ro[lr]|rc[lr])")
X86_REGISTER_SIZES = [
    (re.compile(r"%[re]?[abcd]x$|%[re]?[sd]i$|%[re]?[sb]p$"), None),
    (re.compile(r"%r\d+b$|%[abcd][lh]$|%[sd]il$|%[sb]pl$"), 1),
    (re.compile(r"%r\d+w$"), 2),
    (re.compile(r"%r\d+d$"), 4),
    (re.compile(r"%r\d+$"), 8),
    (re.compile(r"%xmm\d+$"), 16),
    (re.compile(r"%ymm\d+$"), 32),
    (re.compile(r"%zmm\d+$"), 64),
    (re.compile(r"%mm\d+$"), 8),
    (re.compile(r"%[cdefgs]s$"), 2),
]
X86_SIZES = {"b": 1, "w": 2, "l": 4, "q": 8}
X86_FLOAT_SIZES = {"fsts": 4, "fstps": 4, "fstl": 8, "fstpl": 8, "fstpt": 10, "fists": 2,
                   "fistps": 2, "fistl": 4, "fistpl": 4, "fistpll": 8, "fistpq": 8,
                   "fisttps": 2, "fisttpl": 4, "fisttpll": 8, "fnstcw": 2, "fstcw": 2,
                   "fnstsw": 2, "fstsw": 2, "stmxcsr": 4, "vstmxcsr": 4}
X86_VECTOR_SIZES = {"movss": 4, "vmovss": 4, "movsd": 8, "vmovsd": 8, "movd": 4, "vmovd": 4,
                    "movq": 8, "vmovq": 8, "movlps": 8, "movhps": 8, "movlpd": 8, "movhpd": 8,
                    "cvtsd2ss": 4, "pextrb": 1, "pextrw": 2, "pextrd": 4, "pextrq": 8,
                    "extractps": 4}


def x86_register_size(name, wide):
    for pattern, size in X86_REGISTER_SIZES:
        if pattern.match(name):
            if size is None:
                return 8 if name.startswith("%r") else 4 if name.startswith("%e") else 2
            return size
    return None


def split_operands(text):
    operands, depth, current = [], 0, ""
    for char in text:
        if char == "," and depth == 0:
            operands.append(current.strip())
            current = ""
            continue
        depth += (char in "([{") - (char in ")]}")
        current += char
    if current.strip():
        operands.append(current.strip())
    return operands


X86_PREFIXES = ("lock", "rep", "repz", "repe", "repnz", "repne", "data16", "notrack", "bnd",
                "cs", "ds", "es", "addr32")


def x86_words(text):
    """An x86 instruction's prefixes, its mnemonic ("" for none) and its
    operands, gdb's comment aside."""
    words = text.split("#")[0].strip().split(None, 1)
    prefixes = []
    while words and words[0] in X86_PREFIXES:
        prefixes.append(words[0])
        words = words[1].split(None, 1) if len(words) > 1 else []
    if not words:
        return prefixes, "", []
    return prefixes, words[0], split_operands(words[1]) if len(words) > 1 else []


def instruction_words(text, comment):
    """An instruction's mnemonic and operands, what gdb writes after the
    pattern COMMENT aside; None for one with no operands."""
    words = re.split(comment, text)[0].strip().split(None, 1)
    if len(words) < 2:
        return None
    return words[0], split_operands(words[1])


def x86_place(operand, pc, length, wide):
    """The place an AT&T memory operand names, with no size yet."""
    if operand.startswith(("%fs:", "%gs:")):
        return False
    operand = re.sub(r"^%[cdes]s:", "", operand)
    found = re.fullmatch(r"(-?(?:0x[0-9a-f]+|\d+))?(?:\((%\w+)?(?:,(%\w+)(?:,(\d))?)?\))?",
                         operand)
    if not found or not (found.group(1) or found.group(2) or found.group(3)):
        return False
    displacement = int(found.group(1), 0) if found.group(1) else 0
    base, index = found.group(2), found.group(3)
    scale = int(found.group(4)) if found.group(4) else 1
    if base in ("%rip", "%eip"):
        return Place(0, displacement=pc + length + displacement)
    return Place(0, base=base and base[1:], index=index and index[1:], scale=scale,
                 displacement=displacement)


def x86(text, pc, length, wide):
    prefixes, mnemonic, operands = x86_words(text)
    if not mnemonic:
        return None
    if re.fullmatch(r"(stos|movs)[bwlq]?", mnemonic):
        width = X86_SIZES.get(mnemonic[-1])
        if width is None:
            width = x86_register_size(operands[0], wide) if operands else None
        if width is None:
            return False
        register = "rdi" if wide else "edi"
        count = ("rcx" if wide else "ecx") if prefixes and prefixes[-1].startswith("rep") \
            else None
        return Place(width, base=register, count=count)
    if not operands:
        return None
    last = operands[-1]
    if last.startswith(("%", "$")) or X86_NOT_STORES.match(mnemonic):
        return None
    if len(operands) == 1 and not X86_WRITES_ONE.match(mnemonic):
        return None
    place = x86_place(last, pc, length, wide)
    if place is False:
        return False
    size = X86_FLOAT_SIZES.get(mnemonic) or X86_VECTOR_SIZES.get(mnemonic)
    if size is None and mnemonic.startswith("set"):
        size = 1
    if size is None and len(operands) > 1 and operands[0].startswith("%"):
        size = x86_register_size(operands[0], wide)
    if size is None and mnemonic[-1] in X86_SIZES and mnemonic not in ("movabs",):
        size = X86_SIZES[mnemonic[-1]]
    if size is None:
        return False
    place.size = size
    return place


# The machines that store from registers to a place in brackets or in
# parentheses, one instruction of a few kinds each.

ARM_NAMES = {"fp": "r11", "ip": "r12", "sl": "r10", "sb": "r9"}
ARM_SIZES = {"str": 4, "strb": 1, "strh": 2, "strd": 8, "stl": 4, "stlb": 1, "stlh": 2,
             "strex": 4, "strexb": 1, "strexh": 2, "strt": 4, "strbt": 1, "strht": 2}
ARM_CONDITIONS = r"(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?"


def arm_register(name, names=ARM_NAMES):
    return names.get(name, name)


def bracketed(address, names):
    """[base], [base, #imm], [base, #imm]!, [base, reg(, lsl #k)]; the
    post-indexed [base], #imm writes at base."""
    found = re.fullmatch(r"\[(\w+)(?:,\s*(#-?(?:0x[0-9a-f]+|\d+)|-?\w+)"
                         r"(?:,\s*(lsl|sxtw|uxtw|sxtx|uxtx)(?:\s*#(\d+))?)?)?\](!)?"
                         r"(?:,\s*#-?\w+)?", address.strip())
    if not found:
        return False
    base = arm_register(found.group(1), names)
    second = found.group(2)
    if second is None:
        return Place(0, base=base)
    if second.startswith("#"):
        return Place(0, base=base, displacement=number(second))
    if second.startswith("-"):
        return False
    shift = int(found.group(4)) if found.group(4) else 0
    return Place(0, base=base, index=arm_register(second, names), scale=1 << shift)


def arm(text, pc, length, wide):
    found = instruction_words(text, r"[;@]")
    if found is None:
        return None
    mnemonic, operands = re.sub(r"\.[wn]$", "", found[0]), found[1]
    if mnemonic.startswith("push") or mnemonic.startswith("vpush"):
        return None
    found = re.fullmatch(r"(stm|vstm)(ia|ib|da|db|ea|fd|ed|fa)?" + ARM_CONDITIONS, mnemonic)
    if found:
        base = operands[0].rstrip("!")
        registers = ",".join(operands[1:]).strip("{} ")
        count = 0
        for piece in registers.split(","):
            piece = piece.strip()
            span = re.fullmatch(r"([a-z]+)(\d+)-[a-z]+(\d+)", piece)
            count += int(span.group(3)) - int(span.group(2)) + 1 if span else 1
        width = 8 if found.group(1) == "vstm" and "d" in registers else 4
        size = count * width
        if base == "sp":
            return None
        mode = found.group(2) or "ia"
        offset = {"ia": 0, "ea": 0, "ib": 4, "fa": 4, "db": -size, "fd": -size,
                  "da": 4 - size, "ed": 4 - size}[mode]
        return Place(size, base=arm_register(base), displacement=offset)
    found = re.fullmatch(r"(vstr)" + ARM_CONDITIONS, mnemonic)
    if found:
        place = bracketed(",".join(operands[1:]), ARM_NAMES)
        if place is False:
            return False
        place.size = 8 if operands[0].startswith("d") else 4
        return place
    found = re.fullmatch(r"(strexd|strd|strex[bh]?|strb?t|strht|strh|strb|str|stl[bh]?)"
                         + ARM_CONDITIONS, mnemonic)
    if not found:
        return None
    size = ARM_SIZES.get(found.group(1), 8)
    first = next((i for i, operand in enumerate(operands) if operand.startswith("[")), None)
    if first is None:
        return False
    place = bracketed(",".join(operands[first:]), ARM_NAMES)
    if place is False:
        return False
    place.size = size
    return place


AARCH64_SIZES = {"strb": 1, "sturb": 1, "stlrb": 1, "stxrb": 1, "strh": 2, "sturh": 2,
                 "stlrh": 2, "stxrh": 2}


def aarch64_width(register):
    return {"w": 4, "x": 8, "b": 1, "h": 2, "s": 4, "d": 8, "q": 16}.get(register[0])


def aarch64(text, pc, length, wide):
    found = instruction_words(text, "//")
    if found is None:
        return None
    mnemonic, operands = found
    if re.fullmatch(r"st[1-4]|st[1-4]r|stg|st2g|stz\w*", mnemonic):
        return False
    if not re.fullmatch(r"st(r|ur|p|np|lr|xr|lxr|xp|lxp|llr|lur)[bh]?", mnemonic):
        return None
    first = next((i for i, operand in enumerate(operands) if operand.startswith("[")), None)
    if first is None:
        return False
    place = bracketed(",".join(operands[first:]), {})
    if place is False:
        return False
    if mnemonic.startswith(("stxr", "stlxr")):
        operands = operands[1:]
        first -= 1
    width = AARCH64_SIZES.get(mnemonic) or aarch64_width(operands[0])
    if width is None:
        return False
    if mnemonic in ("stp", "stnp", "stxp", "stlxp"):
        width *= 2
    if place.base == "sp" and place.index is None and mnemonic == "stp" and \
            text.split("//")[0].rstrip().endswith("!"):
        # The frame's own upkeep: the caller's frame pointer and return.
        return None
    place.size = width
    return place


MIPS_SIZES = {"sb": 1, "sh": 2, "sw": 4, "sd": 8, "swc1": 4, "sdc1": 8, "sc": 4, "scd": 8,
              "swxc1": 4, "sdxc1": 8}
RISCV_SIZES = {"sb": 1, "sh": 2, "sw": 4, "sd": 8, "fsw": 4, "fsd": 8, "fsh": 2, "sq": 16,
               "c.sw": 4, "c.sd": 8, "c.swsp": 4, "c.sdsp": 8, "c.fsd": 8, "c.fsdsp": 8}


def displaced(sizes, names=None):
    """Machines whose stores read "op source,disp(base)"."""

    def decode(text, pc, length, wide):
        found = instruction_words(text, "#")
        if found is None:
            return None
        mnemonic, operands = found
        if mnemonic not in sizes:
            if re.fullmatch(r"s[bhwd][lr]|sd[lr]|amo\w+|sc\.[wd]\S*", mnemonic):
                return False
            return None
        found = re.fullmatch(r"(-?(?:0x[0-9a-f]+|\d+))?\(\$?(\w+)\)", operands[-1])
        if not found:
            return False
        base = found.group(2)
        if names:
            base = names.get(base, base)
        if base == "zero":
            return Place(sizes[mnemonic], displacement=int(found.group(1) or "0", 0))
        return Place(sizes[mnemonic], base=base, displacement=int(found.group(1) or "0", 0))

    return decode


POWER_SIZES = {"stb": 1, "sth": 2, "stw": 4, "std": 8, "stfs": 4, "stfd": 8, "stfiwx": 4,
               "sthbr": 2, "stwbr": 4, "stdbr": 8, "stwcx.": 4, "stdcx.": 8, "stbcx.": 1,
               "sthcx.": 2, "stxvd2x": 16, "stxvw4x": 16, "stxv": 16, "stxvx": 16,
               "stxsdx": 8, "stxsiwx": 4, "stxsd": 8, "stxssp": 4, "stvx": 16, "stq": 16}


def power(text, pc, length, wide):
    found = instruction_words(text, "#")
    if found is None or not found[0].startswith("st"):
        return None
    mnemonic, operands = found
    if mnemonic in ("stmw", "stmd"):
        found = re.fullmatch(r"(-?\d+)\((\w+)\)", operands[-1])
        first = re.fullmatch(r"r(\d+)", operands[0])
        if not found or not first:
            return False
        if found.group(2) == "r1":
            return None
        return Place((32 - int(first.group(1))) * (4 if mnemonic == "stmw" else 8),
                     base=found.group(2), displacement=int(found.group(1)))
    # stwx, stwux, stwu, stw: the indexed and the updating forms of one.
    indexed = mnemonic.rstrip(".").endswith("x")
    core = mnemonic
    if core not in POWER_SIZES and indexed:
        core = core[:-1]
    update = core not in POWER_SIZES and core.endswith("u")
    if update:
        core = core[:-1]
    size = POWER_SIZES.get(core)
    if size is None:
        return False
    if indexed and len(operands) == 3:
        if update and operands[1] == "r1":
            return None
        return Place(size, base=None if operands[1] == "0" else operands[1], index=operands[2])
    found = re.fullmatch(r"(-?\d+)\((\w+)\)", operands[-1])
    if not found:
        return False
    if update and found.group(2) == "r1":
        # The frame's own upkeep: the stack pointer's back chain.
        return None
    base = found.group(2)
    return Place(size, base=None if base == "0" else base, displacement=int(found.group(1)))


S390_SIZES = {"st": 4, "sty": 4, "stg": 8, "sth": 2, "sthy": 2, "stc": 1, "stcy": 1,
              "std": 8, "stdy": 8, "ste": 4, "stey": 4, "mvhi": 4, "mvghi": 8, "mvhhi": 2,
              "mvi": 1, "mviy": 1, "asi": 4, "agsi": 8, "alsi": 4, "algsi": 8, "ni": 1,
              "oi": 1, "xi": 1, "niy": 1, "oiy": 1, "xiy": 1, "strl": 4, "stgrl": 8,
              "sthrl": 2, "strv": 4, "strvg": 8, "strvh": 2, "stfh": 4, "stoc": 4,
              "stocg": 8, "stcm": 4, "stcmy": 4, "stam": 4}


def s390(text, pc, length, wide):
    found = instruction_words(text, "#")
    if found is None:
        return None
    mnemonic, operands = found
    if mnemonic in ("stmg", "stm", "stmy"):
        found = re.fullmatch(r"(-?\d+)\(%(r\d+)\)", operands[-1])
        first, last = (re.fullmatch(r"%r(\d+)", operand) for operand in operands[:2])
        if not found or not first or not last:
            return False
        if found.group(2) == "r15":
            return None
        count = (int(last.group(1)) - int(first.group(1))) % 16 + 1
        return Place(count * (8 if mnemonic == "stmg" else 4), base=found.group(2),
                     displacement=int(found.group(1)))
    if mnemonic in ("mvc", "xc", "nc", "oc", "mvcin"):
        found = re.fullmatch(r"(-?\d+)\((\d+),%(r\d+)\)", operands[0])
        if not found:
            return False
        return Place(int(found.group(2)), base=found.group(3), displacement=int(found.group(1)))
    size = S390_SIZES.get(mnemonic)
    if size is None:
        if re.fullmatch(r"st\w*|mv\w*", mnemonic):
            return False
        return None
    if mnemonic.endswith("rl"):
        found = re.match(r"(0x[0-9a-f]+)", operands[-1])
        if not found:
            return False
        return Place(size, displacement=int(found.group(1), 16))
    place = operands[0] if mnemonic[0] in "mxoan" else operands[-1]
    found = re.fullmatch(r"(-?\d+)(?:\((?:%(r\d+),)?%(r\d+)\))?", place)
    if not found:
        return False
    return Place(size, base=found.group(3), index=found.group(2), displacement=int(found.group(1)))


# The program's reads: each instruction's memory operand that it reads, by
# machine, in the same forms as its stores.

X86_NOT_READS = re.compile(r"(lea|nop|prefetch|clflush|call|jmp|j[a-z]+|endbr|pop|"
                           r"fst|fist|fnst|fbstp|stmxcsr|vstmxcsr|fisttp|set[a-z]+$)")
X86_ONLY_STORES = re.compile(r"(v?mov|v?cvt|pextr|extractps)")


def x86_load(text, pc, length, wide):
    prefixes, mnemonic, operands = x86_words(text)
    if not mnemonic:
        return None
    if re.fullmatch(r"(lods|movs|cmps|scas)[bwlq]?", mnemonic):
        width = X86_SIZES.get(mnemonic[-1]) or 1
        register = ("rdi" if wide else "edi") if mnemonic.startswith("scas") else \
            ("rsi" if wide else "esi")
        count = ("rcx" if wide else "ecx") if prefixes and prefixes[-1].startswith("rep") \
            else None
        return Place(width, base=register, count=count)
    if not operands or X86_NOT_READS.match(mnemonic):
        return None
    for index, operand in enumerate(operands):
        if operand.startswith(("%", "$", "*%")):
            continue
        place = x86_place(operand.lstrip("*"), pc, length, wide)
        if place is False:
            continue
        last = index == len(operands) - 1 and len(operands) > 1
        if last and X86_ONLY_STORES.match(mnemonic) and not mnemonic.startswith("movs"):
            return None
        size = X86_VECTOR_SIZES.get(mnemonic)
        found = re.fullmatch(r"mov[sz]([bw])[wlq]?", mnemonic)
        if size is None and found:
            size = X86_SIZES[found.group(1)]
        if size is None and mnemonic == "movslq":
            size = 4
        registers = [x86_register_size(other, wide) for other in operands
                     if other.startswith("%")]
        if size is None and registers and registers[0]:
            size = registers[0]
        if size is None and mnemonic[-1] in X86_SIZES:
            size = X86_SIZES[mnemonic[-1]]
        place.size = size or 1
        return place
    return None


ARM_LOAD_SIZES = {"ldr": 4, "ldrb": 1, "ldrh": 2, "ldrsb": 1, "ldrsh": 2, "ldrd": 8,
                  "ldrex": 4, "ldrexb": 1, "ldrexh": 2, "ldrexd": 8, "lda": 4, "ldab": 1,
                  "ldah": 2, "ldrt": 4, "ldrbt": 1, "ldrht": 2, "ldrsbt": 1, "ldrsht": 2}


def arm_load(text, pc, length, wide):
    found = instruction_words(text, r"[;@]")
    if found is None:
        return None
    mnemonic, operands = re.sub(r"\.[wn]$", "", found[0]), found[1]
    if mnemonic.startswith(("pop", "vpop")):
        return None
    found = re.fullmatch(r"(ldm|vldm)(ia|ib|da|db|ea|fd|ed|fa)?" + ARM_CONDITIONS, mnemonic)
    if found:
        base = operands[0].rstrip("!")
        if base == "sp":
            return None
        count = len(",".join(operands[1:]).strip("{} ").split(","))
        mode = found.group(2) or "ia"
        size = 4 * count
        offset = {"ia": 0, "fd": 0, "ib": 4, "ed": 4, "db": -size, "ea": -size,
                  "da": 4 - size, "fa": 4 - size}[mode]
        return Place(size, base=arm_register(base), displacement=offset)
    found = re.fullmatch(r"(vldr)" + ARM_CONDITIONS, mnemonic)
    core = found.group(1) if found else None
    if core is None:
        found = re.fullmatch("(" + "|".join(sorted(ARM_LOAD_SIZES, key=len, reverse=True)) + ")"
                             + ARM_CONDITIONS, mnemonic)
        core = found.group(1) if found else None
    if core is None:
        return None
    first = next((i for i, operand in enumerate(operands) if operand.startswith("[")), None)
    if first is None or operands[first].startswith("[pc"):
        return None
    place = bracketed(",".join(operands[first:]), ARM_NAMES)
    if place is False:
        return False
    place.size = (8 if operands[0].startswith("d") else 4) if core == "vldr" \
        else ARM_LOAD_SIZES[core]
    return place


AARCH64_LOAD_SIZES = {"ldrb": 1, "ldurb": 1, "ldrsb": 1, "ldursb": 1, "ldarb": 1, "ldxrb": 1,
                      "ldrh": 2, "ldurh": 2, "ldrsh": 2, "ldursh": 2, "ldarh": 2, "ldxrh": 2,
                      "ldrsw": 4, "ldursw": 4}


def aarch64_load(text, pc, length, wide):
    found = instruction_words(text, "//")
    if found is None or not re.fullmatch(r"ld(r|ur|p|np|ar|xr|axr|xp|axp)(s?[bhw])?", found[0]):
        return None
    mnemonic, operands = found
    first = next((i for i, operand in enumerate(operands) if operand.startswith("[")), None)
    if first is None:
        return None
    place = bracketed(",".join(operands[first:]), {})
    if place is False:
        return False
    width = AARCH64_LOAD_SIZES.get(mnemonic) or aarch64_width(operands[0]) or 8
    if mnemonic in ("ldp", "ldnp", "ldxp", "ldaxp"):
        width *= 2
    place.size = width
    return place


MIPS_LOAD_SIZES = {"lb": 1, "lbu": 1, "lh": 2, "lhu": 2, "lw": 4, "lwu": 4, "ld": 8,
                   "lwc1": 4, "ldc1": 8, "ll": 4, "lld": 8, "lwl": 4, "lwr": 4, "ldl": 8,
                   "ldr": 8}
RISCV_LOAD_SIZES = {"lb": 1, "lbu": 1, "lh": 2, "lhu": 2, "lw": 4, "lwu": 4, "ld": 8,
                    "flw": 4, "fld": 8, "c.lw": 4, "c.ld": 8, "c.lwsp": 4, "c.ldsp": 8,
                    "c.fld": 8, "c.fldsp": 8}


def displaced_load(sizes):
    def decode(text, pc, length, wide):
        words = instruction_words(text, "#")
        if words is None or words[0] not in sizes:
            return None
        found = re.fullmatch(r"(-?(?:0x[0-9a-f]+|\d+))?\(\$?(\w+)\)", words[1][-1])
        if not found:
            return None
        base = found.group(2)
        if base == "zero":
            return Place(sizes[words[0]], displacement=int(found.group(1) or "0", 0))
        return Place(sizes[words[0]], base=base, displacement=int(found.group(1) or "0", 0))

    return decode


POWER_LOAD_SIZES = {"lbz": 1, "lhz": 2, "lha": 2, "lwz": 4, "lwa": 4, "ld": 8, "lfs": 4,
                    "lfd": 8, "lhbrx": 2, "lwbrx": 4, "ldbrx": 8, "lwarx": 4, "ldarx": 8}


def power_load(text, pc, length, wide):
    found = instruction_words(text, "#")
    if found is None or not found[0].startswith("l"):
        return None
    mnemonic, operands = found[0].rstrip("."), found[1]
    core = mnemonic
    indexed = core not in POWER_LOAD_SIZES and core.endswith("x")
    if indexed:
        core = core[:-1]
    if core not in POWER_LOAD_SIZES and core.endswith("u"):
        core = core[:-1]
    size = POWER_LOAD_SIZES.get(core)
    if size is None:
        return None
    if indexed and len(operands) == 3:
        return Place(size, base=None if operands[1] == "0" else operands[1], index=operands[2])
    found = re.fullmatch(r"(-?\d+)\((\w+)\)", operands[-1])
    if not found:
        return None
    base = found.group(2)
    return Place(size, base=None if base == "0" else base, displacement=int(found.group(1)))


S390_LOAD_SIZES = {"l": 4, "ly": 4, "lg": 8, "lgf": 4, "lh": 2, "lhy": 2, "lgh": 2, "llc": 1,
                   "llgc": 1, "llh": 2, "llgh": 2, "llgf": 4, "lb": 1, "lgb": 1, "le": 4,
                   "ley": 4, "ld": 8, "ldy": 8, "ic": 1, "icy": 1, "lt": 4, "ltg": 8,
                   "ltgf": 4, "c": 4, "cy": 4, "cg": 8, "cgf": 4, "ch": 2, "chy": 2, "cl": 4,
                   "cly": 4, "clg": 8, "clgf": 4, "a": 4, "ay": 4, "ag": 8, "agf": 4, "ah": 2,
                   "ahy": 2, "al": 4, "aly": 4, "alg": 8, "s": 4, "sy": 4, "sg": 8, "sgf": 4,
                   "sh": 2, "sl": 4, "sly": 4, "slg": 8, "ms": 4, "msy": 4, "msg": 8,
                   "msgf": 4, "mh": 2, "n": 4, "ny": 4, "ng": 8, "o": 4, "oy": 4, "og": 8,
                   "x": 4, "xy": 4, "xg": 8, "d": 4, "dl": 4, "dlg": 8, "dsg": 8, "dsgf": 4,
                   "lrv": 4, "lrvg": 8, "lrvh": 2, "aeb": 4, "adb": 8, "seb": 4, "sdb": 8,
                   "meeb": 4, "mdb": 8, "deb": 4, "ddb": 8, "ceb": 4, "cdb": 8, "ldeb": 4,
                   "lrl": 4, "lgrl": 8, "lgfrl": 4, "llgfrl": 4, "lhrl": 2, "llhrl": 2,
                   "cli": 1, "cliy": 1, "tm": 1, "tmy": 1, "lm": 4, "lmy": 4, "lmg": 8}


def s390_load(text, pc, length, wide):
    found = instruction_words(text, "#")
    if found is None:
        return None
    mnemonic, operands = found
    if mnemonic in ("mvc", "clc"):
        found = re.fullmatch(r"(-?\d+)\((\d+),%(r\d+)\)", operands[0])
        source = re.fullmatch(r"(-?\d+)\(%(r\d+)\)", operands[-1])
        if not found or not source:
            return False
        return Place(int(found.group(2)), base=source.group(2), displacement=int(source.group(1)))
    size = S390_LOAD_SIZES.get(mnemonic)
    if size is None:
        return None
    if mnemonic.endswith("rl"):
        found = re.match(r"(0x[0-9a-f]+)", operands[-1])
        return Place(size, displacement=int(found.group(1), 16)) if found else False
    if mnemonic in ("lm", "lmy", "lmg"):
        first, last = (re.fullmatch(r"%r(\d+)", operand) for operand in operands[:2])
        found = re.fullmatch(r"(-?\d+)\(%(r\d+)\)", operands[-1])
        if not found or not first or not last or found.group(2) == "r15":
            return None
        size *= (int(last.group(1)) - int(first.group(1))) % 16 + 1
        return Place(size, base=found.group(2), displacement=int(found.group(1)))
    place = operands[0] if mnemonic in ("cli", "cliy", "tm", "tmy") else operands[-1]
    found = re.fullmatch(r"(-?\d+)(?:\((?:%(r\d+),)?%(r\d+)\))?", place)
    if not found:
        return False
    return Place(size, base=found.group(3), index=found.group(2), displacement=int(found.group(1)))


# Each machine's decoders of its stores and of its reads, by the start of
# gdb's name of its architecture.
DECODERS = [
    (("i386",), lambda: (x86, x86_load)),
    (("aarch64",), lambda: (aarch64, aarch64_load)),
    (("arm",), lambda: (arm, arm_load)),
    (("mips",), lambda: (displaced(MIPS_SIZES), displaced_load(MIPS_LOAD_SIZES))),
    (("riscv",), lambda: (displaced(RISCV_SIZES), displaced_load(RISCV_LOAD_SIZES))),
    (("powerpc", "rs6000"), lambda: (power, power_load)),
    (("s390",), lambda: (s390, s390_load)),
]


def decoders(architecture):
    """The decoders of a machine's stores and reads; (None, None) for a
    machine not in the table."""
    for prefixes, made in DECODERS:
        if architecture.startswith(prefixes):
            return made()
    return None, None


def decoder(architecture):
    """The decoder of a machine's stores."""
    return decoders(architecture)[0]


def load_decoder(architecture):
    """The decoder of a machine's reads."""
    return decoders(architecture)[1]


def literals(architecture, instructions):
    """The addresses of the words of ARM's literal pools among a function's
    instructions: data that gdb disassembles as instructions, which a
    breakpoint would overwrite. Each is the place of a load relative to the
    pc, whose address gdb writes in a comment."""
    if not architecture.startswith("arm"):
        return set()
    data = set()
    for instruction in instructions:
        text = instruction["asm"]
        found = re.search(r"\[pc(?:, #-?\d+)?\].*[@;]\s*\(?(0x[0-9a-f]+)", text)
        if found:
            start = int(found.group(1), 16)
            wide = re.match(r"(ldrd|vldr\S*\s+d)", text)
            data.update(range(start, start + (8 if wide else 4), 2))
    return data


# Each machine's stack pointer, by the start of gdb's name for the machine,
# as its decoders name a place's base (r1 and r15 are other machines'
# registers of any use); and x86's frame pointer, which holds the frame's
# own address where a function's prologue sets it from the stack pointer.
STACK_POINTERS = (("i386:x86-64", "rsp"), ("i386", "esp"), ("aarch64", "sp"), ("arm", "sp"),
                  ("mips", "sp"), ("powerpc", "r1"), ("rs6000", "r1"), ("s390", "r15"),
                  ("riscv", "sp"))
FRAME_POINTERS = ("rbp", "ebp")


def stack_pointer(architecture):
    """The stack pointer of the machine gdb names ARCHITECTURE; None for
    one not in the table."""
    return next((name for prefix, name in STACK_POINTERS if architecture.startswith(prefix)), None)


# How far from the stack or frame pointer a read is taken to stay within
# the stack: a function's own slots, far from any heap block.
STACK_REACH = 2048


def frame_pointer_set(instructions):
    """The addresses of a function's instructions that run with x86's frame
    pointer holding the function's own frame: from its prologue's copy of
    the stack pointer to the first instruction that gives the caller's back
    (leave, pop); none in a function that writes it in any other way."""
    held = set()
    state = "before"
    for instruction in instructions:
        _, mnemonic, operands = x86_words(instruction["asm"])
        named = [operand for operand in operands if operand.lstrip("*") in
                 ("%rbp", "%ebp", "%bp", "%bpl")]
        if state == "before" and mnemonic in ("mov", "movq", "movl") and \
                operands in (["%rsp", "%rbp"], ["%esp", "%ebp"]):
            state = "held"
            continue
        if mnemonic == "leave" or mnemonic.startswith("pop") and named:
            state = "after"
            continue
        if mnemonic.startswith("push") and named:
            continue
        if named or mnemonic == "enter":
            return set()
        if state == "held":
            held.add(instruction["addr"])
    return held


def on_stack(place, pc, framed, sp):
    """Whether a place is within the frame or the stack of the function it
    is read in, whatever the registers hold: never a heap block's bytes. SP:
    the machine's stack pointer."""
    if place.index is not None or place.count is not None or \
            abs(place.displacement) > STACK_REACH:
        return False
    return place.base == sp or place.base in FRAME_POINTERS and pc in framed


# x86's general registers, each name by its family's widest; the names of
# those that hold a whole pointer once loaded (a 32-bit load clears the
# upper half of a 64-bit register).
X86_FAMILIES = {"%" + name: wide for wide, names in
                (("rax", ("eax", "ax", "al", "ah")), ("rbx", ("ebx", "bx", "bl", "bh")),
                 ("rcx", ("ecx", "cx", "cl", "ch")), ("rdx", ("edx", "dx", "dl", "dh")),
                 ("rsi", ("esi", "si", "sil")), ("rdi", ("edi", "di", "dil"))) +
                tuple((f"r{n}", (f"r{n}d", f"r{n}w", f"r{n}b")) for n in range(8, 16))
                for name in (wide,) + names}
X86_WIDTHS = {"%" + name: 8 for name in ("rax", "rbx", "rcx", "rdx", "rsi", "rdi")}
X86_WIDTHS.update({f"%r{n}": 8 for n in range(8, 16)})
X86_WIDTHS.update({"%" + name: 4 for name in ("eax", "ebx", "ecx", "edx", "esi", "edi")})
X86_WIDTHS.update({f"%r{n}d": 4 for n in range(8, 16)})
# What changes no register but those it names: the rest may change any.
X86_KEEPS = re.compile(r"(mov|add|sub|and|or|xor|lea|cmp|test|sh[lr]|sa[lr]|neg|not|inc|dec|cvt|"
                       r"pxor|set|cmov|endbr)")
X86_STRINGS = re.compile(r"(movs|cmps|stos|lods|scas|ins|outs)[bwlq]?")
# What leaves a straight run of x86 instructions, or may: a jump, a call, a
# return, a trap.
X86_TRANSFERS = re.compile(r"(j[a-z]*|call\w*|ret\w*|loop\w*|syscall|sysenter|sysexit|sysret|"
                           r"int\w*|ud\d*|hlt|iret\w*|xbegin|xabort|xend)")


def x86_runs(instructions, starts, framed, places, callees=()):
    """The stores into a function's own frame, by x86's frame pointer, that
    lie on the straight way from the start of a line (STARTS) to its first
    jump, call or return, or to the next line, with nothing else leading
    into it: each is sure to run once the program goes on from that start,
    at the place its registers there tell, so it needs no stop of its own.
    By the start: the last instruction of its run, and [(pc, place)]; by
    ("entry", the first line's start), the prologue's; by ("return", the
    place a call of one of CALLEES returns to), the run that follows a call
    of the program's own function, where the recorder's breakpoint on the
    call's return stops. None in a function that jumps where its code alone
    cannot tell."""
    targets = set()
    for instruction in instructions:
        _, mnemonic, operands = x86_words(instruction["asm"])
        if mnemonic.startswith(("j", "loop", "xbegin")) and operands:
            if operands[0].startswith("*"):
                return {}
            found = re.match(r"(0x[0-9a-f]+)", operands[0])
            if found is None:
                return {}
            targets.add(int(found.group(1), 16))
    runs = {}
    # The way from the function's first instruction to its first line's
    # start, where only that instruction leads: the prologue's stores of
    # the parameters, which have run once the program comes to that start.
    entry = []
    for instruction in instructions:
        pc = instruction["addr"]
        if pc in starts:
            if pc not in targets and entry:
                runs[("entry", pc)] = entry
            break
        if pc in targets or X86_TRANSFERS.fullmatch(x86_words(instruction["asm"])[1]):
            break
        place = places.get(pc)
        if place is not None and place.base in FRAME_POINTERS and pc in framed and \
                place.index is None and place.count is None:
            entry.append((pc, place))
    # Where each direct call of the program's own functions returns to,
    # where no line starts and no jump leads.
    returns = set()
    for at, instruction in enumerate(instructions[:-1]):
        _, mnemonic, operands = x86_words(instruction["asm"])
        found = re.match(r"(0x[0-9a-f]+)", operands[0]) if mnemonic.startswith("call") and \
            operands else None
        after = instructions[at + 1]["addr"]
        if found and int(found.group(1), 16) in callees and after not in starts and \
                after not in targets:
            returns.add(after)
    for at, instruction in enumerate(instructions):
        start = instruction["addr"]
        if start not in starts and start not in returns:
            continue
        folded = []
        last = start
        # The registers that hold a pointer loaded from the frame on the
        # way, by their family: the frame pointer's name, the slot, its width.
        loaded = {}
        # The frame's bytes stored on the way so far, and whether a store
        # elsewhere came before: a slot loaded after either may not hold,
        # as the load reads it, what it held as the run began.
        stored = []
        elsewhere = False
        for following in instructions[at:]:
            pc = following["addr"]
            if pc != start and (pc in starts or pc in targets):
                break
            last = pc
            _, mnemonic, operands = x86_words(following["asm"])
            place = places.get(pc)
            if place is not None and place.base in FRAME_POINTERS and pc in framed and \
                    place.index is None and place.count is None:
                folded.append((pc, place))
                stored.append((place.displacement, place.displacement + place.size))
            elif place is not None:
                family = X86_FAMILIES.get("%" + (place.base or ""))
                if family in loaded and place.index is None and place.count is None:
                    folded.append((pc, Through(*loaded[family], place)))
                # A store through a pointer may be one into the frame's slots.
                elsewhere = True
            named = {X86_FAMILIES.get(operand) for operand in operands}
            slot = re.fullmatch(r"(-?(?:0x[0-9a-f]+|\d+))?\(%(rbp|ebp)\)", operands[0]) \
                if len(operands) == 2 and mnemonic in ("mov", "movq", "movl") else None
            if not (X86_KEEPS.match(mnemonic) and operands) or \
                    X86_STRINGS.fullmatch(mnemonic) or mnemonic.startswith("cmpxchg"):
                loaded = {}
            for family in named:
                loaded.pop(family, None)
            width = X86_WIDTHS.get(operands[-1]) if slot else None
            if width and pc in framed and operands[-1] in X86_FAMILIES and not elsewhere:
                offset = int(slot.group(1) or "0", 0)
                if not any(low < offset + width and offset < high for low, high in stored):
                    loaded[X86_FAMILIES[operands[-1]]] = (slot.group(2), offset, width)
            if X86_TRANSFERS.fullmatch(mnemonic):
                break
        if folded:
            runs[start if start in starts else ("return", start)] = (last, folded)
    return runs


class Through:
    """The place of a store through a pointer that its run loaded from the
    frame before it, as the pointer's bytes there tell it while the run
    starts: nothing on the way stores into that slot."""

    def __init__(self, frame, slot, width, place):
        self.frame = frame
        self.slot = slot
        self.width = width
        self.place = place

    def at(self, mask):
        held = (int(gdb.parse_and_eval("$" + self.frame)) + self.slot) & mask
        try:
            data = gdb.selected_inferior().read_memory(held, self.width).tobytes()
        except gdb.MemoryError:
            # The load before the store cannot read it either: no store.
            return None
        return (int.from_bytes(data, "little") + self.place.displacement) & mask, self.place.size


class Store(gdb.Breakpoint):
    """A breakpoint on one store instruction (or, with READS, one that
    reads): the place it writes (or reads) is taken note of, and the program
    goes on."""

    def __init__(self, pc, place, stores, reads=False):
        super().__init__(f"*{pc:#x}", internal=True)
        self.pc = pc
        self.place = place
        self.stores = stores
        self.reads = reads

    def stop(self):
        address, size = self.place.at(self.stores.mask)
        noted = self.stores.read if self.reads else self.stores.written
        noted.append((self.pc, address, size))
        return False


class Stores:
    """Every store instruction of the program's functions, each under a
    breakpoint; WRITTEN gathers the places written, for a step to take."""

    def __init__(self, architecture, functions, pointer_bytes, lines=None):
        self.written = []
        # The runs from a line's start whose stores into the frame are
        # noted as the program leaves that start (x86_runs), by the start;
        # the breakpoints of those stores, on only while the lines' are off;
        # the runs under way, each with its stores' places.
        self.lines = lines or {}
        self.runs = {}
        self.folded = []
        self.folded_stopping = False
        self.under_way = []
        # The stores of the prologues, by the first line's start they lead
        # to, and how often the program has come to each start.
        self.entries = {}
        self.arrivals = {}
        self.here = None
        # The runs that follow a call of the program's own function, by the
        # place it returns to; their stores' breakpoints, off while a call
        # drawn on the page, whose return the recorder's breakpoint stops
        # at, is to return there (WAITING, by the place); how often the
        # program has come back to each; those whose breakpoints may go
        # back on once the program is let go.
        self.returns = {}
        self.return_points = {}
        self.waiting = {}
        self.returned_count = {}
        self.settling = set()
        self.read = []
        self.mask = (1 << (8 * pointer_bytes)) - 1
        self.unread = []
        self.points = []
        self.architecture = architecture
        self.functions = functions
        self.wide = pointer_bytes == 8
        self.x86 = architecture.name().startswith("i386")
        self.sp = stack_pointer(architecture.name()) or "sp"
        # The reads are looked at from the first block the program gives
        # back on: before, none can be of a block given back.
        self.load_points = None
        self.loads_unread = []
        decode = decoder(architecture.name())
        wide = pointer_bytes == 8
        for start, end in functions:
            try:
                instructions = architecture.disassemble(start, end - 1)
            except gdb.error:
                self.unread.append(f"{start:#x}")
                continue
            data = literals(architecture.name(), instructions)
            places = {}
            for instruction in instructions:
                if instruction["addr"] in data:
                    continue
                if decode is None:
                    place = False
                else:
                    place = decode(instruction["asm"], instruction["addr"],
                                   instruction["length"], wide)
                if place is None:
                    continue
                if place is False:
                    self.unread.append(instruction["asm"])
                    continue
                places[instruction["addr"]] = place
            runs = {}
            if self.x86 and self.lines:
                runs = x86_runs(instructions, self.lines, frame_pointer_set(instructions),
                                places, {start for start, _ in functions})
            returns = {}
            for start, run in list(runs.items()):
                if isinstance(start, tuple):
                    del runs[start]
                if isinstance(start, tuple) and start[0] == "entry":
                    self.entries[start[1]] = run
                    self.arrivals[start[1]] = self.lines[start[1]].hit_count
                elif isinstance(start, tuple):
                    returns[start[1]] = run
            self.runs.update(runs)
            folded = {pc for _, stores in runs.values() for pc, _ in stores}
            folded.update(pc for start in self.entries for pc, _ in self.entries[start])
            after_call = {pc: start for start, (_, stores) in returns.items() for pc, _ in stores}
            for start in returns:
                self.returns[start] = returns[start]
                self.return_points[start] = []
                self.waiting[start] = 0
                self.returned_count[start] = 0
            for pc, place in places.items():
                point = Store(pc, place, self)
                self.points.append(point)
                if pc in folded:
                    point.enabled = False
                    self.folded.append(point)
                elif pc in after_call:
                    self.return_points[after_call[pc]].append(point)

    def take(self, pc):
        """The places written since the last call, as (address, size). The
        program stopped at PC: a store there, noted as the program arrived,
        has not run yet."""
        written, self.written = self.written, []
        if written and written[-1][0] == pc:
            self.written = [written.pop()]
        return [(address, size) for _, address, size in written] + self.settled(pc)

    def fold(self, on):
        """Whether the runs' stores are noted as the program leaves their
        start (on), or by their own breakpoints (off): while the lines'
        breakpoints are off, no run's start is seen."""
        self.folded_stopping = not on
        for point in self.folded:
            point.enabled = not on
        for start in self.returns:
            self.return_watch(start)

    def return_watch(self, start):
        """The breakpoints of the stores after the call that returns to
        START: on but while a return there is sure to stop the program, and
        the run its last return started is over. Whether they are on."""
        on = self.folded_stopping or self.waiting[start] == 0 and \
            not any(run[0] == start for run in self.under_way)
        for point in self.return_points[start]:
            if point.enabled != on:
                point.enabled = on
        return on

    def expect_return(self, start):
        """A call drawn on the page is to return to START, where the
        recorder's breakpoint on its return stops the program: the stores
        that follow are noted there (returned()). False where no run of
        such stores follows."""
        if start not in self.returns:
            return False
        self.waiting[start] += 1
        self.return_watch(start)
        return True

    def returned(self, start):
        """The call expect_return() was told of has returned to START, in
        the stop of a breakpoint: the run that follows is noted as the
        registers tell it now; its stores' breakpoints come back on, where
        no other call is to return there, only once the program is let go
        again (leaving()), past this run."""
        self.waiting[start] -= 1
        if not self.folded_stopping:
            self.note_run(start, self.returns[start])
        self.settling.add(start)

    def forget_return(self, start):
        """The call expect_return() was told of is gone without returning
        (a longjmp, an exception)."""
        self.waiting[start] -= 1
        self.settling.add(start)

    def arrivals_at(self, start):
        """How often the program has come to a run's start."""
        if start in self.returned_count:
            return self.returned_count[start]
        return self.lines[start].hit_count

    def note_run(self, start, run):
        """The program goes on from START, where a run starts: its stores'
        places, as its registers tell them now."""
        if start in self.returned_count:
            self.returned_count[start] += 1
        last, folded = run
        stack = self.selected_sp()
        places = [(store, *found) for store, found in
                  ((store, place.at(self.mask)) for store, place in folded) if found is not None]
        self.under_way.append([start, last, stack, self.arrivals_at(start), places])

    def leaving(self):
        """The program is about to go on from where it stopped: where that
        is the start of a run, its stores' places are noted, as its
        registers tell them now."""
        here, self.here = self.here, None
        for start in list(self.settling):
            if self.return_watch(start) or self.waiting[start]:
                self.settling.discard(start)
        if self.folded_stopping or not self.runs and not self.returns:
            return
        pc = self.selected_pc() if here is None else here
        run = self.runs.get(pc)
        if run is None and pc in self.returns and self.return_points[pc] and \
                not self.return_points[pc][0].enabled:
            # Stopped where a call returned to (the end of a finish), its
            # stores' breakpoints off: the run is noted from here.
            run = self.returns[pc]
        if run is not None:
            self.note_run(pc, run)

    def arrived(self):
        """The program stopped where it came to: at the start of a
        function's first line, by its own breakpoint, its prologue's stores
        into the frame have run, at the places its registers tell now."""
        self.here = None
        if self.folded_stopping or not self.entries and not self.runs:
            return
        pc = self.selected_pc()
        # Where the program goes on from, as leaving() asks.
        self.here = pc
        entry = self.entries.get(pc)
        if entry is None:
            return
        hits = self.lines[pc].hit_count
        if hits == self.arrivals[pc]:
            return
        self.arrivals[pc] = hits
        self.written += [(store, *place.at(self.mask)) for store, place in entry]

    # At a stop of the program's, where the frames are found in any case:
    # the selected frame's registers, read through the frame, cost a
    # fraction of an expression's evaluation, which a step asks for often.

    def selected_pc(self):
        return gdb.selected_frame().pc() & self.mask

    def selected_sp(self):
        return int(gdb.selected_frame().read_register(self.sp)) & self.mask

    def settled(self, pc):
        """The places the runs under way have written by now, as the program
        stopped at PC."""
        done = []
        for run in list(self.under_way):
            at = self.interrupted(pc, run)
            ran = [place for place in run[4] if at is None or place[0] < at]
            done += ran
            run[4] = run[4][len(ran):]
            if at is None or not run[4]:
                self.under_way.remove(run)
        return [(address, size) for _, address, size in done]

    def interrupted(self, pc, run):
        """Where a run under way stands, the program stopped at PC: None once
        it has run to its end. A handler of a signal may have stopped it
        midway and be running now, in a frame of its own."""
        start, last, stack, hits, _ = run
        if self.selected_sp() < stack:
            frame = gdb.newest_frame()
            while frame is not None:
                if frame.type() == gdb.SIGTRAMP_FRAME:
                    older = frame.older()
                    if older is not None and start <= older.pc() <= last:
                        return older.pc()
                    break
                if int(frame.read_register("sp")) & self.mask >= stack:
                    break
                frame = frame.older()
        # The program came to its start again: it has run on from there.
        if self.arrivals_at(start) != hits:
            return None
        return pc if start <= pc <= last else None

    def take_loads(self, pc):
        """The places read since the last call, as take() tells the stores."""
        read, self.read = self.read, []
        if read and read[-1][0] == pc:
            self.read = [read.pop()]
        return [(address, size) for _, address, size in read]

    def reads_known(self):
        """Whether every read of the program's own code can be told, on
        this machine."""
        return load_decoder(self.architecture.name()) is not None and not self.loads_unread

    def watch_loads(self):
        """A breakpoint on every instruction of the program's functions that
        reads memory, once."""
        if self.load_points is not None:
            return
        self.load_points = []
        decode = load_decoder(self.architecture.name())
        if decode is None:
            return
        for start, end in self.functions:
            try:
                instructions = self.architecture.disassemble(start, end - 1)
            except gdb.error:
                self.loads_unread.append(f"{start:#x}")
                continue
            data = literals(self.architecture.name(), instructions)
            framed = frame_pointer_set(instructions) if self.x86 else set()
            sp = stack_pointer(self.architecture.name())
            for instruction in instructions:
                if instruction["addr"] in data:
                    continue
                place = decode(instruction["asm"], instruction["addr"], instruction["length"],
                               self.wide)
                if place is None:
                    continue
                if place is False:
                    self.loads_unread.append(instruction["asm"])
                    continue
                # The reads are watched for those of a block given back: a
                # read of the function's own frame is never one, and a
                # stop at each would cost as much as a line's.
                if on_stack(place, instruction["addr"], framed, sp):
                    continue
                self.load_points.append(Store(instruction["addr"], place, self, reads=True))
