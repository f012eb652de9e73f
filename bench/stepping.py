# The baseline of the recording's cost: gdb stepping a program as memstep's
# recorder does, into the functions of the program's own source file and out
# of every other, with nothing read. Run by gdb:
#
#   gdb -q -batch -nx -x bench/stepping.py PROGRAM
#
# It stops at main, steps until main returns, and lets the program end.
import gdb

gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set debug-file-directory /nonexistent")
gdb.execute("break main")
gdb.execute("run > /dev/null", to_string=True)
source = gdb.selected_frame().find_sal().symtab.fullname()


def own(frame):
    sal = frame.find_sal()
    return sal.symtab is not None and sal.symtab.fullname() == source


while gdb.selected_inferior().threads():
    gdb.execute("step", to_string=True)
    if not gdb.selected_inferior().threads():
        break
    frame = gdb.newest_frame()
    if not own(frame):
        caller = frame
        while caller is not None and not own(caller):
            caller = caller.older()
        if caller is None:
            break
        inner = frame
        while inner.older() != caller:
            inner = inner.older()
        inner.select()
        gdb.execute("finish", to_string=True)
gdb.execute("kill", to_string=True) if gdb.selected_inferior().threads() else None
