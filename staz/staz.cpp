// Czy isc do pracy, czy za piec lat emerytura.
#include "dos.hpp"

using namespace dos;

// Odpowiedz, ktora nie jest liczba, nic nie zapisuje: zostaje wiek 0.
static std::int16_t x;

int main() {
  clrscr();
  printf("Podaj wiek");
  scanf("%d", &x);
  if (x < 60)
    printf("Id\xAB do pracy");  // "Idź do pracy"
  else
    printf("Za 5 lat emerytura");
  getch();
  return 0;
}
