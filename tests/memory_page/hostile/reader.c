/* A program that reads its input to the end. */
#include <stdio.h>

int main(void)
{
  char line[64];
  while (fgets(line, sizeof line, stdin) != NULL)
    printf("read %s", line);
  return 0;
}
