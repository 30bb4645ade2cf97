// Our modules: shared objects that hold a device's heavy libraries, opened
// only when a run first needs them, so that runs without them never load
// those libraries. A module sits beside the programs, in the build's bin
// directory as in the installed programs' directory, and is looked for
// there, so a moved or unpacked tree still finds its own.
#pragma once

#include <string>

namespace symulacje {

struct ModuleHandle {
  void* handle = nullptr;  // never closed: the libraries keep state for the process's life
  bool missing = false;    // no such file beside the program
  std::string error;       // why it could not be opened
};

// Opens the module file `name` from the programs' directory (program_location).
ModuleHandle open_module(const char* name);

// An entry point of an opened module, as the function pointer type `Entry`;
// nullptr when the module lacks it.
void* find_symbol(const ModuleHandle& module, const char* name);
template <class Entry>
Entry find_entry(const ModuleHandle& module, const char* name) {
  return reinterpret_cast<Entry>(find_symbol(module, name));
}

}  // namespace symulacje
