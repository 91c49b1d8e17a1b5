#pragma once
// Pages told apart on paper: every printed side of a project gets a square of a grey of its
// own in its middle, in the order the sides are read, and a printed or exported page is
// read back by the grey at the middle of each of its card positions.
#include <QImage>
#include <QPoint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "tests/output/PrintTestSupport.h"

namespace kv::test {

// Grey levels far apart: a page's level is known again after JPEG pictures, the printer's
// filters and a printer that prints in grey.
inline const std::vector<COLORREF>& PageMarkColours() {
  static const std::vector<COLORREF> levels = [] {
    std::vector<COLORREF> out;
    for (int level = 0; level <= 220; level += 20) out.push_back(RGB(level, level, level));
    return out;
  }();
  return levels;
}

// Gives every side of `project` (front, then back where a page has one, page after page)
// a square of the next grey, half the side wide and high, in its middle; false when there
// are more sides than greys.
inline bool MarkSides(CXmlProject& project) {
  size_t next = 0;
  for (int p = 0; p < project.GetPageCount(); ++p)
    for (int s = 0; s < project.GetPage(p)->GetSheetCount(); ++s) {
      CXmlSheet* side = project.GetPage(p)->GetSheet(s);
      if (!side) continue;
      if (next >= PageMarkColours().size()) return false;
      const CSize size = side->GetSize();
      auto square = std::make_unique<CDrawRect>(CRect(size.cx / 4, size.cy / 4, size.cx * 3 / 4, size.cy * 3 / 4));
      square->SetFill(true);
      square->SetFillColor(PageMarkColours()[next++]);
      square->SetBorderWidth(0);
      if (!side->AddObject(std::move(square), true)) return false;
    }
  return true;
}

// The index of the mark at `at` of `picture`; -1 for any other colour (paper).
inline int MarkAt(const QImage& picture, const QPoint& at) {
  if (!picture.rect().contains(at)) return -1;
  const QRgb seen = picture.pixel(at);
  const std::vector<COLORREF>& levels = PageMarkColours();
  for (size_t i = 0; i < levels.size(); ++i)
    if (std::abs(qRed(seen) - GetRValue(levels[i])) < 9 && std::abs(qGreen(seen) - GetGValue(levels[i])) < 9 &&
        std::abs(qBlue(seen) - GetBValue(levels[i])) < 9)
      return int(i);
  return -1;
}

// The marks of every page of `pdf`, read at the middle of each of `columns` cards side by
// side across the page (left to right, page after page); the pictures are kept as
// `stem`-<page>.png.
inline std::vector<int> MarksOfPdf(const fs::path& pdf, int columns, const fs::path& stem) {
  std::vector<int> marks;
  const int pages = std::atoi(PdfInfoField(Tool("pdfinfo " + Quote(pdf)), "Pages").c_str());
  for (int page = 1; page <= pages; ++page) {
    const QImage picture = PdfPagePicture(pdf, 20, stem.string() + "-" + std::to_string(page), page);
    for (int c = 0; c < columns; ++c)
      marks.push_back(MarkAt(picture, QPoint(picture.width() * (2 * c + 1) / (2 * columns), picture.height() / 2)));
  }
  return marks;
}

// 0, 1, ..., count - 1: the marks of `count` sides read in their order.
inline std::vector<int> MarksInOrder(int count) {
  std::vector<int> marks;
  for (int i = 0; i < count; ++i) marks.push_back(i);
  return marks;
}

}  // namespace kv::test
