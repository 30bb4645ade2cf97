// The programs on the page: their main is compiled as program_main
// (web/CMakeLists.txt), and this main ends the run through exit, as a
// return from main does natively. Once a key wait has given the page its
// turn (Asyncify), a return from the program's own main would go back to
// the page, and nothing would end the run: no exit handlers, no last screen.
#include <cstdlib>

int program_main();

int main() { std::exit(program_main()); }
