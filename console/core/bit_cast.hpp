// std::bit_cast, also where the C++ library lacks it (the one emscripten
// 3.1.6 brings for WebAssembly); the compilers have it built in.
#pragma once

#include <bit>

namespace symulacje {

#ifdef __cpp_lib_bit_cast
using std::bit_cast;
#else
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

}  // namespace symulacje
