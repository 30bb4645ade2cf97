// Arbitrary keys through the line editor and the formatted reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/line_input.hpp"
#include "core/scan.hpp"
#include "devices/sources/piped_keys.hpp"

using namespace symulacje;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the reads, the rest is typed.
  if (size == 0) return 0;
  const std::uint8_t plan = data[0];
  Utf8KeyDecoder decoder;
  decoder.feed(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  std::size_t echoed = 0;
  LineInput input(
      [&]() -> std::optional<Key> {
        auto key = decoder.next(true);
        // Some keys become extended ones so that the editor meets them too.
        if (key && key->code >= 0xF0) key->extended = true;
        return key;
      },
      [&](std::string_view e) { echoed += e.size(); });
  for (int round = 0; round < 64; ++round) {
    switch ((plan >> (round % 4) * 2) & 3) {
      case 0: {
        const auto r = scan_int16(input);
        if (r.status == ScanStatus::End) return 0;
        break;
      }
      case 1: {
        const auto r = scan_real(input);
        if (r.status == ScanStatus::End) return 0;
        const float f = to_float_saturated(r.value);
        if (r.status == ScanStatus::Stored && !(f == f)) std::abort();  // a decimal number is never NaN
        break;
      }
      case 2: {
        char word[20];
        std::memset(word, 'x', sizeof word);
        if (scan_word(input, word, sizeof word) == ScanStatus::End) return 0;
        if (std::memchr(word, '\0', sizeof word) == nullptr) std::abort();
        break;
      }
      default: {
        // What a failed read leaves must be consumed somehow, as programs do.
        if (input.get() < 0) return 0;
        break;
      }
    }
    if (input.rest().size() > LineInput::kMaxLine + 1) std::abort();
  }
  return 0;
}
