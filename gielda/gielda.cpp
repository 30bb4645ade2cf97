// Gra na gieldzie: trzy spolki, ceny zmieniane dzien po dniu wedlug jednej
// z trzech koncepcji, automatyczna sprzedaz i zakup akcji, wycena i wynik.
#include "dos.hpp"

using namespace dos;

// A row of Tabl1 is a company, a column a day. The typed name, price and quantity are in column 0
// only; Ncena and Nilosc carry the game on from there.
struct firma {
  std::int16_t a;       // losowanie dnia
  std::int16_t ilosc;   // akcje kupione na poczatku (dzien 0)
  std::int16_t Nilosc;  // akcje posiadane na koniec dnia
  float cena;           // cena zakupu (dzien 0)
  float Ncena;          // cena dnia
  float wart;           // dzien 0: wartosc przed gra; pozniej: wydatek na zakup tego dnia
  float Nwart;          // wartosc po grze (ostatni dzien)
  char nazwa[20];
};

// Static, so it starts at zero, and wycen_spolke relies on that when it adds a day's outlay onto
// wart.
static firma Tabl1[3][50];
static std::int16_t ile, wyb;
// sp is the last day without a trade, sprz the day before the latest sale, zak the latest purchase
// day. Trades need j > 2, so sprz is at least 2 and zak at least 3, and zero can stand for no such
// trade.
static std::int16_t sp[3], sprz[3], zak[3], now[3];
static float suma11, suma12;
static std::int16_t got;
static double kwota;
static std::int16_t i, j;

// Stala 0.05 zapisana jako double.
static const extended krok = static_cast<extended>(0.05);

// With wyb 1 the draw is 0 to 2: 2 rises, 1 falls, 0 holds. With wyb 2 it is 0 to 5: three values
// raise the price, one lowers it, and 0 and 4 hold it. With wyb 3 rise and fall change places.
static bool wzrost(std::int16_t a) {
  if (wyb == 1) return a == 2;
  if (wyb == 2) return a == 1 || a == 3 || a == 5;
  return a == 2;
}

static bool spadek(std::int16_t a) {
  if (wyb == 1) return a == 1;
  if (wyb == 2) return a == 2;
  return a == 1 || a == 3 || a == 5;
}

// Must run before symuluj_dni, whose day 1 builds on the Ncena and Nilosc of day 0.
static void rozpocznij_gre() {
  for (i = 0; i < 3; i++) {
    Tabl1[i][0].Ncena = Tabl1[i][0].cena;
    Tabl1[i][0].Nilosc = Tabl1[i][0].ilosc;
  }
}

static void symuluj_dni(std::int16_t wybor) {
  for (i = 0; i < 3; i++) {
    for (j = 1; j < ile; j++) {
      firma* d = Tabl1[i];
      d[j].a = static_cast<std::int16_t>(rand() % (wybor == 1 ? 3 : 6));
      // The step is a share of the previous day's price, so a rise and then a fall do not cancel:
      // 100.00, 105.00, 99.75.
      const extended p = d[j - 1].Ncena;
      if (wzrost(d[j].a))
        d[j].Ncena = static_cast<float>(p + p * krok);
      else if (spadek(d[j].a))
        d[j].Ncena = static_cast<float>(p - p * krok);
      else
        d[j].Ncena = d[j - 1].Ncena;

      // Day 0 has no draw, so the earliest run of three is days 1 to 3. Longer runs keep buying:
      // rises on days 1 to 5 add ten shares on each of days 3, 4 and 5.
      if (j > 2 && spadek(d[j].a) && spadek(d[j - 1].a) && spadek(d[j - 2].a) && d[j - 1].Nilosc > 0) {
        d[j].Nilosc = 0;
        sprz[i] = static_cast<std::int16_t>(j - 1);
      } else if (j > 2 && wzrost(d[j].a) && wzrost(d[j - 1].a) && wzrost(d[j - 2].a)) {
        d[j].Nilosc = add16(d[j - 1].Nilosc, 10);
        zak[i] = j;
      } else {
        d[j].Nilosc = d[j - 1].Nilosc;
        sp[i] = j;
      }
    }
  }
}

static void wycen_spolke(std::int16_t s) {
  firma* d = Tabl1[s];
  const std::int16_t ost = static_cast<std::int16_t>(ile - 1);
  d[0].wart = static_cast<float>(static_cast<extended>(d[0].ilosc) * d[0].cena);
  cout << "\nWartosc akcji spolki " << d[0].nazwa << " przed gra: " << d[0].wart;

  if (sprz[s] != 0) {
    // Takes quantity and price from the day before the sale, since Nilosc is already 0 on the sale
    // day itself.
    j = sprz[s];
    d[ost].Nwart = static_cast<float>(static_cast<extended>(d[j].Nilosc) * d[j].Ncena);
  } else if (zak[s] > 0) {
    for (j = 1; j <= ost; j++) {
      if (d[j].Nilosc <= d[j - 1].Nilosc) continue;
      const std::int16_t r = sub16(d[j].Nilosc, d[j - 1].Nilosc);
      d[j].wart = static_cast<float>(static_cast<extended>(r) * d[j].Ncena + d[j].wart);
      suma11 = static_cast<float>(static_cast<extended>(suma11) + d[j].wart);
      // now is a whole number and feeds only the displayed figure; suma11 has already taken the
      // cost with its fraction.
      now[s] = trunc16(static_cast<extended>(now[s]) + d[j].wart);
      const float pokazana = static_cast<float>(static_cast<extended>(now[s]) + d[0].wart);
      cout << "\nW trakcie gry dokupiles " << r << " akcji tej spolki po cenie " << d[j].Ncena;
      cout << "\nNowa wartosc akcji wynosi: " << pokazana;
      d[ost].Nwart = static_cast<float>(static_cast<extended>(d[ost].Nilosc) * d[ost].Ncena);
    }
  } else {
    j = sp[s];
    d[ost].Nwart = static_cast<float>(static_cast<extended>(d[j].Nilosc) * d[j].Ncena);
  }

  cout << "\nWartosc akcji spolki " << d[0].nazwa << " po grze: " << d[ost].Nwart;
  // Over the three calls suma11 becomes the money spent, first purchase and later ones, and suma12
  // the closing value.
  suma11 = static_cast<float>(static_cast<extended>(suma11) + d[0].wart);
  suma12 = static_cast<float>(static_cast<extended>(suma12) + d[ost].Nwart);
}

// kwota is positive for a gain and a loss alike; got alone tells main which of the two it is.
static void ustal_wynik() {
  if (suma11 < suma12) {
    got = 1;
    kwota = static_cast<double>(static_cast<extended>(suma12) - suma11);
  }
  if (suma11 > suma12) {
    got = 2;
    kwota = static_cast<double>(static_cast<extended>(suma11) - suma12);
  }
  if (suma11 == suma12) got = 0;
}

int main() {
  clrscr();
  cout << "WITAJ W PROGRAMIE SYMULUJACYM GRE NA GIELDZIE!\n\n";
  for (std::int16_t n = 1; n <= 3; n++) {
    firma& f = Tabl1[n - 1][0];
    // "Wprowadz nazwe ... firmy której akcje chcesz zakupic: "
    cout << "Wprowadz nazwe " << n << " firmy kt\xA2rej akcje chcesz zakupic: ";
    cin >> f.nazwa;
    cout << "Wprowadz cene akcji tej firmy: ";
    cin >> f.cena;
    cout << "Wprowadz ilosc akcji jaka chcesz kupic: ";
    cin >> f.ilosc;
  }
  // Tabela miesci od 1 do 50 dni; inna liczba - pytanie jeszcze raz.
  do {
    cout << "Przez ile dni chcesz grac na gieldzie tymi akcjami? ";
    cin >> ile;
  } while (cin && (ile < 1 || ile > 50));

  rozpocznij_gre();

  cout << "\nWybierz koncepcje dla ktorej chcesz symulowac gre:";
  cout << "\n1: Koncepcja rownoprawdopodobna";
  cout << "\n2: Koncepcja optymistyczna";
  cout << "\n3: Koncepcja pesymistyczna\n";
  cin >> wyb;
  // A choice outside 1 to 3 ends the program before any day is simulated.
  switch (wyb) {
    case 1: cout << "\n\nKONCEPCJA ROWNOPRAWDOPODOBNA: \n"; break;
    case 2: cout << "\n\nKONCEPCJA OPTYMISTYCZNA: \n"; break;
    case 3: cout << "\n\nKONCEPCJA PESYMISTYCZNA: \n"; break;
    default: printf("Wybrales nieodpowiednia cyfre."); return 0;
  }

  symuluj_dni(wyb);

  cout.precision(2);
  cout.setf(ios::fixed);
  for (std::int16_t n = 1; n <= 3; n++) wycen_spolke(static_cast<std::int16_t>(n - 1));

  ustal_wynik();
  if (got == 1) {
    textattr(4);
    cprintf("\rGrajac na gieldzie zarobiles %.2f zlotych. Gratulacje!", kwota);
  } else if (got == 2) {
    textattr(6);
    cprintf("\rNiestety grajac na gieldzie straciles %.2f zlotych.", kwota);
  } else {
    textattr(1);
    cprintf("\rNic nie zarobiles i nic nie straciles.");
  }
  getch();
  return 0;
}
