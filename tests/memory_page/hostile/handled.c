/* A program that handles the signals it sends itself, and ignores one. */
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

static volatile sig_atomic_t got = 0;

static void note(int number)
{
  got += number > 0;
}

int main(void)
{
  signal(SIGUSR1, note);
  signal(SIGINT, note);
  signal(SIGPIPE, SIG_IGN);
  raise(SIGUSR1);
  kill(getpid(), SIGINT);
  raise(SIGPIPE);
  printf("handled %d\n", (int)got);
  return 0;
}
