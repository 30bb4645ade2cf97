// The symulacje menu: the eight programs on one screen in the old style,
// chosen with the arrow keys and Enter or with the digit, each run with the
// terminal or window handed over to it; Escape, q or F10 leaves. Scripted
// (no terminal or window to show it in), it lists the programs and fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/cp852.hpp"
#include "core/key.hpp"
#include "devices/platform/program_location.hpp"
#include "dos.hpp"
#include "launcher/catalogue.hpp"

namespace {

// clang-format off
constexpr int kBody      = 0x1F;  // white on blue
constexpr int kBar       = 0x70;  // black on light grey
constexpr int kBarKey    = 0x74;  // red on light grey
constexpr int kFrame     = 0x1B;  // light cyan on blue
constexpr int kDigit     = 0x1E;  // yellow on blue
constexpr int kName      = 0x1B;
constexpr int kChosen    = 0x30;  // black on cyan
constexpr int kMessage   = 0x1E;

constexpr int kLeft = 4, kRight = 77;  // the frame's columns
constexpr int kTop = 5;                // its top row; the entries start two rows below
constexpr int kMessageRow = 20;
// clang-format on

// The menu's texts are written here in UTF-8; the screen takes code page 852.
std::string cp852(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const auto step = symulacje::decode_utf8(utf8);
    const auto byte = symulacje::unicode_to_cp852(step.code_point);
    out += static_cast<char>(step.code_point < 0x80 ? step.code_point : byte ? *byte : '?');
    utf8.remove_prefix(step.used > 0 ? step.used : 1);
  }
  return out;
}

void put(int column, int row, int attribute, const std::string& cp852_text) {
  dos::gotoxy(column, row);
  dos::textattr(attribute);
  dos::cprintf("%s", cp852_text.c_str());
}

// A bar across the whole screen, filled by clrscr so that writing never
// reaches the last cell (which would scroll the screen).
void bar(int row) {
  dos::window(1, row, 80, row);
  dos::textattr(kBar);
  dos::clrscr();
  dos::window(1, 1, 80, 25);
}

std::string repeated(std::string_view utf8, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += utf8;
  return cp852(out);
}

void draw(int chosen, const std::string& message) {
  const auto programs = symulacje::catalogue();
  const int inner = kRight - kLeft - 1;
  dos::window(1, 1, 80, 25);
  dos::textattr(kBody);
  dos::clrscr();

  bar(1);
  const std::string title = cp852("S Y M U L A C J E");
  put(41 - static_cast<int>(title.size()) / 2, 1, kBar, title);

  const std::string caption = cp852(" Wybierz program ");
  const int rule = inner - static_cast<int>(caption.size());
  put(kLeft, kTop, kFrame,
      cp852("╔") + repeated("═", rule / 2) + caption + repeated("═", rule - rule / 2) + cp852("╗"));
  const int bottom = kTop + static_cast<int>(programs.size()) + 3;
  for (int row = kTop + 1; row < bottom; ++row) {
    put(kLeft, row, kFrame, cp852("║"));
    put(kRight, row, kFrame, cp852("║"));
  }
  put(kLeft, bottom, kFrame, cp852("╚") + repeated("═", inner) + cp852("╝"));

  for (int i = 0; i < static_cast<int>(programs.size()); ++i) {
    const int row = kTop + 2 + i;
    char name[16];
    const symulacje::CatalogueEntry& program = programs[static_cast<std::size_t>(i)];
    std::snprintf(name, sizeof name, "%-13s", program.name);
    std::string line = " " + std::to_string(i + 1) + "  " + name + cp852(program.opis);
    line.resize(static_cast<std::size_t>(inner), ' ');
    if (i == chosen) {
      put(kLeft + 1, row, kChosen, line);
    } else {
      put(kLeft + 1, row, kDigit, line.substr(0, 4));
      put(kLeft + 5, row, kName, std::string(name));
      put(kLeft + 18, row, kBody, line.substr(17));
    }
  }

  if (!message.empty()) put(41 - static_cast<int>(message.size()) / 2, kMessageRow, kMessage, message);

  bar(25);
  int column = 2;
  const auto hint = [&column](std::string_view key, std::string_view what) {
    put(column, 25, kBarKey, cp852(key));
    put(column + static_cast<int>(cp852(key).size()), 25, kBar, cp852(what));
    column += static_cast<int>(cp852(key).size() + cp852(what).size()) + 3;
  };
  hint("\x18\x19", " wybór");  // "↑↓ wybór"
  hint("Enter", " uruchamia");
  hint("1-8", " od razu");
  hint("Esc", " koniec");
  // The cursor out of the way, in the corner of the bottom bar.
  dos::gotoxy(80, 25);
}

// Runs a program and says how it ended when that was not a normal end.
std::string run(const symulacje::CatalogueEntry& program) {
  const std::string path = symulacje::program_location().directory + "/" + program.name;
  const int status = dos::run_program(path.c_str(), path.c_str());
  if (status < 0) return cp852("Nie można uruchomić programu ") + program.name + ".";
  if (status != 0)
    return cp852("Program ") + program.name + cp852(" zakończył pracę z kodem ") + std::to_string(status) + ".";
  return {};
}

// Whether a key read by getch (-1 at the end of input) leaves the menu;
// F10 comes as an extended key.
bool leaves(int key) { return key < 0 || key == symulacje::keys::kEscape || key == 'q' || key == 'Q'; }

// Whether the menu is shown to a person; else it says why not and lists
// the programs.
bool can_be_shown() {
  if (dos::console_is_live()) return true;
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term) == "dumb" && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))
    std::fprintf(stderr, "symulacje: a dumb terminal (TERM=dumb) cannot show the menu; name a program instead:\n");
  else
    std::fprintf(stderr, "symulacje: the menu needs a terminal or a window; name a program instead:\n");
  symulacje::print_catalogue(stderr);
  return false;
}

}  // namespace

int main() {
  // The terminal's normal screen comes back as the menu found it, after
  // every program it runs and after the menu itself: none leaves its last
  // screen there.
  ::setenv("SYMULACJE_FINAL_SCREEN", "none", 1);
  if (!can_be_shown()) return 2;
  const auto programs = symulacje::catalogue();
  const int count = static_cast<int>(programs.size());
  int chosen = 0;
  std::string message;
  for (;;) {
    draw(chosen, message);
    const int key = dos::getch();
    if (leaves(key)) break;
    if (key == 0) {
      // An extended key: its scan code follows.
      const int code = dos::getch();
      if (code == symulacje::scan_code::kF10) break;
      switch (code) {
        case symulacje::scan_code::kUp: chosen = (chosen + count - 1) % count; break;
        case symulacje::scan_code::kDown: chosen = (chosen + 1) % count; break;
        case symulacje::scan_code::kHome: chosen = 0; break;
        case symulacje::scan_code::kEnd: chosen = count - 1; break;
        default: break;
      }
    } else if (key == symulacje::keys::kEnter) {
      message = run(programs[static_cast<std::size_t>(chosen)]);
    } else if (key >= '1' && key < '1' + count) {
      chosen = key - '1';
      draw(chosen, "");
      message = run(programs[static_cast<std::size_t>(chosen)]);
    }
  }
  return 0;
}
