/* A program that sets all of a 16 KiB array, the most of one object the
   trace keeps, at every turn, to other bytes each time, until a limit of
   memstep's stops it: every step changes every byte kept. */
#include <string.h>

static unsigned char bytes[16384];

int main(void)
{
  for (unsigned turn = 0;; turn++)
    memset(bytes, (int)turn, sizeof bytes);
}
