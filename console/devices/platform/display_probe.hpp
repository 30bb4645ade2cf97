// Whether a display answers at all, asked before SDL opens it in this
// process. A display can take the connection and then say nothing (a port
// that accepts and stays silent, an X server stopped): SDL's opening then
// waits inside Xlib or libwayland for good, and no thread of ours could be
// freed from there without leaving the library's state half made. So the
// first thing SDL asks of a display is asked first by a child process of
// its own, which is killed when it has not answered in time; this process
// touches the display only once it has. The child keeps its connection
// until this process has its own: an X server whose last client leaves
// starts itself anew, which would cost the run's connection that time and
// a server of no other client its state.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace symulacje::display_probe {

enum class Answer {
  Answered,  // it answered
  Refused,   // it could not be connected to, or refused the connection
  Silent,    // no answer in time
  Unasked,   // not needed (an earlier driver answered), a driver without a
             // probe of its own, or no child could be started
};

class Probe {
 public:
  // Connects to the display of each of `drivers` (SDL's video driver
  // names: "x11" the display DISPLAY names, "wayland" WAYLAND_DISPLAY's),
  // each in a child of its own, all at once, and takes each one's answer
  // within `patience`. Stops waiting as soon as the first driver in order
  // that does not refuse has answered, as SDL takes the first that opens.
  Probe(const std::vector<std::string>& drivers, std::chrono::milliseconds patience);
  // Ends the children and their connections.
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // One for each driver, in their order.
  const std::vector<Answer>& answers() const { return answers_; }

 private:
  std::vector<pid_t> children_;
  std::vector<Answer> answers_;
};

}  // namespace symulacje::display_probe
