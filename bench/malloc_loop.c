/* The recording's benchmark: a block made, used and freed at each of 1,000
   turns. */
#include <stdlib.h>

int main(void)
{
  long sum = 0;
  for (int i = 0; i < 1000; i++) {
    int *p = malloc(sizeof *p);
    *p = i;
    sum += *p;
    free(p);
  }
  return (int)(sum % 2);
}
