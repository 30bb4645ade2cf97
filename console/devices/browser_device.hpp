// The page: the text screen and the graphics surface drawn on the page's
// canvas, keys from the page's keyboard events, or first from a link to a
// run (devices/sources/page_input.hpp). Only in WebAssembly builds for the
// browser; the page (web/page.js) provides the other half as Module.page
// (devices/platform/page.hpp).
#pragma once

#include <memory>

#include "core/screen.hpp"
#include "devices/device.hpp"

namespace symulacje {

std::unique_ptr<Device> make_browser_device(const Screen& screen);

}  // namespace symulacje
