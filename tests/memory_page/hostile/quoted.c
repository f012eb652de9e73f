/* memstep's pages begin with <meta name="generator" content="memstep">,
   which this comment quotes. */
int main(void)
{
  return 0;
}
