// A display that stops answering (its server stopped, say) holds whatever
// call asks it something until it answers again, and with the terminal in
// raw mode no Ctrl-C reaches the run meanwhile. While a device is inside a
// call on its display, this watch reads the terminal in a thread of its own:
// Ctrl-C there ends the run as a terminal's interrupt does (the terminal put
// back, death by SIGINT), and whatever else is typed is kept for the device.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace symulacje {

class DisplayWatch {
 public:
  // `terminal_fd` is the terminal the run reads its keys from. Throws
  // DeviceError of the Exhausted kind when its thread cannot be started.
  explicit DisplayWatch(int terminal_fd);
  ~DisplayWatch();
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;

  // Marks a call on the display, for the scope's length. `watch` may be null.
  class Inside {
   public:
    explicit Inside(DisplayWatch* watch);
    ~Inside();
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

   private:
    DisplayWatch* watch_;
  };

  // The run is ending at the user's word (Ctrl-C, the window closed): a
  // call on the display that does not come back now ends it at once.
  void ending();
  // What the watch read from the terminal meanwhile, to be taken as typed.
  std::string take_typed();

 private:
  void watch();

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool inside_ = false;
  std::chrono::steady_clock::time_point since_;
  bool ending_ = false;
  bool terminal_gone_ = false;
  std::string typed_;
  std::thread thread_;
};

}  // namespace symulacje
