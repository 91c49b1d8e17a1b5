#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "document/PdfExport.h"
#include "document/ProductServices.h"
#include "document/ProgressCallbackInfo.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "document/XmlProjectFile.h"
#include "foundation/ExtMgr.h"
#include "foundation/FileHelpers.h"
#include "foundation/PictureAccess.h"
#include "foundation/PictureBlocks.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/AtomicFile.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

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

// The pictures an export makes at its resolution (each side, a photo computed with its
// operations at its own size, its masks) are of no use to the program once the export is
// done: the blocks they left as spares go back to the system rather than staying with the
// idle program.
struct ExportPicturesGivenBack {
  ExportPicturesGivenBack() = default;
  ExportPicturesGivenBack(const ExportPicturesGivenBack&) = delete;
  ExportPicturesGivenBack& operator=(const ExportPicturesGivenBack&) = delete;
  ~ExportPicturesGivenBack() { kv::ReleaseSparePictureBlocks(); }
};

constexpr int kPdfJpegQuality = 2;  // the fine end of the encoder's scale
constexpr int kExportBitsPerPixel = 0;  // the picture's own depth
constexpr int kExportQuality = 2;
constexpr unsigned kStrReadOnlyTarget = 172;
constexpr unsigned kStrWrongFileType = 31346;

const kv::StringEntry kExportTexts[] = {
    {kStrWrongFileType, "Fehler. Falscher Dateityp!"},
};
const kv::StringRegistrar kExportTextRegistrar(kExportTexts);

std::string ExportFileName(const std::string& folder, const std::string& baseName, int page, int side,
                           const std::string& extension) {
  return folder + "/" + baseName + "_" + std::to_string(page) + "_" + std::to_string(side) + "." + extension;
}

// The side rendered as it prints on `background`, cut to the product's shape, with the
// resolution in its header; null when it cannot be made.
std::unique_ptr<CPictureInfo> RenderExportPicture(CXmlSheet* side, const CSize& pixels, int dpi,
                                                  COLORREF background, bool cutToShape) {
  CSheetPreviewer previewer(nullptr, pixels);
  previewer.SetSheet(side);
  previewer.SetCutToShape(cutToShape);
  side->SetPlaceholderLook(false);
  previewer.Render(background, false, true, false, false, false, true, true, false);
  side->SetPlaceholderLook(kv::GetProductServices().IsAuthoringMode());
  std::unique_ptr<CPictureInfo> picture = previewer.GetPicture();
  if (picture) kv::pic::SetDpi(*picture, dpi);
  return picture;
}

bool SaveExportPicture(const CPictureInfo* picture, const std::string& path) {
  return picture && g_pExtMgr && g_pExtMgr->SaveFile(picture, path, kExportBitsPerPixel, kExportQuality) == 1;
}

// Text for the page, which is written in Windows-1252: markup characters as entities,
// everything beyond ASCII as a character reference.
std::string HtmlText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += char(c); break;
      }
      ++i;
      continue;
    }
    // One UTF-8 sequence; a broken byte stands for itself in Windows-1252.
    const int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    uint32_t code = length == 1 ? c : length == 2 ? (c & 0x1Fu) : length == 3 ? (c & 0x0Fu) : (c & 0x07u);
    bool valid = length > 1 && i + size_t(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
      if ((next & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (!valid) {
      out += "&#" + std::to_string(c) + ";";
      ++i;
      continue;
    }
    out += "&#" + std::to_string(code) + ";";
    i += size_t(length);
  }
  return out;
}

// A file name as the address of a picture beside the page: bytes that would end or
// change the address percent-encoded, then the markup characters escaped.
std::string HtmlSource(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '%' || c == '#' || c == '?' || c == ' ' || c < 0x20 || c >= 0x80) {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    } else {
      encoded += char(c);
    }
  }
  return HtmlText(encoded);
}

}  // namespace

CSize CXmlProject::GetExportPixelSize(int dpi) const {
  const CSize size = GetPageSize(0);
  // Rounded to the nearest pixel.
  const auto scale = [dpi](int tenths) { return int((int64_t(tenths) * dpi * 2 + 254) / (254 * 2)); };
  return CSize(scale(size.cx), scale(size.cy));
}

bool CXmlProject::ExportPdf(const std::string& path, int percent, bool includeEmpty,
                            const ProgressCallbackInfo* progress, bool* nothingToExport) {
  if (nothingToExport) *nothingToExport = false;
  const kv::PdfImageWriter& writer = kv::GetPdfImageWriter();
  if (!writer) return false;
  const ExportPicturesGivenBack givenBack;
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
  // A file without a page is no export: an older file of the name stays as it was.
  if (pages.empty()) {
    if (nothingToExport) *nothingToExport = true;
    return false;
  }
  // The file's own result: a file that could not be written is no success.
  return writer(path, pages);
}

namespace {

// Every side of the project as a picture file named by `nameOf` (page and side numbers
// from 1), empty sides skipped (but stepped) unless `includeEmpty`. A side that fails ends
// its page. True only when a side was written and none failed.
bool ExportSideFiles(CXmlProject& project, const CSize& pixels, int dpi, COLORREF background, bool includeEmpty,
                     const std::function<std::string(int, int)>& nameOf, std::vector<std::string>* files,
                     const ProgressCallbackInfo* progress) {
  const ExportPicturesGivenBack givenBack;
  bool anyWritten = false;
  bool anyFailed = false;
  for (int pageIndex = 0; pageIndex < project.GetPageCount(); ++pageIndex) {
    CXmlPage* page = project.GetPage(pageIndex);
    if (!page) continue;
    project.Initialize(pageIndex, -1, nullptr);
    for (int sheetIndex = 0; sheetIndex < page->GetSheetCount(); ++sheetIndex) {
      CXmlSheet* side = page->GetSheet(sheetIndex);
      if (!side) continue;
      if (!includeEmpty && side->IsEmpty()) {
        kv::StepProgress(progress);
        continue;
      }
      const std::string path = nameOf(pageIndex + 1, sheetIndex + 1);
      const std::unique_ptr<CPictureInfo> picture = RenderExportPicture(side, pixels, dpi, background, true);
      if (!SaveExportPicture(picture.get(), path)) {
        // The rest of this page is left out; the next page is tried.
        anyFailed = true;
        break;
      }
      anyWritten = true;
      if (files) files->push_back(path);
      kv::StepProgress(progress);
    }
  }
  return anyWritten && !anyFailed;
}

}  // namespace

bool CXmlProject::ExportSheetImages(const std::string& folder, const std::string& baseName,
                                    const std::string& extension, int dpi, bool includeEmpty,
                                    std::vector<std::string>* files, COLORREF background,
                                    const ProgressCallbackInfo* progress) {
  if (GetPageCount() == 0 || dpi <= 0) return false;
  if (!CreateFolderTree(folder + "/")) return false;
  return ExportSideFiles(
      *this, GetExportPixelSize(dpi), dpi, background, includeEmpty,
      [&](int page, int side) { return ExportFileName(folder, baseName, page, side, extension); }, files, progress);
}

std::vector<std::string> CXmlProject::ExistingExportFiles(const std::string& folder, const std::string& baseName,
                                                          const std::string& extension) const {
  std::vector<std::string> existing;
  for (int pageIndex = 0; pageIndex < GetPageCount(); ++pageIndex) {
    const CXmlPage* page = GetPage(pageIndex);
    for (int sheetIndex = 0; page && sheetIndex < page->GetSheetCount(); ++sheetIndex) {
      const std::string path = ExportFileName(folder, baseName, pageIndex + 1, sheetIndex + 1, extension);
      std::error_code ec;
      if (std::filesystem::exists(path, ec)) existing.push_back(path);
    }
  }
  return existing;
}

bool CXmlProject::ExportSheetImage(int pageIndex, int sheetIndex, const std::string& folder,
                                   const std::string& baseName, const std::string& extension, int dpi,
                                   std::string& fileName, const ProgressCallbackInfo* progress) {
  CXmlPage* page = GetPage(pageIndex);
  if (!page || dpi <= 0) return false;
  if (!CreateFolderTree(folder + "/")) return false;
  CXmlSheet* side = page->GetSheet(sheetIndex);
  if (!side) return false;
  Initialize(pageIndex, -1, nullptr);
  const std::string path = ExportFileName(folder, baseName, pageIndex + 1, sheetIndex + 1, extension);
  const std::unique_ptr<CPictureInfo> picture =
      RenderExportPicture(side, GetExportPixelSize(dpi), dpi, 0xFFFFFF, false);
  if (!SaveExportPicture(picture.get(), path)) return false;
  kv::StepProgress(progress);
  fileName = path;
  return true;
}

bool CXmlProject::WriteHtmlPage(const std::string& path, const std::string& title,
                                const std::vector<std::string>& files) {
  std::string page = "<html>\n<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                     "<title> ";
  page += HtmlText(title);
  page += " </title>  </head>\n<body>\n<P>\n";
  for (const std::string& file : files) {
    const std::string name = std::filesystem::path(file).filename().string();
    page += "<IMG src=\"" + HtmlSource(name) + "\" alt=\"" + HtmlText(name) + "\"><BR>\n";
  }
  page += "</body>\n</html>";
  return kv::WriteFileAtomically(path, page);
}

bool CXmlProject::ExportHtml(const std::string& title, const std::string& folder, const std::string& htmlName,
                             const std::string& baseName, int dpi, bool includeEmpty,
                             const ProgressCallbackInfo* progress) {
  std::vector<std::string> files;
  if (!ExportSheetImages(folder, baseName, "jpg", dpi, includeEmpty, &files, 0xFFFFFF, progress)) return false;
  return WriteHtmlPage(folder + "/" + htmlName, title, files);
}

bool CXmlProject::ExportToFile(const std::string& path, int dpi) {
  if (kv::IsReadOnlyFile(path)) {
    kv::ShowMessage(kv::Format(kv::LoadString(kStrReadOnlyTarget).c_str(), path.c_str()), kv::MB_OK);
    return false;
  }
  if (GetPageCount() == 0) return false;
  const std::filesystem::path target(path);
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    kv::ShowMessage(kStrWrongFileType, kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  const std::string extension = path.substr(dot + 1);
  const std::string stem = path.substr(0, dot);
  const std::string folder = target.parent_path().string();
  if (kv::EqualsNoCase(extension, "pdf")) return ExportPdf(path, 100, false);
  if (kv::EqualsNoCase(extension, "htm"))
    return ExportHtml(target.stem().string(), folder.empty() ? "." : folder, target.filename().string(),
                      target.stem().string(), dpi, false);
  // Pictures: only the two formats every reader takes.
  const bool bitmap = kv::EqualsNoCase(extension, "bmp");
  if (!bitmap && !kv::EqualsNoCase(extension, "jpg")) return false;
  const std::string suffix = bitmap ? ".bmp" : ".jpg";
  return ExportSideFiles(
      *this, GetExportPixelSize(dpi), 0, 0xFFFFFF, true,
      [&](int page, int side) { return stem + "_" + std::to_string(page) + "_" + std::to_string(side) + suffix; },
      nullptr, nullptr);
}

namespace {

// A side drawn on white into a picture of `size`; years and months are left out where
// `skipYearsAndMonths` says so (a stored preview has them drawn live over it).
std::unique_ptr<CPictureInfo> RenderSide(CXmlSheet& side, const CSize& size, bool skipUserData, bool skipPlaceholders,
                                         bool outlinePlaceholders, bool skipYearsAndMonths) {
  CSheetPreviewer previewer(nullptr, size);
  previewer.SetSheet(&side);
  previewer.Render(0xFFFFFF, skipUserData, skipPlaceholders, outlinePlaceholders, skipYearsAndMonths,
                   skipYearsAndMonths, true, false, false);
  return previewer.GetPicture();
}

}  // namespace

std::unique_ptr<CPictureInfo> CXmlProject::RenderSheetBitmap(int pageIndex, int sheetIndex, const CSize& size,
                                                             bool skipUserData, bool skipPlaceholders,
                                                             bool outlinePlaceholders) {
  CXmlPage* page = GetPage(pageIndex);
  CXmlSheet* side = page ? page->GetSheet(sheetIndex) : nullptr;
  if (!side) return nullptr;
  return RenderSide(*side, size, skipUserData, skipPlaceholders, outlinePlaceholders, true);
}

std::unique_ptr<CTransPicture> CXmlProject::RenderSheetBitmapEx(int pageIndex, int sheetIndex, const CSize& size,
                                                                bool skipUserData, bool skipPlaceholders,
                                                                bool outlinePlaceholders, bool skipYears,
                                                                bool skipMonths) {
  CXmlPage* page = GetPage(pageIndex);
  CXmlSheet* side = page ? page->GetSheet(sheetIndex) : nullptr;
  if (!side) return nullptr;
  CSheetPreviewer previewer(nullptr, size);
  previewer.SetSheet(side);
  previewer.Render(0xFFFFFF, skipUserData, skipPlaceholders, outlinePlaceholders, skipYears, skipMonths, true,
                   false, false);
  return previewer.GetTransPicture();
}

std::unique_ptr<CPictureInfo> CXmlProject::GetSheetBitmap(int pageIndex, int sheetIndex, const CSize& size,
                                                          bool guides) {
  CXmlPage* page = GetPage(pageIndex);
  if (!page || !page->GetSheet(sheetIndex)) return nullptr;
  if (LoadStoredPreview(pageIndex, sheetIndex)) {
    // The stored preview with the user's, the year's and the month's objects drawn live.
    CSheetPreviewer canvas(nullptr, size);
    canvas.Render(0xFFFFFF, false, false, false, false, false, true, false, false);
    const CSheetPreviewerTile* tile = canvas.GetTile(0, 0);
    if (!tile || !tile->GetDC()) return nullptr;
    DrawSheetPreview(pageIndex, sheetIndex, CRect(0, 0, size.cx, size.cy), tile->GetDC(), guides);
    tile->GetDC()->Flush();
    return canvas.GetPicture();
  }
  UpdatePreview(pageIndex, sheetIndex);
  // Nothing stored to draw them over: the side's years and months are drawn with it.
  return RenderSide(*page->GetSheet(sheetIndex), size, false, false, false, false);
}
