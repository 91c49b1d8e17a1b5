// Where texts break into lines: the screen, a printer and the PDF target break one text at
// the same places, and no text of the shipped templates cuts a word that fits its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/TextHelpers.h"
#include "output/PrinterFile.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/Geometry.h"
#include "platform/MessageBox.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/output/ShippedTemplateSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The ink of a drawn text: per line (band of rows with ink) its left and right edge.
struct LineInk {
  int top, bottom, left, right;
};

std::vector<LineInk> InkLines(CDC& dc, CBitmap& bitmap) {
  dc.Flush();
  std::vector<LineInk> lines;
  int lastRow = -2;
  for (int y = 0; y < bitmap.Height(); ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (bitmap.GetPixel(x, y) == 0xFFFFFF) continue;
      if (left < 0) left = x;
      right = x + 1;
    }
    if (left < 0) continue;
    if (y == lastRow + 1) {
      LineInk& line = lines.back();
      line.bottom = y + 1;
      line.left = std::min(line.left, left);
      line.right = std::max(line.right, right);
    } else {
      lines.push_back({y, y + 1, left, right});
    }
    lastRow = y;
  }
  return lines;
}


// Lines in page units (tenths of a millimetre) from lines in pixels at `scale` pixels per unit.
std::vector<LineInk> InPageUnits(std::vector<LineInk> lines, double scale) {
  for (LineInk& line : lines) {
    line.top = int(line.top / scale + 0.5);
    line.bottom = int(line.bottom / scale + 0.5);
    line.left = int(line.left / scale + 0.5);
    line.right = int(line.right / scale + 0.5);
  }
  return lines;
}

TEST(TextBreakDevices, ScreenPrinterAndPdfTargetBreakATextAtTheSamePlaces) {
  kv::MessageRecorder messages;
  // Words of different lengths, umlauts and a hyphen: any other break shows as another
  // line width.
  const std::string words =
      "Alles Gute zum Geburtstag! Wir wünschen dir ein schönes neues Lebensjahr voller Glück, "
      "Gesundheit und Baden-Badener Sonnenschein.";
  const CRect frame(0, 0, 700, 900);
  for (int align : {0, 1}) {
    CDrawText text(frame, words);
    text.SetHAlign(align);
    text.SetVAlign(0);
    text.SetTextColor(0x000000);

    // The screen as the editor draws at 50 %: two page units a pixel.
    kv::test::DeviceCanvas screen(96, 400, 500);
    screen.dc.SetMapMode(MM_ISOTROPIC);
    screen.dc.SetWindowExt(100, 100);
    screen.dc.SetViewportExt(50, 50);
    text.DrawContent(&screen.dc, false, frame, CRect(0, 0, 2000, 2000), false);
    screen.dc.SetMapMode(MM_TEXT);
    const std::vector<LineInk> shown = InPageUnits(InkLines(screen.dc, screen.bitmap), 0.5);

    // A printer at 600 pixels per inch.
    kv::test::DeviceCanvas printer(600, 1700, 2200);
    const CRect device(0, 0, 1654, 2126);
    text.PrintText(&printer.dc, &device, 0, 0, 1.0, 1.0, CRect(), 0);
    const std::vector<LineInk> printed = InPageUnits(InkLines(printer.dc, printer.bitmap), 600 / 254.0);

    // The PDF target's own page: one pixel per page unit.
    CPrinterPDF pdf;
    ASSERT_TRUE(pdf.Initialize("PDF"));
    uint32_t result = 0;
    ASSERT_TRUE(pdf.SetPaperFormat(DMPAPER_A4, 254, 254, 0, result, DMORIENT_PORTRAIT, 1));
    CDC* page = pdf.GetDC();
    ASSERT_NE(page, nullptr);
    page->FillSolidRect(0, 0, 2100, 2970, 0xFFFFFF);
    text.PrintText(page, &frame, 0, 0, 1.0, 1.0, CRect(), 0);
    CBitmap* pageBitmap = page->GetCurrentBitmap();
    ASSERT_NE(pageBitmap, nullptr);
    std::vector<LineInk> paper = InkLines(*page, *pageBitmap);
    pdf.Close();

    ASSERT_GE(shown.size(), 5u);
    ASSERT_EQ(printed.size(), shown.size()) << "align " << align;
    ASSERT_EQ(paper.size(), shown.size()) << "align " << align;
    // The same words on each line: the same width to a few per cent, as the printed font
    // has whole points (a word and its blank are 50 units or more).
    for (size_t i = 0; i < shown.size(); ++i) {
      const int width = shown[i].right - shown[i].left;
      const int near = std::max(12, width * 4 / 100);
      EXPECT_NEAR(printed[i].right - printed[i].left, width, near) << "line " << i << ", align " << align;
      EXPECT_NEAR(paper[i].right - paper[i].left, width, near) << "line " << i << ", align " << align;
      EXPECT_NEAR(printed[i].left, shown[i].left, near) << "line " << i << ", align " << align;
      EXPECT_NEAR(paper[i].left, shown[i].left, near) << "line " << i << ", align " << align;
      EXPECT_LE(shown[i].right, frame.right + 2) << "line " << i << ", align " << align;
    }
  }
  EXPECT_TRUE(messages.Messages().empty());
}

// Where the lines of `text` break in it: a break follows blanks or a line break, a
// hyphen, or it cuts a word; the words cut, with whether each is wider than `width`.
struct Cut {
  std::string word;
  bool wider;
};

std::vector<Cut> CutsOf(const std::string& text, const StringList& lines, const LOGFONT& font, int width,
                        std::string& mismatch) {
  std::vector<Cut> cuts;
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Blanks and line breaks before a line are not part of it.
    if (i > 0)
      while (at < text.size() && (text[at] == ' ' || text[at] == '\r' || text[at] == '\n')) ++at;
    const std::string& line = lines[i];
    if (text.compare(at, line.size(), line) != 0) {
      mismatch = "line \"" + line + "\" not at " + std::to_string(at) + " of \"" + text + "\"";
      return cuts;
    }
    at += line.size();
    const bool inWord = at < text.size() && text[at] != ' ' && text[at] != '\r' && text[at] != '\n' &&
                        !line.empty() && line.back() != ' ' && line.back() != '-';
    if (i + 1 < lines.size() && inWord) {
      size_t from = text.find_last_of(" \r\n", at - 1);
      from = from == std::string::npos ? 0 : from + 1;
      const size_t to = text.find_first_of(" \r\n", at);
      const std::string word = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
      cuts.push_back({word, kv::MeasureTextLine(word, font).cx > width});
    }
  }
  return cuts;
}

// Every shipped template: every text of every side, laid out as each device lays it out,
// cuts no word that fits its frame's width, and its lines fit the frame's height.
TEST(TemplateTextBreaks, TheShippedTemplatesCutNoWordThatFitsItsFrame) {
  kv::test::ShippedTypes shipped;
  kv::MessageRecorder messages;
  int brokenTexts = 0;
  int texts = 0;
  const std::vector<fs::path> templates = kv::test::ShippedTemplateFiles();
  ASSERT_FALSE(templates.empty());
  for (const fs::path& file : templates) {
    SCOPED_TRACE(file.string());
    const std::unique_ptr<CXmlProject> project = kv::test::LoadTemplate(file);
    ASSERT_NE(project, nullptr);
    for (int p = 0; p < project->GetPageCount(); ++p)
      for (int side = 0; side < 2; ++side) {
        CXmlSheet* sheet = project->GetPage(p)->GetSheet(side);
        if (!sheet) continue;
        for (const auto& object : sheet->GetObjectList()) {
          auto* text = dynamic_cast<CDrawText*>(object.get());
          if (!text || text->HasFrameItem()) continue;
          ++texts;
          const LOGFONT font = text->IsJustified() ? text->FitFontToFrame() : *text->GetLogFont();
          const int width = kv::Normalized(text->GetRect()).Width();
          const std::string& content = text->GetTextContent()->GetText();
          StringList lines;
          ASSERT_TRUE(BreakTextForFrame(content, font, width, lines));
          std::string mismatch;
          for (const Cut& cut : CutsOf(content, lines, font, width, mismatch))
            EXPECT_TRUE(cut.wider) << "\"" << cut.word << "\" cut in \"" << content << "\" (sheet " << p << ", side "
                                   << side << ")";
          EXPECT_TRUE(mismatch.empty()) << mismatch;
          const int lineHeight = kv::MeasureTextLine("Ág", font).cy;
          EXPECT_LE(int(lines.size()) * lineHeight, kv::Normalized(text->GetRect()).Height())
              << "\"" << content << "\" overflows its frame (sheet " << p << ", side " << side << ")";
          size_t paragraphs = 1 + size_t(std::count(content.begin(), content.end(), '\n'));
          if (lines.size() > paragraphs) ++brokenTexts;
        }
      }
  }
  EXPECT_GT(texts, 0);
  // The check means something: several texts of the templates do break into lines.
  EXPECT_GE(brokenTexts, 3);
  EXPECT_TRUE(messages.Messages().empty());
}

// The line check itself: a word cut inside is found, a break at a blank or hyphen is not.
TEST(TemplateTextBreaks, CutWordsAreFound) {
  const LOGFONT font = kv::MakeLogFont("Arial", -40);
  std::string mismatch;
  const std::vector<Cut> cuts =
      CutsOf("Alles Gute zum Geburtstag", {"Alles Gute zum Gebur", "tstag"}, font, 2000, mismatch);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].word, "Geburtstag");
  EXPECT_FALSE(cuts[0].wider);
  EXPECT_TRUE(CutsOf("Baden-Baden ist", {"Baden-", "Baden ist"}, font, 2000, mismatch).empty());
  EXPECT_TRUE(CutsOf("a  b\nc", {"a", "b", "c"}, font, 2000, mismatch).empty());
  EXPECT_TRUE(mismatch.empty()) << mismatch;
}

}  // namespace
