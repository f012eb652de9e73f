/* The recording's benchmark: a loop of 3,000 turns with no call in it. */
int main(void)
{
  int sum = 0;
  for (int i = 0; i < 3000; i++) {
    sum += i % 7;
  }
  return sum % 2;
}
