// Sine and cosine of a double, correctly rounded (to nearest, ties to even)
// for every argument, so that every machine gets the same bits.
#pragma once

namespace symulacje {

double sine(double x);
double cosine(double x);

}  // namespace symulacje
