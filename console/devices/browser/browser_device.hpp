// The page: the text screen and the graphics surface drawn on the page's
// canvas, keys from the page's keyboard events, or first from a link to a
// run (page_input.hpp). Only in WebAssembly builds for the browser; the
// page (web/page.js) provides the other half as Module.page: show(colours,
// width, height), takeKeys(count), keysWaiting(), interrupted(), replay,
// written(text, key), replayed(), write(text), screenText(text, graphics),
// surface(texts, picture), wait(ms), pause().
#pragma once

#include <memory>

#include "devices/device.hpp"
#include "devices/settings.hpp"

namespace symulacje {

std::unique_ptr<Device> make_browser_device(const Settings& settings);

}  // namespace symulacje
