/* The recording's benchmark: a list of 1,000 nodes, walked three times
   (3,000 nodes visited), then freed: a thousand live objects at every
   step. */
#include <stdlib.h>

struct node {
  int value;
  struct node *next;
};

int main(void)
{
  struct node *head = NULL;
  for (int i = 0; i < 1000; i++) {
    struct node *n = malloc(sizeof *n);
    n->value = i;
    n->next = head;
    head = n;
  }
  long sum = 0;
  for (int walk = 0; walk < 3; walk++) {
    for (struct node *n = head; n != NULL; n = n->next) {
      sum += n->value;
    }
  }
  while (head != NULL) {
    struct node *next = head->next;
    free(head);
    head = next;
  }
  return (int)(sum % 2);
}
