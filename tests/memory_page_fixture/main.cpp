// A lesson as a learner may edit it, for the memory page's tests: a second
// integer, a pointer to the pointer, a small array. The page shows this
// comment as text, markup and all: <!-- <script>alert(1)</script> -->
// and a script's end on its own, </script>, too.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

int main()
{
  std::int32_t valor = 10;
  std::int32_t outro = 20;
  std::int32_t* ptr = &valor;
  std::int32_t** pp = &ptr;  // NOLINT(readability-identifier-length): a learner's name
  std::int32_t trio[3] = {1, 2, 3};

  **pp = outro + trio[2];
  trio[0] = valor;
  std::printf("%" PRIi32 " %" PRIi32 "\n", **pp, trio[0]);
  return 0;
}
