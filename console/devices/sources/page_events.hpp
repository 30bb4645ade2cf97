// Keys typed on the page (devices/platform/page.hpp), as the browser names
// them in its keyboard events (devices/sources/page_keys.hpp).
#pragma once

#include "devices/input_source.hpp"

namespace symulacje {

class PageEvents final : public InputSource {
 public:
  void collect(InputEvents& events) override;
  // The page is waited on by giving it its turn.
  bool waits_itself() const override { return true; }
  void wait(int timeout_ms) override;
};

}  // namespace symulacje
