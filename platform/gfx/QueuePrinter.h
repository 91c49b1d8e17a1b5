#pragma once
// The toolkit's printer on a print queue at the resolution the programs print at there:
// the poster and horoscope programs print through it, Kolvane's print targets choose the
// same resolution for their jobs (see QueueResolutions.h).
class QPrinter;

namespace kv::gfx {

// Sets `printer`, which prints to a queue, to the resolution ChooseQueuePrintResolution
// gives for its queue within the programs' limit (the coarser direction where the two
// differ), or to the resolution of a queue that names none. A printer that writes a file
// keeps its own.
void UseQueuePrintResolution(QPrinter& printer);

}  // namespace kv::gfx
