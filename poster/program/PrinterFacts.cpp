/*
 * Turns the default printer into the figures and the ready QPrinter the poster program works with.
 * QueryDefaultPrinter and MakePosterPrinter both go through WholeSheetPrinter, which puts paper
 * and orientation on the whole sheet and hands back the upright layout with the driver's margins.
 * Both then turn those margins to the requested orientation, one to measure the printable area in
 * hundredths of a millimetre, the other to give device pixels. The paper table translates between
 * printer paper codes and Qt page sizes.
 */
#include "poster/program/PrinterFacts.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

#include "platform/gfx/QueuePrinter.h"
#include "platform/gfx/WholeSheet.h"

namespace kv::poster {

namespace {

// Both lookups take the first match. Tabloid stands under 3 and 17, so code 17 becomes Tabloid but
// Tabloid goes back to 3.
const std::pair<int, QPageSize::PageSizeId> kPapers[] = {
    {1, QPageSize::Letter},    {3, QPageSize::Tabloid},         {4, QPageSize::Ledger},
    {5, QPageSize::Legal},     {7, QPageSize::Executive},       {8, QPageSize::A3},
    {9, QPageSize::A4},        {11, QPageSize::A5},             {16, QPageSize::Imperial10x14},
    {17, QPageSize::Tabloid},
};

QPageLayout::Orientation OrientationOf(int orientation) {
  return orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The default printer on the whole sheet of the paper, and the sheet upright with the
// margins its driver cannot print; null without a default printer.
std::unique_ptr<QPrinter> WholeSheetPrinter(int paperCode, int orientation, QPageLayout& upright) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  // An invalid printer is returned as it is, with `upright` untouched, so callers must test
  // isValid() as well as null before using the margins.
  if (!printer->isValid()) return printer;
  gfx::UseQueuePrintResolution(*printer);
  upright = gfx::SetWholeSheet(*printer, QPageSize(QPageSize::PageSizeId(PageSizeIdForPaperCode(paperCode))),
                               OrientationOf(orientation));
  return printer;
}

}  // namespace

int PageSizeIdForPaperCode(int paperCode) {
  for (const auto& [code, id] : kPapers)
    if (code == paperCode) return id;
  return QPageSize::A4;
}

int PaperCodeForPageSizeId(int pageSizeId) {
  for (const auto& [code, id] : kPapers)
    if (id == pageSizeId) return code;
  return 256;  // a user-defined paper
}

PrinterFacts QueryDefaultPrinter(int paperCode, int orientation) {
  PrinterFacts facts;
  facts.paperCode = paperCode;
  facts.orientation = orientation;
  QPageLayout upright;
  const std::unique_ptr<QPrinter> printer = WholeSheetPrinter(paperCode, orientation, upright);
  if (!printer || !printer->isValid()) return facts;
  const QMarginsF margins = gfx::TurnMargins(upright.margins(QPageLayout::Millimeter), OrientationOf(orientation));
  // Starts from the full sheet, so the driver's margins are taken off exactly once.
  const QRectF printable = printer->pageLayout().fullRect(QPageLayout::Millimeter).marginsRemoved(margins);
  facts.available = true;
  facts.name = printer->printerName().toStdString();
  // Rounded, not cut: a 210 mm wide sheet with 5 mm lost on each side gives 200 * 100 = 20000.
  facts.printableWidth = int(std::lround(printable.width() * 100));
  facts.printableHeight = int(std::lround(printable.height() * 100));
  return facts;
}

std::unique_ptr<QPrinter> MakePosterPrinter(int paperCode, int orientation, QMargins& unprintable) {
  // Cleared first, so a missing or invalid printer leaves zero margins instead of the caller's old
  // values.
  unprintable = QMargins();
  QPageLayout upright;
  std::unique_ptr<QPrinter> printer = WholeSheetPrinter(paperCode, orientation, upright);
  if (printer && printer->isValid())
    unprintable = gfx::TurnMargins(upright.marginsPixels(printer->resolution()), OrientationOf(orientation));
  return printer;
}

}  // namespace kv::poster
