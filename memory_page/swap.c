/* The exercise after the lessons: a function that swaps two integers,
   reached through pointers to them. Record it with memstep to see swap's
   frame, its pointers into main's, and the integers' bytes change. */
#include <stdio.h>

void swap(int *a, int *b)
{
  int t = *a;
  *a = *b;
  *b = t;
}

int main(void)
{
  int x = 1;
  int y = 2;
  swap(&x, &y);
  printf("x = %d, y = %d\n", x, y);
  return 0;
}
