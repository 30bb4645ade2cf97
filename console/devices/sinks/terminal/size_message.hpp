// What a terminal too small for the screen shows instead of it.
#pragma once

#include <string>
#include <vector>

namespace symulacje {

// The lines that say which size is needed and which the terminal has,
// wrapped at word breaks into `columns`, at most `rows` of them: shortened
// where the whole text does not fit, cut only where nothing else fits.
std::vector<std::string> size_message(int columns, int rows);

}  // namespace symulacje
