/*
 * Plays a stock market game in memory and returns the transcript expected for the given answers,
 * with a trace of the trend and rule of each day played. play_gielda first runs the days of every
 * company, then values the holdings from what that loop left in the table and in sp, sprz and zak.
 * Float and 16-bit stores shape the result, so the places where values are narrowed matter.
 */
#include "models/gielda_model.hpp"

#include <cstdint>
#include <stdexcept>

#include "models/old_numbers.hpp"
#include "models/old_rand.hpp"
#include "models/printed.hpp"

namespace symulacje::models {
namespace {

// One company on one day. Day 0 takes the entered price and count, later days fill a, Ncena and
// Nilosc, and Nwart is set on the last day only.
struct Record {
  std::int16_t a = 0, ilosc = 0, Nilosc = 0;
  float cena = 0, Ncena = 0, wart = 0, Nwart = 0;
};

// Scenario 1 gets draws 0 to 2, one for each trend. The others get 0 to 5: in scenario 2 the draws
// 1, 3 and 5 rise, 2 falls, 0 and 4 stay steady; scenario 3 swaps rise and fall.
Trend trend_of(int scenario, int draw) {
  switch (scenario) {
    case 1: return draw == 2 ? Trend::rise : draw == 1 ? Trend::fall : Trend::steady;
    case 2: return draw % 2 == 1 ? Trend::rise : draw == 2 ? Trend::fall : Trend::steady;
    default: return draw == 2 ? Trend::rise : draw % 2 == 1 ? Trend::fall : Trend::steady;
  }
}

// cout of a float after precision(2) and fixed.
std::string real(float v) { return printed("%.2f", static_cast<double>(v)); }

}  // namespace

std::string GieldaGame::input() const {
  std::string in;
  for (std::size_t n = 0; n < kCompanies; ++n) in += names[n] + "\n" + prices[n] + "\n" + counts[n] + "\n";
  return in + days + "\n" + scenario + "\n";
}

GieldaOutcome play_gielda(const GieldaGame& game) {
  const int ile = read_int16(game.days);
  const int wyb = read_int16(game.scenario);
  // Zero days would put the last record before the table, and more than kDays would run past its
  // end.
  if (ile < 1 || ile > static_cast<int>(kDays) || wyb < 1 || wyb > 3)
    throw std::invalid_argument("gielda model: days 1 to 50 and scenario 1 to 3 only");

  GieldaOutcome result;
  std::string& out = result.transcript;
  Record t[kCompanies][kDays] = {};
  std::int16_t sp[kCompanies] = {}, sprz[kCompanies] = {}, zak[kCompanies] = {}, now[kCompanies] = {};
  float suma11 = 0, suma12 = 0;
  OldRand source;

  out += "WITAJ W PROGRAMIE SYMULUJACYM GRE NA GIELDZIE!\n\n";
  for (std::size_t i = 0; i < kCompanies; ++i) {
    out += printed("Wprowadz nazwe %zu firmy kt\xC3\xB3rej akcje chcesz zakupic: ", i + 1) + game.names[i] + "\n";
    out += "Wprowadz cene akcji tej firmy: " + game.prices[i] + "\n";
    t[i][0].cena = read_float(game.prices[i]);
    out += "Wprowadz ilosc akcji jaka chcesz kupic: " + game.counts[i] + "\n";
    t[i][0].ilosc = read_int16(game.counts[i]);
  }
  out += "Przez ile dni chcesz grac na gieldzie tymi akcjami? " + game.days + "\n";
  // The day loop starts from the previous day's Ncena and Nilosc, so day 0 needs them first.
  for (auto& company : t) {
    company[0].Ncena = company[0].cena;
    company[0].Nilosc = company[0].ilosc;
  }
  out +=
      "\nWybierz koncepcje dla ktorej chcesz symulowac gre:\n1: Koncepcja rownoprawdopodobna\n"
      "2: Koncepcja optymistyczna\n3: Koncepcja pesymistyczna\n" +
      game.scenario + "\n";
  out += wyb == 1   ? "\n\nKONCEPCJA ROWNOPRAWDOPODOBNA: \n"
         : wyb == 2 ? "\n\nKONCEPCJA OPTYMISTYCZNA: \n"
                    : "\n\nKONCEPCJA PESYMISTYCZNA: \n";

  // Widens the double nearest to 0.05, which differs from 0.05L where long double is wider.
  const long double step = static_cast<long double>(0.05);
  for (std::size_t i = 0; i < kCompanies; ++i) {
    auto trend = [&](int j) { return trend_of(wyb, t[i][j].a); };
    for (int j = 1; j < ile; ++j) {
      // One generator serves the companies in turn, so an extra or missing draw shifts all that
      // follow.
      t[i][j].a = static_cast<std::int16_t>(source.rand() % (wyb == 1 ? 3 : 6));
      const float p = t[i][j - 1].Ncena;
      const long double change = p * step;
      t[i][j].Ncena = trend(j) == Trend::rise   ? static_cast<float>(p + change)
                      : trend(j) == Trend::fall ? static_cast<float>(p - change)
                                                : p;
      result.trace.trend[i][j] = trend(j);
      // Day 0 has no draw, so day 3 is the first that can complete a run of three: days 1, 2 and
      // 3.
      const auto three = [&](Trend w) { return j > 2 && trend(j) == w && trend(j - 1) == w && trend(j - 2) == w; };
      if (three(Trend::fall) && t[i][j - 1].Nilosc > 0) {
        t[i][j].Nilosc = 0;
        // The day before the sale, when the shares were still held. It is at least 2, so 0 can
        // mean no sale.
        sprz[i] = static_cast<std::int16_t>(j - 1);
        result.trace.rule[i][j] = Rule::sell;
      } else if (three(Trend::rise)) {
        t[i][j].Nilosc = wrap16(t[i][j - 1].Nilosc + 10);
        zak[i] = static_cast<std::int16_t>(j);
        result.trace.rule[i][j] = Rule::buy;
      } else {
        t[i][j].Nilosc = t[i][j - 1].Nilosc;
        sp[i] = static_cast<std::int16_t>(j);
        result.trace.rule[i][j] = Rule::hold;
      }
    }
  }

  for (std::size_t i = 0; i < kCompanies; ++i) {
    Record* d = t[i];
    Record& last = d[ile - 1];
    d[0].wart = static_cast<float>(static_cast<long double>(d[0].ilosc) * d[0].cena);
    const std::string name = game.names[i];
    out += "\nWartosc akcji spolki " + name + " przed gra: " + real(d[0].wart);
    // A sale takes precedence over purchases: the closing value uses the count and price of the
    // day before the last sale.
    if (sprz[i] != 0) {
      const int k = sprz[i];
      last.Nwart = static_cast<float>(static_cast<long double>(d[k].Nilosc) * d[k].Ncena);
    } else if (zak[i] > 0) {
      for (int j = 1; j < ile; ++j) {
        if (d[j].Nilosc <= d[j - 1].Nilosc) continue;
        const std::int16_t r = wrap16(d[j].Nilosc - d[j - 1].Nilosc);
        d[j].wart = static_cast<float>(static_cast<long double>(r) * d[j].Ncena + d[j].wart);
        suma11 = static_cast<float>(static_cast<long double>(suma11) + d[j].wart);
        // now is an int16, so the fraction is lost at each purchase before the next is added.
        now[i] = trunc16(static_cast<long double>(now[i]) + d[j].wart);
        const float shown = static_cast<float>(static_cast<long double>(now[i]) + d[0].wart);
        out += printed("\nW trakcie gry dokupiles %d akcji tej spolki po cenie ", r) + real(d[j].Ncena);
        out += "\nNowa wartosc akcji wynosi: " + real(shown);
        last.Nwart = static_cast<float>(static_cast<long double>(last.Nilosc) * last.Ncena);
      }
    } else {
      // With no sale or purchase, each day after day 0 was a hold, so k is the last day, or 0 in a
      // one-day game.
      const int k = sp[i];
      last.Nwart = static_cast<float>(static_cast<long double>(d[k].Nilosc) * d[k].Ncena);
    }
    out += "\nWartosc akcji spolki " + name + " po grze: " + real(last.Nwart);
    // suma11 gathers the starting values and the purchases printed above, suma12 the closing
    // values; the verdict compares the two.
    suma11 = static_cast<float>(static_cast<long double>(suma11) + d[0].wart);
    suma12 = static_cast<float>(static_cast<long double>(suma12) + last.Nwart);
  }

  if (suma11 < suma12) {
    const double amount = static_cast<double>(static_cast<long double>(suma12) - suma11);
    out += printed("\rGrajac na gieldzie zarobiles %.2f zlotych. Gratulacje!", amount);
  } else if (suma11 > suma12) {
    const double amount = static_cast<double>(static_cast<long double>(suma11) - suma12);
    out += printed("\rNiestety grajac na gieldzie straciles %.2f zlotych.", amount);
  } else {
    out += "\rNic nie zarobiles i nic nie straciles.";
  }
  return result;
}

}  // namespace symulacje::models
