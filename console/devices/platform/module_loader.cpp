/*
 * Opens a shared object by its full path in the program's directory and looks up symbols in it; a
 * failure to open comes back as text in the ModuleHandle, not as an exception.
 */
#include "devices/platform/module_loader.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include "devices/platform/program_location.hpp"

namespace symulacje {

ModuleHandle open_module(const char* name) {
  ModuleHandle module;
  const ProgramLocation& location = program_location();
  if (location.directory.empty()) {
    module.error = "cannot tell where the program is, to find " + std::string(name) + " (" + location.tried + ")";
    return module;
  }
  const std::string path = location.directory + "/" + name;
  // Looked for before dlopen, so that a file that is not there (missing) is told apart from one
  // that is there but does not load.
  if (::access(path.c_str(), F_OK) != 0) {
    module.missing = true;
    module.error = "no " + path;
    return module;
  }
  module.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module.handle == nullptr) {
    const char* why = ::dlerror();
    module.error = why != nullptr ? why : path;
  }
  return module;
}

void* find_symbol(const ModuleHandle& module, const char* name) {
  return module.handle == nullptr ? nullptr : ::dlsym(module.handle, name);
}

}  // namespace symulacje
