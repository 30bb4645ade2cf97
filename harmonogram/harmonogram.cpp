// Harmonogram pracy procesorow: czasy programow, przydzial najdluzszych
// najpierw "wezykiem" na kolejne procesory i wykres Gantta z czasem
// zakonczenia wszystkich zadan.
//
// Jedno zrodlo, dwie kompilacje. Ustawienia przychodza z kompilacji:
//   MAX_IL_PROC, MAX_IL_PROG      najwiecej procesorow / programow,
//   MIN_CZAS_PROG, MAX_CZAS_PROG  najkrotszy / najdluzszy czas programu,
//   DIALOG_W_RAMCE                1: zielony dialog z ramka tytulowa,
//                                 0: pytania jedno pod drugim,
//   DRUGI_KLAWISZ                 1: po wykresie jeszcze jeden klawisz w trybie tekstowym.
#include "dos.hpp"

using namespace dos;

struct program {
  std::int16_t czas;       // czas wykonywania w sekundach
  std::int16_t przydzial;  // procesor, od 0
  std::int16_t numer;      // miejsce na liscie wejsciowej, od 0
};

static program zadanie[MAX_IL_PROG];
static std::int16_t czas_zak[MAX_IL_PROC];
static std::int16_t il_proc, il_prog;

// Odpowiedz, ktora nie jest liczba, zostaje odrzucona razem z reszta wiersza,
// pole zostaje bez zmian (poza zakresem), wiec pytanie wraca jak po zlej
// liczbie. Gdy wejscie sie skonczylo, pytanie wracaloby bez konca.
static void wczytaj_liczbe(std::int16_t& pole) {
  cin >> pole;
  if (cin) return;
  if (cin.eof()) exit_at_end_of_input();
  cin.clear();
  cin.ignore(32767, '\n');
}

static void wczytaj_dane() {
  std::int16_t i;
  if (DIALOG_W_RAMCE) {
    textcolor(2);
    clrscr();
    // Ramka z podwojnej linii: "╔═...═╗", piec wierszy "║...║", "╚═...═╝".
    cout << "               \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
            "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB"
         << endl;
    for (i = 0; i < 5; i++) cout << "               \xBATutaj sobie wpisz Kajetan Wrzosnik itp\xBA" << endl;
    cout << "               \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
            "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"
         << endl;
    do {
      window(1, 20, 80, 25);
      clrscr();
      cout << "Podaj ilosc procesorow (1-" << MAX_IL_PROC << "): ";
      wczytaj_liczbe(il_proc);
    } while (il_proc < 1 || il_proc > MAX_IL_PROC);
    do {
      window(1, 24, 80, 25);
      clrscr();
      cout << "Podaj ilosc programow (1-" << MAX_IL_PROG << "): ";
      wczytaj_liczbe(il_prog);
    } while (il_prog < 1 || il_prog > MAX_IL_PROG);
    for (i = 0; i < il_prog; i++) {
      do {
        zadanie[i].numer = i;
        // Okno ponizej 25. wiersza nie miesci sie na ekranie i zostaje
        // pominiete: kazde pytanie zajmuje wiersz 24 po poprzednim.
        window(1, 28 + i, 80, 45);
        clrscr();
        cout << "Podaj czas wykonywania programu " << add16(i, 1) << " (" << MIN_CZAS_PROG << "-" << MAX_CZAS_PROG
             << "): ";
        wczytaj_liczbe(zadanie[i].czas);
      } while (zadanie[i].czas < MIN_CZAS_PROG || zadanie[i].czas > MAX_CZAS_PROG);
    }
  } else {
    do {
      clrscr();
      cout << "Podaj ilosc procesorow (od 1 do " << MAX_IL_PROC << ") : ";
      wczytaj_liczbe(il_proc);
    } while (il_proc < 1 || il_proc > MAX_IL_PROC);
    do {
      cout << "Podaj ilosc programow (od 1 do " << MAX_IL_PROG << ") : ";
      wczytaj_liczbe(il_prog);
    } while (il_prog < 1 || il_prog > MAX_IL_PROG);
    for (i = 0; i < il_prog; i++) {
      do {
        zadanie[i].numer = i;
        cout << "Podaj czas wykonywania " << add16(i, 1) << " programu ( od " << MIN_CZAS_PROG << " do "
             << MAX_CZAS_PROG << "): ";
        wczytaj_liczbe(zadanie[i].czas);
      } while (zadanie[i].czas < MIN_CZAS_PROG || zadanie[i].czas > MAX_CZAS_PROG);
    }
  }
}

// Sortowanie babelkowe od najdluzszego: zawsze il_prog przejsc, rowne
// czasy nie sa zamieniane, wiec zostaja w kolejnosci wprowadzenia.
static void sortuj() {
  program temp;
  std::int16_t k, j;
  for (k = 0; k < il_prog; k++)
    for (j = 0; j < il_prog - 1; j++)
      if (zadanie[j].czas < zadanie[j + 1].czas) {
        temp = zadanie[j];
        zadanie[j] = zadanie[j + 1];
        zadanie[j + 1] = temp;
      }
}

static void przydziel() {
  std::int16_t temp, k = 0, znak = 1, i, j, z;
  sortuj();
  // Wezyk: 0, 1, ..., P-1, P-1, ..., 0, 0, 1, ...
  for (i = 0; i < il_prog; i++) {
    zadanie[i].przydzial = k;
    k = add16(k, znak);
    if (k == il_proc || k == -1) {
      znak = static_cast<std::int16_t>(-znak);
      k = add16(k, znak);
    }
  }
  for (z = 0; z < il_prog; z++) czas_zak[zadanie[z].przydzial] = add16(czas_zak[zadanie[z].przydzial], zadanie[z].czas);
  // Najwiekszy laczny czas na poczatek: to czas zakonczenia wszystkich zadan.
  for (k = 0; k < il_proc; k++)
    for (j = 0; j < il_proc - 1; j++)
      if (czas_zak[j] < czas_zak[j + 1]) {
        temp = czas_zak[j];
        czas_zak[j] = czas_zak[j + 1];
        czas_zak[j + 1] = temp;
      }
}

// Uklad wykresu. Piec wierszy po 85 pikseli i sekunda na piksel mieszcza
// piec procesorow i 600 s. Wykres, ktory sie tak nie miesci, dzieli te same
// 425 pikseli wysokosci na rowne wiersze wszystkich procesorow, a os czasu
// dopasowuje do harmonogramu: czas zakonczenia zaokraglony w gore do
// okraglego kroku wypada na x = 570, przed napisem "CZAS[s]", a liczby co
// krok stoja co najmniej 40 pikseli od siebie. Tak krotkie paski nie gina
// przy osi procesorow, a dlugie mieszcza sie na ekranie.
static std::int16_t wys_wiersza;  // wysokosc wiersza procesora w pikselach
static std::int16_t koniec_osi;   // 0: sekunda na piksel; inaczej czas na x = 570
static std::int16_t krok_osi;     // co ile sekund liczba na osi dopasowanej

static std::int16_t x_czasu(std::int16_t t) {
  if (koniec_osi == 0) return add16(40, t);
  return wrap16(40 + static_cast<long>(t) * 530 / koniec_osi);
}

static std::int16_t gora_wiersza(std::int16_t p) { return wrap16(460 - static_cast<long>(wys_wiersza) * (p + 1)); }

// Etykieta paska: 'Z' i numer programu bez zera wiodacego.
static void napis_programu(char* liczba, std::int16_t n) {
  liczba[0] = 'Z';
  liczba[1] = static_cast<char>('0' + n / 10);
  liczba[2] = static_cast<char>('0' + n % 10);
  liczba[3] = 0;
  if (liczba[1] == '0') {
    liczba[1] = liczba[2];
    liczba[2] = 0;
  }
}

// Pole trzycyfrowe: setki (zero jako spacja), dziesiatki zawsze, jednostki.
// Od 1000 w gore cztery cyfry; tak daleko siegaja tylko os dopasowana i
// czas zakonczenia wykresu, ktory sie nie miesci.
static void pole_liczby(char* liczba, std::int16_t buf) {
  std::int16_t z = 0;
  if (buf >= 1000) liczba[z++] = static_cast<char>('0' + buf / 1000 % 10);
  liczba[z] = static_cast<char>('0' + buf / 100 % 10);
  if (buf < 1000 && liczba[z] == '0') liczba[z] = ' ';
  liczba[z + 1] = static_cast<char>('0' + buf / 10 % 10);
  liczba[z + 2] = static_cast<char>('0' + buf % 10);
  liczba[z + 3] = 0;
}

static void rysuj_wykres() {
  std::int16_t gdriver, gmode;
  std::int16_t buf_proc[MAX_IL_PROC];  // sekunda, od ktorej zaczyna sie nastepny pasek procesora
  std::int16_t buf, i, p, x, gora;
  char liczba[5] = {0, 0, 0, 0, 0};

  gdriver = 0;
  initgraph(&gdriver, &gmode, "c:\\kompilator\\grafika");
  for (i = 0; i < MAX_IL_PROC; i++) buf_proc[i] = 0;

  const bool miesci_sie = il_proc <= 5 && czas_zak[0] <= 600;
  wys_wiersza = static_cast<std::int16_t>(il_proc <= 5 ? 85 : 425 / il_proc);
  koniec_osi = 0;
  if (!miesci_sie) {
    // Najmniejszy krok, przy ktorym na osi wypada najwyzej 13 liczb. Laczny
    // czas nie przekracza 15 x 100 s, wiec krok 200 zawsze wystarcza.
    const std::int16_t kroki[] = {1, 2, 5, 10, 20, 50, 100, 200};
    for (std::int16_t k : kroki) {
      krok_osi = k;
      koniec_osi = static_cast<std::int16_t>((czas_zak[0] + k - 1) / k * k);
      if (koniec_osi / k <= 13) break;
    }
  }

  // Paski: kolor wedlug miejsca w kolejnosci posortowanej, nie numeru programu.
  for (i = 0; i < il_prog; i++) {
    p = zadanie[i].przydzial;
    gora = gora_wiersza(p);
    setfillstyle(1, i % 8 + 1);
    bar(x_czasu(buf_proc[p]), gora, x_czasu(add16(buf_proc[p], zadanie[i].czas)), add16(gora, wys_wiersza));
    if (miesci_sie) {
      setcolor(15);
      napis_programu(liczba, add16(zadanie[i].numer, 1));
      outtextxy(x_czasu(buf_proc[p]) + 5, gora + 5, liczba);
    }
    buf_proc[p] = add16(buf_proc[p], zadanie[i].czas);
  }

  // Gdy wykres sie nie miesci, paski bywaja wezsze od swoich etykiet, a
  // nastepny pasek zakrylby reszte etykiety. Etykiety ida wiec na koncu, na
  // wierzchu paskow, a te, ktore zachodzilyby na poprzednia etykiete w tym
  // samym wierszu procesora, schodza o 10 pikseli nizej.
  if (!miesci_sie) {
    // Linie etykiet co 10 pikseli od gory wiersza: 8 w wierszu 85-pikselowym,
    // 3 w najnizszym, 42-pikselowym; kazda pamieta, gdzie konczy sie jej
    // ostatnia etykieta.
    std::int16_t koniec_napisu[MAX_IL_PROC][8];
    const std::int16_t linii = static_cast<std::int16_t>((wys_wiersza - 14) / 10 + 1);
    for (p = 0; p < MAX_IL_PROC; p++) {
      buf_proc[p] = 0;
      for (std::int16_t l = 0; l < 8; l++) koniec_napisu[p][l] = 0;
    }
    setcolor(15);
    for (i = 0; i < il_prog; i++) {
      p = zadanie[i].przydzial;
      napis_programu(liczba, add16(zadanie[i].numer, 1));
      x = add16(x_czasu(buf_proc[p]), 5);
      const std::int16_t szer = liczba[2] == 0 ? 16 : 24;
      std::int16_t linia = 0;
      for (std::int16_t l = 0; l < linii; l++) {
        if (koniec_napisu[p][l] + 3 <= x) {
          linia = l;
          break;
        }
        if (koniec_napisu[p][l] < koniec_napisu[p][linia]) linia = l;
      }
      koniec_napisu[p][linia] = add16(x, szer);
      outtextxy(x, gora_wiersza(p) + 5 + 10 * linia, liczba);
      buf_proc[p] = add16(buf_proc[p], zadanie[i].czas);
    }
  }

  setlinestyle(0, 1, 3);
  setcolor(14);
  line(0, 460, 640, 460);
  line(40, 0, 40, 480);
  line(640, 460, 630, 470);
  line(640, 460, 630, 450);
  line(40, 0, 30, 10);
  line(40, 0, 50, 10);

  outtextxy(580, 440, "CZAS[s]");
  outtextxy(55, 5, "PROCESOR");

  // Kreski co 20 s do 580 s i liczby co 40 s do 560 s; na osi dopasowanej
  // liczby co krok_osi az do jej konca, kreski tez w polowie miedzy nimi,
  // o ile polowa kroku to cale sekundy.
  const std::int16_t krok_kreski = static_cast<std::int16_t>(koniec_osi == 0     ? 20
                                                             : krok_osi % 2 == 0 ? krok_osi / 2
                                                                                 : krok_osi);
  const std::int16_t ostatnia_kreska = koniec_osi == 0 ? 580 : koniec_osi;
  const std::int16_t krok_liczby = koniec_osi == 0 ? 40 : krok_osi;
  const std::int16_t ostatnia_liczba = koniec_osi == 0 ? 560 : koniec_osi;
  for (buf = krok_kreski; buf <= ostatnia_kreska; buf = add16(buf, krok_kreski)) {
    setlinestyle(0, 1, 1);
    line(x_czasu(buf), 465, x_czasu(buf), 455);
  }
  for (buf = krok_liczby; buf <= ostatnia_liczba; buf = add16(buf, krok_liczby)) {
    pole_liczby(liczba, buf);
    // Os dopasowana liczy tez pojedyncze sekundy; "05" czytaloby sie gorzej niz "5".
    if (koniec_osi != 0 && buf < 10) liczba[1] = ' ';
    // Cyfra setek pola zaczyna sie 10 pikseli przed kreska, tysiecy 18.
    outtextxy(x_czasu(buf) - (buf >= 1000 ? 18 : 10), 470, liczba);
  }

  // Kreski na gornych brzegach wierszy: zawsze co najmniej piec.
  for (i = 1; i <= (il_proc > 5 ? il_proc : 5); i++) {
    setlinestyle(0, 1, 1);
    line(35, 460 - wys_wiersza * i, 45, 460 - wys_wiersza * i);
  }

  for (i = 1; i <= il_proc; i++) {
    const std::int16_t y = static_cast<std::int16_t>(460 - wys_wiersza * i + (wys_wiersza - 5) / 2);
    outtextxy(5, y, "P");
    if (i < 10) {
      liczba[0] = static_cast<char>('0' + i);
      liczba[1] = 0;
    } else {
      liczba[0] = static_cast<char>('0' + i / 10);
      liczba[1] = static_cast<char>('0' + i % 10);
      liczba[2] = 0;
    }
    outtextxy(15, y, liczba);
  }

  outtextxy(200, 5, "czas zakonczenia wszystkich zadan =");
  pole_liczby(liczba, czas_zak[0]);
  outtextxy(500, 5, liczba);
  outtextxy(czas_zak[0] >= 1000 ? 538 : 530, 5, "s");

  getch();
  closegraph();
}

int main() {
  if (!DIALOG_W_RAMCE) clrscr();
  wczytaj_dane();
  przydziel();
  rysuj_wykres();
  if (DRUGI_KLAWISZ) getch();
  return 0;
}
