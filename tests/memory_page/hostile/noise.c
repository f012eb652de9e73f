/* A program that sets all of a 16 KiB array, the most of one object the
   trace keeps, to random bytes at every turn, which no compression makes
   smaller, until a limit of memstep's stops it. */
#include <sys/random.h>

static unsigned char bytes[16384];

int main(void)
{
  for (unsigned turn = 0;; turn++)
    getrandom(bytes, sizeof bytes, 0);
}
