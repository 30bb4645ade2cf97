// printf-style formatting with the old machine's 16-bit int.
#pragma once

#include <cstddef>
#include <string>

#include "core/format_args.hpp"

namespace symulacje {

// Formats as the old printf: %d %i %u %x %X %o %c take the low 16 bits of
// the integer (%ld and friends 32), %f %e %g the real, %s the text. A
// missing argument counts as 0.
std::string format(const char* format, const FormatArg* args, std::size_t count);

// A real as the stream output writes it under the given flags and precision.
std::string format_real(double v, long flags, int precision);

}  // namespace symulacje
