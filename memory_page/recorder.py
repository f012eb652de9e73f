# Records one run of a program for its memory page. gdb stops the program as
# main begins; the recorder then steps it a line at a time, into the
# functions compiled from the program's own source file and out of them,
# and at each step reads its memory (memory.py): every frame of those
# functions with its variables, the static storage, the heap blocks the
# program allocated, the string literals its pointers point at, and what it
# has written and read so far. When the program ends (by itself, or at a
# limit), the trace and the result are written, for memstep to make the page.
#
# It is gdb's own Python, run by gdb 13 or later. memstep runs it and writes
# its settings to a JSON file named by MEMSTEP_SETTINGS: the program, where
# the page and the result go, the machine's row and how it runs there, the
# program's arguments and input, and the limits.
#
# Natively and under qemu-user the program writes to a pseudo-terminal of
# the recorder's own, so that its output arrives as a learner's terminal
# shows it: a line at a time. Under wine it writes to a file: wine's console
# would turn a terminal's text into escape codes. Its standard input is a
# FIFO that the recorder fills a line at a time, when the program waits for
# one, as a learner would type it.
import fcntl
import json
import os
import pty
import re
import resource
import select
import shlex
import signal
import subprocess
import sys
import termios
import threading
import time
import traceback
import tty

import gdb

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults  # noqa: E402  (beside this file, found through sys.path)
import memory  # noqa: E402
import sandbox  # noqa: E402
import stores  # noqa: E402
import trace_format  # noqa: E402

# Each machine's registers for an allocation's first two arguments, and for
# its result, by gdb's name of the architecture (and the system, where the
# calling conventions differ): what the recorder reads at malloc's first
# instruction and after it returns.
REGISTERS = [
    (r"i386:x86-64", "Windows", ("$rcx", "$rdx"), "$rax"),
    (r"i386:x86-64", "Linux", ("$rdi", "$rsi"), "$rax"),
    (r"i386", None, ("*(unsigned int *)($esp + 4)", "*(unsigned int *)($esp + 8)"), "$eax"),
    (r"aarch64", None, ("$x0", "$x1"), "$x0"),
    (r"arm", None, ("$r0", "$r1"), "$r0"),
    (r"mips", None, ("$a0", "$a1"), "$v0"),
    (r"powerpc|rs6000", None, ("$r3", "$r4"), "$r3"),
    (r"s390", None, ("$r2", "$r3"), "$r2"),
    (r"riscv", None, ("$a0", "$a1"), "$a0"),
]

# The C library's allocation functions, and the name the page gives to each
# block's maker. C++'s new calls malloc, so its blocks are malloc's too, told
# apart by the frames above.
ALLOCATORS = ("malloc", "calloc", "realloc", "free")
NEW_NAMES = re.compile(r"operator new(\[\])?|_Zn[wa]")
# The si_code of a signal the kernel sent of itself, with no address.
SI_KERNEL = 0x80
# Each system's C library's function that reads a file.
READ_FUNCTIONS = {"Linux": "read", "Windows": "_read"}
# What else may stand between an allocation and the program's own frame, for
# a block the program owns: the C++ library making its objects' storage
# (std::string's, std::vector's), and the C functions that return a block
# for their caller to free.
FOR_THE_PROGRAM = re.compile(r"(operator new|_Zn[wa]|std::|__gnu_cxx::|__cxx|_ZN(St|9__gnu_cxx)|"
                             r"strn?dup$|__strn?dup$|getline$|getdelim$|v?asprintf$)")

# Output kept for the page, and the most of it a step shows; beyond, the
# page says it is cut. What comes after is read and dropped, a bounded piece
# at a time, so that the limits are looked at between pieces.
MOST_OUTPUT = trace_format.LIMITS["MOST_OUTPUT"]
MOST_READ = 1 << 18
# The most input kept: a line longer than that is given in pieces.
MOST_INPUT = 1 << 20
# The most processes the program may have at once in its sandbox, and the
# size of the files it may write.
MOST_PROCESSES = 64
MOST_FILE = 64 << 20

# The host's system call numbers of read and readv, by machine, to tell a
# program that waits in read() for its input from one that is busy; a 32-bit
# program (wine's, for win32) calls them by their 32-bit numbers.
READ_CALLS = {"x86_64": {0, 19, 3, 145}, "aarch64": {63, 65, 3, 145}, "riscv64": {63, 65},
              "i686": {3, 145}, "armv7l": {3, 145}, "ppc64le": {3, 145}, "s390x": {3, 145}}


# The signals that a program sends rather than meets, most often with a
# handler of its own.
PASSED_SIGNALS = ("SIGHUP", "SIGQUIT", "SIGUSR1", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM",
                  "SIGVTALRM", "SIGPROF", "SIGIO", "SIGPWR", "SIGCHLD", "SIGWINCH", "SIGURG")


MIPS_SIGNALS = {7: "SIGEMT", 10: "SIGBUS", 12: "SIGSYS", 16: "SIGUSR1", 17: "SIGUSR2",
                18: "SIGCHLD", 19: "SIGPWR", 20: "SIGWINCH", 21: "SIGURG", 22: "SIGIO",
                23: "SIGSTOP", 24: "SIGTSTP", 25: "SIGCONT", 26: "SIGTTIN", 27: "SIGTTOU",
                28: "SIGVTALRM", 29: "SIGPROF", 30: "SIGXCPU", 31: "SIGXFSZ"}


class Stopped(Exception):
    """The recording ends here: at a limit, or because the program ended."""


def load_settings():
    path = os.environ.get("MEMSTEP_SETTINGS")
    if not path:
        raise gdb.GdbError("memstep: the recorder is run by memstep (MEMSTEP_SETTINGS not set)")
    with open(path, encoding="utf-8") as file:
        return json.load(file)


class Output:
    """What the program writes to its standard output and error, and the
    lines of input it was given, in the order a terminal shows them."""

    def __init__(self, path=None):
        self.lock = threading.Lock()
        self.raw = b""
        self.segments = []
        self.handed = []
        self.size = 0
        self.cut = False
        if path is None:
            # The terminal side stays open to the end: the program's last
            # lines are still read after it has closed its own.
            self.reader, self.terminal = pty.openpty()
            tty.setraw(self.terminal)
            self.name = os.ttyname(self.terminal)
        else:
            self.terminal = None
            self.reader = os.open(path, os.O_RDONLY | os.O_CREAT, 0o600)
            self.name = path
        os.set_blocking(self.reader, False)

    def drain(self):
        """Takes in what the program has written, at most MOST_READ bytes at
        a time; call it with the lock."""
        read = 0
        while read < MOST_READ:
            try:
                chunk = os.read(self.reader, 65536)
            except (BlockingIOError, OSError):
                break
            if not chunk:
                break
            read += len(chunk)
            if not self.cut:
                self.raw += chunk
        # A character cut by a read stays until its last byte comes.
        text, keep = self.decoded(self.raw)
        self.raw = keep
        if self.terminal is None:
            text = text.replace("\r", "")
        self.add("out", text)

    @staticmethod
    def decoded(raw):
        for cut in range(0, min(4, len(raw)) + 1):
            try:
                return raw[:len(raw) - cut].decode("utf-8"), raw[len(raw) - cut:]
            except UnicodeDecodeError:
                continue
        return raw.decode("utf-8", errors="replace"), b""

    def add(self, kind, text):
        if not text or self.cut:
            return
        if self.size + len(text) > MOST_OUTPUT:
            text = text[:MOST_OUTPUT - self.size]
            self.cut = True
        self.size += len(text)
        if self.segments and self.segments[-1][0] == kind:
            self.segments[-1][1] += text
        else:
            self.segments.append([kind, text])

    def since_last(self):
        """What was added since the last call, each piece once: for a step."""
        with self.lock:
            self.drain()
            new = []
            for index, (kind, text) in enumerate(self.segments):
                already = self.handed[index] if index < len(self.handed) else 0
                if len(text) > already:
                    new.append([kind, text[already:]])
            self.handed = [len(text) for _, text in self.segments]
            return new

    def close(self):
        os.close(self.reader)
        if self.terminal is not None:
            os.close(self.terminal)


class Input:
    """The program's standard input: a FIFO that gets the next line of the
    input only when the program waits for it, as from a learner at a
    terminal; once every line is read, the end of the input. The lines come
    from a file, or from memstep's own standard input as they arrive there:
    a line that has not arrived is one the program waits for."""

    def __init__(self, work, source):
        self.path = os.path.join(work, "input.fifo")
        os.mkfifo(self.path, 0o600)
        # Our own reader lets the writer open at once; it never reads, but
        # tells how much of the last line is still unread.
        self.reader = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
        self.writer = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
        self.source = source
        self.pending = b""
        self.taken = 0
        self.ended = False
        self.closed = False
        self.inode = os.fstat(self.reader).st_ino

    def take(self):
        """Reads what has arrived of the input, up to MOST_INPUT in all."""
        while not self.ended and select.select([self.source], [], [], 0)[0]:
            try:
                chunk = os.read(self.source, min(65536, MOST_INPUT - self.taken))
            except OSError:
                chunk = b""
            self.taken += len(chunk)
            self.pending += chunk
            if not chunk or self.taken >= MOST_INPUT:
                self.ended = True

    def next_line(self):
        """The next whole line, the rest at the end, or None for now."""
        self.take()
        end = self.pending.find(b"\n")
        if end < 0 and not self.ended:
            return None
        cut = end + 1 if end >= 0 else len(self.pending)
        line, self.pending = self.pending[:cut], self.pending[cut:]
        return line

    def unread(self):
        size = bytearray(4)
        fcntl.ioctl(self.reader, termios.FIONREAD, size)
        return int.from_bytes(size, sys.byteorder)

    def feed(self):
        """The next line, or the end of the input: what was given. False
        while the next line has not arrived."""
        line = self.next_line()
        if line is None:
            return False
        if line:
            os.write(self.writer, line)
            return line.decode("utf-8", errors="replace")
        os.close(self.writer)
        self.closed = True
        return None

    def waiting_processes(self):
        """Whether a process that holds the FIFO open waits in read() on it."""
        call = READ_CALLS.get(os.uname().machine)
        found_reader = False
        for pid in os.listdir("/proc"):
            if not pid.isdigit() or int(pid) == os.getpid():
                continue
            descriptors = self.fifo_descriptors(pid)
            if not descriptors:
                continue
            found_reader = True
            try:
                threads = os.listdir(f"/proc/{pid}/task")
            except OSError:
                continue
            for thread in threads:
                try:
                    with open(f"/proc/{pid}/task/{thread}/syscall") as file:
                        fields = file.read().split()
                except OSError:
                    return None
                reading = len(fields) > 1 and fields[0].isdigit() and \
                    (call is None or int(fields[0]) in call)
                if reading and int(fields[1], 16) in descriptors:
                    return True
        return False if found_reader else None

    def fifo_descriptors(self, pid):
        found = set()
        try:
            names = os.listdir(f"/proc/{pid}/fd")
        except OSError:
            return found
        for name in names:
            try:
                if os.stat(f"/proc/{pid}/fd/{name}").st_ino == self.inode and \
                        os.readlink(f"/proc/{pid}/fd/{name}").startswith(self.path):
                    found.add(int(name))
            except OSError:
                continue
        return found

    def close(self):
        os.close(self.reader)
        os.close(self.source)
        if not self.closed:
            os.close(self.writer)


class Watchdog(threading.Thread):
    """While the program runs, keeps its output flowing, gives it its next
    line of input when it waits for one, and interrupts it at a limit: a line
    that takes too long, or the whole recording."""

    def __init__(self, recording):
        super().__init__(daemon=True)
        self.recording = recording
        self.running = threading.Event()
        self.done = False
        self.lock = threading.Lock()
        self.deadline = None
        self.fired = None
        self.waited = 0

    def start_step(self, deadline, reason):
        with self.lock:
            self.deadline = (deadline, reason)
            self.fired = None
            self.waited = 0
        self.running.set()

    def end_step(self):
        self.running.clear()
        with self.lock:
            self.deadline = None
            return self.fired

    def run(self):
        recording = self.recording
        while not self.done:
            if not self.running.wait(0.2):
                continue
            time.sleep(0.01)
            with recording.output.lock:
                recording.output.drain()
            self.give_input()
            with self.lock:
                if self.deadline is None or self.fired is not None:
                    continue
                if os.path.exists(recording.settings["stop"]):
                    self.fired = "interrupted"
                elif time.monotonic() > self.deadline[0]:
                    self.fired = self.deadline[1]
                elif len(processes(recording.settings["sandbox"])) > MOST_PROCESSES:
                    self.fired = "processes"
                    recording.end_others()
                elif recording.runner == "qemu-user" and \
                        resident(recording.program_pid) > recording.settings["memory"] << 20:
                    self.fired = "memory"
                if self.fired is not None:
                    recording.interrupt()

    def give_input(self):
        given = self.recording.input
        if given is None or given.closed or given.unread() > 0:
            self.waited = 0
            return
        waiting = given.waiting_processes()
        self.waited = self.waited + 1 if waiting else 0
        if self.waited < 3:
            return
        self.waited = 0
        output = self.recording.output
        with output.lock:
            output.drain()
            line = given.feed()
            if line:
                output.add("in", line)


def resident(pid):
    """The bytes of memory the process PID has in use."""
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8", errors="replace") as file:
            for line in file:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) << 10
    except (OSError, ValueError, IndexError):
        pass
    return 0


def processes(fenced):
    """The processes of the recording: in a sandbox, all that its PID
    namespace holds (its /proc is the namespace's own); without, memstep's
    descendants, the orphans it adopted among them."""
    if fenced:
        return [int(name) for name in os.listdir("/proc") if name.isdigit()]
    return sandbox.descendants(os.getppid())


def entry_point(name):
    """Where a function's first instruction is: its symbol's start, which
    may lie before where its debugging information says the function
    begins (Windows' DLLs start each with a few bytes to patch it by)."""
    address = int(gdb.parse_and_eval("&" + name).cast(gdb.lookup_type("long").pointer()))
    said = gdb.execute(f"info symbol {address:#x}", to_string=True)
    found = re.match(r"\S+ \+ (\d+) in ", said)
    return address - int(found.group(1)) if found else address


def limit(pid, settings):
    """The program's limits, set at its main (PID 0: this process, for the
    children it is about to start): the memory it may allocate, the size of
    a file it writes, no core file. gdb's own stay as they were. Under
    qemu-user the memory is watched instead (Watchdog): a limit on the data
    of qemu's process holds qemu's own too, which then hangs where it fails
    to allocate."""
    if pid is None:
        return
    limits = [(resource.RLIMIT_FSIZE, MOST_FILE), (resource.RLIMIT_CORE, 0)]
    if settings["runner"] != "qemu-user":
        limits.append((resource.RLIMIT_DATA, settings["memory"] << 20))
    for kind, most in limits:
        try:
            resource.prlimit(pid, kind, (most, most))
        except (OSError, ValueError):
            pass


def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as file:
            return int(file.read().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return 0


class Allocation(gdb.Breakpoint):
    """A breakpoint on the first instruction of one of the C library's
    allocation functions. None of them stops the program: free is taken note
    of at once, the others at their return (Returned), so that gdb's own
    step over a library's call that allocates (printf's buffer) goes on, and
    no frame inside the C library is ever unwound beyond its first."""

    def __init__(self, recording, name):
        super().__init__(f"*{entry_point(name):#x}", internal=True)
        self.recording = recording
        self.function = name

    def stop(self):
        recording = self.recording
        frame = gdb.selected_frame()
        caller = frame.older()
        if caller is None:
            return False
        back = caller.pc()
        # One allocation function calling another (realloc calling malloc)
        # is one allocation.
        chain = []
        while caller is not None and len(chain) < 64:
            name = caller.name() or ""
            if name in ALLOCATORS:
                return False
            if recording.memory.is_program(caller):
                break
            chain.append(name)
            caller = caller.older()
        first, second = (recording.register(frame, register) for register in recording.arguments)
        if self.function == "free":
            recording.memory.free_block(first, recording.faults.freeing(first))
            # The program's reads are looked at from its first block given
            # back on: the program stops here once, to set their breakpoints.
            return recording.stores.load_points is None and bool(recording.faults.gone)
        owner = "program" if caller is not None and all(
            FOR_THE_PROGRAM.match(name) for name in chain) else "library"
        by = self.function
        element = None
        for name in chain:
            if NEW_NAMES.match(name):
                by = "new[]" if "[]" in name or name.startswith("_Zna") else "new"
            made_for = memory.ALLOCATOR.match(name)
            if made_for and element is None:
                element = made_for.group(2)
        by = recording.faults.maker(by)
        if back not in recording.returns:
            recording.returns[back] = Returned(recording, back)
        stack = recording.register(frame, "$sp")
        recording.allocating.append((stack, self.function, first, second, owner, by, element))
        return False


class Exec(gdb.Breakpoint):
    """Under qemu-user, the C library's execve: the name the program gives
    the program it becomes. qemu hands the exec to the system and gdb loses
    the program, which may already have ended as the other one."""

    def __init__(self, recording):
        super().__init__(f"*{entry_point('execve'):#x}", internal=True)
        self.recording = recording

    def stop(self):
        recording = self.recording
        try:
            names = gdb.parse_and_eval(recording.arguments[1]).cast(
                gdb.lookup_type("char").pointer().pointer())
            recording.exec_name = os.path.basename(names.dereference().string(errors="replace"))
        except (gdb.error, gdb.MemoryError, UnicodeDecodeError):
            recording.exec_name = None
        return False


class Reading(gdb.Breakpoint):
    """A breakpoint on the first instruction of the C library's read, which
    stops the program only where the C library (scanf, fgets, getchar)
    reads its standard input: the recorder then flushes its output
    (Recording.flush_output)."""

    def __init__(self, recording, name):
        super().__init__(f"*{entry_point(name):#x}", internal=True)
        self.recording = recording

    def stop(self):
        recording = self.recording
        if int(gdb.parse_and_eval(recording.arguments[0])) != 0:
            return False
        caller = gdb.selected_frame().older()
        return caller is not None and not recording.memory.is_program(caller)


class Returned(gdb.Breakpoint):
    """Where an allocation function returns to: the block it made is taken
    note of, and the program goes on."""

    def __init__(self, recording, address):
        super().__init__(f"*{address:#x}", internal=True)
        self.recording = recording

    def stop(self):
        recording = self.recording
        # The same place reached by another call than the one pending, or
        # before it returns (a recursion), is passed by.
        if not recording.allocating or \
                int(gdb.parse_and_eval("$sp")) < recording.allocating[-1][0]:
            return False
        _, function, first, second, owner, by, element = recording.allocating.pop()
        recording.allocated(function, first, second, owner, by, element)
        return False


class Returning(gdb.FinishBreakpoint):
    """Where a call of the program's own function returns to: the value it
    returned, for the step of its return; the program goes on."""

    def __init__(self, frame, frame_id, memory_):
        super().__init__(frame, internal=True)
        self.frame_id = frame_id
        self.memory = memory_
        # The stores that follow the call are noted here, where the program
        # returns, with no stop of their own.
        self.back = frame.older().pc()
        self.expected = memory_.stores.expect_return(self.back)

    def stop(self):
        if self.expected:
            self.expected = False
            self.memory.stores.returned(self.back)
        value = self.return_value
        if value is not None:
            try:
                text = str(value)
            except (gdb.error, gdb.MemoryError):
                text = None
            if text is not None:
                self.memory.pending["returned"].append([self.frame_id, text[:200]])
        return False

    def out_of_scope(self):
        if self.expected:
            self.expected = False
            self.memory.stores.forget_return(self.back)


class Lines:
    """A breakpoint on the first instruction of each line of the program's
    own source, past each function's prologue, as gdb's step stops there;
    FUNCTIONS, where the program's functions lie. The breakpoints stay in
    the program between stops: under qemu each would otherwise be put back
    at every resume."""

    def __init__(self, symtab, source_lines):
        gdb.execute("set breakpoint always-inserted on")
        functions = {}
        places = {}
        for entry in symtab.linetable():
            if entry.line <= 0:
                continue
            block = gdb.block_for_pc(entry.pc)
            while block is not None and block.function is None:
                block = block.superblock
            if block is None:
                continue
            functions[block.start] = block.end
            places[entry.pc] = (entry.line, block.start)
        self.functions = sorted(functions.items())
        starts = {pc: line for pc, (line, _) in places.items() if pc in functions}
        # The line a function opens on, with no statement of its own ("{"),
        # holds code of the machine's own upkeep on some rows only (a stack
        # protector's check): no step stops there.
        self.openings = {line for line in starts.values()
                         if line > len(source_lines) or ";" not in source_lines[line - 1]}
        self.pcs = {pc for pc, (line, start) in places.items()
                    if pc not in functions and not (line == starts.get(start) and
                                                    line in self.openings)}
        self.points = [gdb.Breakpoint(f"*{pc:#x}", internal=True) for pc in sorted(self.pcs)]
        self.by_pc = dict(zip(sorted(self.pcs), self.points))

    def enable(self, on):
        for point in self.points:
            point.enabled = on


class Recording:
    def __init__(self, settings):
        self.settings = settings
        self.steps = []
        self.output = None
        self.input = None
        self.exit_codes = []
        self.stop_event = None
        # The allocations under way, innermost last, and where each returns to.
        self.allocating = []
        self.returns = {}
        # The breakpoint where the C library reads the program's input.
        self.reading = None
        self.went_deeper = False
        self.ended = None
        self.limit = None
        self.program_pid = None
        self.killed_by = None
        self.new_program = None
        self.exec_name = None
        self.runner = settings["runner"]
        self.started = time.monotonic()
        self.watchdog = Watchdog(self)

    # Starting the program, stopped at main, on each kind of machine.

    def start(self):
        settings = self.settings
        work = settings["work"]
        gdb.Breakpoint("main", internal=True, temporary=True)
        if self.runner == "wine":
            self.output = Output(os.path.join(work, "program.out"))
        else:
            self.output = Output()
        stdin = os.devnull
        if settings["input_fd"] is not None:
            self.input = Input(work, settings["input_fd"])
        elif settings["input"] is not None:
            self.input = Input(work, os.open(settings["input"], os.O_RDONLY))
        if self.input is not None:
            stdin = self.input.path
        if self.runner == "native":
            # gdb has the program's arguments from its own command line, and
            # quotes each for the shell that starts the program; the input
            # is redirected by a wrapper of a path of memstep's own. Nothing
            # the learner named is ever part of a command to gdb: the
            # program runs in gdb's own folder, the learner's.
            wrapper = os.path.join(work, "start")
            with open(wrapper, "w", encoding="utf-8") as file:
                file.write(f'#!/bin/sh\nexec "$@" < {shlex.quote(stdin)}\n')
            os.chmod(wrapper, 0o700)
            gdb.execute("set startup-with-shell on")
            gdb.execute("set exec-wrapper " + wrapper)
            gdb.execute("set inferior-tty " + self.output.name)
            gdb.execute("unset environment MEMSTEP_SETTINGS")
            gdb.execute("unset environment LINES")
            gdb.execute("unset environment COLUMNS")
            for name, value in settings["restore"].items():
                if value is None:
                    gdb.execute("unset environment " + name)
                else:
                    gdb.execute(f"set environment {name}={value}")
            gdb.execute("run", to_string=True)
            self.program_pid = gdb.selected_inferior().pid
            limit(self.program_pid, settings)
        elif self.runner == "qemu-user":
            self.start_under_qemu(stdin)
            limit(self.program_pid, settings)
        else:
            self.start_under_wine(stdin)

    def end_others(self):
        """Ends every process of the recording but gdb, the program and
        those that hold them: a fork that never stops, at its limit."""
        kept = {self.program_pid, getattr(self, "emulator", None) and self.emulator.pid}
        pid = os.getpid()
        while pid > 0:
            kept.add(pid)
            pid = parent_of(pid)
        for pid in processes(self.settings["sandbox"]):
            if pid not in kept and parent_of(pid) != 0:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass

    def environment(self):
        """The program's environment: memstep's, as the learner's was."""
        environment = dict(os.environ)
        environment.pop("MEMSTEP_SETTINGS", None)
        for name, value in self.settings["restore"].items():
            environment.pop(name, None)
            if value is not None:
                environment[name] = value
        return environment

    def start_under_qemu(self, stdin):
        # qemu binds the socket by a path relative to its folder: a full
        # path over about 107 bytes would be cut silently. Waiting for gdb,
        # it ignores SIGTERM: if gdb never comes, only SIGKILL ends it.
        settings = self.settings
        work = settings["work"]
        self.emulator = subprocess.Popen(
            ["timeout", "-s", "KILL", str(int(settings["total_seconds"]) + 30), settings["qemu"],
             "-g", os.path.join(work, "gdb.sock"), "-L", settings["sysroot"],
             "-E", "LD_LIBRARY_PATH=/lib", settings["program"], *settings["arguments"]],
            stdin=open(stdin, "rb"), stdout=self.output.terminal,
            stderr=self.output.terminal, env=self.environment(), start_new_session=True)
        gdb.execute("set sysroot " + settings["sysroot"])

        # The socket is there a moment before qemu listens on it.
        def connected():
            try:
                gdb.execute("target remote " + os.path.join(work, "gdb.sock"), to_string=True)
                return True
            except gdb.error:
                return False

        self.wait_for(connected)
        gdb.execute("continue", to_string=True)
        self.program_pid = self.qemu_pid()
        if len(gdb.objfiles()) == 1:
            self.load_libraries()

    def load_libraries(self):
        """gdb finds no shared library in some emulated programs (i386's):
        the C library's functions are then found where qemu mapped its
        files. qemu keeps the program's addresses at a shift from its own,
        told by where it mapped the dynamic loader and where the program
        was told it is (AT_BASE)."""
        sysroot = os.path.join(self.settings["sysroot"], "")
        try:
            said = gdb.execute("info auxv", to_string=True)
            loader = int(re.search(r"^\S+\s+AT_BASE\s.*\s(0x[0-9a-f]+)$", said, re.M).group(1), 16)
            with open(f"/proc/{self.program_pid}/maps", encoding="utf-8",
                      errors="replace") as file:
                fields = [line.split(None, 5) for line in file]
        except (gdb.error, AttributeError, OSError):
            return
        files = [(int(field[0].split("-")[0], 16), field[5].strip()) for field in fields
                 if len(field) == 6 and field[2] == "00000000" and field[5].startswith(sysroot)]
        shifts = [start - loader for start, path in files
                  if os.path.basename(path).startswith("ld")]
        if not shifts:
            return
        for start, path in files:
            try:
                gdb.execute(f"add-symbol-file {shlex.quote(path)} -o {start - shifts[0]:#x}",
                            to_string=True)
            except gdb.error:
                pass

    def qemu_pid(self):
        # timeout's child is qemu itself.
        try:
            with open(f"/proc/{self.emulator.pid}/task/{self.emulator.pid}/children") as file:
                return int(file.read().split()[0])
        except (OSError, IndexError, ValueError):
            return None

    def start_under_wine(self, stdin):
        # gdb reads the Windows libraries it is shown through the prefix's drive C.
        settings = self.settings
        work = settings["work"]
        prefix = settings["wine_prefix"]
        os.mkdir(os.path.join(work, "sysroot"))
        os.symlink(os.path.join(prefix, "drive_c"), os.path.join(work, "sysroot", "C"))
        log = os.path.join(work, "gdbserver.err")
        environment = dict(self.environment(), WINEPREFIX=prefix, WINEDEBUG="-all")
        program = settings["program"]
        self.emulator = subprocess.Popen(
            [settings["wine"], settings["gdbserver"], "localhost:0", program,
             *settings["arguments"]],
            env=environment, stdin=open(stdin, "rb"), stdout=open(self.output.name, "wb"),
            stderr=open(log, "wb"), start_new_session=True,
            preexec_fn=lambda: limit(0, settings))

        # gdbserver picks a free port and says which.
        def port():
            with open(log, "rb") as text:
                found = re.search(rb"Listening on port (\d+)", text.read())
            return found and found.group(1).decode()

        self.wait_for(port, seconds=60)
        gdb.execute("set sysroot " + os.path.join(work, "sysroot"))
        gdb.execute("target remote localhost:" + port(), to_string=True)
        gdb.execute("continue", to_string=True)

    def wait_for(self, condition, seconds=20):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline or (self.emulator.poll() is not None):
                raise Failure("emulator")
            time.sleep(0.02)

    def interrupt(self):
        """Stops the running program, from the watchdog's thread."""
        try:
            if self.runner == "wine" or self.program_pid is None:
                # gdb hands its own interrupt on to gdbserver.
                os.kill(os.getpid(), signal.SIGINT)
            else:
                os.kill(self.program_pid, signal.SIGINT)
        except OSError:
            pass

    # Running the program a little, and telling what stopped it.

    def on_stop(self, event):
        self.stop_event = event

    def on_exit(self, event):
        self.exit_codes.append(getattr(event, "exit_code", None))
        if getattr(event, "exit_code", None) is None:
            try:
                self.killed_by = self.signal_name(int(gdb.parse_and_eval("$_exitsignal")))
            except (gdb.error, RuntimeError, ValueError):
                pass

    def signal_name(self, number):
        """The name of the target's signal NUMBER: Linux numbers them alike
        on every row of the table but MIPS."""
        if self.architecture_name.startswith("mips") and number in MIPS_SIGNALS:
            return MIPS_SIGNALS[number]
        try:
            return signal.Signals(number).name
        except ValueError:
            return f"SIG{number}"

    def running(self):
        return bool(gdb.selected_inferior().threads())

    def watch_line(self, since):
        """The watchdog looks on while the program runs: a line (begun at
        SINCE) may take line_seconds, the recording total_seconds."""
        settings = self.settings
        line_deadline = (since or time.monotonic()) + settings["line_seconds"]
        total_deadline = self.started + settings["total_seconds"]
        if line_deadline < total_deadline:
            self.watchdog.start_step(line_deadline, "line")
        else:
            self.watchdog.start_step(total_deadline, "total")

    def resume(self, command, since=None):
        """Runs one gdb command that lets the program run, under the
        watchdog (watch_line)."""
        self.watch_line(since)
        self.stop_event = None
        if getattr(self, "stores", None) is not None:
            self.stores.leaving()
        if getattr(self, "memory", None) is not None:
            self.memory.moved()
        try:
            gdb.execute(command, to_string=True)
        except (gdb.error, KeyboardInterrupt) as error:
            fired = self.watchdog.end_step()
            if fired or not self.running():
                if fired:
                    raise Stopped(fired) from None
                raise Stopped("ended") from None
            self.after_exec()
            raise Failure("gdb", str(error)) from None
        fired = self.watchdog.end_step()
        if fired:
            raise Stopped(fired)
        if not self.running():
            raise Stopped("ended")
        self.after_exec()
        if getattr(self, "stores", None) is not None:
            self.stores.arrived()
        event = self.stop_event
        if self.reading is not None and self.reading in getattr(event, "breakpoints", ()):
            self.flush_output(since)
            return
        # A trap is gdb's own, told as a stop of no cause, where the program
        # ran on by itself.
        trapped = command == "continue" and type(event) is gdb.StopEvent
        if trapped or isinstance(event, gdb.SignalEvent):
            name = getattr(event, "stop_signal", "SIGTRAP")
            if name == "SIGTRAP":
                name = self.trap_signal()
                if name is None:
                    return
            elif self.handles(name):
                # Passed on as gdb resumes the program: its handler runs.
                return
            self.signal = name
            raise Stopped("signal")

    def flush_output(self, since):
        """The C library is about to read the program's standard input:
        what the program wrote to its standard output is flushed first, as
        the C library itself does where that input is a terminal, so that
        the page shows a prompt before the input that answers it."""
        self.watch_line(since)
        self.memory.moved()
        try:
            gdb.execute(f"call (int) fflush({self.standard_output()})", to_string=True)
        except gdb.error:
            pass
        fired = self.watchdog.end_step()
        if fired:
            raise Stopped(fired)
        if not self.running():
            raise Stopped("ended")

    def standard_output(self):
        """The program's stdout, as fflush takes it: the C library's
        variable, or msvcrt's second FILE (of 32 bytes in a 32-bit program,
        48 in a 64-bit one), which its headers reach through __iob_func."""
        if self.settings["system"] == "Windows":
            return f"(char *) __iob_func() + {32 if self.pointer_bytes == 4 else 48}"
        return "*(void **) &stdout"

    def trap_signal(self):
        """MIPS divides by zero with a trap of code 7, which Linux gives the
        program as SIGFPE (qemu-user as SIGTRAP)."""
        if not self.architecture_name.startswith("mips"):
            return None
        try:
            text = self.architecture.disassemble(gdb.newest_frame().pc())[0]["asm"]
        except (gdb.error, IndexError):
            return None
        if re.match(r"(t(eq|ne|ge|geu|lt|ltu)\s.*,|break\s+)0x7$", text.strip()):
            return "SIGFPE"
        return None

    def after_exec(self):
        """The program replaced itself (exec): what runs now is another, and
        the breakpoints set in the first cannot be put back."""
        now = gdb.current_progspace().filename
        if now != self.program_file:
            # By the name the program gave it (sh), not the file it resolves
            # to (dash).
            try:
                with open(f"/proc/{self.program_pid}/cmdline", "rb") as file:
                    now = os.fsdecode(file.read().split(b"\0")[0]) or now
            except OSError:
                pass
            self.new_program = os.path.basename(now or "?")
            raise Stopped("exec")

    def replaced_by(self):
        """The name of the program that the emulated one became, if it is
        still there to be seen, or None."""
        try:
            if os.path.basename(os.readlink(f"/proc/{self.program_pid}/exe")).startswith("qemu-"):
                return None
            with open(f"/proc/{self.program_pid}/cmdline", "rb") as file:
                return os.path.basename(os.fsdecode(file.read().split(b"\0")[0])) or None
        except (OSError, TypeError):
            return None

    def handles(self, name):
        """Whether the program has a handler for the signal NAME, or ignores
        it, so that it goes on: natively, as its /proc says; elsewhere, for
        the signals that do not stop the recording (SIGINT among them) only,
        which the end of the program tells when it ends by one."""
        if self.settings["system"] != "Linux":
            return False
        if self.runner != "native":
            return name == "SIGINT"
        number = getattr(signal, name, None)
        try:
            with open(f"/proc/{self.program_pid}/status", encoding="ascii") as file:
                fields = dict(line.split(":", 1) for line in file if ":" in line)
        except OSError:
            return False
        if number is None:
            return False
        taken = int(fields.get("SigCgt", "0"), 16) | int(fields.get("SigIgn", "0"), 16)
        return bool(taken >> (number - 1) & 1)

    def register(self, frame, expression):
        """The value of EXPRESSION in FRAME, the innermost: a register read
        through the frame already found, where it names one, at a fraction of
        an expression's cost; an argument on i386's stack as an expression."""
        if re.fullmatch(r"\$\w+", expression):
            name = self.stack_pointer if expression == "$sp" else expression[1:]
            return int(frame.read_register(name))
        return int(gdb.parse_and_eval(expression))

    def allocated(self, function, first, second, owner, by, element):
        """An allocation function has returned: its block."""
        mask = (1 << (8 * self.pointer_bytes)) - 1
        address = int(gdb.parse_and_eval(self.result_register)) & mask
        if address == 0:
            return
        memory_ = self.memory
        if function == "malloc":
            memory_.add_block(address, first, by, owner, zeroed=False, element=element)
        elif function == "calloc":
            memory_.add_block(address, first * second, by, owner, zeroed=True)
        elif function == "realloc":
            if first == address:
                memory_.resize_block(address, second)
            else:
                memory_.move_block(first, address, second, by, owner)

    def watched_stores(self, event):
        """At an access watchpoint: a store ends the watch, a read before any
        store is taken note of, as the fault it is. gdb names one watchpoint
        of those that a store of many bytes set off: the others are told by
        their bytes."""
        hit = {point.number for point in getattr(event, "breakpoints", []) if point.is_valid()}
        if not hit.intersection(self.watches.pieces):
            return
        pc = gdb.newest_frame().pc()
        for number, (_, object_id, offset, size, _) in list(self.watches.pieces.items()):
            entry = self.memory.objects[object_id]
            now = self.memory.read(int(entry["address"], 16) + offset, size)
            before = self.memory.last.get(object_id, b"")[offset:offset + size]
            if now != before:
                wrote = True
            elif number in hit:
                wrote = memory.Store.is_write(self.architecture, pc)
            else:
                continue
            if wrote is False:
                read = [object_id, offset, size]
                if read not in self.memory.pending["unset_reads"]:
                    self.memory.pending["unset_reads"].append(read)
                continue
            if wrote:
                self.memory.pending["stored"].append([object_id, offset, size])
            elif not self.stores.unread:
                # A library's access that cannot be told a store or a read:
                # the program's own stores are known all the same.
                pass
            else:
                entry["unwatched"] = True
            self.watches.drop(number)

    def drawn_frame(self):
        """The innermost frame drawn on the page, and its line."""
        frames = self.memory.program_frames()[:self.settings["depth"]]
        return frames[-1] if frames else None

    def step(self):
        """Runs the program on to the next line of the drawn frames: into a
        function of the program's own, out of one, or to the next line of the
        same. The program runs freely between the breakpoints on its own
        lines (Lines): nothing is stepped inside a library, and a library's
        call back into the program (qsort's comparator) stops at its line.
        Whatever stops it on the way (a watched store, a signal it handles)
        is dealt with, and the line goes on."""
        start = self.drawn_frame()
        start_key = self.memory.frame_key(start)
        start_line = start.find_sal().line
        since = time.monotonic()
        while True:
            if self.stores.load_points is None and self.faults.gone:
                self.stores.watch_loads()
            self.resume("continue", since)
            event = self.stop_event
            if isinstance(event, gdb.BreakpointEvent):
                self.watched_stores(event)
            frame = gdb.newest_frame()
            if frame.pc() == self.main_returns:
                return "returned"
            if not self.memory.is_program(frame):
                continue
            frames = self.memory.program_frames()
            if not frames or frames[0].name() != "main":
                # A call back from a library whose frames do not unwind
                # (under qemu): it is left as one piece of the line.
                continue
            drawn = frames[:self.settings["depth"]][-1]
            if frame != drawn:
                # A call deeper than is drawn: out of it, back to the line
                # that called it, with no stop on its lines.
                self.went_deeper = True
                inner = frame
                while inner.older() is not None and inner.older() != drawn:
                    inner = inner.older()
                inner.select()
                self.lines.enable(False)
                self.stores.fold(False)
                try:
                    self.resume("finish", since)
                finally:
                    self.lines.enable(True)
                    self.stores.fold(True)
                frame = gdb.newest_frame()
                if frame != drawn:
                    continue
            sal = frame.find_sal()
            key = self.memory.frame_key(frame)
            elsewhere = sal.line != start_line or key != start_key
            # Back in a caller, on the rest of the line that made the call
            # (the store of what it returned): the line goes on, as with
            # gdb's own step.
            returned = key != start_key and self.calling.get(key) == sal.line
            # Only where a line's breakpoint is: a watch that stops the
            # program just after a store may leave it at the start of a
            # line that is no step (a constructor's opening line).
            if frame.pc() in self.lines.pcs and elsewhere and not returned:
                return "stepped"

    def snapshot(self, ran_line, ran_frame, lost=False):
        """The step that ends here. LOST: the program stopped inside a
        library whose frames do not unwind, on the line it was running; its
        frames are taken to be those of that line."""
        memory_ = self.memory
        if lost:
            stack = [frame_id for _, frame_id in memory_.stack]
            step = {"line": self.steps[-1]["line"]}
        else:
            stack = memory_.follow_frames(ran_line, ran_frame)
            frame = self.drawn_frame()
            # The innermost frame, the line that ran, a call or a return:
            # the page tells each from the frames drawn and the line before.
            step = {"line": frame.find_sal().line if frame is not None else None}
        if stack != self.last_stack:
            step["stack"] = stack
            self.last_stack = stack
        # A call deeper than the frames drawn ran within this step.
        if memory_.deeper or self.went_deeper:
            step["deeper"] = True
        self.went_deeper = False
        step.update(memory_.changes())
        if not lost:
            self.expect_next(step["line"])
        output = self.output.since_last()
        if output:
            step["output"] = output
        self.steps.append(step)

    def expect_next(self, line):
        """What the line about to run names as its destinations."""
        frame = self.drawn_frame()
        lines = self.memory.source_lines
        text = lines[line - 1] if line is not None and 0 < line <= len(lines) else ""
        self.faults.expect(frame, line, text)

    def record(self):
        settings = self.settings
        gdb.events.stop.connect(self.on_stop)
        gdb.events.exited.connect(self.on_exit)
        # gdb learns that the program stopped from SIGCHLD, which its main
        # thread waits for: a thread of ours must never take it. The
        # watchdog starts, and stays, with every signal blocked.
        mask = signal.pthread_sigmask(signal.SIG_BLOCK, signal.valid_signals())
        try:
            self.watchdog.start()
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, mask)
        self.start()
        self.program_file = gdb.current_progspace().filename
        frame = gdb.selected_frame()
        if frame.name() != "main":
            raise Failure("no-main")
        symtab = frame.find_sal().symtab
        if symtab is None:
            raise Failure("no-debug-info")
        with open(symtab.fullname(), encoding="utf-8", errors="replace") as file:
            self.source = file.read()
        # Kept as words: a program that replaces itself takes its symbols along.
        self.source_name = os.path.basename(symtab.filename)
        self.compiler = getattr(symtab, "producer", None)
        self.architecture_name = frame.architecture().name()
        self.architecture = frame.architecture()
        self.stack_pointer = stores.stack_pointer(self.architecture_name) or "sp"
        self.pointer_bytes = gdb.lookup_type("char").pointer().sizeof
        endian = gdb.execute("show endian", to_string=True)
        self.byte_order = "big" if "big endian" in endian else "little"
        name = self.architecture_name
        for pattern, system, arguments, result in REGISTERS:
            if re.match(pattern, name) and system in (None, settings["system"]):
                self.arguments, self.result_register = arguments, result
                break
        else:
            raise Failure("architecture", name)
        # Access watchpoints tell a store of the bytes already there: x86's
        # debug registers, natively and under wine; qemu-user has none.
        self.watches = memory.Watches(self.runner != "qemu-user" and name.startswith("i386"),
                                      self.pointer_bytes)
        self.memory = memory.Memory(symtab, self.source, self.byte_order, self.pointer_bytes,
                                    settings["depth"], self.watches)
        self.faults = faults.Faults(self.memory, name, settings["system"], self.pointer_bytes)
        self.memory.faults = self.faults
        self.memory.add_arguments(frame)
        for function in ALLOCATORS:
            try:
                Allocation(self, function)
            except (gdb.error, RuntimeError):
                pass
        faults.watch_calls(self.faults, self.memory, entry_point)
        if self.runner == "qemu-user":
            try:
                Exec(self)
            except (gdb.error, RuntimeError):
                pass
        if self.input is not None:
            # A function gdb calls is taken back where a signal stops it.
            gdb.execute("set unwindonsignal on")
            try:
                self.reading = Reading(self, READ_FUNCTIONS[settings["system"]])
            except (gdb.error, RuntimeError):
                pass
        if settings["system"] == "Linux":
            # A signal that the program sends itself, or that a process it
            # started sends it, is the program's: passed on as it comes, it
            # runs the program's handler, is ignored, or ends the program.
            # SIGINT still stops it, as the watchdog's interrupt.
            gdb.execute("handle " + " ".join(PASSED_SIGNALS) + " nostop noprint pass",
                        to_string=True)
            gdb.execute("handle SIGINT stop print pass", to_string=True)
            if self.runner == "native":
                gdb.execute("catch exec", to_string=True)
        # Where main returns to: stepping out of main would run on to the
        # end of the program, with no line of its own to stop at.
        gdb.execute("set backtrace past-main on")
        caller = gdb.selected_frame().older()
        self.main_returns = None
        if caller is not None:
            self.main_returns = caller.pc()
            gdb.Breakpoint(f"*{caller.pc():#x}", internal=True)
        gdb.execute("set backtrace past-main off")
        self.lines = Lines(symtab, self.source.split("\n"))
        if gdb.selected_frame().find_sal().line in self.lines.openings:
            self.resume("continue")
        self.stores = stores.Stores(self.architecture, self.lines.functions, self.pointer_bytes,
                                    self.lines.by_pc)
        self.memory.stores = self.stores
        self.last_stack = None
        self.snapshot(None, None)
        # The line each frame is on, by its key, as it called the next.
        self.calling = {}
        try:
            while True:
                if len(self.steps) >= settings["steps"]:
                    raise Stopped("steps")
                ran_frame = self.memory.stack[-1][1]
                ran_line = self.steps[-1]["line"]
                # Where each frame was as it called the next.
                self.calling[self.memory.stack[-1][0]] = ran_line
                before = [key for key, _ in self.memory.stack]
                frame_ids = {key: frame_id for key, frame_id in self.memory.stack}
                if self.step() == "returned":
                    self.snapshot(ran_line, ran_frame)
                    self.finish_run()
                    break
                after = [self.memory.frame_key(frame)
                         for frame in self.memory.program_frames()[:settings["depth"]]]
                if after[-1] not in before:
                    # A call has not run its caller's line yet.
                    ran_line = ran_frame = None
                elif after[-1] != before[-1]:
                    # A return: the caller's line, which made the call, has
                    # now run (int n = none();).
                    ran_frame = frame_ids[after[-1]]
                    ran_line = self.calling.get(after[-1])
                self.snapshot(ran_line, ran_frame)
                if after[-1] not in before:
                    self.watch_return()
        except Stopped as stopped:
            self.stopped(stopped.args[0])
        self.watchdog.done = True

    def watch_return(self):
        """The call just made, drawn as the innermost frame: what it returns
        is told on the step it returns at."""
        frame = self.drawn_frame()
        if frame is None or not self.memory.stack:
            return
        try:
            Returning(frame, self.memory.stack[-1][1], self.memory)
        except (gdb.error, ValueError, RuntimeError):
            # A frame gdb cannot finish (no caller it can tell) returns
            # unseen: the page says only that it returned.
            pass

    def finish_run(self):
        """main has returned: the program ends by itself, its exit handlers
        and the flush of its output included."""
        self.watches.drop_all()
        for point in gdb.breakpoints():
            point.delete()
        try:
            while self.running():
                self.resume("continue")
        except Stopped as stopped:
            if stopped.args[0] != "ended":
                self.stopped(stopped.args[0])
                return
        self.end(self.exit_end(self.steps[-1]["line"]), new_step=False)

    def exit_end(self, line):
        """How a program that ended by itself ended. qemu-user hands an exec
        to the system, and gdb's connection ends with no status: the process
        runs on as another program, or has already ended as one."""
        status = self.exit_status()
        if status is not None or self.runner != "qemu-user":
            return {"how": "exit", "status": status}
        self.new_program = self.replaced_by() or self.exec_name
        if self.new_program:
            return {"how": "exec", "program": self.new_program, "line": line}
        return {"how": "lost", "line": line}

    def exit_status(self):
        return self.exit_codes[-1] if self.exit_codes else None

    def stopped(self, reason):
        """The recording ends before main returned: the program ended (by
        exit, or by a signal), or a limit was reached."""
        line = self.steps[-1]["line"] if self.steps else None
        if reason == "ended" and self.killed_by:
            # A signal that gdb passes on as it comes ended the program.
            self.end({"how": "signal", "signal": self.killed_by, "line": line}, at=line)
        elif reason == "ended":
            ended = self.exit_end(line)
            self.end(ended, at=line if ended["how"] != "exit" else None)
        elif reason == "exec":
            self.kill()
            self.end({"how": "exec", "program": self.new_program, "line": line}, at=line)
        elif reason == "signal":
            lost = self.drawn_frame() is None
            ended = self.signal_end()
            if lost:
                ended["line"] = line
            # The state as the program stopped: where it was, what it held.
            # The line it stopped on has not run: what it declares is not
            # declared yet.
            self.snapshot(None, None, lost)
            self.steps[-1]["at"] = self.steps[-1]["line"]
            self.steps[-1]["line"] = None
            self.kill()
            self.end(ended, new_step=False)
        else:
            self.limit = reason
            ended = {"how": "limit", "limit": reason}
            if reason == "processes":
                ended["processes"] = MOST_PROCESSES
            elif reason == "memory":
                ended["memory"] = self.settings["memory"]
            self.kill()
            if reason == "steps":
                self.end(ended, new_step=False)
            else:
                ended["line"] = line
                self.end(ended, at=line)

    def end(self, ended, at=None, new_step=True):
        """The last step: the program has ended, on AT where it stopped
        midway, and what it wrote since."""
        self.ended = ended
        if new_step:
            self.steps.append({"line": None, "at": at} if at is not None else {"line": None})
        output = self.output.since_last()
        # What qemu says of itself as gdb kills the program is not the program's.
        output = [[kind, re.sub(r"qemu-\S+: QEMU: Terminated via GDBstub\r?\n", "", text)]
                  for kind, text in output]
        output = [[kind, text] for kind, text in output if text]
        if output:
            last = self.steps[-1].setdefault("output", [])
            for kind, text in output:
                if last and last[-1][0] == kind:
                    last[-1][1] += text
                else:
                    last.append([kind, text])

    def signal_end(self):
        ended = {"how": "signal", "signal": self.signal}
        if self.settings["system"] == "Windows":
            ended["how"] = "exception"
        try:
            info = gdb.parse_and_eval("$_siginfo")
            if self.settings["system"] == "Windows":
                ended["exception"] = str(info["ExceptionCode"])
                if str(info["ExceptionCode"]) == "ACCESS_VIOLATION":
                    ended["address"] = memory.hex_address(
                        int(info["AccessViolationInformation"]["Address"]))
            elif self.signal in ("SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL"):
                if int(info["si_code"]) == SI_KERNEL:
                    # A fault the kernel gives no address for: an address
                    # the machine cannot use at all (x86-64's non-canonical
                    # ones, as leftover bytes 0x4444... are).
                    ended["address_unknown"] = True
                else:
                    address = int(info["_sifields"]["_sigfault"]["si_addr"])
                    ended["address"] = memory.hex_address(address)
        except (gdb.error, RuntimeError):
            pass
        frame = self.drawn_frame()
        if frame is not None:
            ended["line"] = frame.find_sal().line
        return ended

    def kill(self):
        try:
            if self.running():
                gdb.execute("kill", to_string=True)
        except gdb.error:
            pass
        if self.runner == "qemu-user":
            # qemu writes its word on the kill in pieces after gdb's kill has
            # returned: read only once it has gone, it is dropped whole.
            try:
                self.emulator.wait(timeout=2)
            except (AttributeError, subprocess.TimeoutExpired):
                pass

    def stores_known(self):
        return self.watches.usable or bool(getattr(self, "stores", None)) and \
            not self.stores.unread

    def trace(self):
        settings = self.settings
        machine = {
            "row": settings["row"],
            "architecture": self.architecture_name,
            "system": settings["system"],
            "pointer_bytes": self.pointer_bytes,
            "byte_order": self.byte_order,
            "compiler": self.compiler,
            "runner": self.runner,
        }
        limits = {key: settings[key] for key in ("steps", "line_seconds", "total_seconds", "depth")}
        # The most bytes of one object that the trace keeps, as the page says.
        limits["bytes"] = memory.MOST_BYTES
        return {
            "format": trace_format.VERSION,
            "program": settings["name"],
            "source_name": self.source_name,
            "source": self.source,
            "machine": machine,
            "made_by": settings["made_by"],
            "arguments": settings["arguments"],
            "input_given": settings["input"] is not None or settings["input_fd"] is not None,
            "sandbox": settings["sandbox"],
            "limits": limits,
            # Every store of the program's own code is known: one of the
            # bytes already there included.
            "watches": self.stores_known(),
            # Every read of the program's own code is known, once it has
            # given back a block: a read of a block given back is told.
            "reads": self.stores.reads_known(),
            "output_cut": self.output.cut,
            "types": self.memory.types.described,
            "objects": self.memory.objects,
            "functions": {key: named for key, named in self.memory.functions.items() if named},
            "frames": self.memory.frames,
            "steps": self.steps,
            "ended": self.ended,
        }

    def close(self):
        self.watchdog.done = True
        emulator = getattr(self, "emulator", None)
        if emulator is not None and emulator.poll() is None:
            try:
                os.killpg(emulator.pid, signal.SIGKILL)
            except OSError:
                pass
            emulator.wait()
        if self.output is not None:
            self.output.close()
        if self.input is not None:
            self.input.close()


class Failure(Exception):
    """A recording that cannot go on: a key for memstep's message, and what
    it names."""


def write_result(settings, result):
    with open(settings["result"], "w", encoding="utf-8") as file:
        json.dump(result, file)


def main():
    settings = load_settings()
    recording = Recording(settings)
    try:
        if int(gdb.VERSION.split(".")[0]) < 13:
            raise Failure("old-gdb", gdb.VERSION)
        # A library without debugging information would otherwise be looked
        # for on the network, for seconds; and its sources are no part of
        # the program's own.
        for command in ("set debuginfod enabled off", "set pagination off", "set confirm off",
                        "set width 0", "set print inferior-events off",
                        "set suppress-cli-notifications on",
                        "set debug-file-directory " + settings["work"]):
            gdb.execute(command)
        recording.record()
        trace = recording.trace()
    except Failure as failure:
        write_result(settings, {"error": list(failure.args)})
        return
    except Exception as error:  # noqa: BLE001 (every fault is said in one line)
        with open(os.path.join(settings["work"], "traceback"), "w", encoding="utf-8") as file:
            traceback.print_exc(file=file)
        write_result(settings, {"error": ["recorder", f"{type(error).__name__}: {error}"]})
        return
    finally:
        recording.close()
    # memstep makes the page of it, outside the sandbox: a program that
    # wrote over this file could change what the page says, never what runs.
    with open(settings["trace"], "w", encoding="utf-8") as file:
        json.dump(trace, file, ensure_ascii=False)
    write_result(settings, {"ended": trace["ended"], "steps": len(trace["steps"]),
                            "limit": recording.limit})


try:
    main()
except Exception as error:  # noqa: BLE001
    gdb.write(f"memstep: {error}\n", gdb.STDERR)
gdb.execute("quit 0")
