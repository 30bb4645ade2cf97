// The yardstick of a whole run: a C++ program that reads its input to the
// end and does nothing else, started exactly as the programs are.
#include <iostream>
#include <limits>

int main() {
  std::cin.ignore(std::numeric_limits<std::streamsize>::max());
  return 0;
}
