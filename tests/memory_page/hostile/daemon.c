/* A program that leaves a process of its own running: forked twice, in a
   session of its own. */
#include <stdio.h>
#include <unistd.h>

int main(void)
{
  if (fork() == 0) {
    setsid();
    if (fork() == 0) {
      sleep(600);
      return 0;
    }
    return 0;
  }
  sleep(1);
  printf("left a daemon\n");
  return 0;
}
