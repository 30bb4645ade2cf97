// Notowania trzech spolek w koncepcji rownoprawdopodobnej: ceny rzeczywiste,
// kazdego dnia losowany kierunek i procent zmiany, sprzedaz po czterech
// spadkach, zakup po czterech wzrostach, wycena i wynik.
#include "dos.hpp"

using namespace dos;

struct spolka {
  std::int16_t co;      // kierunek dnia: 0 wzrost, 1 spadek, 2 stala
  std::int16_t ilosc;   // akcje kupione na poczatku (rekord 0)
  std::int16_t iloscN;  // akcje posiadane tego dnia
  std::int16_t proc;    // procent zmiany, 1..10
  double cena;          // cena zakupu (rekord 0)
  double cenaN;         // cena dnia
  double wartosc;       // wartosc przed gra (rekord 0)
  double wartoscN;      // wartosc po grze (ostatni dzien)
  char firma[20];
};

static spolka Tab1[3][50];
static std::int16_t dni;
static double suma11, suma12;

// Stala 0.01 zapisana jako double.
static const extended krok = static_cast<extended>(0.01);

static bool cztery_dni(const spolka* d, std::int16_t n, std::int16_t kierunek) {
  return n > 3 && d[n].co == kierunek && d[n - 1].co == kierunek && d[n - 2].co == kierunek && d[n - 3].co == kierunek;
}

int main() {
  clrscr();
  for (std::int16_t c = 0; c < 3; c++) {
    printf("Podaj cene akcji tej spolki: ");
    scanf("%lf", &Tab1[c][0].cena);
    printf("Podaj ilosc akcji tej spolki jaka chcesz kupic: ");
    scanf("%d", &Tab1[c][0].ilosc);
  }
  // Dzien d zapisuje rekord d + 1, wiec tabela miesci od 1 do 49 dni; inna
  // liczba - pytanie jeszcze raz. Gdy odczyt nic nie zapisal (koniec wejscia
  // albo znak, ktory nie jest liczba i zostaje w wejsciu), zadna odpowiedz
  // juz nie przyjdzie i pytanie trwaloby bez konca.
  for (;;) {
    printf("Ile dni chcesz grac na gieldzie? ");
    const int wczytane = scanf("%d", &dni);
    if (wczytane < 0) exit_at_end_of_input();
    if (wczytane == 0) exit_at_reply_not_a_number();
    if (dni >= 1 && dni <= 49) break;
  }

  for (std::int16_t c = 0; c < 3; c++) {
    spolka* d = Tab1[c];
    d[0].cenaN = d[0].cena;
    d[0].iloscN = d[0].ilosc;
    // Kazdy rekord zaczyna od ilosci z rekordu przed nim.
    d[1].iloscN = d[0].iloscN;
  }

  printf("\n\nKONCEPCJA ROWNOPRAWDOPODOBNA: \n");
  for (std::int16_t c = 1; c <= 3; c++) {
    const spolka& z = Tab1[c - 1][0];
    printf("\nCena akcji %d spolki: %3.2f ", c, z.cenaN);
    printf("\nIlosc zakupionych akcji: %d", z.ilosc);
    printf("\nWartosc akcji: %4.2f\n", static_cast<extended>(z.ilosc) * z.cena);
  }

  for (std::int16_t c = 0; c < 3; c++) {
    spolka* d = Tab1[c];
    for (std::int16_t n = 1; n < dni; n++) {
      d[n].co = static_cast<std::int16_t>(random(3));
      printf("\t%d", d[n].co);
      d[n].proc = static_cast<std::int16_t>(random(10) + 1);
      printf("\t%d", d[n].proc);

      // Zmiana wedlug procentu dnia poprzedniego: pierwszy dzien ma cene zakupu.
      const extended P = d[n - 1].cenaN;
      const std::int16_t q = d[n - 1].proc;
      if (d[n].co == 0) {
        d[n].cenaN = static_cast<double>(q * P * krok + P);
        printf("\tWzrost");
      } else if (d[n].co == 1) {
        d[n].cenaN = static_cast<double>(P - q * P * krok);
        printf("\tSpadek");
      } else {
        d[n].cenaN = d[n - 1].cenaN;
        printf("\tStala");
      }

      d[n + 1].iloscN = d[n].iloscN;
      if (cztery_dni(d, n, 1)) {
        d[n + 1].iloscN = 0;
        printf("\tSprzedaz akcji");
      }
      if (cztery_dni(d, n, 0)) {
        d[n + 1].iloscN = add16(d[n + 1].iloscN, 10);
        printf("\tzakup nowych akcji");
      }
      printf("\nNowa cena: %3.2f \t Nowa ilosc: %d", d[n].cenaN, d[n].iloscN);
    }
  }

  const std::int16_t ost = static_cast<std::int16_t>(dni - 1);
  for (std::int16_t c = 1; c <= 3; c++) {
    spolka* d = Tab1[c - 1];
    d[0].wartosc = static_cast<double>(static_cast<extended>(d[0].ilosc) * d[0].cena);
    printf("\nWartosc akcji spolki %d przed gra: %4.2f ", c, d[0].wartosc);
    d[ost].wartoscN = static_cast<double>(static_cast<extended>(d[ost].iloscN) * d[ost].cenaN);
    printf("\nWartosc akcji spolki %d po grze: %4.2f", c, d[ost].wartoscN);
    suma11 = static_cast<double>(static_cast<extended>(suma11) + d[0].wartosc);
    suma12 = static_cast<double>(static_cast<extended>(suma12) + d[ost].wartoscN);
  }

  if (suma12 > suma11)
    printf("\nGrajac na gieldzie zarobiles %.2f zlotych. Gratulacje!",
           static_cast<double>(static_cast<extended>(suma12) - suma11));
  else if (suma11 > suma12)
    printf("\nNiestety grajac na gieldzie straciles %.2f zlotych.",
           static_cast<double>(static_cast<extended>(suma11) - suma12));
  else
    printf("\nNic nie zarobiles i nic nie straciles.");
  getch();
  return 0;
}
