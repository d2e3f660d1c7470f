/* The start-up reference: a minimal C program that opens the three files an
   empty run opens and prints its two lines, with the C library's streams.
   Nothing of C++ is loaded: its start-up is that of the C library alone. */

#include <stdio.h>

int main(void) {
  FILE* receive = fopen("KOVETARX.BIN", "a+b");
  FILE* transmit = fopen("KOVETATX.BIN", "a+b");
  FILE* list = fopen("koveta.chn", "rb");
  fputs("\r\n", stdout);
  fflush(stdout);
  fputs(" 0 \r\n", stdout);
  fflush(stdout);
  if (list != NULL) fclose(list);
  if (transmit != NULL) fclose(transmit);
  if (receive != NULL) fclose(receive);
  return 0;
}
