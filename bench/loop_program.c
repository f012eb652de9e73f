/* The recording's benchmark: a loop with a function call and a heap block,
   LOOP_TURNS turns of it. */
#include <stdlib.h>

#ifndef LOOP_TURNS
#define LOOP_TURNS 2000
#endif

static int twice(int n)
{
  return 2 * n;
}

int main(void)
{
  int *total = malloc(sizeof *total);
  *total = 0;
  for (int i = 0; i < LOOP_TURNS; i++) {
    *total += twice(i);
  }
  int result = *total % 2;
  free(total);
  return result;
}
