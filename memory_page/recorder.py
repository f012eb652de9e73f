# Records one run of a lesson for its memory page: gdb stops the program as
# main begins, steps main a line at a time with `next` until main has
# returned, and at each step reads main's locals (their addresses, bytes and
# values) and what the program has written so far. Then it lets the program
# end and writes the page (page.py).
#
# It is gdb's own Python, run by gdb 13 or later:
#
#   gdb -q -batch -nx -x memory_page/recorder.py build-debug/pointer_write_demo
#
# writes build-debug/pointer_write_demo.html. The build's target memory_pages
# runs it so (cmake/MemoryPages.cmake), with these settings in the
# environment, each optional:
#
#   MEMORY_PAGE_OUTPUT      the page to write
#   MEMORY_PAGE_ROW         the machine's row of cmake/Targets.cmake
#   MEMORY_PAGE_REMAKE      the command that makes the page again
#   MEMORY_PAGE_QEMU        qemu-user's emulator: the program runs under it,
#   MEMORY_PAGE_SYSROOT       with the target's libraries from this folder
#   MEMORY_PAGE_WINE        wine: the program runs under MinGW's gdbserver,
#   MEMORY_PAGE_WINE_PREFIX   in this wine prefix
#   MEMORY_PAGE_GDBSERVER
#
# Natively and under qemu-user the program writes to a pseudo-terminal of the
# recorder's own, so that its output arrives as a learner's terminal shows it:
# a line at a time. Under wine it writes to a file: wine's console would turn
# a terminal's text into escape codes.
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import time
import tty

import gdb

SETTINGS = (
    "MEMORY_PAGE_OUTPUT",
    "MEMORY_PAGE_ROW",
    "MEMORY_PAGE_REMAKE",
    "MEMORY_PAGE_QEMU",
    "MEMORY_PAGE_SYSROOT",
    "MEMORY_PAGE_WINE",
    "MEMORY_PAGE_WINE_PREFIX",
    "MEMORY_PAGE_GDBSERVER",
)


def setting(name):
    return os.environ.get(name) or None


def hex_address(number):
    return format(number, "x")


class Output:
    """What the program writes, read without waiting after each step."""

    def __init__(self, path=None):
        self.text = b""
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

    def read(self):
        while True:
            try:
                chunk = os.read(self.reader, 65536)
            except BlockingIOError:
                break
            if not chunk:
                break
            self.text += chunk
        text = self.text.decode("utf-8", errors="replace")
        if self.terminal is None:
            text = text.replace("\r", "")
        return text

    def close(self):
        os.close(self.reader)
        if self.terminal is not None:
            os.close(self.terminal)


def wait_for(condition, seconds=20):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise gdb.GdbError("memory page: the program's emulator did not start")
        time.sleep(0.02)


def start_native(program, output):
    gdb.execute("set startup-with-shell off")
    gdb.execute("set inferior-tty " + output.name)
    for name in SETTINGS:
        gdb.execute("unset environment " + name)
    gdb.execute("run", to_string=True)
    return None


def start_under_qemu(program, output, work):
    # qemu binds the socket by a path relative to its folder: a full path
    # over about 107 bytes would be cut silently. Waiting for gdb, it ignores
    # SIGTERM: if gdb never comes, only SIGKILL ends it.
    emulator = subprocess.Popen(
        ["timeout", "-s", "KILL", "120", setting("MEMORY_PAGE_QEMU"), "-g", "gdb.sock",
         "-L", setting("MEMORY_PAGE_SYSROOT"), "-E", "LD_LIBRARY_PATH=/lib", program],
        cwd=work, stdin=subprocess.DEVNULL, stdout=output.terminal,
        stderr=open(os.path.join(work, "emulator.err"), "wb"))
    gdb.execute("set sysroot " + setting("MEMORY_PAGE_SYSROOT"))

    # The socket is there a moment before qemu listens on it.
    def connected():
        folder = os.getcwd()
        os.chdir(work)
        try:
            gdb.execute("target remote gdb.sock", to_string=True)
            return True
        except gdb.error:
            return False
        finally:
            os.chdir(folder)

    wait_for(connected)
    gdb.execute("continue", to_string=True)
    return emulator


def start_under_wine(program, output, work):
    # gdb reads the Windows libraries it is shown through the prefix's drive C.
    prefix = setting("MEMORY_PAGE_WINE_PREFIX")
    os.mkdir(os.path.join(work, "sysroot"))
    os.symlink(os.path.join(prefix, "drive_c"), os.path.join(work, "sysroot", "C"))
    log = os.path.join(work, "gdbserver.err")
    environment = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    for name in SETTINGS:
        environment.pop(name, None)
    server = subprocess.Popen(
        [setting("MEMORY_PAGE_WINE"), setting("MEMORY_PAGE_GDBSERVER"), "localhost:0",
         os.path.basename(program)],
        cwd=os.path.dirname(program), env=environment, stdin=subprocess.DEVNULL,
        stdout=open(output.name, "wb"), stderr=open(log, "wb"))

    # gdbserver picks a free port and says which.
    def port():
        with open(log, "rb") as text:
            found = re.search(rb"Listening on port (\d+)", text.read())
        return found and found.group(1).decode()

    wait_for(port, seconds=60)
    gdb.execute("set sysroot " + os.path.join(work, "sysroot"))
    gdb.execute("target remote localhost:" + port(), to_string=True)
    gdb.execute("continue", to_string=True)
    return server


def locals_of(frame):
    """main's variables, from the innermost block out to the function's."""
    symbols = []
    block = frame.block()
    while block is not None:
        symbols += [symbol for symbol in block if symbol.is_variable]
        if block.function is not None:
            break
        block = block.superblock
    return symbols


def read_local(symbol, frame, is_set):
    value = symbol.value(frame)
    address = int(value.address)
    size = value.type.sizeof
    memory = gdb.selected_inferior().read_memory(address, size).tobytes()
    points_to = None
    if is_set and value.type.strip_typedefs().code == gdb.TYPE_CODE_PTR:
        points_to = hex_address(int(value))
    return {
        "name": symbol.name,
        "type": str(symbol.type),
        "size": size,
        "address": hex_address(address),
        "bytes": memory.hex(),
        "value": str(value) if is_set else None,
        "set": is_set,
        "points_to": points_to,
    }


def in_main():
    if not gdb.selected_inferior().threads():
        return False
    return gdb.selected_frame().name() == "main"


def byte_order():
    shown = gdb.execute("show endian", to_string=True)
    return "big" if "big endian" in shown else "little"


def record(program):
    ran_lines = set()
    steps = []
    output = None
    exit_codes = []
    gdb.events.exited.connect(lambda event: exit_codes.append(getattr(event, "exit_code", None)))

    runner = "native"
    if setting("MEMORY_PAGE_QEMU"):
        runner = "qemu-user"
    elif setting("MEMORY_PAGE_WINE"):
        runner = "wine"
    work = tempfile.mkdtemp(prefix="memory_page.")
    emulator = None
    try:
        gdb.Breakpoint("main", internal=True, temporary=True)
        if runner == "wine":
            output = Output(os.path.join(work, "program.out"))
            emulator = start_under_wine(program, output, work)
        else:
            output = Output()
            if runner == "qemu-user":
                emulator = start_under_qemu(program, output, work)
            else:
                start_native(program, output)
        if not in_main():
            raise gdb.GdbError("memory page: the program did not stop in main")

        frame = gdb.selected_frame()
        symtab = frame.find_sal().symtab
        if symtab is None:
            raise gdb.GdbError(f"memory page: {program} has no line table: record a Debug build")
        machine = {
            "row": setting("MEMORY_PAGE_ROW"),
            "architecture": frame.architecture().name(),
            "system": "Windows" if runner == "wine" else "Linux",
            "pointer_bytes": gdb.lookup_type("char").pointer().sizeof,
            "byte_order": byte_order(),
            "compiler": getattr(symtab, "producer", None),
            "runner": runner,
        }
        ran_line = None
        while True:
            frame = gdb.selected_frame()
            next_line = frame.find_sal().line
            if ran_line is not None:
                ran_lines.add(ran_line)
            # A local counts as set once its declaration's line has run,
            # and stays so when a line comes back.
            variables = [read_local(symbol, frame, symbol.line in ran_lines)
                         for symbol in locals_of(frame)]
            steps.append({"next_line": next_line, "ran_line": ran_line,
                          "locals": variables, "output": output.read()})
            gdb.execute("next", to_string=True)
            ran_line = next_line
            # Where `next` lands once main returns differs from one machine
            # to another: what counts is that main's frame is gone.
            if not in_main():
                break

        if gdb.selected_inferior().threads():
            gdb.execute("continue", to_string=True)
        if emulator is not None:
            emulator.wait(timeout=30)
        steps.append({"next_line": None, "ran_line": ran_line,
                      "locals": steps[-1]["locals"], "output": output.read()})
        with open(symtab.fullname(), encoding="utf-8", errors="replace") as file:
            source = file.read()
    finally:
        if emulator is not None and emulator.poll() is None:
            emulator.kill()
        if output is not None:
            output.close()
        shutil.rmtree(work, ignore_errors=True)

    name = os.path.basename(program)
    if name.endswith(".exe"):
        name = name[:-4]
    return {
        "format": 1,
        "program": name,
        "source_name": os.path.basename(symtab.filename),
        "source": source,
        "machine": machine,
        "remake": setting("MEMORY_PAGE_REMAKE")
        or "gdb -q -batch -nx -x memory_page/recorder.py " + program,
        "steps": steps,
        "ended": bool(exit_codes),
        "exit_status": exit_codes[0] if exit_codes else None,
    }


def main():
    if int(gdb.VERSION.split(".")[0]) < 13:
        raise gdb.GdbError(f"memory page: gdb {gdb.VERSION} is too old: it needs gdb 13 or later")
    program = gdb.current_progspace().filename
    if program is None:
        raise gdb.GdbError("memory page: name the program: gdb -x recorder.py PROGRAM")
    program = os.path.abspath(program)
    # A library without debugging information would otherwise be looked
    # for on the network, for seconds.
    gdb.execute("set debuginfod enabled off")
    gdb.execute("set pagination off")
    gdb.execute("set confirm off")
    gdb.execute("set suppress-cli-notifications on")
    gdb.execute("set print inferior-events off")
    trace = record(program)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import page
    page.write_page(trace, setting("MEMORY_PAGE_OUTPUT") or os.path.splitext(program)[0] + ".html")


# gdb -batch ends with status 0 after a script's error: the caller must see it.
try:
    main()
except (gdb.error, gdb.GdbError, OSError, subprocess.SubprocessError) as error:
    gdb.write(f"{error}\n", gdb.STDERR)
    gdb.execute("quit 1")
