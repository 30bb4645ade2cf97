/*
 * Joins the build's list of program names with the texts written here while compiling, so no table
 * is put together at run time. The static assertions hold the two lists to each other, and a
 * mismatch stops the build. The finished array keeps the order of kProgramNames, and the listing,
 * the lookup and the joined names all read it, so they agree on content and order.
 */
#include "launcher/catalogue.hpp"

#include <array>
#include <cstddef>
#include <iterator>
#include <string>

#include "generated/program_names.hpp"

namespace symulacje {
namespace {

// The name is a string_view so that == compares the characters; two const char pointers would
// compare addresses.
struct Description {
  std::string_view name;
  const char* summary;
  const char* opis;
};

// Each program's lines, by its name; which programs there are, and in what
// order, is the build's list (kProgramNames).
// clang-format off
constexpr Description kDescriptions[] = {
  {"gielda",      "stock-exchange game: three companies, three scenarios",
                  "Giełda: trzy spółki, trzy scenariusze notowań"},
  {"kursy",       "stock-exchange game in whole zlotys, prices drawn by the clock",
                  "Giełda w pełnych złotych, kursy losowane według zegara"},
  {"notowania",   "stock-exchange game with a single scenario",
                  "Giełda z jednym scenariuszem notowań"},
  {"harmonogram", "Gantt chart of a schedule: up to 5 processors and 15 programs",
                  "Harmonogram: do 5 procesorów i 15 programów"},
  {"procesy",     "Gantt chart of a schedule: up to 10 processors and 10 programs",
                  "Harmonogram: do 10 procesorów i 10 programów"},
  {"orbita",      "a ship's flight around a planet, plotted point by point",
                  "Lot statku wokół planety, rysowany punkt po punkcie"},
  {"stopnie",     "the name of a school grade",
                  "Nazwa oceny szkolnej"},
  {"staz",        "off to work, or five years to retirement",
                  "Do pracy czy za pięć lat na emeryturę"},
};
// clang-format on

constexpr const Description* description_of(std::string_view name) {
  for (const Description& description : kDescriptions)
    if (description.name == name) return &description;
  return nullptr;
}

// Checks one direction only, list to table; only_programs_described checks the other.
constexpr bool every_program_described() {
  for (const char* name : kProgramNames)
    if (description_of(name) == nullptr) return false;
  return true;
}

constexpr bool only_programs_described() {
  for (const Description& description : kDescriptions) {
    bool listed = false;
    for (const char* name : kProgramNames) listed = listed || description.name == name;
    if (!listed) return false;
  }
  return true;
}

// Starting j at i + 1 compares each pair once and no entry with itself. Without this check a
// second entry of the same name would go unnoticed, since description_of returns the first.
constexpr bool each_described_once() {
  for (std::size_t i = 0; i < std::size(kDescriptions); ++i)
    for (std::size_t j = i + 1; j < std::size(kDescriptions); ++j)
      if (kDescriptions[i].name == kDescriptions[j].name) return false;
  return true;
}

// print_catalogue's lines ("  NAME         SUMMARY") within 80 columns.
constexpr std::size_t kSummaryColumns = 80 - 15;
// The 15 columns are two spaces, the name padded to 12 and one space, so a summary of 65
// characters ends exactly at column 80. The size is in bytes, which equals columns only for ASCII
// text.
constexpr bool summaries_fit() {
  for (const Description& description : kDescriptions)
    if (std::string_view(description.summary).size() > kSummaryColumns) return false;
  return true;
}

// A program added to or taken from the list stops the build here until its
// lines are written or taken away.
static_assert(every_program_described(), "a program of cmake/programs.cmake has no description in the catalogue");
static_assert(only_programs_described(), "the catalogue describes a program that cmake/programs.cmake does not list");
static_assert(each_described_once(), "the catalogue describes a program twice");
static_assert(summaries_fit(), "a summary in the catalogue makes a line of symulacje --help wider than 80 columns");

constexpr auto kPrograms = [] {
  std::array<CatalogueEntry, std::size(kProgramNames)> entries{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Description* description = description_of(kProgramNames[i]);
    // The assertions above already rule out null here.
    if (description != nullptr) entries[i] = {kProgramNames[i], description->summary, description->opis};
  }
  return entries;
}();

}  // namespace

std::span<const CatalogueEntry> catalogue() { return kPrograms; }

// The match is exact, including case. The pointer leads into a constant array, so it stays valid
// for the whole run.
const CatalogueEntry* find_program(std::string_view name) {
  for (const CatalogueEntry& entry : kPrograms)
    if (name == entry.name) return &entry;
  return nullptr;
}

// Joined on the first call and kept in a static string, because the returned view needs storage
// that outlives the call.
std::string_view program_names() {
  static const std::string names = [] {
    std::string joined;
    // The separator is empty only before the first name, giving "gielda, kursy" with no comma at
    // either end.
    for (const CatalogueEntry& entry : kPrograms) joined += (joined.empty() ? "" : ", ") + std::string(entry.name);
    return joined;
  }();
  return names;
}

void print_catalogue(std::FILE* out) {
  for (const CatalogueEntry& entry : kPrograms) std::fprintf(out, "  %-12s %s\n", entry.name, entry.summary);
}

}  // namespace symulacje
