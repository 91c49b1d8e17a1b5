#include "poster/program/PrinterFacts.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace kv::poster {

namespace {

const std::pair<int, QPageSize::PageSizeId> kPapers[] = {
    {1, QPageSize::Letter},    {3, QPageSize::Tabloid},         {4, QPageSize::Ledger},
    {5, QPageSize::Legal},     {7, QPageSize::Executive},       {8, QPageSize::A3},
    {9, QPageSize::A4},        {11, QPageSize::A5},             {16, QPageSize::Imperial10x14},
    {17, QPageSize::Tabloid},
};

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
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return facts;
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::PageSizeId(PageSizeIdForPaperCode(paperCode))));
  printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!printer.isValid()) return facts;
  const QRectF printable = printer.pageLayout().paintRect(QPageLayout::Millimeter);
  facts.available = true;
  facts.name = info.printerName().toStdString();
  facts.printableWidth = int(printable.width() * 100);
  facts.printableHeight = int(printable.height() * 100);
  return facts;
}

}  // namespace kv::poster
