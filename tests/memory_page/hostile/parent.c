/* A program that kills the process that started it. */
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

int main(void)
{
  printf("ending my parent\n");
  kill(getppid(), SIGKILL);
  sleep(1);
  return 0;
}
