#include "devices/platform/x11_watch.hpp"

#include <SDL_syswm.h>

#include <algorithm>
#include <csignal>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(SYMULACJE_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#define SYMULACJE_WATCH_X11 1
#endif

namespace symulacje::x11_watch {
namespace {

volatile std::sig_atomic_t g_display_lost = 0;

#ifdef SYMULACJE_WATCH_X11
struct Watched {
  SDL_Window* window;
  Window id;
  int fd;
  bool destroyed = false;
};
std::vector<Watched> g_windows;

Watched* find(Window id) {
  for (Watched& w : g_windows)
    if (w.id == id) return &w;
  return nullptr;
}
const Watched* find(SDL_Window* window) {
  for (const Watched& w : g_windows)
    if (w.window == window) return &w;
  return nullptr;
}

// Called by Xlib when the connection breaks; returning leaves the display
// flagged, so that every later call on it comes back at once.
int on_io_error(Display*) {
  g_display_lost = 1;
  return 0;
}
void on_io_error_exit(Display*, void*) { g_display_lost = 1; }

// A request on a window that is gone; nothing else SDL asks can fail in a
// way the run must hear of, so the rest goes unsaid as well.
int on_error(Display*, XErrorEvent* error) {
  if (Watched* w = find(error->resourceid)) w->destroyed = true;
  return 0;
}
#endif

}  // namespace

void prepare() {
#ifdef SYMULACJE_WATCH_X11
  XSetIOErrorHandler(&on_io_error);
#endif
}

void watch(SDL_Window* window) {
#ifdef SYMULACJE_WATCH_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorExitHandler(info.info.x11.display, &on_io_error_exit, nullptr);
  // Installed after SDL's own, which prints and exits.
  XSetErrorHandler(&on_error);
  g_windows.push_back({window, info.info.x11.window, ConnectionNumber(info.info.x11.display)});
  // DestroyNotify reaches SDL, which passes it on only when asked to.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

void forget(SDL_Window* window) {
#ifdef SYMULACJE_WATCH_X11
  std::erase_if(g_windows, [&](const Watched& w) { return w.window == window; });
#else
  (void)window;
#endif
}

bool display_lost() { return g_display_lost; }

bool window_destroyed(SDL_Window* window) {
#ifdef SYMULACJE_WATCH_X11
  if (const Watched* w = find(window)) return w->destroyed;
#else
  (void)window;
#endif
  return false;
}

int connection_fd(SDL_Window* window) {
#ifdef SYMULACJE_WATCH_X11
  if (const Watched* w = find(window)) return w->fd;
#else
  (void)window;
#endif
  return -1;
}

std::optional<Key> take_event(const SDL_Event& event) {
#ifdef SYMULACJE_WATCH_X11
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  XEvent x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify) {
    if (Watched* w = find(x.xdestroywindow.window)) w->destroyed = true;
  } else if (x.type == KeyPress && XLookupKeysym(&x.xkey, 0) == XK_Linefeed) {
    // SDL knows no key for it and drops its text, a control character.
    return typed_key(U'\n');
  }
#else
  (void)event;
#endif
  return std::nullopt;
}

}  // namespace symulacje::x11_watch
