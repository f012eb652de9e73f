"""memstep's command line, as a learner meets it: a table of cases, each a
run of the command in a folder of its own, with the status it must end
with and what it must say on standard error (a regular expression).

  command_cases.py MEMSTEP VERSION

Exit 0 when every case holds; one line per fault on stderr and 1 otherwise.
"""

import locale
import os
import re
import shutil
import subprocess
import sys
import tempfile

MEMSTEP, VERSION = sys.argv[1], sys.argv[2]

GOOD = "int main(void)\n{\n  int x = 1;\n  return x - 1;\n}\n"
BAD = "int main(void)\n{\n  return missing;\n}\n"

faults = []


def run(folder, arguments, environment=None, user=None, given=None, command=MEMSTEP):
    """memstep ARGUMENTS in FOLDER; as USER, where the test runs as root."""
    command = [command, *arguments]
    if user is not None:
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", *command]
    env = dict(os.environ)
    for name in ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"):
        env.pop(name, None)
    env.update(environment or {})
    return subprocess.run(command, cwd=folder, env=env, input=given, capture_output=True,
                          text=True, timeout=120, check=False)


def readable_copy(work):
    """memstep as another user can run it: the build folder may lie in a
    folder only its owner can enter, as a clone in mktemp -d's does."""
    staged = os.path.dirname(os.path.dirname(os.path.abspath(MEMSTEP)))
    copy = os.path.join(work, "memstep")
    if not os.path.isdir(copy):
        shutil.copytree(staged, copy)
        for root, folders, files in os.walk(copy):
            for name in folders:
                os.chmod(os.path.join(root, name), 0o755)
            for name in files:
                os.chmod(os.path.join(root, name), 0o755 if root.endswith("bin") else 0o644)
    return os.path.join(copy, "bin", "memstep")


def compile_without_debug_info(folder):
    subprocess.run(["gcc", "-o", "plain", "good.c"], cwd=folder, check=True)


def a_page_of_another(folder):
    with open(os.path.join(folder, "good.html"), "w", encoding="utf-8") as file:
        file.write("<p>my notes</p>\n")


def read_only(folder):
    os.chmod(folder, 0o555)


def no_tools(folder):
    """A PATH with python3 alone: no compiler, no debugger, no emulator."""
    tools = os.path.join(folder, "tools")
    os.mkdir(tools)
    os.symlink(shutil.which("python3", path="/usr/bin") or "/usr/bin/python3",
               os.path.join(tools, "python3"))


def built_without_tools(folder):
    """A program already built, which needs gdb alone, and no gdb."""
    compile_without_debug_info(folder)
    no_tools(folder)


def unchanged(name, text):
    def check(folder):
        with open(os.path.join(folder, name), encoding="utf-8") as file:
            if file.read() != text:
                return f"{name} was changed"
        return None
    return check


def only(*names):
    def check(folder):
        found = sorted(os.listdir(folder))
        if found != sorted(names):
            return f"the folder holds {found}, not {sorted(names)}"
        return None
    return check


def page_without(*words):
    def check(folder):
        with open(os.path.join(folder, "good.html"), encoding="utf-8") as file:
            text = file.read()
        for word in words:
            if word in text:
                return f"the page holds {word!r}"
        return None
    return check


NOBODY = 65534 if os.geteuid() == 0 else None


def c_library_in_portuguese():
    """Whether the machine has the pt_BR locale and the C library's
    translations (libc-l10n): without them a Portuguese message keeps the
    system's English reason, and names a signal without the shell's words."""
    try:
        locale.setlocale(locale.LC_MESSAGES, "pt_BR.UTF-8")
    except locale.Error:
        print("memstep.command: no pt_BR.UTF-8 locale here", file=sys.stderr)
        return False
    try:
        translated = os.strerror(2) == "Arquivo ou diretório inexistente"
    finally:
        locale.setlocale(locale.LC_MESSAGES, "C")
    if not translated:
        print("memstep.command: the C library has no Portuguese here (libc-l10n)", file=sys.stderr)
    return translated


IN_PORTUGUESE = c_library_in_portuguese()
PORTUGUESE_REASON = "Arquivo ou diretório inexistente" if IN_PORTUGUESE else \
    "No such file or directory"
SEGV_WORDS = r" \(falha de segmentação\)" if IN_PORTUGUESE else ""
SEGV = "int main(void)\n{\n  int *p = 0;\n  return *p;\n}\n"


def crashing(folder):
    with open(os.path.join(folder, "segv.c"), "w", encoding="utf-8") as file:
        file.write(SEGV)


HOME_FOLDER = os.path.realpath(tempfile.gettempdir())

# name, arguments, environment, set-up, status, said on stderr, a check after
CASES = [
    ("records", ["good.c"], None, None, 0,
     r"^memstep: wrote good\.html: the program ended with status 0\n$",
     only("good.c", "bad.c", "good.html")),
    ("replaces its own page", ["good.c"], None, lambda folder: run(folder, ["good.c"]), 0,
     r"wrote good\.html", None),
    ("keeps another's file", ["good.c"], None, a_page_of_another, 2,
     r"^memstep: good\.html is not a page memstep wrote, so it stays as it is; "
     r"name another with -o PAGE\n$", unchanged("good.html", "<p>my notes</p>\n")),
    ("compile error", ["bad.c"], None, None, 3,
     r"bad\.c:3:\d+: error: .missing. undeclared.*\nmemstep: bad\.c does not compile, so nothing "
     r"was recorded\n$", only("good.c", "bad.c")),
    ("no debugging information", ["plain"], None, compile_without_debug_info, 2,
     r"^memstep: plain has no debugging information: build it with -g", None),
    ("missing tools", ["--machine", "riscv64", "good.c"], "no-tools", no_tools, 4,
     r"^memstep: recording for riscv64 needs tools that are not installed: riscv64-linux-gnu-gcc, "
     r"qemu-riscv64, gdb-multiarch\. On Debian or Ubuntu: apt-get install "
     r"gcc-riscv64-linux-gnu qemu-user gdb-multiarch\n$", None),
    ("missing native tools", ["good.c"], "no-tools", no_tools, 4,
     r"^memstep: recording for \w+ needs tools that are not installed: gcc, gdb\. "
     r"On Debian or Ubuntu: apt-get install gcc gdb\n$", None),
    ("one missing tool", ["plain"], "no-tools", built_without_tools, 4,
     r"^memstep: recording for \w+ needs a tool that is not installed: gdb\. "
     r"On Debian or Ubuntu: apt-get install gdb\n$", None),
    ("one missing tool in Portuguese", ["plain"], {"LANG": "pt_BR.UTF-8", "PATH": "no-tools"},
     built_without_tools, 4,
     r"^memstep: gravar a execução para \w+ precisa de uma ferramenta que não está instalada: "
     r"gdb\. No Debian ou no Ubuntu: apt-get install gdb\n$", None),
    ("missing tools in Portuguese", ["good.c"], {"LANG": "pt_BR.UTF-8", "PATH": "no-tools"},
     no_tools, 4,
     r"^memstep: gravar a execução para \w+ precisa de ferramentas que não estão instaladas: "
     r"gcc, gdb\. No Debian ou no Ubuntu: apt-get install gcc gdb\n$", None),
    ("unknown machine", ["--machine", "vax", "good.c"], None, None, 2,
     r"^memstep: no machine vax in the table: amd64, i386, ", None),
    ("unknown option", ["--frobnicate", "good.c"], None, None, 2,
     r"^memstep: no option --frobnicate; memstep --help lists them\n$", None),
    ("no file", [], None, None, 2,
     r"^memstep: name the C or C\+\+ file to run and record, as in: memstep exercise\.c\n$", None),
    ("no file in Portuguese", [], {"LANG": "pt_BR.UTF-8"}, None, 2,
     r"^memstep: indique o arquivo em C ou C\+\+ cuja execução será gravada, como em: "
     r"memstep exercicio\.c\n$", None),
    ("a crash", ["segv.c"], None, crashing, 0,
     r"^memstep: wrote segv\.html: the program was ended by the signal SIGSEGV \(Segmentation "
     r"fault\) on line 4\n$", None),
    ("a crash in Portuguese", ["segv.c"], {"LANG": "pt_BR.UTF-8"}, crashing, 0,
     r"^memstep: a página segv\.html foi gerada: o programa foi encerrado pelo sinal SIGSEGV"
     + SEGV_WORDS + r" na linha 4\n$", None),
    ("no such file", ["nothing.c"], None, None, 2, r"^memstep: nothing\.c: no such file\n$", None),
    ("two files", ["good.c", "bad.c"], None, None, 2,
     r"^memstep: one file at a time \(good\.c and bad\.c\); put the program's own arguments "
     r"after --\n$", None),
    ("a limit of 0", ["--steps", "0", "good.c"], None, None, 2,
     r"^memstep: --steps needs a number above 0, not '0'\n$", None),
    ("in Portuguese", ["--frobnicate"], {"LANG": "pt_BR.UTF-8"}, None, 2,
     r"^memstep: não existe a opção --frobnicate; memstep --help lista as opções\n$", None),
    ("the page in a read-only folder", ["-o", "pages/good.html", "good.c"], None,
     lambda folder: (os.mkdir(os.path.join(folder, "pages")),
                     read_only(os.path.join(folder, "pages"))),
     2, r"^memstep: cannot write pages/good\.html \(Permission denied\); name another with -o "
     r"PAGE\n$", None),
    ("the system's reason in English", ["--input", "nothing.txt", "good.c"], None, None, 2,
     r"^memstep: cannot read the input nothing\.txt \(No such file or directory\)\n$", None),
    # Whatever language else the locale names, an English message keeps the
    # C library's English reason.
    ("the system's reason in an English message", ["--input", "nothing.txt", "good.c"],
     {"LANG": "pt_BR.UTF-8", "LANGUAGE": "fr"}, None, 2,
     r"^memstep: cannot read the input nothing\.txt \(No such file or directory\)\n$", None),
    ("the system's reason in Portuguese", ["--input", "nothing.txt", "good.c"],
     {"LANG": "pt_BR.UTF-8"}, None, 2,
     r"^memstep: não foi possível ler a entrada nothing\.txt \(" + PORTUGUESE_REASON + r"\)\n$",
     None),
    ("no absolute path on the page", ["good.c"], {"HOME": HOME_FOLDER}, None, 0,
     r"wrote good\.html",
     page_without(HOME_FOLDER + "/", "/home/")),
    ("its input from its own", ["--input", "-", "good.c"], None, None, 0,
     r"wrote good\.html", None),
    ("its own input for several machines", ["-m", "amd64", "-m", "i386", "-i", "-", "good.c"], None,
     None, 2, r"^memstep: -i - gives memstep's own input to one run only; for several machines, "
     r"give the input as a file\n$", None),
]


def main():
    work = tempfile.mkdtemp(prefix="memstep-cases.")
    os.chmod(work, 0o755)
    try:
        for name, arguments, environment, setup, status, said, after in CASES:
            folder = os.path.join(work, re.sub(r"\W+", "-", name))
            os.mkdir(folder)
            for file, text in (("good.c", GOOD), ("bad.c", BAD)):
                with open(os.path.join(folder, file), "w", encoding="utf-8") as handle:
                    handle.write(text)
            os.chmod(folder, 0o777)
            if setup:
                setup(folder)
            if environment == "no-tools":
                environment = {"PATH": "no-tools"}
            if environment and environment.get("PATH") == "no-tools":
                environment = dict(environment, PATH=os.path.join(folder, "tools"))
            user = NOBODY if name == "the page in a read-only folder" else None
            ran = run(folder, arguments, environment, user, given="",
                      command=readable_copy(work) if user is not None else MEMSTEP)
            if ran.returncode != status:
                faults.append(f"{name}: status {ran.returncode}, not {status}: "
                              f"{ran.stderr.strip()}")
            elif not re.search(said, ran.stderr, re.S):
                faults.append(f"{name}: said {ran.stderr!r}, not /{said}/")
            elif after and after(folder):
                faults.append(f"{name}: {after(folder)}")
        for language, first, statuses in (("en_US.UTF-8", "Usage: memstep", "Exit status"),
                                          ("pt_BR.UTF-8", "Uso: memstep", "Status de saída")):
            shown = run(work, ["--help"], {"LANG": language})
            if shown.returncode != 0 or not shown.stdout.startswith(first):
                faults.append(f"--help under {language}: {shown.stdout[:40]!r}, "
                              f"status {shown.returncode}")
            for option in ("-o, --output", "-m, --machine", "-i, --input", "--steps", "--line-time",
                           "--time", "--depth", "--version", statuses):
                if option not in shown.stdout:
                    faults.append(f"--help under {language} says nothing of {option}")
        version = run(work, ["--version"])
        if version.stdout != f"memstep {VERSION}\n":
            faults.append(f"--version says {version.stdout!r}")
    finally:
        for root, folders, _ in os.walk(work):
            for folder in folders:
                os.chmod(os.path.join(root, folder), 0o755)
        shutil.rmtree(work)
    for text in faults:
        print(text, file=sys.stderr)
    return 1 if faults else 0


sys.exit(main())
