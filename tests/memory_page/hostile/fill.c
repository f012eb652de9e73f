/* A program that asks for a block of as many MiB as its argument says (a
   gigabyte unless told) and fills it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
  size_t size = (size_t)(argc > 1 ? atoi(argv[1]) : 1024) << 20;
  char *block = malloc(size);
  if (block == NULL) {
    printf("no block\n");
    return 1;
  }
  memset(block, 1, size);
  printf("filled\n");
  free(block);
  return 0;
}
