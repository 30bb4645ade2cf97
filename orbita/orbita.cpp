// Lot statku wokol planety: planeta (polozenie, masa), statek (polozenie,
// kierunek, masa, predkosc) i krok czasu; ruch metoda Eulera ze stalym
// krokiem, jeden piksel trajektorii na krok, az statek zblizy sie do srodka
// planety na 30 pikseli.
#include "dos.hpp"

using namespace dos;

static float x, y, m;              // planeta: srodek i masa
static float xs, ys, kat, ms, vs;  // statek: polozenie, kierunek w stopniach, masa, predkosc
static float k;                    // krok symulacji
static float vx, vy;               // predkosc; dodatnie vy w gore ekranu
static float r, f, a, si, co;      // odleglosc, sila, przyspieszenie, kierunek do planety

// Stale w tej precyzji, w jakiej wchodza do rachunku: 3.14 i 0.006 jako
// double, 180 i 30 jako float; kazde wyrazenie liczy sie w extended.
static const extended pi = static_cast<extended>(3.14);
static const extended polowa_obrotu = static_cast<extended>(180.0f);
static const extended stala_g = static_cast<extended>(0.006);
static const extended zasieg = static_cast<extended>(30.0f);

static const std::int16_t promien = 30;
static const std::int16_t kolor_toru = 8;

// Lot, ktory nigdy nie zblizy sie do planety, nie skonczylby sie sam: co
// 65536 przebiegow (16-bitowy licznik przekreca sie na 0) nacisniety
// klawisz konczy lot i zostaje zabrany, a koniec wejscia skryptu konczy go
// przy pierwszym sprawdzeniu. Krotszy lot biegnie bez zadnego sprawdzania,
// a lot, ktory konczy sie sam, nie zabiera klawisza pierwszemu czekaniu.
static std::uint16_t przebieg;

static bool przerwij_lot() {
  if (++przebieg != 0 || !kbhit()) return false;
  // Klawisz funkcyjny daje dwa kody: zabiera sie oba.
  if (getch() == 0) getch();
  return true;
}

// Przy r = 0 albo ms = 0 dzielenie daje nieskonczonosc albo NaN (arytmetyka
// IEEE). Taki punkt nie ma wspolrzednych ekranu i sie go nie rysuje; lot
// konczy wtedy sam warunek petli, bo NaN > 30 jest falszem.
static void rysuj_punkt(float px, float py) {
  if (isfinite(px) && isfinite(py)) putpixel(trunc16(px), trunc16(py), kolor_toru);
}

int main() {
  std::int16_t gdriver, gmode;

  clrscr();
  gdriver = DETECT;
  initgraph(&gdriver, &gmode, "c:\\KOMPILATOR\\grafika");

  cout << "Parametry planety\n";
  cout << "x= ";
  cin >> x;
  cout << "y= ";
  cin >> y;
  cout << "masa= ";
  cin >> m;
  cout << "\nParametry statku\n";
  cout << "x= ";
  cin >> xs;
  cout << "y= ";
  cin >> ys;
  cout << "kat= ";
  cin >> kat;
  cout << "masa= ";
  cin >> ms;
  cout << "v= ";
  cin >> vs;
  cout << "\nkrok symulacji= ";
  cin >> k;
  clrscr();

  circle(trunc16(x), trunc16(y), promien);
  const double theta = static_cast<double>(kat * pi / polowa_obrotu);
  vx = static_cast<float>(vs * static_cast<extended>(cos(theta)));
  vy = static_cast<float>(vs * static_cast<extended>(sin(theta)));

  do {
    rysuj_punkt(xs, ys);
    const extended dx = static_cast<extended>(x) - xs;
    const extended dy = static_cast<extended>(y) - ys;
    r = static_cast<float>(sqrt(static_cast<double>(dx * dx + dy * dy)));
    f = static_cast<float>(static_cast<extended>(m) * stala_g * ms / (static_cast<extended>(r) * r));
    a = static_cast<float>(static_cast<extended>(f) / ms);
    si = static_cast<float>((static_cast<extended>(x) - xs) / r);
    co = static_cast<float>((static_cast<extended>(y) - ys) / r);
    xs = static_cast<float>(static_cast<extended>(xs) + static_cast<extended>(vx) * k);
    ys = static_cast<float>(static_cast<extended>(ys) - static_cast<extended>(vy) * k);
    vx = static_cast<float>(static_cast<extended>(vx) + static_cast<extended>(a) * k * si);
    vy = static_cast<float>(static_cast<extended>(vy) - static_cast<extended>(a) * k * co);
  } while (r > zasieg && !przerwij_lot());

  getch();
  closegraph();
  getch();
  return 0;
}
