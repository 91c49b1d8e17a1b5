/*
 * Sets a printer that prints to a named queue to the resolution chosen for that queue.
 */
#include "platform/gfx/QueuePrinter.h"

#include <QPrinter>

#include <algorithm>

#include "platform/gfx/QueueResolutions.h"

namespace kv::gfx {

void UseQueuePrintResolution(QPrinter& printer) {
  if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty()) return;
  const auto [x, y] = ChooseQueuePrintResolution(printer.printerName().toStdString());
  // A choice of 600 x 300 gives 300; with one direction zero, the other counts.
  const int dpi = x > 0 && y > 0 ? std::min(x, y) : std::max(x, y);
  printer.setResolution(dpi > 0 ? dpi : kUnnamedQueueResolution);
}

}  // namespace kv::gfx
