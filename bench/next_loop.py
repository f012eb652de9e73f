# The baseline of the recording's cost: gdb's bare `next` from main's first
# line until main returns, with nothing read. Run by gdb:
#
#   gdb -q -batch -nx -x bench/next_loop.py PROGRAM
import gdb

gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set debug-file-directory /nonexistent")
gdb.execute("break main")
gdb.execute("run > /dev/null", to_string=True)
while gdb.selected_inferior().threads() and gdb.selected_frame().name() == "main":
    gdb.execute("next", to_string=True)
if gdb.selected_inferior().threads():
    gdb.execute("kill", to_string=True)
