/* A program that forks without end. */
#include <stdio.h>
#include <unistd.h>

int main(void)
{
  printf("forking\n");
  fflush(stdout);
  for (;;) {
    if (fork() == 0) {
      sleep(600);
    }
  }
}
