#include "platform/gfx/WholeSheet.h"

#include <QPrinter>

namespace kv::gfx {

QPageLayout SetWholeSheet(QPrinter& printer, const QPageSize& size, QPageLayout::Orientation orientation) {
  printer.setFullPage(true);
  // The driver's margins are read with the paper upright.
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setPageSize(size);
  QPageLayout upright = printer.pageLayout();
  upright.setMode(QPageLayout::StandardMode);
  upright.setMargins(upright.minimumMargins());
  printer.setPageOrientation(orientation);
  return upright;
}

}  // namespace kv::gfx
