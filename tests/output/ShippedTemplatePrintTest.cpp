// Shipped templates printed as a user prints them: each page, front and back, on a paper
// format its product offers, through the PDF target; the printed card shows what the
// program's own preview of the side shows, where the format puts the card.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/KVCategory.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "output/PrintManager.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPrintDialog.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/output/CardTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/ShippedTemplateSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A shipped template and its place in the list: the place picks the paper format of its
// first page, so that the formats of a product take turns without printing every page on
// every format.
struct ShippedTemplate {
  fs::path file;
  size_t ordinal = 0;
};

// Printing a page through the PDF target renders it at the target's resolution, several
// seconds a page in a sanitizer build: the suite prints the first template of every
// template folder (a product's family or occasion), every page of it; with
// KV_EVERY_TEMPLATE set in the environment, every shipped template.
std::vector<ShippedTemplate> TemplatesToPrint() {
  const bool every = std::getenv("KV_EVERY_TEMPLATE") != nullptr;
  std::vector<ShippedTemplate> chosen;
  fs::path lastFolder;
  for (const fs::path& file : kv::test::ShippedTemplateFiles()) {
    if (!every && file.parent_path() == lastFolder) continue;
    lastFolder = file.parent_path();
    chosen.push_back({file, chosen.size()});
  }
  return chosen;
}

// The template's folder and file name, letters and digits only: "Buecher_buch_erinnerungen_tpl0".
std::string TemplateName(const ::testing::TestParamInfo<ShippedTemplate>& info) {
  const fs::path relative = info.param.file.lexically_relative(kv::test::BinDir()).replace_extension();
  std::string name;
  for (const char c : relative.string()) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  return name;
}

// One page of a PDF at two pixels per millimetre, RGB rows: a card's corner lies on a
// whole pixel for margins in half millimetres.
struct PrintedPage {
  static constexpr int kPerMm = 2;
  int width = 0, height = 0;
  std::string bytes;
  size_t start = 0;
  bool Load(const fs::path& pdf, int page, const fs::path& work) {
    const fs::path stem = work / "page";
    kv::test::Tool("pdftoppm -r " + std::to_string(25.4 * kPerMm) + " -singlefile -f " + std::to_string(page) +
                   " -l " + std::to_string(page) + " " + kv::test::Quote(pdf) + " " + kv::test::Quote(stem));
    bytes = kv::test::ReadFile(stem.string() + ".ppm");
    int maxval = 0, consumed = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed) != 3) return false;
    start = size_t(consumed) + 1;
    return bytes.size() >= start + size_t(width) * size_t(height) * 3;
  }
  // A length in tenths of a millimetre as pixels of the page.
  static int Px(int tenths) { return (tenths * kPerMm + 5) / 10; }
  // Channel `c` of the millimetre whose top-left pixel is (x, y): the mean of its pixels.
  int Mean(int x, int y, int c) const {
    int sum = 0;
    for (int dy = 0; dy < kPerMm; ++dy)
      for (int dx = 0; dx < kPerMm; ++dx)
        sum += reinterpret_cast<const uint8_t*>(bytes.data())[start + (size_t(y + dy) * size_t(width) + size_t(x + dx)) * 3 + size_t(c)];
    return sum / (kPerMm * kPerMm);
  }
};

// The mean difference per colour channel between the card at `corner` (pixels) of the
// printed page and the side's preview (one pixel per millimetre, bottom-up), compared in
// squares of four millimetres (where the design lies, not how each small letter is
// smoothed), away from the card's edges; -1 when the card is not on the page.
double MeanDifference(const PrintedPage& page, const CPoint& corner, const CPictureInfo& preview) {
  constexpr int kSquare = 4;
  const int stride = preview.GetBytesPerLine();
  double difference = 0;
  int samples = 0;
  for (int top = 2; top + kSquare <= preview.GetHeight() - 2; top += kSquare)
    for (int left = 2; left + kSquare <= preview.GetWidth() - 2; left += kSquare) {
      int printedSum[3] = {}, previewSum[3] = {};
      for (int y = top; y < top + kSquare; ++y)
        for (int x = left; x < left + kSquare; ++x) {
          const int px = corner.x + x * PrintedPage::kPerMm, py = corner.y + y * PrintedPage::kPerMm;
          if (px < 0 || py < 0 || px + PrintedPage::kPerMm > page.width || py + PrintedPage::kPerMm > page.height)
            return -1;
          const uint8_t* s = preview.GetBits() + size_t(preview.GetHeight() - 1 - y) * size_t(stride) + size_t(x) * 3;
          for (int c = 0; c < 3; ++c) {
            printedSum[c] += page.Mean(px, py, c);
            previewSum[c] += s[2 - c];
          }
        }
      for (int c = 0; c < 3; ++c) difference += std::abs(printedSum[c] - previewSum[c]) / double(kSquare * kSquare);
      ++samples;
    }
  return samples ? difference / samples / 3 : -1;
}

// Whether the picture holds anything but one colour.
bool HasDesign(const CPictureInfo& picture) {
  const COLORREF first = picture.GetPixel(CPoint(0, 0));
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x)
      if (picture.GetPixel(CPoint(x, y)) != first) return true;
  return false;
}

void PrintTo(const ShippedTemplate& shipped, std::ostream* out) { *out << shipped.file.string(); }

class ShippedTemplatePrinting : public ::testing::TestWithParam<ShippedTemplate> {};

TEST_P(ShippedTemplatePrinting, EveryPagePrintsToThePdfTargetAsItsPreviewShowsIt) {
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "poppler-utils missing";
  kv::test::ShippedTypes shipped;
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  kv::MessageRecorder messages;
  kv::test::TempDir dir;
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
  const std::unique_ptr<CXmlProject> project = kv::test::LoadTemplate(GetParam().file);
  ASSERT_NE(project, nullptr);
  auto* category = dynamic_cast<CKVCategory*>(project->GetCategory());
  ASSERT_NE(category, nullptr);
  CPrinterPageTypeList papers;
  ASSERT_TRUE(LoadCategoryPageTypes(category, papers));
  bool designed = false;
  int compared = 0;
  for (int p = 0; p < project->GetPageCount(); ++p) {
    CXmlPage* page = project->GetPage(p);
    CPrinterPageType& paper = *papers.GetAt(int((GetParam().ordinal + size_t(p)) % size_t(papers.GetCount())));
    SCOPED_TRACE("page " + std::to_string(p + 1) + " on \"" + paper.m_strDescription + "\"");

    CPrintManager manager;
    manager.SetJobParts(std::make_unique<CCardPrinting>(manager));
    kv::test::CardPdfTarget pdf;
    ASSERT_TRUE(pdf.Initialize(""));
    const fs::path out = dir / ("page" + std::to_string(p + 1) + ".pdf");
    pdf.answers.push_back(out.string());
    _tPRINT_INFO job;
    job.pPageType = &paper;
    job.pSheet = page;
    job.nSides = 3;
    job.pPrinter = &pdf;
    // The print dialog scales the side to the format's card, as a newspaper page reduced to A4.
    job.fScaleX = paper.m_fWidth * 100 / float(page->GetSize().cx);
    job.fScaleY = paper.m_fHeight * 100 / float(page->GetSize().cy);
    ASSERT_TRUE(manager.Print(&job)) << (messages.Messages().empty() ? "" : messages.Texts().front());
    delete job.pSheetDC;
    job.pSheetDC = nullptr;

    // A page for the front and one for a back that holds something, on a product printed on both sides.
    std::vector<int> sides = {0};
    if (category->IsVerso() && page->GetSheet(1) && !page->GetSheet(1)->IsEmpty()) sides.push_back(1);
    const std::string info = kv::test::Tool("pdfinfo " + kv::test::Quote(out));
    ASSERT_EQ(std::atoi(kv::test::PdfInfoField(info, "Pages").c_str()), int(sides.size())) << info;

    // The printed card against the preview on the first page (the pages after it, a
    // calendar's months or a book's inner pages, are drawn alike; the preview costs).
    if (p != 0) continue;
    const CardGrid grid(paper);
    for (size_t i = 0; i < sides.size(); ++i) {
      CSheetPreviewer previewer(nullptr, CSize(grid.width / 10, grid.height / 10));
      previewer.SetSheet(page->GetSheet(sides[i]));
      previewer.Render(0xFFFFFF, false, true, false, false, false, true, false, true);
      const std::unique_ptr<CPictureInfo> preview = previewer.GetPicture();
      ASSERT_NE(preview, nullptr);
      designed = designed || HasDesign(*preview);
      ++compared;
      PrintedPage printed;
      ASSERT_TRUE(printed.Load(out, int(i) + 1, dir.Path()));
      // The first card of the sheet; a back side is mirrored onto the paper.
      CPoint corner(PrintedPage::Px(grid.left), PrintedPage::Px(grid.top));
      if (sides[i] == 1) corner.x = printed.width - corner.x - PrintedPage::Px(grid.width);
      const double difference = MeanDifference(printed, corner, *preview);
      EXPECT_GE(difference, 0) << "side " << sides[i];
      EXPECT_LT(difference, 12.0) << "side " << sides[i];
    }
  }
  // The comparison saw a design: some side shows more than its paper, unless the
  // template is a blank one.
  bool blank = true;
  for (int p = 0; p < project->GetPageCount(); ++p)
    for (int i = 0; i < project->GetPage(p)->GetSheetCount(); ++i) blank = blank && project->GetPage(p)->GetSheet(i)->IsEmpty();
  if (compared > 0) EXPECT_TRUE(designed || blank);
  EXPECT_TRUE(messages.Messages().empty()) << messages.Texts().front();
}

// Without staged data there is nothing to print.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ShippedTemplatePrinting);
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedTemplatePrinting, ::testing::ValuesIn(TemplatesToPrint()), TemplateName);

}  // namespace
