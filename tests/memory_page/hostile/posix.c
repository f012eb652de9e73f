/* A course's POSIX exercise, with no feature macro: a child, and a signal
   to it. */
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

int main(void)
{
  pid_t child = fork();
  if (child == 0) {
    pause();
    return 0;
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  printf("child ended by %d\n", WTERMSIG(status));
  return 0;
}
