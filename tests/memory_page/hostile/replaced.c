/* A program that replaces itself with the shell. */
#include <stdio.h>
#include <unistd.h>

int main(void)
{
  printf("replacing\n");
  fflush(stdout);
  execl("/bin/sh", "sh", "-c", "echo from the shell", (char *)NULL);
  return 1;
}
