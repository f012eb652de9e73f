// The baseline: a program that does nothing, built like the two lessons, so
// that what they cost beyond starting a process shows.
int main() { return 0; }
