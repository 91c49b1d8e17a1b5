#include <cmath>
#include <memory>
#include <vector>

#include "document/PdfExport.h"
#include "document/ProductServices.h"
#include "document/ProgressCallbackInfo.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"

namespace kv {
namespace {
PdfImageWriter& InstalledPdfImageWriter() {
  static PdfImageWriter writer;
  return writer;
}
}  // namespace

void SetPdfImageWriter(PdfImageWriter writer) { InstalledPdfImageWriter() = std::move(writer); }
const PdfImageWriter& GetPdfImageWriter() { return InstalledPdfImageWriter(); }

}  // namespace kv

namespace {

constexpr int kPdfJpegQuality = 2;  // the fine end of the encoder's scale

}  // namespace

bool CXmlProject::ExportPdf(const std::string& path, int percent, bool includeEmpty,
                            const ProgressCallbackInfo* progress) {
  const kv::PdfImageWriter& writer = kv::GetPdfImageWriter();
  if (!writer) return false;
  std::vector<kv::PdfImagePage> pages;
  for (int pageIndex = 0; pageIndex < GetPageCount(); ++pageIndex) {
    CXmlPage* page = GetPage(pageIndex);
    if (!page) continue;
    const CSize size = page->GetSize();
    const int mediaWidth = int(std::lround(double(size.cx) * 72.0 / 254.0 * percent / 100.0));
    const int mediaHeight = int(std::lround(double(size.cy) * 72.0 / 254.0 * percent / 100.0));
    for (int sheetIndex = 0; sheetIndex < page->GetSheetCount(); ++sheetIndex)
      Initialize(pageIndex, sheetIndex, nullptr);
    for (int sheetIndex = 0; sheetIndex < page->GetSheetCount(); ++sheetIndex) {
      CXmlSheet* sheet = page->GetSheet(sheetIndex);
      if (!sheet) continue;
      const bool empty = sheet->IsEmpty();
      if (empty && !includeEmpty) {
        kv::StepProgress(progress);
        continue;
      }
      kv::PdfImagePage pdfPage;
      pdfPage.mediaWidth = mediaWidth;
      pdfPage.mediaHeight = mediaHeight;
      if (!empty) {
        CSheetPreviewer previewer(nullptr, size);
        previewer.SetSheet(sheet);
        previewer.SetCutToShape(true);
        sheet->SetPlaceholderLook(false);
        previewer.Render(0xFFFFFF, false, true, false, false, false, true, true, false);
        sheet->SetPlaceholderLook(kv::GetProductServices().IsAuthoringMode());
        if (previewer.SaveToMemory("jpg", pdfPage.jpeg, pdfPage.jpegSize, kPdfJpegQuality)) {
          pdfPage.pixelWidth = previewer.GetWidth();
          pdfPage.pixelHeight = previewer.GetHeight();
        } else {
          pdfPage.jpeg = kv::GlobalMemory();
          pdfPage.jpegSize = 0;
        }
      }
      pages.push_back(std::move(pdfPage));
      kv::StepProgress(progress);
    }
  }
  // The file's own result: a file that could not be written is no success.
  return writer(path, pages);
}
