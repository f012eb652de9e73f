"""The fence around a recorded program, for memstep: the program is a
learner's, or a student's on a teacher's machine, so it runs as if it were
hostile.

Where bubblewrap can start one, gdb, the program and whatever it starts run
in a sandbox: a PID namespace of their own (all of it ends when gdb does), no
network but the namespace's own loopback, the file system read-only but for
the program's working folder and a private /tmp, and the rest of the home out
of sight. Where it cannot, memstep says so and records all the same, with the
limits alone and as its program's child subreaper, so that nothing the
program started outlives the recording.
"""

import ctypes
import os
import shutil
import signal
import subprocess

# prctl(2)'s options: a signal when the parent dies, and adoption of the
# orphans among one's descendants.
PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


def prctl(option, value):
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        return libc.prctl(option, value, 0, 0, 0) == 0
    except (OSError, AttributeError):
        return False


def die_with_parent():
    """For a child of memstep's: ends it when memstep ends, even by SIGKILL."""
    prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def adopt_orphans():
    """Makes memstep the parent of every descendant whose own parent ends
    before it: a daemon that left its session is still memstep's to end."""
    return prctl(PR_SET_CHILD_SUBREAPER, 1)


def children(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children", encoding="ascii") as file:
                found += [int(word) for word in file.read().split()]
    except OSError:
        pass
    return found


def descendants(pid):
    """Every process below PID, as /proc tells them now."""
    found, queue = [], children(pid)
    while queue:
        child = queue.pop()
        found.append(child)
        queue += children(child)
    return found


def end_descendants():
    """Kills every process memstep started, and theirs, until none is left:
    a process forked while the others were being killed is found on the
    next round."""
    for _ in range(100):
        found = descendants(os.getpid())
        if not found:
            return
        for pid in found:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        # The killed are reaped here: memstep is their parent, or their
        # subreaper.
        for pid in found:
            try:
                os.waitpid(pid, 0)
            except ChildProcessError:
                pass


def bwrap():
    return shutil.which("bwrap")


def fence(folder, work, read_only, writable):
    """bubblewrap's command line for a sandbox in which FOLDER, the program's
    working folder, WORK, memstep's own, and each of WRITABLE stay writable,
    each of READ_ONLY is read-only even inside them, and the rest of the file
    system is read-only. Only options of bubblewrap 0.8 (Debian 12's)."""
    command = [bwrap(), "--unshare-all", "--die-with-parent", "--new-session",
               "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp"]
    home = os.path.realpath(os.path.expanduser("~"))
    if os.path.isdir(home) and home != "/":
        # A home of its own, empty and writable, in place of the user's.
        command += ["--tmpfs", home]
    places = [work] + [path for path in writable if os.path.isdir(path)]
    if folder != "/":
        places.insert(0, folder)
    for place in places:
        command += ["--bind", place, place]
    for path in read_only:
        if path and os.path.exists(path):
            real = os.path.realpath(path)
            command += ["--ro-bind", real, real]
    return command + ["--chdir", folder, "--"]


def usable(work):
    """None where a sandbox starts here, or the reason it does not, in a few
    words: no bubblewrap, or no user namespaces (as in many containers)."""
    if bwrap() is None:
        return "bwrap"
    try:
        ran = subprocess.run([*fence(work, work, [], []), "true"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30,
                             check=False, preexec_fn=die_with_parent)
    except (OSError, subprocess.SubprocessError) as error:
        return str(error)
    if ran.returncode != 0:
        said = ran.stderr.decode("utf-8", "replace").strip().splitlines()
        return said[-1] if said else f"status {ran.returncode}"
    return None
