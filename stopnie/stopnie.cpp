// Nazwa oceny szkolnej 2..5.
#include "dos.hpp"

using namespace dos;

// Odpowiedz, ktora nie jest liczba, nic nie zapisuje: zostaje 0, czyli
// "Nie ma takiej oceny".
static std::int16_t y;

int main() {
  clrscr();
  printf("Podaj ocen\xA9");
  scanf("%d", &y);
  switch (y) {
    case 2:
      printf(
          "Otrzyma\x88"
          "e\x98 ndst");
      break;
    case 3:
      printf(
          "Otrzyma\x88"
          "e\x98 dost");
      break;
    case 4:
      printf(
          "Otrzyma\x88"
          "e\x98 db");
      break;
    case 5:
      printf(
          "Otrzyma\x88"
          "e\x98 bdb");
      break;
    default: printf("Nie ma takiej oceny"); break;
  }
  getch();
  return 0;
}
