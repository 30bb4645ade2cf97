/*
 * Plays the game from its typed answers and records the transcript and the trace. Day 0 holds the
 * opening position; each day's price comes from the day before's price and percentage, while its
 * trend decides the direction. A rule changes the next day's record, so holdings run one day
 * behind the rules. The last day's record then gives the closing value, and the totals over the
 * companies give the verdict.
 */
#include "models/notowania_model.hpp"

#include <cstdint>
#include <stdexcept>

#include "models/old_numbers.hpp"
#include "models/old_rand.hpp"
#include "models/printed.hpp"

namespace symulacje::models {
namespace {

// One company's day: iloscN is the holding in force during the day, settled the day before, and
// cenaN the price after the day's move.
struct Record {
  std::int16_t co = 0, ilosc = 0, iloscN = 0, proc = 0;
  double cena = 0, cenaN = 0, wartosc = 0, wartoscN = 0;
};

Trend trend_of(int co) { return co == 0 ? Trend::rise : co == 1 ? Trend::fall : Trend::steady; }

}  // namespace

std::string NotowaniaGame::input() const {
  std::string in;
  for (std::size_t n = 0; n < kCompanies; ++n) in += prices[n] + "\n" + counts[n] + "\n";
  return in + days + "\n";
}

NotowaniaOutcome play_notowania(const NotowaniaGame& game) {
  const int dni = read_int16(game.days);
  // Day d writes the holding of record d + 1.
  if (dni < 1 || dni > static_cast<int>(kDays) - 1) throw std::invalid_argument("notowania model: days 1 to 49 only");

  NotowaniaOutcome result;
  std::string& out = result.transcript;
  Record t[kCompanies][kDays] = {};
  double suma11 = 0, suma12 = 0;
  // Shared by the companies and never reseeded: each played day takes two values, so the next
  // company's draws start 2 * (dni - 1) values later.
  OldRand source;

  for (std::size_t i = 0; i < kCompanies; ++i) {
    out += "Podaj cene akcji tej spolki: " + game.prices[i] + "\n";
    t[i][0].cena = read_double(game.prices[i]);
    out += "Podaj ilosc akcji tej spolki jaka chcesz kupic: " + game.counts[i] + "\n";
    t[i][0].ilosc = read_int16(game.counts[i]);
  }
  out += "Ile dni chcesz grac na gieldzie? " + game.days + "\n";
  for (auto& company : t) {
    company[0].cenaN = company[0].cena;
    company[0].iloscN = company[0].ilosc;
  }
  out += "\n\nKONCEPCJA ROWNOPRAWDOPODOBNA: \n";
  for (std::size_t i = 0; i < kCompanies; ++i) {
    const Record& r = t[i][0];
    out += printed("\nCena akcji %zu spolki: %3.2f ", i + 1, r.cenaN);
    out += printed("\nIlosc zakupionych akcji: %d", r.ilosc);
    out += printed("\nWartosc akcji: %4.2f\n", static_cast<double>(static_cast<long double>(r.ilosc) * r.cena));
  }

  const long double percent = static_cast<long double>(0.01);
  for (std::size_t i = 0; i < kCompanies; ++i) {
    Record* d = t[i];
    // The loop writes holdings from day 2 on, so day 1 needs its copy here.
    if (dni > 1) d[1].iloscN = d[0].iloscN;
    for (int j = 1; j < dni; ++j) {
      d[j].co = static_cast<std::int16_t>(source.random(3));
      out += printed("\t%d", d[j].co);
      d[j].proc = static_cast<std::int16_t>(source.random(10) + 1);
      out += printed("\t%d", d[j].proc);
      const double p = d[j - 1].cenaN;
      // Day 0's proc is 0, so the price stands still on day 1 whatever its trend. If day 1 draws 5
      // at a price of 100, a rise on day 2 gives 105. The change stays in extended precision until
      // the new price is stored.
      const long double change = static_cast<long double>(d[j - 1].proc) * p * percent;
      if (d[j].co == 0) {
        d[j].cenaN = static_cast<double>(change + p);
        out += "\tWzrost";
      } else if (d[j].co == 1) {
        d[j].cenaN = static_cast<double>(p - change);
        out += "\tSpadek";
      } else {
        d[j].cenaN = p;
        out += "\tStala";
      }
      result.trace.trend[i][j] = trend_of(d[j].co);
      // The holding carries to the next day unless a rule changes it.
      d[j + 1].iloscN = d[j].iloscN;
      // Day 0's co of 0 would count as a rise, so the first full window is days 1 to 4.
      const auto four = [&](int co) {
        return j > 3 && d[j].co == co && d[j - 1].co == co && d[j - 2].co == co && d[j - 3].co == co;
      };
      result.trace.rule[i][j] = Rule::hold;
      if (four(1)) {
        d[j + 1].iloscN = 0;
        out += "\tSprzedaz akcji";
        result.trace.rule[i][j] = Rule::sell;
      }
      if (four(0)) {
        // Adds to the holding just carried over; 32767 + 10 wraps to -32759.
        d[j + 1].iloscN = wrap16(d[j + 1].iloscN + 10);
        out += "\tzakup nowych akcji";
        result.trace.rule[i][j] = Rule::buy;
      }
      // Shows the holding before today's rule takes effect; the change appears in the next day's
      // line.
      out += printed("\nNowa cena: %3.2f \t Nowa ilosc: %d", d[j].cenaN, d[j].iloscN);
    }
  }

  for (std::size_t i = 0; i < kCompanies; ++i) {
    Record* d = t[i];
    d[0].wartosc = static_cast<double>(static_cast<long double>(d[0].ilosc) * d[0].cena);
    out += printed("\nWartosc akcji spolki %zu przed gra: %4.2f ", i + 1, d[0].wartosc);
    Record& last = d[dni - 1];
    // A rule on the last day writes to record dni, which is not valued. In a 42-day game with
    // purchases on days 40 and 41, only day 40's ten shares count.
    last.wartoscN = static_cast<double>(static_cast<long double>(last.iloscN) * last.cenaN);
    out += printed("\nWartosc akcji spolki %zu po grze: %4.2f", i + 1, last.wartoscN);
    suma11 = static_cast<double>(static_cast<long double>(suma11) + d[0].wartosc);
    suma12 = static_cast<double>(static_cast<long double>(suma12) + last.wartoscN);
  }

  if (suma12 > suma11) {
    out += printed("\nGrajac na gieldzie zarobiles %.2f zlotych. Gratulacje!",
                   static_cast<double>(static_cast<long double>(suma12) - suma11));
  } else if (suma11 > suma12) {
    out += printed("\nNiestety grajac na gieldzie straciles %.2f zlotych.",
                   static_cast<double>(static_cast<long double>(suma11) - suma12));
  } else {
    out += "\nNic nie zarobiles i nic nie straciles.";
  }
  return result;
}

}  // namespace symulacje::models
