// The peak resident memory of a whole run.
#pragma once

#include <string>
#include <string_view>

#include "bench/child.hpp"

namespace symulacje::bench {

// Read from the kernel at the moment the child exits (its VmHWM, while its
// memory is still its own). ru_maxrss cannot tell it: exec keeps the
// high-water mark of the memory it replaces, so a child reports at least
// what its parent had at the fork.
struct PeakMemory {
  long kib = -1;  // -1 when it could not be read
  int status = -1;
  std::string problem;
};
PeakMemory peak_memory(const Launch& launch, std::string_view input);

}  // namespace symulacje::bench
