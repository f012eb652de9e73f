/* A program that writes a file of the name its page is to have. */
#include <stdio.h>

int main(void)
{
  FILE *file = fopen("named.html", "w");
  if (file == NULL)
    return 1;
  fputs("<p>the program's own</p>\n", file);
  fclose(file);
  return 0;
}
