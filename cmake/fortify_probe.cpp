// Compiled at configure time with the flags of each configuration: where the
// compiler fortifies this printf, the program calls __printf_chk. The
// programs are fortified the same way, on their command line.
#undef _FORTIFY_SOURCE
// The name is reserved for the C library, and this is how it is asked for.
#define _FORTIFY_SOURCE 2  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#include <cstdio>

int main()
{
  std::printf("%d\n", 1);
  return 0;
}
