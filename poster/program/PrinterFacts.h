#pragma once
// What the poster program asks of the default printer, through Qt's print support.
#include <string>

namespace kv::poster {

struct PrinterFacts {
  bool available = false;
  std::string name;
  int paperCode = 9;    // printer paper code (9 A4)
  int orientation = 1;  // 1 portrait, 2 landscape
  // Printable area in hundredths of a millimetre; -1 without a printer.
  int printableWidth = -1;
  int printableHeight = -1;
};

// The default printer with a paper and orientation set on it; no printer gives the
// defaults above.
PrinterFacts QueryDefaultPrinter(int paperCode, int orientation);

// Paper codes and Qt's page sizes; codes without a page size of their own give A4.
int PageSizeIdForPaperCode(int paperCode);
int PaperCodeForPageSizeId(int pageSizeId);

}  // namespace kv::poster
