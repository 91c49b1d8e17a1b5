#pragma once
// The resolutions a print queue offers, as its print scheduler describes the queue: the
// queue's driver description or, for a queue without one, the printer's own attributes.
#include <string>
#include <utility>
#include <vector>

namespace kv::gfx {

struct QueueResolutions {
  // (x, y) in dots per inch, each once, in the order the description names them.
  std::vector<std::pair<int, int>> offered;
  // The queue's own resolution; (0, 0) when it names none.
  std::pair<int, int> preferred;
};

// What the scheduler says of `queue`: the description's "Resolution" option; else the
// resolutions of its print qualities and its default resolution, as a description that the
// scheduler writes for a driverless printer names them; else the printer's
// "printer-resolution-supported" and "printer-resolution-default". Empty when it names none
// or no scheduler answers.
QueueResolutions ReadQueueResolutions(const std::string& queue);

}  // namespace kv::gfx
