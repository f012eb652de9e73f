// Shows that a pointer holds the address of an integer, and that storing
// through the pointer changes the integer itself.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

int main()
{
  std::int32_t valor = 10;
  std::int32_t* ptr = &valor;

  // An address is not an integer: it becomes one wide enough to hold it
  // (uintptr_t), which printf writes as plain lowercase hex digits.
  std::printf("End. valor %" PRIxPTR " \n", reinterpret_cast<std::uintptr_t>(&valor));
  std::printf("End. ponteiro %" PRIxPTR " \n", reinterpret_cast<std::uintptr_t>(ptr));
  std::printf("Cont. valor  %" PRIi32 " \n", valor);
  std::printf("Cont. *ptr %" PRIi32 " \n ", *ptr);

  // The code never writes valor = 45: this store through ptr is what changes it.
  *ptr = 45;

  std::printf("Cont. valor  %" PRIi32 " \n", valor);
  std::printf("Cont. *ptr %" PRIi32 " \n ", *ptr);

  // The text waits in a buffer, so a failed write may only show up now.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::perror("pointer_write_demo: write error");
    return 1;
  }
  return 0;
}
