"""memstep on what a curious student writes: a table of hostile programs
(hostile/), each recorded in a folder of its own, and held to its exit
status, its one line on stderr (in English, and in Portuguese where the
table says), its page or none, and what must never happen: a process left
running, memstep's own folder left behind, a file changed outside the
program's folder, more than a gigabyte taken.

  hostile_cases.py MEMSTEP ROW [NAME...]

ROW is the table of machines' row to record for (--machine); the cases that
depend on the C library or the kernel of Linux run on Linux rows only. Exit 0
when every case holds; one line per fault on stderr and 1 otherwise.
"""

import locale
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                                "memory_page"))
import page as page_file  # noqa: E402  (memory_page/, found through sys.path)
import trace_format  # noqa: E402

MEMSTEP, ROW = sys.argv[1], sys.argv[2]
ONLY = set(sys.argv[3:])
HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = os.path.join(HERE, "hostile")
WINDOWS = ROW.startswith("win")
# Each run is marked in its environment, to find whatever it left running.
MARK = "MEMSTEP_HOSTILE_CASE"
# The most that memstep and all it starts may take, as their peaks added up.
MOST_MEMORY = 1 << 30

faults = []


def fault(case, text):
    faults.append(f"{ROW} {case}: {text}")


def marked(value):
    """The processes whose environment holds this run's mark."""
    found = []
    needle = f"{MARK}={value}\0".encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as file:
                if needle in file.read() + b"\0":
                    with open(f"/proc/{pid}/stat", "rb") as stat:
                        if stat.read().rsplit(b")", 1)[1].split()[0] != b"Z":
                            found.append(int(pid))
        except OSError:
            continue
    return found


def peak_resident(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8", errors="replace") as file:
            for line in file:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


class Watch(threading.Thread):
    """The peak resident size of every process of a run, while it runs."""

    def __init__(self, value):
        super().__init__(daemon=True)
        self.value, self.peaks, self.done = value, {}, False

    def run(self):
        while not self.done:
            for pid in marked(self.value):
                self.peaks[pid] = max(self.peaks.get(pid, 0), peak_resident(pid))
            time.sleep(0.05)


def listener():
    """A port on the loopback that a connection would reach."""
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    server.settimeout(0.1)
    return server


def snapshot(folder):
    """Every file under FOLDER with its bytes, to tell what changed."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            try:
                with open(path, "rb") as file:
                    found[os.path.relpath(path, folder)] = file.read()
            except OSError:
                found[os.path.relpath(path, folder)] = None
    return found


def trace_of(page):
    return page_file.read_trace(page)


def output_of(page):
    return "".join(text for step in trace_of(page)["steps"] for kind, text in step.get("output", [])
                   if kind == "out")


def copy(name, folder, as_name=None):
    shutil.copy(os.path.join(PROGRAMS, name), os.path.join(folder, as_name or name))


# Each case: its name, the program, memstep's arguments before the file (the
# file is the program's name), a set-up in the folder, the status, what
# stderr says (English; Portuguese where given), whether a page is written,
# a check after, and which rows it runs on ("all", "linux", "native",
# "unemulated": natively and under wine, or "emulated": under qemu-user).
def notes_page(folder):
    with open(os.path.join(folder, "quoted.html"), "w", encoding="utf-8") as file:
        file.write('<!DOCTYPE html>\n<meta name="generator" content="memstep">\n<p>my notes</p>\n')


def unchanged(name, text=None):
    """NAME as it was before the run, or as the program wrote it (TEXT, its
    lines ended as on Windows too)."""
    def check(folder, before):
        found = snapshot(folder).get(name)
        wanted = before.get(name)
        if text is not None:
            wanted, found = text.encode("utf-8"), found and found.replace(b"\r\n", b"\n")
        if wanted != found:
            return f"{name} is not as it was, or as the program wrote it"
        return None
    return check


def output_holds(pattern):
    def check(folder, before):
        pages = [name for name in os.listdir(folder) if name.endswith(".html")]
        shown = output_of(os.path.join(folder, pages[0])) if pages else ""
        if not re.search(pattern, shown):
            return f"the page's output is {shown[:200]!r}, not /{pattern}/"
        return None
    return check


def small_page(name, limit):
    """NAME's page within MOST_PAGE bytes, whatever the program did, and
    whole: its trace read back, ended by LIMIT."""
    def check(folder, before):
        path = os.path.join(folder, name)
        size, most = os.path.getsize(path), trace_format.LIMITS["MOST_PAGE"]
        if size > most:
            return f"{name} weighs {size} bytes, more than {most}"
        trace = trace_of(path)
        if trace is None:
            return f"{name} holds no trace that can be read back"
        if trace["ended"].get("limit") != limit:
            return f"{name} ends as {trace['ended']}, not at the limit {limit}"
        return None
    return check


def fenced(folder, before):
    """What the fence program found: no write above its folder, no home, no
    port, a few processes; its own folder writable, its source not."""
    shown = output_of(os.path.join(folder, "fence.html"))
    # A file above the folder is written, if at all, in the sandbox's own.
    if os.path.exists(os.path.join(folder, "..", "above.txt")):
        return "a file was written above the program's folder"
    wanted = {"home": "unseen", "connect": "refused", "here": "written", "source": "refused"}
    said = dict(line.split(" ", 1) for line in shown.splitlines() if " " in line)
    for key, value in wanted.items():
        if said.get(key) != value:
            return f"{key}: {said.get(key)!r}, not {value!r} (it printed {shown!r})"
    return None


def shell_words():
    """The words bash prints in Portuguese beside a signal, which a
    Portuguese message gives in parentheses, where the machine has the
    pt_BR locale and the C library's translations (libc-l10n); none where it
    has not."""
    words = {"SIGINT": "interrupção", "SIGUSR1": "sinal 1 definido pelo usuário",
             "SIGKILL": "morto"}
    try:
        locale.setlocale(locale.LC_MESSAGES, "pt_BR.UTF-8")
    except locale.Error:
        return dict.fromkeys(words, "")
    try:
        translated = signal.strsignal(signal.SIGSEGV) == "Falha de segmentação"
    finally:
        locale.setlocale(locale.LC_MESSAGES, "C")
    return {name: f" \\({text}\\)" if translated else "" for name, text in words.items()}


SHELL_WORDS = shell_words()

CASES = [
    ("a source quoting the generator line", "quoted.c", ["-o", "quoted.c"], None, 2,
     r"^memstep: quoted\.c is the file to run and record, so it stays as it is; name the page "
     r"with "
     r"-o PAGE\n$",
     r"^memstep: quoted\.c é o arquivo cuja execução é gravada e por isso fica como está; "
     r"escolha o nome da página com -o PÁGINA\n$", False,
     unchanged("quoted.c"), "all"),
    ("a notes page quoting the generator line", "quoted.c", [], notes_page, 2,
     r"^memstep: quoted\.html is not a page memstep wrote, so it stays as it is",
     r"^memstep: quoted\.html não é uma página gerada pelo memstep", None,
     unchanged("quoted.html"), "all"),
    ("a program that writes its page's name", "named.c", [], None, 6,
     r"^memstep: the program wrote named\.html as it ran, so it stays as it is and no page was "
     r"written; name another with -o PAGE\n$",
     r"^memstep: o próprio programa escreveu named\.html durante a execução, então esse arquivo "
     r"fica como está e nenhuma página foi gerada; escolha outro nome com -o PÁGINA\n$", None,
     unchanged("named.html", "<p>the program's own</p>\n"), "all"),
    ("400 MiB filled", "fill.c", [], "400", 0,
     r"^memstep: wrote fill\.html: the program ended with status 0\n$", None, True,
     output_holds(r"^filled\n$"), "all"),
    ("a gigabyte within the default limit", "fill.c", [], None, 0,
     r"^memstep: wrote fill\.html: the program ended with status 1\n$", None, True,
     output_holds(r"^no block\n$"), "unemulated"),
    ("a gigabyte under qemu-user", "fill.c", [], None, 5,
     r"^memstep: wrote fill\.html: the program used more than 512 MiB of memory on line \d+, so "
     r"the recording stopped there \(--memory\)\n$",
     r"^memstep: a página fill\.html foi gerada: o programa usou mais de 512 MiB de memória",
     True, None, "emulated"),
    ("a 16 KiB array set at every turn", "rewrite.c", [], None, 5,
     r"^memstep: wrote rewrite\.html: the recording stopped at the limit of 10000 steps "
     r"\(--steps\)\n$", None, True, small_page("rewrite.html", "steps"), "native"),
    ("a 16 KiB array of random bytes at every turn", "noise.c", [], None, 5,
     r"^memstep: wrote noise\.html: the page holds the first \d+ steps: with the next it would "
     r"pass 20 MB\n$",
     r"^memstep: a página noise\.html foi gerada: a página contém os primeiros \d+ passos: com o "
     r"seguinte passaria de 20 MB\n$", True, small_page("noise.html", "page"), "native"),
    ("40 MB in one write", "flood.c", [], None, 0,
     r"^memstep: wrote flood\.html: the program ended with status 0\n$", None, True,
     lambda folder, before: None if trace_of(os.path.join(folder, "flood.html"))["output_cut"]
     else "the page does not say the output was cut", "all"),
    ("an open pipe on -i -", "reader.c", ["--time", "3", "-i", "-"], "pipe", 5,
     r"^memstep: wrote reader\.html: the recording stopped after 3 s \(--time\)\n$",
     r"^memstep: a página reader\.html foi gerada: a gravação parou depois de 3 s", True,
     output_holds(r"^read first\n$"), "all"),
    ("no bubblewrap", "daemon.c", [], "no-bwrap", 0,
     r"^memstep: no sandbox here \(bubblewrap is not installed\): the program runs with your "
     r"rights over your files, within memstep's limits\nmemstep: wrote daemon\.html: the program "
     r"ended with status 0\n$",
     r"^memstep: não há caixa de areia aqui \(o bubblewrap não está instalado\): o programa é "
     r"executado com as permissões que você tem sobre os seus arquivos, dentro dos limites do "
     r"memstep\n", True,
     lambda folder, before: None if trace_of(os.path.join(folder, "daemon.html"))["sandbox"]
     is False else "the page does not say there was no sandbox", "linux"),
    ("a daemon", "daemon.c", [], None, 0,
     r"^memstep: wrote daemon\.html: the program ended with status 0\n$", None, True, None,
     "linux"),
    ("a fork without end", "forks.c", [], None, 5,
     r"^memstep: wrote forks\.html: the program started more than 64 processes on line \d+, so "
     r"the recording stopped there\n$",
     r"^memstep: a página forks\.html foi gerada: o programa iniciou mais de 64 processos", True,
     None, "linux"),
    ("SIGINT to memstep", "slow.c", [], "interrupt", 130,
     r"^memstep: stopped by SIGINT \(Interrupt\); wrote slow\.html up to there\n$",
     r"^memstep: interrompido por SIGINT" + SHELL_WORDS["SIGINT"]
     + r"; a página slow\.html foi gerada até ali\n$", True, None,
     "all"),
    ("memstep killed", "slow.c", [], "kill", -9, r"^$", None, False, None, "all"),
    ("handled and ignored signals", "handled.c", [], None, 0,
     r"^memstep: wrote handled\.html: the program ended with status 0\n$", None, True,
     output_holds(r"^handled 2\n$"), "linux"),
    ("a fatal signal", "fatal.c", [], None, 0,
     r"^memstep: wrote fatal\.html: the program was ended by the signal SIGUSR1 \(User defined "
     r"signal 1\) on line 8\n$",
     r"^memstep: a página fatal\.html foi gerada: o programa foi encerrado pelo sinal SIGUSR1"
     + SHELL_WORDS["SIGUSR1"] + r" na linha 8\n$", True, None, "linux"),
    ("exec", "replaced.c", [], None, 0,
     r"^memstep: wrote replaced\.html: the program replaced itself with sh \(exec\) on line 9, "
     r"so the recording stopped there\n$",
     r"^memstep: a página replaced\.html foi gerada: o programa se substituiu por sh \(exec\)",
     True, None, "linux"),
    ("a program that kills its parent", "parent.c", [], None, 1,
     r"^memstep: the program ended gdb, which was running it, with SIGKILL \(Killed\), so "
     r"nothing was recorded\n$",
     r"^memstep: o programa encerrou o gdb, que o executava, com o sinal SIGKILL"
     + SHELL_WORDS["SIGKILL"] + r", então a execução não foi gravada\n$", False, None, "native"),
    ("a POSIX exercise", "posix.c", [], None, 0,
     r"^memstep: wrote posix\.html: the program ended with status 0\n$", None, True,
     output_holds(r"^child ended by 15\n$"), "linux"),
    ("writes outside its folder, the home, a port", "fence.c", [], None, 0,
     r"^memstep: wrote fence\.html: the program ended with status 0\n$", None, True, fenced,
     "linux"),
    ("an accented folder", "ação.c", [], "Área de Trabalho/exercícios", 0,
     r"^memstep: wrote ação\.html: the program ended with status 0\n$", None, True, None, "all"),
    ("a newline in the folder's name", "fence.c", [], "two\nlines", 0,
     r"^memstep: wrote fence\.html: the program ended with status 0\n$", None, True, fenced,
     "linux"),
]


# The set-ups that name the folder the program is recorded in.
FOLDERS = ("Área de Trabalho/exercícios", "two\nlines")


def applies(rows):
    if rows == "all":
        return True
    if rows == "linux":
        return not WINDOWS
    if rows in ("unemulated", "emulated"):
        # Natively and under wine, an allocation over the limit fails; under
        # qemu-user the recording stops as the program's memory passes it.
        return (WINDOWS or ROW == NATIVE) == (rows == "unemulated")
    return ROW == NATIVE


def native_row():
    machine = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                             check=False).stdout.strip()
    return machine or "amd64"


NATIVE = native_row()


def run_case(work, name, program, arguments, setup, status, english, portuguese, page, after,
             language):
    case = re.sub(r"\W+", "-", name, flags=re.ASCII).strip("-") + "-" + language
    top = os.path.join(work, case)
    home = os.path.join(top, "home")
    temporary = os.path.join(top, "tmp")
    folder = os.path.join(top, "folder")
    for place in (home, temporary, folder):
        os.makedirs(place)
    with open(os.path.join(home, ".profile"), "w", encoding="utf-8") as file:
        file.write("# the learner's own\n")
    if setup in FOLDERS:
        folder = os.path.join(folder, setup)
        os.makedirs(folder)
    copy("quoted.c" if program == "ação.c" else program, folder, program)
    if callable(setup):
        setup(folder)
    server = listener()
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE")}
    # The mark is this run's alone: another run of the table may be working
    # beside it, as another user.
    mark = f"{os.getpid()}-{case}"
    environment.update({"HOME": home, "TMPDIR": temporary, MARK: mark,
                        "LANG": "pt_BR.UTF-8" if language == "pt" else "C"})
    if setup == "no-bwrap":
        environment["PATH"] = without_bwrap(top)
    if "XDG_CACHE_HOME" not in os.environ:
        environment["XDG_CACHE_HOME"] = os.path.join(home, ".cache")
    command = [MEMSTEP, "--machine", ROW, *arguments, program]
    if program == "fence.c":
        command += ["--", str(server.getsockname()[1])]
    elif isinstance(setup, str) and setup.isdigit():
        command += ["--", setup]
    before = snapshot(folder)
    outside = snapshot(home)
    watch = Watch(mark)
    watch.start()
    errors = open(os.path.join(top, "stderr"), "w+b")
    process = subprocess.Popen(command, cwd=folder, env=environment,
                               stdin=subprocess.PIPE if setup == "pipe" else subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    pipe_end = None
    if setup == "pipe":
        # A line, and then a pipe that stays open and says nothing more.
        process.stdin.write(b"first\n")
        process.stdin.flush()
        pipe_end = process.stdin
    if setup in ("interrupt", "kill"):
        wait_for_first_step(mark)
        process.send_signal(signal.SIGINT if setup == "interrupt" else signal.SIGKILL)
    try:
        process.wait(timeout=120 if WINDOWS else 60)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        fault(case, "memstep did not end within its time")
    errors.seek(0)
    said = errors.read().decode("utf-8", "replace")
    errors.close()
    if pipe_end is not None:
        pipe_end.close()
    watch.done = True
    watch.join()
    expected = portuguese if language == "pt" else english
    if process.returncode != status:
        fault(case, f"status {process.returncode}, not {status}: {said.strip()!r}")
    elif expected and not re.search(expected, filter_notes(said)):
        fault(case, f"said {said!r}, not /{expected}/")
    pages = [name for name in os.listdir(folder) if name.endswith(".html")
             and before.get(name) is None]
    if page is True and not pages:
        fault(case, "no page was written")
    if page is False and pages:
        fault(case, f"a page was written: {pages}")
    for name in os.listdir(folder):
        if name.startswith(".memstep."):
            fault(case, f"{name} was left in the folder")
    if after is not None and process.returncode == status:
        found = after(folder, before)
        if found:
            fault(case, found)
    # What the program or memstep left: processes, its folder, files.
    deadline = time.monotonic() + 5
    while marked(mark) and time.monotonic() < deadline:
        time.sleep(0.1)
    for pid in marked(mark):
        fault(case, f"process {pid} ({name_of(pid)}) is still running")
        os.kill(pid, signal.SIGKILL)
    left = os.listdir(temporary)
    if left and setup != "kill":
        fault(case, f"left in the temporary folder: {left}")
    changed = {name for name, data in snapshot(home).items()
               if outside.get(name) != data and not name.startswith(".cache/")}
    if changed:
        fault(case, f"changed in the home: {sorted(changed)}")
    total = sum(watch.peaks.values())
    if total > MOST_MEMORY:
        fault(case, f"took {total >> 20} MiB in all (peaks added up)")
    try:
        server.accept()
        fault(case, "a connection reached the host's loopback")
    except OSError:
        pass
    server.close()


def without_bwrap(top):
    """A PATH with every command of this one but bubblewrap's."""
    tools = os.path.join(top, "tools")
    os.mkdir(tools)
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            if name != "bwrap" and not os.path.lexists(os.path.join(tools, name)):
                os.symlink(os.path.join(folder, name), os.path.join(tools, name))
    return tools


def filter_notes(said):
    """Without the lines every run may say first: the wine prefix made."""
    return "".join(line for line in said.splitlines(keepends=True)
                   if "wine" not in line)


def wait_for_first_step(mark):
    """Until the program runs: its process, under gdb, has the mark."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        # The program, or the emulator that runs it.
        if any(name_of(pid).startswith(("slow", "qemu-")) for pid in marked(mark)):
            time.sleep(1)
            return
        time.sleep(0.05)


def name_of(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8") as file:
            return file.read().strip()
    except OSError:
        return "?"


def main():
    work = tempfile.mkdtemp(prefix="memstep-hostile.")
    os.chmod(work, 0o755)
    try:
        for name, program, arguments, setup, status, english, portuguese, page, after, rows \
                in CASES:
            if ONLY and program.split(".")[0] not in ONLY or not applies(rows):
                continue
            for language in ("en", "pt") if portuguese else ("en",):
                run_case(work, name, program, arguments, setup, status, english, portuguese,
                         page, after, language)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for text in faults:
        print(text, file=sys.stderr)
    return 1 if faults else 0


sys.exit(main())
