# A walk through pointer_write_demo in the debugger. Build the Debug program,
# then let gdb run this file:
#
#   cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug && cmake --build build-debug
#   gdb -q -batch -x pointer_write_demo/walkthrough.gdb build-debug/pointer_write_demo
#
# Each command below is one a learner can also type at gdb's prompt.

# Stop as main begins, before its first line has run. gdb starts the
# program; where it is attached to one that waits for it, as under qemu-user,
# it lets that one go on.
break main
if $_thread == 0
  run
else
  continue
end

# Run main a line at a time until both are set: valor to 10, then ptr to the
# address of valor.
while valor != 10 || ptr != &valor
  next
end

# The address of valor, and the value held in ptr: the same number, which is
# what the program prints after "End. valor" and "End. ponteiro". ptr is a
# variable too, with an address of its own.
print &valor
print ptr
print &ptr

# The content of valor, read by its name and read through the pointer.
print valor
print *ptr

# What valor is: an int32_t, which on this machine is an int, four bytes long.
whatis valor
ptype valor
print sizeof(valor)

# The four bytes at valor's address, lowest address first: 10 is 0a in hex.
# Which end of the number comes first is the machine's byte order.
x/4xb &valor

# Ask gdb to stop the program as soon as anything changes valor. The code
# never writes valor = 45, yet gdb will stop: right after the line that
# stores 45 through ptr, showing valor's old and new value.
# (Under qemu-user, which has no hardware watchpoints, the tests watch
# -location valor instead: the same four bytes, watched in software.)
watch valor
continue

# The integer changed, and ptr still points at it. 45 is 2d in hex.
print valor
print *ptr
print ptr
x/4xb &valor

# Let the program run to its end, printing the rest of its output.
delete
continue
