// The programs the symulacje command runs, in the menu's order (the build's
// list, generated/program_names.hpp), with a line on each.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

namespace symulacje {

struct CatalogueEntry {
  const char* name;     // the program's file name
  const char* summary;  // one line in English, for the shell
  const char* opis;     // one line in Polish (UTF-8), for the menu
};

std::span<const CatalogueEntry> catalogue();
// nullptr when no program has that name.
const CatalogueEntry* find_program(std::string_view name);
// The names, comma-separated.
std::string_view program_names();
// Two columns, name and summary, each line indented by two spaces.
void print_catalogue(std::FILE* out);

}  // namespace symulacje
