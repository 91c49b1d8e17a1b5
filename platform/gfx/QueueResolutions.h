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

// The finest resolution the programs print at where the user set no limit of his own, in
// dots per inch each way.
constexpr int kPrintResolutionLimit = 600;
// What the programs print at on a queue that names no resolution.
constexpr int kUnnamedQueueResolution = 300;
// The resolution the programs lay their pages out at for paper and for a PDF file: one
// pixel per tenth of a millimetre. A print coarser than that loses what the PDF shows.
constexpr int kPageResolution = 254;

// The resolution to print at (x, y in dots per inch) on a queue that offers `offered` and
// names `own` as its own, within `limit`, for each direction: the queue's own when it lies
// between the page resolution and the limit; above the limit the finest the queue offers
// within it (the coarsest it offers when none is); below the page resolution the coarsest
// it offers from the page resolution up to the limit, else the finest it offers within the
// limit where that is finer than its own.
std::pair<int, int> ChoosePrintResolution(const std::vector<std::pair<int, int>>& offered, std::pair<int, int> own,
                                          std::pair<int, int> limit);
// The same for `queue` as the scheduler describes it, within the programs' limit; (0, 0)
// when it names no resolution at all.
std::pair<int, int> ChooseQueuePrintResolution(const std::string& queue,
                                               std::pair<int, int> limit = {kPrintResolutionLimit,
                                                                            kPrintResolutionLimit});

// What the scheduler says of `queue`: the description's "Resolution" option; else the
// resolutions of its print qualities and its default resolution, as a description that the
// scheduler writes for a driverless printer names them; else the printer's
// "printer-resolution-supported" and "printer-resolution-default". Empty when it names none
// or no scheduler answers.
QueueResolutions ReadQueueResolutions(const std::string& queue);

}  // namespace kv::gfx
