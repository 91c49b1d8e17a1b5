// Every text frame of the shipped templates filled with more numbered lines than it holds,
// as the editing view draws it at each zoom of the zoom box and as a printer prints it:
// each shows exactly the lines the frame counts as shown (the count its warning names), and
// no fewer than the lines whose glyphs lie inside the frame where a frame that cuts nothing
// puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/TextHelpers.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/TextLinePainter.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/Wnd.h"
#include "shell/sheets/NotShownWarning.h"
#include "tests/output/ShippedTemplateSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "undo/TextCommands.h"

namespace {
namespace fs = std::filesystem;

// The entries of the zoom box.
constexpr int kZooms[] = {10,  20,  30,  40,  50,  60,  70,  80,  90,  100, 110,
                          120, 130, 140, 150, 175, 200, 225, 250, 300, 400};
constexpr int kPaperDpi = 600;
// The frames are taken in parts, one test each, which the test command runs side by side.
constexpr int kParts = 3;

using Canvas = kv::test::DeviceCanvas;

int RoundedMulDiv(int v, int num, int den) { return int((int64_t(v) * num * 2 + den) / (2 * int64_t(den))); }

// "Zeile 1" to "Zeile <count>", one a paragraph.
std::string NumberedLines(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) text += (k > 1 ? "\nZeile " : "Zeile ") + std::to_string(k);
  return text;
}

// The text's first `n` lines as its frame breaks them, drawn all: what the frame shows when
// it shows `n` lines.
kv::TextLinePaint FirstLines(const CDrawText& text, const CRect& frame, int n) {
  LOGFONT font = *text.GetLogFont();
  font.lfWidth = 0;
  StringList lines;
  BreakTextForFrame(text.GetTextContent()->GetText(), font, frame.Width(), lines);
  std::string first;
  for (int i = 0; i < n && i < int(lines.size()); ++i) first += (i ? "\n" : "") + lines[size_t(i)];
  return kv::MakeTextLinePaint(*text.GetTextInfo(), first, font);
}

// The rows (from the top of its line box, bottom exclusive) that a line of the numbered
// text inks on a screen at 100 %, and the height of its line box.
struct LineRows {
  int top = 0, bottom = 0, height = 0;
};
LineRows NumberedLineRows(const CDrawText& text, int width) {
  LOGFONT font = *text.GetLogFont();
  font.lfWidth = 0;
  LineRows rows;
  rows.height = kv::MeasureTextLine("a", font).cy;
  const int above = rows.height;
  Canvas canvas(96, width + 4, 3 * rows.height);
  CDrawText probe(CRect(0, 0, width, 3 * rows.height));
  kv::TextLinePaint paint = kv::MakeTextLinePaint(*text.GetTextInfo(), "Zeile 0123456789", font);
  const CRect box(0, above, width, above + rows.height);
  kv::PaintTextLines(&canvas.dc, probe, paint, box, CRect(0, 0, width, 3 * rows.height), false, 0);
  const std::vector<uint32_t> pixels = kv::test::PixelRows(canvas.dc, canvas.bitmap);
  int first = -1, last = -1;
  for (int y = 0; y < canvas.bitmap.Height(); ++y)
    for (int x = 0; x < canvas.bitmap.Width(); ++x)
      if ((pixels[size_t(y) * size_t(canvas.bitmap.Width()) + size_t(x)] & 0xFFFFFF) != 0xFFFFFF) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  rows.top = first - above;
  rows.bottom = last + 1 - above;
  return rows;
}

// How many of `count` numbered lines show whole in a frame `height` high that draws them
// all where the vertical alignment puts them and cuts them at its edges.
int LinesWholeWhenAllAreDrawn(const LineRows& rows, int count, int height, int vAlign) {
  const int h = rows.height;
  const int first = vAlign == 8 ? height - count * h : vAlign == 4 ? int((height - count * h) * 0.5 + 0.5) : 0;
  int whole = 0;
  for (int i = 0; i < count; ++i)
    if (first + i * h + rows.top >= 0 && first + i * h + rows.bottom <= height) ++whole;
  return whole;
}

// The parts of a frame where its lines can come and go: along the edges where the vertical
// alignment lets lines out, a line high, across a quarter of the numbered lines' width
// where every one of them inks.
std::vector<CRect> EdgeBands(const CDrawText& text, const CRect& frame, int lineHeight, int textWidth) {
  const int w = std::max(2, std::min(textWidth, frame.Width()) / 4);
  CRect across(frame.CenterPoint().x - w / 2, 0, frame.CenterPoint().x + w / 2, 0);
  if (text.GetHAlign() == 0) across = CRect(frame.left, 0, frame.left + w, 0);
  if (text.GetHAlign() == 2) across = CRect(frame.right - w, 0, frame.right, 0);
  const CRect top(across.left, frame.top - 2, across.right, std::min(frame.bottom + 2, frame.top + lineHeight + 2));
  const CRect bottom(across.left, std::max(frame.top - 2, frame.bottom - lineHeight - 2), across.right,
                     frame.bottom + 2);
  if (text.GetVAlign() == 0 || frame.Height() <= lineHeight + 4) return {bottom};
  if (text.GetVAlign() == 8) return {top};
  return {top, bottom};
}

// The text drawn by the editing view at `zoom` and the first `n` lines drawn all, in `band`.
bool ScreenShowsFirstLines(CDrawText& text, const CRect& frame, int n, int zoom, const CRect& band) {
  const kv::TextLinePaint first = FirstLines(text, frame, n);
  const auto draw = [&](bool whole) {
    Canvas canvas(96, band.Width() * zoom / 100 + 2, band.Height() * zoom / 100 + 2);
    canvas.dc.SetMapMode(MM_ANISOTROPIC);
    canvas.dc.SetWindowExt(100, 100);
    canvas.dc.SetViewportExt(zoom, zoom);
    canvas.dc.SetWindowOrg(band.left, band.top);
    if (whole)
      text.DrawContent(&canvas.dc, false, text.GetRect(), frame, false);
    else
      kv::PaintTextLines(&canvas.dc, text, first, frame, text.GetRect(), false, text.GetAngle());
    return kv::test::PixelRows(canvas.dc, canvas.bitmap);
  };
  return draw(true) == draw(false);
}

// The same on paper: the text printed and the first `n` lines printed all, in `band`.
bool PaperShowsFirstLines(CDrawText& text, const CRect& frame, int n, const CRect& band) {
  const kv::TextLinePaint first = FirstLines(text, frame, n);
  const CRect bandPx(RoundedMulDiv(band.left, kPaperDpi, 254), RoundedMulDiv(band.top, kPaperDpi, 254),
                     RoundedMulDiv(band.right, kPaperDpi, 254), RoundedMulDiv(band.bottom, kPaperDpi, 254));
  CRect device(RoundedMulDiv(frame.left, kPaperDpi, 254), RoundedMulDiv(frame.top, kPaperDpi, 254),
               RoundedMulDiv(frame.right, kPaperDpi, 254), RoundedMulDiv(frame.bottom, kPaperDpi, 254));
  device.OffsetRect(-bandPx.left, -bandPx.top);
  const auto print = [&](bool whole) {
    Canvas canvas(kPaperDpi, bandPx.Width(), bandPx.Height());
    if (whole)
      text.PrintText(&canvas.dc, &device, 0, -bandPx.top, 1.0, 1.0, CRect(), 0);
    else
      kv::PrintTextLines(&canvas.dc, first, frame, device, -bandPx.top, 1.0, CRect(), 0, text.GetAngle());
    return kv::test::PixelRows(canvas.dc, canvas.bitmap);
  };
  return print(true) == print(false);
}

class ShippedTemplateTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
    kv::EnsureUiApplication();
    data_ = std::make_unique<kv::test::ShippedData>(settings_);
    ASSERT_TRUE(data_->Manager()->LoadPrjTypes());
  }
  void TearDown() override { data_.reset(); }

  kv::test::TempDir settingsDir_;
  kv::SettingsStore settings_{settingsDir_ / "settings"};
  std::unique_ptr<kv::test::ShippedData> data_;
};

class ShippedTextFrames : public ShippedTemplateTexts, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedTextFrames, ScreenAtEveryZoomAndPaperShowTheLinesWhoseGlyphsFit) {
  // Frames alike in size and format show alike; each is taken once, where it first stands.
  std::set<std::string> seen;
  int frames = 0;
  std::vector<std::string> faults;
  for (const fs::path& file : kv::test::ShippedTemplateFiles()) {
    std::unique_ptr<CXmlProject> project = kv::test::LoadTemplate(file);
    ASSERT_NE(project, nullptr) << file;
    const std::string name = fs::relative(file, kv::test::BinDir()).string();
    for (int p = 0; p < project->GetPageCount(); ++p)
      for (int s = 0; s < project->GetPage(p)->GetSheetCount(); ++s)
        for (const auto& object : project->GetPage(p)->GetSheet(s)->GetObjectList()) {
          auto* shipped = dynamic_cast<CDrawText*>(object.get());
          if (!shipped || dynamic_cast<CDrawRoundText*>(shipped)) continue;
          const CRect frame = kv::Normalized(shipped->GetRect());
          std::ostringstream key;
          key << frame.Width() << ',' << frame.Height() << ',' << shipped->GetHAlign() << ',' << shipped->GetVAlign()
              << ',' << shipped->GetTextEffect() << ',' << shipped->GetAngle() << ',' << shipped->IsJustified() << ','
              << shipped->HasFrameItem() << ',';
          key.write(reinterpret_cast<const char*>(shipped->GetLogFont()), sizeof(LOGFONT));
          if (!seen.insert(key.str()).second || int(seen.size()) % kParts != GetParam()) continue;
          ++frames;
          const std::string where = name + " Seite " + std::to_string(p + 1) + "/" + std::to_string(s + 1) + " " +
                                    std::to_string(frame.Width()) + "x" + std::to_string(frame.Height());
          SCOPED_TRACE(where);

          std::unique_ptr<CDrawObj> copy = shipped->Clone();
          auto& text = dynamic_cast<CDrawText&>(*copy);
          const LineRows rows = NumberedLineRows(text, frame.Width());
          ASSERT_GT(rows.height, 0);
          const int count = frame.Height() / rows.height + 3;
          text.SetText(NumberedLines(count));
          const kv::FrameLineCount lines = text.CountLines();
          const int whole = LinesWholeWhenAllAreDrawn(rows, lines.total, frame.Height(), text.GetVAlign());
          if (lines.shown < whole)
            faults.push_back(where + ": " + std::to_string(lines.shown) + " Zeilen gezeigt, " + std::to_string(whole) +
                             " passen");
          LOGFONT font = *text.GetLogFont();
          font.lfWidth = 0;
          const int textWidth = kv::MeasureTextLine("Zeile " + std::to_string(count), font).cx;
          for (const CRect& band : EdgeBands(text, frame, rows.height, textWidth)) {
            if (!PaperShowsFirstLines(text, frame, lines.shown, band))
              faults.push_back(where + ": Papier zeigt nicht " + std::to_string(lines.shown) + " Zeilen");
            for (const int zoom : kZooms)
              if (!ScreenShowsFirstLines(text, frame, lines.shown, zoom, band))
                faults.push_back(where + ": " + std::to_string(zoom) + " % zeigt nicht " + std::to_string(lines.shown) +
                                 " Zeilen");
          }
        }
  }
  EXPECT_GT(frames, 0);
  std::string told;
  for (const std::string& fault : faults) told += fault + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " Abweichungen:\n" << told;
}

INSTANTIATE_TEST_SUITE_P(Part, ShippedTextFrames, ::testing::Range(0, kParts));

// The rows of `picture` where light text stands on a dark ground, as runs (first, last).
std::vector<std::pair<int, int>> LightBands(const QImage& picture) {
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < picture.height(); ++y) {
    bool light = false;
    for (int x = 0; x < picture.width() && !light; ++x) light = qGray(picture.pixel(x, y)) > 150;
    if (!light) continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.emplace_back(y, y);
  }
  return bands;
}

// A user gives the CD cover's track list seven tracks: the frame is a tenth of a millimetre
// lower than seven line boxes, but seven lines of glyphs fit, so all seven show, nothing is
// said to be left out, and "PDF Datei..." writes all seven.
TEST_F(ShippedTemplateTexts, TheCdCoversTrackListTakesAUsersSevenTracksIntoThePdf) {
  std::unique_ptr<CXmlProject> project = kv::test::LoadTemplate(kv::test::BinDir() / "CD/cd/cover/tpl0.kdt");
  ASSERT_NE(project, nullptr);
  CDrawText* tracks = nullptr;
  for (const auto& object : project->GetPage(0)->GetSheet(0)->GetObjectList())
    if (auto* text = dynamic_cast<CDrawText*>(object.get());
        text && text->GetTextContent()->GetText().rfind("1  Sonnenaufgang", 0) == 0)
      tracks = text;
  ASSERT_NE(tracks, nullptr);
  const CRect frame = kv::Normalized(tracks->GetRect());

  UndoRedo::CTextCommand typed(tracks,
                               "1  Sonnenaufgang am Strand\n2  Wellen und Wind\n3  Fischerhafen\n4  Abendrot\n"
                               "5  Heimweg\n6  Möwenflug\n7  Leuchtturm bei Nacht");
  ASSERT_TRUE(typed.Do());
  kv::MessageRecorder messages;
  kv::shell::TellTextLinesNotShown(*tracks);
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
  EXPECT_EQ(tracks->CountLines().shown, 7);

  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  const kv::test::PdfExportReady pdfExport;
  kv::test::TempDir dir;
  const fs::path pdf = dir / "cd.pdf";
  ASSERT_TRUE(project->ExportPdf(pdf.string(), 100, false));
  // One pixel a tenth of a millimetre: the frame's own rows.
  kv::test::RunCommand("pdftoppm -png -singlefile -r 254 -x " + std::to_string(frame.left) + " -y " +
                       std::to_string(frame.top) + " -W " + std::to_string(frame.Width()) + " -H " +
                       std::to_string(frame.Height()) + " '" + pdf.string() + "' '" + (dir / "liste").string() + "'");
  const QImage list(QString::fromStdString((dir / "liste.png").string()));
  ASSERT_FALSE(list.isNull());
  const std::vector<std::pair<int, int>> bands = LightBands(list);
  EXPECT_EQ(bands.size(), 7u);
}

}  // namespace
