# A walk through pointer_read_demo in the debugger. Build the Debug program,
# then let gdb run this file:
#
#   cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug && cmake --build build-debug
#   gdb -q -batch -x pointer_read_demo/walkthrough.gdb build-debug/pointer_read_demo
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

# Run main a line at a time until both are set: valor to 7, then ptr to the
# address of valor.
while valor != 7 || ptr != &valor
  next
end

# The address of valor, and the value held in ptr: the same number, which is
# what the program prints on its first line. ptr is a variable too, with an
# address of its own.
print &valor
print ptr
print &ptr

# The integer read through the pointer: what the program prints last.
print *ptr

# What valor is: an int32_t, which on this machine is an int, four bytes long.
whatis valor
ptype valor
print sizeof(valor)

# The four bytes at valor's address, lowest address first: 7 is 07 in hex.
# Which end of the number comes first is the machine's byte order.
x/4xb &valor

# Let the program run to its end and print its two lines.
continue
