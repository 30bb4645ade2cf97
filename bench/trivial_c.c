/* The C yardstick of a whole run: a C program that reads its input to the
   end and does nothing else, started exactly as the programs are. */
#include <stdio.h>

int main(void) {
  char buffer[4096];
  while (fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  return 0;
}
