#pragma once
// The page a page object lies on, as far as it limits how far a table that fills itself
// from its data (a folder list, a question list, rows added in a dialog) may grow.
#include "platform/GdiTypes.h"

class CDrawObj;

namespace kv {

// The lowest row that still holds a line of the smallest readable text (1.5 mm and the
// leading of its line), in tenths of a millimetre.
constexpr int kMinReadableRowHeight = 18;

// The size of the page of `object` (tenths of a millimetre): its side's page, else the
// current page; false when neither is known.
bool PageSizeOf(const CDrawObj& object, CSize& page);

}  // namespace kv
