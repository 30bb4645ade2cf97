// Decimal text to our extended real, correctly rounded (to nearest even),
// as the C library's strtold gives it on x86-64. Linear in the length of
// the text: digits beyond those that can decide the rounding only tell
// whether anything nonzero follows.
#pragma once

#include <string_view>

#include "core/extended_real.hpp"

namespace symulacje {

// `text` is a whole decimal number: optional sign, digits with an optional
// point (at least one digit), optional exponent (e or E, optional sign,
// digits). Beyond the range an infinity, below it a subnormal or zero.
ExtendedReal decimal_to_extended(std::string_view text);

}  // namespace symulacje
