// A fixed-size array that starts as zeros, taken from calloc: a large one
// gets its pages from the system unwritten, so it costs a program nothing
// until it is used (a run that never opens the graphics surface never
// touches the surface's 300 KiB).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace symulacje {

template <class T, std::size_t N>
class ZeroedArray {
 public:
  // Copies copy the elements (there is no move that would leave an array
  // without them).
  ZeroedArray() : data_(allocate()) {}
  ZeroedArray(const ZeroedArray& other) : data_(allocate()) { std::memcpy(data(), other.data(), sizeof(T) * N); }
  ZeroedArray& operator=(const ZeroedArray& other) {
    if (this != &other) std::memcpy(data(), other.data(), sizeof(T) * N);
    return *this;
  }

  static constexpr std::size_t size() { return N; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data(); }
  T* end() { return data() + N; }

  void fill(T value) { std::fill_n(data(), N, value); }
  // All zeros again, in fresh pages rather than by writing each one.
  void zero() { data_ = allocate(); }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  using Storage = std::unique_ptr<T[], Free>;
  static Storage allocate() {
    Storage s(static_cast<T*>(std::calloc(N, sizeof(T))));
    if (!s) throw std::bad_alloc();
    return s;
  }

  Storage data_;
};

}  // namespace symulacje
