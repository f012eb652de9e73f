/* A program that writes 40 MB in one call. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void)
{
  size_t size = 40u << 20;
  char *text = malloc(size);
  memset(text, 'x', size);
  fwrite(text, 1, size, stdout);
  free(text);
  return 0;
}
