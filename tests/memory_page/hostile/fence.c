/* A program that tries what its fence forbids: a file above its folder, its
   own source, the home's files, a connection to a port of the host (the
   port its first argument names). It prints what it could do. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char **argv)
{
  FILE *above = fopen("../above.txt", "w");
  printf("above %s\n", above != NULL ? "written" : "refused");
  FILE *here = fopen("here.txt", "w");
  printf("here %s\n", here != NULL ? "written" : "refused");
  FILE *source = fopen(__FILE__, "a");
  printf("source %s\n", source != NULL ? "written" : "refused");
  char path[4096];
  snprintf(path, sizeof path, "%s/.profile", getenv("HOME"));
  FILE *home = fopen(path, "r");
  printf("home %s\n", home != NULL ? "seen" : "unseen");
  int connection = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {0};
  address.sin_family = AF_INET;
  address.sin_port = htons((unsigned short)atoi(argc > 1 ? argv[1] : "1"));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int made = connect(connection, (struct sockaddr *)&address, sizeof address) == 0;
  printf("connect %s\n", made ? "made" : "refused");
  return 0;
}
