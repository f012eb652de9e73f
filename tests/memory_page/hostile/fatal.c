/* A program ended by a signal it does not handle. */
#include <signal.h>
#include <stdio.h>

int main(void)
{
  printf("before\n");
  raise(SIGUSR1);
  printf("after\n");
  return 0;
}
