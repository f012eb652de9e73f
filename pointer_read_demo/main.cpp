// Shows that a pointer holds the address of an integer, and that reading
// through the pointer gives the integer's content.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

int main()
{
  std::int32_t valor = 7;
  std::int32_t* ptr = &valor;

  // An address is not an integer: it becomes one wide enough to hold it
  // (uintptr_t), which printf writes as plain lowercase hex digits.
  std::printf("%" PRIxPTR, reinterpret_cast<std::uintptr_t>(ptr));
  std::printf("\n %" PRId32, *ptr);

  // The text waits in a buffer, so a failed write may only show up now.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::perror("pointer_read_demo: write error");
    return 1;
  }
  return 0;
}
