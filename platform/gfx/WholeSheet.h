#pragma once
// A printer that addresses the whole sheet, and the margins of the sheet its driver cannot
// print. The toolkit's printer keeps a page margin of its own, even on a printer that prints
// to the edge, and cuts off everything drawn there; a printer's device context starts at the
// corner of what the printer can print instead. Both Kolvane's print targets and the poster
// program's printer are set up here, so that both read the driver's margins alike.
#include <QMargins>
#include <QPageLayout>
#include <QPageSize>

class QPrinter;

namespace kv::gfx {

// Sets `printer` to address the whole sheet of `size`, turned to `orientation`. Returns the
// sheet upright with the margins its driver names as unprintable: the driver gives them for
// the paper upright, and the toolkit does not turn them with the page (`TurnMargins` does).
QPageLayout SetWholeSheet(QPrinter& printer, const QPageSize& size, QPageLayout::Orientation orientation);

// Margins of an upright sheet as they lie around its page in `orientation`. A landscape page
// lies on the sheet turned a quarter to the left: its left edge is the sheet's bottom edge
// and its top edge the sheet's left edge.
template <typename Margins>
Margins TurnMargins(const Margins& upright, QPageLayout::Orientation orientation) {
  if (orientation != QPageLayout::Landscape) return upright;
  return Margins(upright.bottom(), upright.left(), upright.top(), upright.right());
}

}  // namespace kv::gfx
