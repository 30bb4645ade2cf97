// Nazwa oceny szkolnej 2..5.
#include "dos.hpp"

using namespace dos;

// Odpowiedz, ktora nie jest liczba, nic nie zapisuje: zostaje 0, czyli
// "Nie ma takiej oceny".
static std::int16_t y;

int main() {
  clrscr();
  printf("Podaj ocen\xA9");  // "Podaj ocenę"
  scanf("%d", &y);
  switch (y) {
    case 2:
      printf(
          "Otrzyma\x88"
          "e\x98 ndst");  // "Otrzymałeś ndst"
      break;
    case 3:
      printf(
          "Otrzyma\x88"
          "e\x98 dost");  // "Otrzymałeś dost"
      break;
    case 4:
      printf(
          "Otrzyma\x88"
          "e\x98 db");  // "Otrzymałeś db"
      break;
    case 5:
      printf(
          "Otrzyma\x88"
          "e\x98 bdb");  // "Otrzymałeś bdb"
      break;
    default: printf("Nie ma takiej oceny"); break;
  }
  getch();
  return 0;
}
