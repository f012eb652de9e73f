# A walk through pointer_write_demo in the debugger. Build the Debug program,
# then let gdb run this file:
#
#   cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug && cmake --build build-debug
#   gdb -q -batch -x pointer_write_demo/walkthrough.gdb build-debug/pointer_write_demo
#
# Each command below is one a learner can also type at gdb's prompt.

# Stop as main begins, before its first line has run.
break main
run

# Run main a line at a time until both are set: valor to 10, then ptr to the
# address of valor.
while valor != 10 || ptr != &valor
  next
end

# The address of valor, and the value held in ptr: the same number, which is
# what the program prints after "End. valor" and "End. ponteiro".
print &valor
print ptr

# The content of valor, read by its name and read through the pointer.
print valor
print *ptr

# Ask gdb to stop the program as soon as anything changes valor. The program
# never assigns valor by name after its first line, yet gdb will stop: right
# after the line that stores 45 through ptr, showing valor's old and new value.
watch valor
continue

# The integer changed, and ptr still points at it.
print valor
print *ptr
print ptr

# Let the program run to its end, printing the rest of its output.
delete
continue
