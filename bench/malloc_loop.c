/* The recording's benchmark: a block made, used and freed at each of 1,000
   turns (LOOP_TURNS). */
#include <stdlib.h>

#ifndef LOOP_TURNS
#define LOOP_TURNS 1000
#endif

int main(void)
{
  long sum = 0;
  for (int i = 0; i < LOOP_TURNS; i++) {
    int *p = malloc(sizeof *p);
    *p = i;
    sum += *p;
    free(p);
  }
  return (int)(sum % 2);
}
