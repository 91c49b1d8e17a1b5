// Adds arbitrary bytes as a TrueType font file to a PDF document: a file that is no
// usable font must be refused, one that is taken must give a text's operators and a
// Font object, never a read outside the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFText.h"
#include "platform/MessageBox.h"

namespace {

std::string g_pdfFontFolder;

void RemovePdfFontFolder() { std::filesystem::remove_all(g_pdfFontFolder); }

const std::string& PdfFontFolder() {
  static const std::string folder = [] {
    std::string f = (std::filesystem::temp_directory_path() / "kvfuzz-pdffont-XXXXXX").string();
    if (!::mkdtemp(f.data())) std::abort();
    g_pdfFontFolder = f;
    std::atexit(RemovePdfFontFolder);
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder messages;  // no boxes while fuzzing
  const std::string path = PdfFontFolder() + "/font.ttf";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  PDF::CPDFDocument doc;
  PDF::CPDFFont* font = doc.AddFontFile(path, true);
  if (!font) return 0;
  const PDF::tFontInfo& info = font->GetFontInfo();
  if (info.name.empty() || info.unitsPerEm <= 0 || info.firstChar < 0 || info.firstChar > 255 ||
      info.widths.size() != size_t(256 - info.firstChar))
    std::abort();
  auto page = std::make_unique<PDF::CPDFPage>();
  page->SetMediaBox(CRect(0, 0, 200, 200));
  auto* text = new PDF::CPDFText(true);
  text->SetFont(&doc, font);
  text->SetText("Grüße (x) \\ €");
  if (text->GetContent().empty()) std::abort();
  page->AddElement(text);
  doc.AddPage(std::move(page));
  if (!doc.Save(PdfFontFolder() + "/out.pdf")) std::abort();
  messages.Clear();
  return 0;
}
