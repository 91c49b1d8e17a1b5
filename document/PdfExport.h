#pragma once
// Handing finished side pictures to the PDF writer. The document model renders the
// sides; the writer lives in the output subsystem, which the program installs here.
#include <functional>
#include <string>
#include <vector>

#include "platform/GlobalMemory.h"

namespace kv {

// One PDF page showing one JPEG picture over its whole media box.
struct PdfImagePage {
  int mediaWidth = 0;   // points
  int mediaHeight = 0;  // points
  GlobalMemory jpeg;    // the encoded picture, empty for a blank page
  unsigned long jpegSize = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
};

// Writes the pages to a new PDF file at the path; false when it cannot be written.
using PdfImageWriter = std::function<bool(const std::string& path, std::vector<PdfImagePage>& pages)>;

// Installs the writer; an empty function removes it (writing then fails).
void SetPdfImageWriter(PdfImageWriter writer);
const PdfImageWriter& GetPdfImageWriter();

}  // namespace kv
