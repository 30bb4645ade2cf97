#include "launcher/catalogue.hpp"

#include <string>

namespace symulacje {
namespace {

// clang-format off
constexpr CatalogueEntry kPrograms[] = {
  {"gielda",      "stock-exchange game: three companies, three scenarios",
                  "Giełda: trzy spółki, trzy scenariusze notowań"},
  {"kursy",       "stock-exchange game in whole zlotys, prices drawn by the clock",
                  "Giełda w pełnych złotych, kursy losowane według zegara"},
  {"notowania",   "stock-exchange game with a single scenario",
                  "Giełda z jednym scenariuszem notowań"},
  {"harmonogram", "processor schedule as a Gantt chart: up to 5 processors, 15 programs",
                  "Harmonogram: do 5 procesorów i 15 programów"},
  {"procesy",     "processor schedule as a Gantt chart: up to 10 processors, 10 programs",
                  "Harmonogram: do 10 procesorów i 10 programów"},
  {"orbita",      "a ship's flight around a planet, plotted point by point",
                  "Lot statku wokół planety, rysowany punkt po punkcie"},
  {"stopnie",     "the name of a school grade",
                  "Nazwa oceny szkolnej"},
  {"staz",        "off to work, or five years to retirement",
                  "Do pracy czy za pięć lat na emeryturę"},
};
// clang-format on

}  // namespace

std::span<const CatalogueEntry> catalogue() { return kPrograms; }

const CatalogueEntry* find_program(std::string_view name) {
  for (const CatalogueEntry& entry : kPrograms)
    if (name == entry.name) return &entry;
  return nullptr;
}

std::string_view program_names() {
  static const std::string names = [] {
    std::string joined;
    for (const CatalogueEntry& entry : kPrograms) joined += (joined.empty() ? "" : ", ") + std::string(entry.name);
    return joined;
  }();
  return names;
}

void print_catalogue(std::FILE* out) {
  for (const CatalogueEntry& entry : kPrograms) std::fprintf(out, "  %-12s %s\n", entry.name, entry.summary);
}

}  // namespace symulacje
