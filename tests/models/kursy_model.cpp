/*
 * Replays a game from its typed answers, building the transcript and the trace side by side. The
 * answers fill day 0's records, and each later day takes its price and holding from the record
 * before it. While the days are played, sprz, zak and sp remember where sales, purchases and quiet
 * days fell; the valuation then uses them to choose the records it values.
 */
#include "models/kursy_model.hpp"

#include <stdexcept>

#include "models/old_numbers.hpp"
#include "models/old_rand.hpp"
#include "models/printed.hpp"

namespace symulacje::models {
namespace {

// One company's day. The N fields hold the price and holding after the day's move; wartosc is the
// opening value on day 0 and the cost of that day's purchase later.
struct Record {
  std::int16_t co = 0, ilosc = 0, iloscN = 0, proc = 0, cena = 0, cenaN = 0, wartosc = 0, wartoscN = 0;
};

std::int16_t add(int a, int b) { return wrap16(a + b); }
std::int16_t sub(int a, int b) { return wrap16(a - b); }
// Widened before multiplying, so only the wrap loses bits: 3277 * 10 = 32770 becomes -32766.
std::int16_t mul(int a, int b) { return wrap16(static_cast<long long>(a) * b); }

Trend trend_of(int co) { return co == 0 ? Trend::rise : co == 1 ? Trend::fall : Trend::steady; }

}  // namespace

std::string KursyGame::input() const {
  std::string in;
  for (std::size_t n = 0; n < kCompanies; ++n) in += prices[n] + "\n" + counts[n] + "\n";
  return in + days + "\n1\n";
}

KursyOutcome play_kursy(const KursyGame& game) {
  const int dni = read_int16(game.days);
  if (dni < 1 || dni > static_cast<int>(kDays)) throw std::invalid_argument("kursy model: days 1 to 50 only");

  KursyOutcome result;
  std::string& out = result.transcript;
  Record t[kCompanies][kDays] = {};
  std::int16_t sp[kCompanies] = {}, sprz[kCompanies] = {}, zak[kCompanies] = {}, now[kCompanies] = {};
  float suma11 = 0, suma12 = 0;
  OldRand source;

  for (std::size_t i = 0; i < kCompanies; ++i) {
    out += "Podaj cene akcji tej spolki: " + game.prices[i] + "\n";
    t[i][0].cena = read_int16(game.prices[i]);
    out += "Podaj ilosc akcji tej spolki jaka chcesz kupic: " + game.counts[i] + "\n";
    t[i][0].ilosc = read_int16(game.counts[i]);
  }
  out += "Ile dni chcesz grac na gieldzie? " + game.days + "\n";
  for (auto& company : t) {
    company[0].cenaN = company[0].cena;
    company[0].iloscN = company[0].ilosc;
  }
  out +=
      "\nWybierz koncepcje:\n1: Koncepcja rownoprawdopodobna\n2: Koncepcja optymistyczna\n"
      "3: Koncepcja pesymistyczna\n1\n";
  out += "\n\nKONCEPCJA ROWNOPRAWDOPODOBNA: \n";
  for (std::size_t i = 0; i < kCompanies; ++i) {
    out += printed("\nCena akcji %zu spolki: %d ", i + 1, t[i][0].cenaN);
    out += printed("\nIlosc zakupionych akcji: %d", t[i][0].ilosc);
    out += printed("\nWartosc akcji: %d\n", mul(t[i][0].cena, t[i][0].ilosc));
  }

  // The double nearest 0.01 lies slightly above it, and extended precision keeps the excess: a 1 %
  // fall from 100 gives just under 99, which truncates to 98.
  const long double percent = static_cast<long double>(0.01);
  for (std::size_t i = 0; i < kCompanies; ++i) {
    Record* d = t[i];
    for (int j = 1; j < dni; ++j) {
      // Seeding inside the loop gives each day the same two draws. Clock 0 yields 0 and then 346,
      // so a rise of 346 % 10 + 1 = 7 %.
      source.srand(static_cast<std::uint16_t>(game.clock & 0xFFFFu));
      d[j].co = static_cast<std::int16_t>(source.rand() % 3);
      out += printed("\t%d", d[j].co);
      d[j].proc = static_cast<std::int16_t>(source.rand() % 10 + 1);
      out += printed("\t%d", d[j].proc);
      const std::int16_t c = d[j - 1].cenaN;
      // The product wraps before it is scaled, so a 10 % rise from 3277 adds -327.66 and stores
      // 2949.
      const std::int16_t q = mul(c, d[j].proc);
      if (d[j].co == 0) {
        d[j].cenaN = trunc16(c + q * percent);
        out += "\tWzrost";
      } else if (d[j].co == 1) {
        d[j].cenaN = trunc16(c - q * percent);
        out += "\tSpadek";
      } else {
        d[j].cenaN = c;
        out += "\tStala";
      }
      result.trace.trend[i][j] = trend_of(d[j].co);
      // Day 0's co is 0, which would read as a rise; j > 2 keeps it out of the window and the
      // indices in range.
      const auto three = [&](int co) { return j > 2 && d[j].co == co && d[j - 1].co == co && d[j - 2].co == co; };
      if (three(1)) {
        d[j].iloscN = 0;
        // The day before the sale, whose record is the one valued; a later sale moves it on.
        sprz[i] = static_cast<std::int16_t>(j - 1);
        result.trace.rule[i][j] = Rule::sell;
      } else if (three(0)) {
        d[j].iloscN = add(d[j - 1].iloscN, 10);
        zak[i] = static_cast<std::int16_t>(j);
        result.trace.rule[i][j] = Rule::buy;
      } else {
        d[j].iloscN = d[j - 1].iloscN;
        sp[i] = static_cast<std::int16_t>(j);
        result.trace.rule[i][j] = Rule::hold;
      }
      out += printed("\nNowa cena: %d \t Nowa ilosc: %d", d[j].cenaN, d[j].iloscN);
    }
  }

  for (std::size_t i = 0; i < kCompanies; ++i) {
    Record* d = t[i];
    Record& last = d[dni - 1];
    d[0].wartosc = mul(d[0].cena, d[0].ilosc);
    out += printed("\nWartosc akcji spolki %zu przed gra: %d ", i + 1, d[0].wartosc);
    // The earliest sale, on day 3, stores 2, so 0 means no sale. A sale takes precedence over any
    // purchases.
    if (sprz[i] != 0) {
      const int k = sprz[i];
      last.wartoscN = mul(d[k].cenaN, d[k].iloscN);
    } else if (zak[i] > 0) {
      for (int j = 1; j < dni; ++j) {
        // A purchase shows as a holding above the day before's. One that wraps, such as 32765 + 10
        // = -32761, is passed over and prints nothing.
        if (d[j].iloscN <= d[j - 1].iloscN) continue;
        const std::int16_t r = sub(d[j].iloscN, d[j - 1].iloscN);
        d[j].wartosc = add(d[j].wartosc, mul(d[j].cenaN, r));
        suma11 = static_cast<float>(suma11 + static_cast<long double>(sub(d[j].wartosc, d[0].wartosc)));
        now[i] = add(now[i], d[j].wartosc);
        out += printed("\nW trakcie gry dokupiles %d akcji tej spolki po cenie %d", r, d[j].cenaN);
        out += printed("\nNowa wartosc akcji wynosi: %d", add(now[i], d[0].wartosc));
        last.wartoscN = mul(last.cenaN, last.iloscN);
      }
    } else {
      // The last day without a rule, or day 0 in a one-day game, where last is also the opening
      // record.
      const int k = sp[i];
      last.wartoscN = mul(d[k].cenaN, d[k].iloscN);
    }
    out += printed("\nWartosc akcji spolki %zu po grze: %d", i + 1, last.wartoscN);
    // Each sum is added in extended precision but rounded to single when stored, so large totals
    // lose their low digits.
    suma11 = static_cast<float>(suma11 + static_cast<long double>(d[0].wartosc));
    suma12 = static_cast<float>(suma12 + static_cast<long double>(last.wartoscN));
  }

  if (suma11 < suma12) {
    const double amount = static_cast<double>(static_cast<long double>(suma12) - suma11);
    out += printed("\nGrajac na gieldzie zarobiles %.2f zlotych. Gratulacje!", amount);
  } else if (suma11 > suma12) {
    const double amount = static_cast<double>(static_cast<long double>(suma11) - suma12);
    out += printed("\nNiestety grajac na gieldzie straciles %.2f zlotych.", amount);
  } else {
    out += "\nNic nie zarobiles i nic nie straciles.";
  }
  return result;
}

}  // namespace symulacje::models
