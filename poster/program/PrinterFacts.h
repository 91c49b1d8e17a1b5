#pragma once
// What the poster program asks of the default printer, through Qt's print support.
#include <QMargins>

#include <memory>
#include <string>

class QPrinter;

namespace kv::poster {

struct PrinterFacts {
  bool available = false;
  std::string name;
  int paperCode = 9;    // printer paper code (9 A4)
  int orientation = 1;  // 1 portrait, 2 landscape
  // Printable area in hundredths of a millimetre: the sheet less the margins the printer's
  // driver cannot print. -1 without a printer.
  int printableWidth = -1;
  int printableHeight = -1;
};

// The default printer with a paper and orientation set on it; no printer gives the
// defaults above.
PrinterFacts QueryDefaultPrinter(int paperCode, int orientation);

// The default printer set up for a poster job or its preview: the paper and orientation
// set on it, addressing the whole sheet. `unprintable` gets the margins of the page its
// driver cannot print, in the printer's device pixels: the pages are drawn inside them, as
// on the printable area the page options show. Null without a default printer.
std::unique_ptr<QPrinter> MakePosterPrinter(int paperCode, int orientation, QMargins& unprintable);

// Paper codes and Qt's page sizes; codes without a page size of their own give A4.
int PageSizeIdForPaperCode(int paperCode);
int PaperCodeForPageSizeId(int pageSizeId);

}  // namespace kv::poster
