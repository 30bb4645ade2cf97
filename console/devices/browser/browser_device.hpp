// The page: the text screen and the graphics surface drawn on the page's
// canvas, keys from the page's keyboard events. Only in WebAssembly builds
// for the browser; the page (web/page.js) provides the other half as
// Module.page: show(colours, width, height), takeKey(), wait(ms), pause().
#pragma once

#include <memory>

#include "devices/device.hpp"
#include "devices/settings.hpp"

namespace symulacje {

std::unique_ptr<Device> make_browser_device(const Settings& settings);

}  // namespace symulacje
