// Arbitrary bytes from a terminal, in arbitrary pieces and pauses, through
// the key parser. Every byte turns into at most one key and none is left
// waiting once the Escape wait is over; the pieces a read happens to return
// change nothing as long as no pause reaches the Escape wait.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/sources/key_parser.hpp"

using namespace symulacje;

namespace {

struct Piece {
  std::string bytes;
  Millis pause;  // before the piece arrives
};

struct Outcome {
  std::vector<Key> keys;
  // Only the last answer counts: a later one replaces one not yet taken.
  std::optional<std::vector<int>> device_attributes;
  bool operator==(const Outcome&) const = default;
};

void drain(KeyParser& parser, Millis now, Outcome& out) {
  while (const auto key = parser.next(now)) {
    if (key->extended && key->code == 0) std::abort();  // an extended key always has its scan code
    out.keys.push_back(*key);
  }
  if (auto attributes = parser.take_device_attributes()) out.device_attributes = std::move(attributes);
}

// As the terminal device reads: at each moment it first takes what has
// waited long enough, then what has just arrived.
Outcome run(const std::vector<Piece>& pieces) {
  KeyParser parser;
  Outcome out;
  Millis now = 0;
  std::size_t bytes = 0;
  for (const Piece& p : pieces) {
    now += p.pause;
    drain(parser, now, out);
    parser.feed(p.bytes, now);
    drain(parser, now, out);
    bytes += p.bytes.size();
  }
  if (const auto deadline = parser.deadline()) now = std::max(now, *deadline);
  drain(parser, now, out);
  if (parser.has_pending() || parser.deadline()) std::abort();
  if (out.keys.size() > bytes) std::abort();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Pieces: a head byte (low 6 bits the length, high 2 bits the pause
  // before it: none, short, just under the Escape wait, or past it), then
  // its bytes.
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < size;) {
    const std::uint8_t head = data[i++];
    const std::size_t length = std::min<std::size_t>(head & 0x3F, size - i);
    static constexpr Millis kPauses[] = {0, 5, KeyParser::kEscapeTimeout - 1, KeyParser::kEscapeTimeout + 20};
    pieces.push_back({std::string(reinterpret_cast<const char*>(data + i), length), kPauses[head >> 6]});
    i += length;
  }
  const Outcome pieced = run(pieces);

  // The same bytes with every run of pieces that no long quiet time
  // separates arriving as one read.
  std::vector<Piece> joined;
  Millis quiet = 0;  // since bytes last arrived
  for (const Piece& p : pieces) {
    quiet += p.pause;
    if (joined.empty() || quiet >= KeyParser::kEscapeTimeout)
      joined.push_back({p.bytes, quiet});
    else
      joined.back().bytes += p.bytes;
    if (!p.bytes.empty()) quiet = 0;
  }
  if (!(run(joined) == pieced)) std::abort();
  return 0;
}
