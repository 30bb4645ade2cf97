// Gra na gieldzie z cenami calkowitymi: trzy spolki znane z numeru, kazdego
// dnia losowany kierunek i procent zmiany ceny, generator siany zegarem przed
// kazdym dniem, wykaz dni, wycena i wynik.
#include "dos.hpp"

using namespace dos;

struct spolka {
  std::int16_t co;        // kierunek dnia: 0 wzrost, 1 spadek, 2 stala
  std::int16_t ilosc;     // akcje kupione na poczatku (dzien 0)
  std::int16_t iloscN;    // akcje posiadane na koniec dnia
  std::int16_t proc;      // procent zmiany ceny, 1..10
  std::int16_t cena;      // cena zakupu (dzien 0)
  std::int16_t cenaN;     // cena dnia
  std::int16_t wartosc;   // dzien 0: wartosc przed gra; pozniej: wydatek na zakup tego dnia
  std::int16_t wartoscN;  // wartosc po grze (ostatni dzien)
};

static spolka Tab1[3][50];
static std::int16_t dni, wyb;
static std::int16_t sp[3], sprz[3], zak[3], now[3];
static float suma11, suma12;
static std::int16_t got;
static double kwota;
static std::int16_t i, j;

// Stala 0.01 zapisana jako double.
static const extended krok = static_cast<extended>(0.01);

// Kierunek dnia. Koncepcja rownoprawdopodobna bierze losowanie modulo 3 wprost;
// optymistyczna i pesymistyczna losuja modulo 6 i zamieniaja wynik na kierunek:
// 0 i 4 to dzien staly, 2 to spadek (optymistyczna) albo wzrost (pesymistyczna),
// 1, 3, 5 odwrotnie.
static std::int16_t losuj_kierunek() {
  const int a = rand();
  if (wyb == 1) return static_cast<std::int16_t>(a % 3);
  const int b = a % 6;
  if (b == 0 || b == 4) return 2;
  const bool rzadki = b == 2;
  if (wyb == 2) return rzadki ? 1 : 0;
  return rzadki ? 0 : 1;
}

static bool trzy_dni(const spolka* d, std::int16_t n, std::int16_t kierunek) {
  return n > 2 && d[n].co == kierunek && d[n - 1].co == kierunek && d[n - 2].co == kierunek;
}

int main() {
  clrscr();
  for (i = 0; i < 3; i++) {
    printf("Podaj cene akcji tej spolki: ");
    scanf("%d", &Tab1[i][0].cena);
    printf("Podaj ilosc akcji tej spolki jaka chcesz kupic: ");
    scanf("%d", &Tab1[i][0].ilosc);
  }
  // Tabela miesci od 1 do 50 dni; inna liczba - pytanie jeszcze raz. Odczyt,
  // ktory nic nie zapisal, konczy pytanie: nie odczytany znak zostaje w wejsciu
  // (albo wejscie sie skonczylo), wiec i wybor koncepcji sie nie uda, a gra z
  // taka liczba dni nie rusza.
  do {
    printf("Ile dni chcesz grac na gieldzie? ");
  } while (scanf("%d", &dni) == 1 && (dni < 1 || dni > 50));

  for (i = 0; i < 3; i++) {
    Tab1[i][0].cenaN = Tab1[i][0].cena;
    Tab1[i][0].iloscN = Tab1[i][0].ilosc;
  }

  printf("\nWybierz koncepcje:");
  printf("\n1: Koncepcja rownoprawdopodobna");
  printf("\n2: Koncepcja optymistyczna");
  printf("\n3: Koncepcja pesymistyczna\n");
  scanf("%d", &wyb);
  switch (wyb) {
    case 1: printf("\n\nKONCEPCJA ROWNOPRAWDOPODOBNA: \n"); break;
    case 2: printf("\n\nKONCEPCJA OPTYMISTYCZNA: \n"); break;
    case 3: printf("\n\nKONCEPCJA PESYMISTYCZNA: \n"); break;
    default: printf("Wybrales nieodpowiednia cyfre."); return 0;
  }

  for (std::int16_t n = 1; n <= 3; n++) {
    const spolka& z = Tab1[n - 1][0];
    printf("\nCena akcji %d spolki: %d ", n, z.cenaN);
    printf("\nIlosc zakupionych akcji: %d", z.ilosc);
    printf("\nWartosc akcji: %d\n", mul16(z.cena, z.ilosc));
  }

  for (i = 0; i < 3; i++) {
    spolka* d = Tab1[i];
    for (j = 1; j < dni; j++) {
      // Dni w tej samej sekundzie zegara powtarzaja te same losowania.
      srand(static_cast<std::uint16_t>(time(nullptr)));
      d[j].co = losuj_kierunek();
      printf("\t%d", d[j].co);
      d[j].proc = static_cast<std::int16_t>(rand() % 10 + 1);
      printf("\t%d", d[j].proc);

      const std::int16_t c = d[j - 1].cenaN;
      const std::int16_t q = mul16(c, d[j].proc);
      if (d[j].co == 0) {
        d[j].cenaN = trunc16(static_cast<extended>(c) + q * krok);
        printf("\tWzrost");
      } else if (d[j].co == 1) {
        d[j].cenaN = trunc16(static_cast<extended>(c) - q * krok);
        printf("\tSpadek");
      } else {
        d[j].cenaN = c;
        printf("\tStala");
      }

      if (trzy_dni(d, j, 1)) {
        d[j].iloscN = 0;
        sprz[i] = static_cast<std::int16_t>(j - 1);
      } else if (trzy_dni(d, j, 0)) {
        d[j].iloscN = add16(d[j - 1].iloscN, 10);
        zak[i] = j;
      } else {
        d[j].iloscN = d[j - 1].iloscN;
        sp[i] = j;
      }
      printf("\nNowa cena: %d \t Nowa ilosc: %d", d[j].cenaN, d[j].iloscN);
    }
  }
  getch();

  const std::int16_t ost = static_cast<std::int16_t>(dni - 1);
  for (std::int16_t n = 1; n <= 3; n++) {
    i = static_cast<std::int16_t>(n - 1);
    spolka* d = Tab1[i];
    d[0].wartosc = mul16(d[0].cena, d[0].ilosc);
    printf("\nWartosc akcji spolki %d przed gra: %d ", n, d[0].wartosc);

    if (sprz[i] != 0) {
      j = sprz[i];
      d[ost].wartoscN = mul16(d[j].cenaN, d[j].iloscN);
    } else if (zak[i] > 0) {
      for (j = 1; j <= ost; j++) {
        if (d[j].iloscN <= d[j - 1].iloscN) continue;
        const std::int16_t r = sub16(d[j].iloscN, d[j - 1].iloscN);
        d[j].wartosc = add16(d[j].wartosc, mul16(d[j].cenaN, r));
        // Kazdy zakup dolicza swoj koszt pomniejszony o wartosc przed gra.
        suma11 = static_cast<float>(static_cast<extended>(suma11) + sub16(d[j].wartosc, d[0].wartosc));
        now[i] = add16(now[i], d[j].wartosc);
        printf("\nW trakcie gry dokupiles %d akcji tej spolki po cenie %d", r, d[j].cenaN);
        printf("\nNowa wartosc akcji wynosi: %d", add16(now[i], d[0].wartosc));
        d[ost].wartoscN = mul16(d[ost].cenaN, d[ost].iloscN);
      }
    } else {
      j = sp[i];
      d[ost].wartoscN = mul16(d[j].cenaN, d[j].iloscN);
    }

    printf("\nWartosc akcji spolki %d po grze: %d", n, d[ost].wartoscN);
    suma11 = static_cast<float>(static_cast<extended>(suma11) + d[0].wartosc);
    suma12 = static_cast<float>(static_cast<extended>(suma12) + d[ost].wartoscN);
  }

  if (suma11 < suma12) {
    got = 1;
    kwota = static_cast<double>(static_cast<extended>(suma12) - suma11);
  }
  if (suma11 > suma12) {
    got = 2;
    kwota = static_cast<double>(static_cast<extended>(suma11) - suma12);
  }
  if (suma11 == suma12) got = 0;

  if (got == 1)
    printf("\nGrajac na gieldzie zarobiles %.2f zlotych. Gratulacje!", kwota);
  else if (got == 2)
    printf("\nNiestety grajac na gieldzie straciles %.2f zlotych.", kwota);
  else
    printf("\nNic nie zarobiles i nic nie straciles.");
  getch();
  return 0;
}
