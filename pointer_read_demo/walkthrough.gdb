# A walk through pointer_read_demo in the debugger. Build the Debug program,
# then let gdb run this file:
#
#   cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug && cmake --build build-debug
#   gdb -q -batch -x pointer_read_demo/walkthrough.gdb build-debug/pointer_read_demo
#
# Each command below is one a learner can also type at gdb's prompt.

# Stop as main begins, before its first line has run.
break main
run

# Run main a line at a time until both are set: valor to 7, then ptr to the
# address of valor.
while valor != 7 || ptr != &valor
  next
end

# The address of valor, and the value held in ptr: the same number, which is
# what the program prints on its first line.
print &valor
print ptr

# The integer read through the pointer: what the program prints last.
print *ptr

# Let the program run to its end and print its two lines.
continue
