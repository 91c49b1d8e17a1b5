// Printing from the running program on a virtual X server, driven with xdotool as a user
// would: a saved one-sided A4 project goes to the print scheduler's test queue, to the
// PDF target under a typed name and through "PDF Datei...", and each PDF renders like
// the side; a birthday card filled from the album pane prints the user's own photo.
#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "calendar/HolidayManager.h"
#include "calendar/KVDictionary.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SheetPreviewer.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "pageobjects/Geometry.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/calendar/MonthPrintCheck.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/output/PageMarks.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/PrintWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;
using kv::printwalk::AppPrintProcess;
using kv::printwalk::kPrintStartTimeoutMs;
using kv::printwalk::WaitForColourOnScreen;
using kv::printwalk::kPrintFill;

TEST_F(AppPrintProcess, DruckenToTheQueueAndToAPdfAndPdfDateiGiveThePageOfTheSide) {
  std::unique_ptr<kv::test::TestQueue> queue;
  if (kv::test::HaveScheduler()) {
    queue = std::make_unique<kv::test::TestQueue>();
    ASSERT_TRUE(queue->failure.empty()) << queue->failure;
  }
  const fs::path project = SaveProject();
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  const auto main = StartOnTheLetter(project, artefacts / "print-project.png");
  ASSERT_TRUE(main);
  auto alive = [this] { return ::kill(pid_, 0) == 0; };

  // "Drucken..." on the default queue: the print scheduler's test queue.
  if (queue) {
    ASSERT_NO_FATAL_FAILURE(PrintToTheDefaultQueue(*main, artefacts / "print-dialog.png"));
    const std::string waited = queue->WaitForJob();
    ASSERT_TRUE(waited.empty()) << waited << kv::test::ReadFile(log_);
    ExpectPdfLikeTheSide(queue->Job(), 10);
  }

  // "Drucken..." on the PDF target, the file named in its save dialog.
  const size_t printing = TextMark(log_);
  ChooseFromFileMenu(*main, kDruckenY);
  const fs::path typed = dir_ / "Gedruckt.pdf";
  PrintToThePdfTarget(typed, artefacts / "print-dialog-pdf.png");
  ASSERT_TRUE(WaitForFile(typed)) << kv::test::ReadFile(log_);
  ExpectPdfLikeTheSide(typed, 4);
  // Once the job's progress window "Druck" has gone, the main window has the keyboard again.
  const auto afterReport = [](std::string_view said, std::string_view what, std::string_view title) {
    for (size_t at = said.find(what); at != std::string_view::npos; at = said.find(what, at + 1)) {
      const size_t end = said.find('\n', at);
      if (end == std::string_view::npos) break;
      if (said.substr(at, end - at).ends_with(title)) return end + 1;
    }
    return std::string_view::npos;
  };
  EXPECT_TRUE(WaitForFileText(
      log_, printing,
      [&](std::string_view said) {
        const size_t gone = afterReport(said, "Window hidden: ", "\"Druck\"");
        return gone != std::string_view::npos &&
               afterReport(said.substr(gone), "Window activated: ", "\"Brief - Kolvane Lunavel 2008\"") !=
                   std::string_view::npos;
      },
      20000, alive))
      << "no window is active after printing\n" << kv::test::ReadFile(log_);

  // "PDF Datei...": the export proposes a file in the user's PDF folder.
  const fs::path exported = ExportThePdf(*main, artefacts / "print-pdf-export.png");
  ASSERT_FALSE(exported.empty());
  EXPECT_EQ(exported.filename(), "Brief.pdf");
  ExpectPdfLikeTheSide(exported, 4);
}

// A letter whose background covers the whole sheet and whose text stands at its bottom
// edge, printed to the test queue, which prints to the edge: the paper shows the
// background up to every edge of the sheet and the text's ink down to the edge, where
// "PDF Datei..." of the page shows them.
TEST_F(AppPrintProcess, TheQueuePrintsTheWholeSheetAsPdfDateiShowsIt) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  if (!kv::test::HaveCommand("pdftoppm")) GTEST_SKIP() << "pdftoppm is needed";
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  constexpr COLORREF kBackground = RGB(0x9C, 0xC8, 0xF0);
  std::vector<std::unique_ptr<CDrawObj>> below, above;
  auto background = std::make_unique<CDrawRect>(CRect(0, 0, 2100, 2970));
  background->SetFill(true);
  background->SetFillColor(kBackground);
  background->SetBorderWidth(0);
  below.push_back(std::move(background));
  // One line of 15 mm letters with descenders, set on the frame's bottom, the sheet's.
  auto text = std::make_unique<CDrawText>(CRect(200, 2670, 1900, 2970), "Rand gjpqy");
  text->SetFontHeight(-150);
  text->GetTextInfo()->SetVAlign(8);
  above.push_back(std::move(text));
  const fs::path project = SaveProject(std::move(below), std::move(above));
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  const auto main = StartOnTheLetter(project, artefacts / "edge-project.png");
  ASSERT_TRUE(main);
  ASSERT_NO_FATAL_FAILURE(PrintToTheDefaultQueue(*main, artefacts / "edge-print-dialog.png"));
  const std::string waited = queue.WaitForJob();
  ASSERT_TRUE(waited.empty()) << waited << kv::test::ReadFile(log_);
  const fs::path exported = ExportThePdf(*main, artefacts / "edge-pdf-export.png");
  ASSERT_FALSE(exported.empty());

  constexpr int kDpi = 300, kHalfMm = 6, kThreeMm = 35;  // pixels at 300 dpi
  const QImage paper = kv::test::PdfPagePicture(queue.Job(), kDpi, artefacts / "edge-paper");
  const QImage pdf = kv::test::PdfPagePicture(exported, kDpi, artefacts / "edge-pdf-datei");
  ASSERT_FALSE(paper.isNull());
  ASSERT_EQ(paper.size(), pdf.size());
  const int w = paper.width(), h = paper.height();
  // How far in from an edge the background begins: along the row at 7/10 of the height
  // (below the green, above the text) for the left and right edge, along the column at
  // 19/20 of the width (right of the text) for the top and bottom edge.
  const auto backgroundFrom = [&](const QImage& page, QPoint from, QPoint step) {
    for (int n = 0; n < 200; ++n, from += step) {
      const QRgb c = page.pixel(from);
      if (std::abs(qRed(c) - GetRValue(kBackground)) + std::abs(qGreen(c) - GetGValue(kBackground)) +
              std::abs(qBlue(c) - GetBValue(kBackground)) < 40)
        return n;
    }
    return 200;
  };
  // The first and the last row of the text's ink (dark pixels) in the sheet's bottom fifth.
  const auto inkRows = [&](const QImage& page) {
    std::pair<int, int> rows(-1, -1);
    for (int y = h * 4 / 5; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb c = page.pixel(x, y);
        if (qRed(c) + qGreen(c) + qBlue(c) >= 200) continue;
        if (rows.first < 0) rows.first = y;
        rows.second = y;
        break;
      }
    return rows;
  };
  const std::pair<int, int> pdfInk = inkRows(pdf);
  // The page is what the check needs: the text's ink reaches the last 3 mm of the sheet.
  ASSERT_GE(pdfInk.second, h - kThreeMm) << "the text ends " << h - pdfInk.second << " pixels above the edge";
  for (const auto& [page, name] : {std::pair{&paper, "paper"}, std::pair{&pdf, "PDF Datei"}}) {
    SCOPED_TRACE(name);
    EXPECT_LE(backgroundFrom(*page, QPoint(0, h * 7 / 10), QPoint(1, 0)), kHalfMm);
    EXPECT_LE(backgroundFrom(*page, QPoint(w - 1, h * 7 / 10), QPoint(-1, 0)), kHalfMm);
    EXPECT_LE(backgroundFrom(*page, QPoint(w * 19 / 20, 0), QPoint(0, 1)), kHalfMm);
    EXPECT_LE(backgroundFrom(*page, QPoint(w * 19 / 20, h - 1), QPoint(0, -1)), kHalfMm);
  }
  const std::pair<int, int> paperInk = inkRows(paper);
  EXPECT_NEAR(paperInk.first, pdfInk.first, kHalfMm);
  EXPECT_NEAR(paperInk.second, pdfInk.second, kHalfMm);
}

// The resolutions of the pictures on each page of `pdf` (pixels per inch across, the
// lowest of a page's pictures), as pdfimages lists them; empty when it lists none.
std::map<int, int> LowestPictureResolutionPerPage(const fs::path& pdf) {
  std::map<int, int> lowest;
  std::istringstream rows(kv::test::Tool("pdfimages -list " + kv::test::Quote(pdf)));
  std::string row;
  while (std::getline(rows, row)) {
    std::istringstream fields(row);
    std::vector<std::string> field;
    for (std::string f; fields >> f;) field.push_back(f);
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    if (field.size() < 14 || field[2] != "image" || !std::isdigit(static_cast<unsigned char>(field[0][0]))) continue;
    const int page = std::stoi(field[0]), ppi = std::stoi(field[12]);
    if (!lowest.count(page) || ppi < lowest[page]) lowest[page] = ppi;
  }
  return lowest;
}

// Each printed side of `paper` one page whose pictures are at least as fine as those of its
// page of the export.
void ExpectPagesAsFineAsTheExport(const std::vector<fs::path>& paper, const fs::path& exported) {
  const std::map<int, int> exportedPpi = LowestPictureResolutionPerPage(exported);
  ASSERT_EQ(exportedPpi.size(), paper.size()) << kv::test::Tool("pdfimages -list " + kv::test::Quote(exported));
  for (size_t side = 0; side < paper.size(); ++side) {
    SCOPED_TRACE("side " + std::to_string(side));
    EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(paper[side])), "Pages"), "1");
    const std::map<int, int> printedPpi = LowestPictureResolutionPerPage(paper[side]);
    ASSERT_EQ(printedPpi.size(), 1u) << kv::test::Tool("pdfimages -list " + kv::test::Quote(paper[side]));
    // pdfimages rounds to whole pixels per inch.
    EXPECT_GE(printedPpi.begin()->second, exportedPpi.at(int(side) + 1) - 1);
  }
}

// The words of at least three letters in `text`.
std::set<std::string> WordsIn(const std::string& text) {
  std::set<std::string> words;
  static const std::regex word("[A-Za-zÄÖÜäöüß]{3,}");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
    words.insert(it->str());
  return words;
}

// A card printed to a driverless printer's queue, whose description names its resolutions
// only as print qualities and a default: the pages arrive at least as fine as "PDF
// Datei..." gives them, and text recognition reads on the paper every word of the card's
// texts that it reads in the export.
TEST_F(AppPrintProcess, ADriverlessPrinterPrintsTheCardAsFineAsPdfDatei) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  for (const char* tool : {"pdftoppm", "pdfimages", "tesseract"})
    if (!kv::test::HaveCommand(tool)) GTEST_SKIP() << tool << " is needed";
  if (kv::test::RunCommand("tesseract --list-langs 2>&1").find("deu") == std::string::npos)
    GTEST_SKIP() << "the German data of tesseract are needed";
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddDriverlessQueue(kv::test::kDriverlessQueue, true));
  const fs::path design = kv::test::BinDir() / "Drucksachen" / "karten" / "geburtstag" / "tpl0.kdt";
  const fs::path project = SaveShippedDesign(design, "Karte");
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  // The words of the card's texts, both sides.
  std::set<std::string> written;
  {
    kv::test::ShippedTypes shipped;
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(project.string(), type, category) && category);
    std::unique_ptr<CXmlProject> card = category->CreateEmptyProject();
    ASSERT_TRUE(card->Load(project.string(), false, true));
    for (int s = 0; s < 2; ++s)
      for (const auto& object : card->GetPage(0)->GetSheet(s)->GetObjectList())
        if (std::string text; object->GetText(text)) written.merge(WordsIn(text));
  }
  ASSERT_TRUE(written.count("herzlichen")) << "the card's greeting is not among its texts";
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  const auto picture = [&](const std::string& name) { return artefacts / ("driverless-" + name + ".png"); };
  const auto main = StartOnTheCard(project);
  ASSERT_TRUE(main);
  auto alive = [this] { return Alive(); };

  // "Drucken...": the placeholders left out; the printer's margin of 4.23 mm takes the
  // card's frame on the front and its paper-coloured panel on the inside, which the
  // question names by their sides and the edges the editor shows them at, and it is
  // answered "Ja". Each side is a job of its own, the prompt to turn the paper between them.
  size_t shown = 0;
  const std::vector<fs::path> paper =
      PrintTheCardOnBothSides(*main, queue.scheduler.JobOf(kv::test::kDriverlessQueue), picture, true, &shown);
  ASSERT_EQ(paper.size(), 2u);
  EXPECT_TRUE(WaitForControlReport(log_, shown, "", "QLabel",
                                   "Der Drucker kann nicht bis an den Rand .* - Vorderseite: Rechteck \\(oben, rechts, "
                                   "unten\\) - Rückseite: Rechteck \\(links, oben, unten\\) .*",
                                   1000, alive))
      << kv::test::ReadFile(log_);
  const fs::path exported = ExportThePdf(*main, picture("pdf-export"));
  ASSERT_FALSE(exported.empty());

  ExpectPagesAsFineAsTheExport(paper, exported);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE("side " + std::to_string(side));
    const fs::path& printed = paper[size_t(side)];
    // Both read at 300 dots per inch, as a scanner would read the paper.
    const auto read = [&](const fs::path& pdf, int page, const std::string& name) {
      const QImage sheet = kv::test::PdfPagePicture(pdf, 300, artefacts / ("driverless-" + name), page);
      EXPECT_FALSE(sheet.isNull()) << pdf;
      // One thread: its threads wait for each other busily, minutes on a loaded machine.
      return WordsIn(kv::test::RunCommand("OMP_THREAD_LIMIT=1 tesseract " +
                                          kv::test::Quote(artefacts / ("driverless-" + name + ".png")) +
                                          " - -l deu 2>/dev/null"));
    };
    const std::set<std::string> onPaper = read(printed, 1, "paper-" + std::to_string(side));
    const std::set<std::string> inExport = read(exported, side + 1, "export-" + std::to_string(side));
    int compared = 0;
    for (const std::string& word : written) {
      if (!inExport.count(word)) continue;
      ++compared;
      EXPECT_TRUE(onPaper.count(word)) << "\"" << word << "\" is not read on the paper";
    }
    EXPECT_GE(compared, 4) << "the export reads too few of the card's words";
  }
}

// A user whose own default printer (lpoptions' "Default", not the scheduler's) is a queue
// that offers 150, 300 and 600 dots per inch and names 150 as its own: "Drucken..." opens
// on that queue, and both sides of the card come out of it with pictures at least as fine
// as "PDF Datei..." gives them.
TEST_F(AppPrintProcess, DruckenOpensOnTheUsersOwnDefaultQueueWhichPrintsAsFineAsPdfDatei) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  if (!kv::test::HaveCommand("pdfimages")) GTEST_SKIP() << "pdfimages is needed";
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddQueue(kv::test::kCoarseQueue, kv::test::NameCoarseResolutionAsOwn));
  // The user's own default, where "lpoptions -d" keeps it.
  kv::test::WriteFile(dir_ / "home" / ".cups" / "lpoptions", std::string("Default ") + kv::test::kCoarseQueue + "\n");
  const fs::path design = kv::test::BinDir() / "Drucksachen" / "karten" / "geburtstag" / "tpl0.kdt";
  const fs::path project = SaveShippedDesign(design, "Karte");
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  const auto picture = [&](const std::string& name) { return artefacts / ("own-default-" + name + ".png"); };
  const auto main = StartOnTheCard(project);
  ASSERT_TRUE(main);
  auto alive = [this] { return Alive(); };

  size_t shown = 0;
  const std::vector<fs::path> paper =
      PrintTheCardOnBothSides(*main, queue.scheduler.JobOf(kv::test::kCoarseQueue), picture, false, &shown);
  ASSERT_TRUE(WaitForControlReport(log_, shown, "", "COMBOBOX 1127", kv::test::kCoarseQueue, 1000, alive))
      << "the dialog opened on another printer\n" << kv::test::ReadFile(log_);
  ASSERT_EQ(paper.size(), 2u);
  const fs::path exported = ExportThePdf(*main, picture("pdf-export"));
  ASSERT_FALSE(exported.empty());
  ExpectPagesAsFineAsTheExport(paper, exported);
}

// A book of ten pages, each with a square of its own grey, opened from the command line
// as a file manager opens it: "Drucken..." with the dialog as it comes (every page chosen)
// sends the driverless printer's queue all ten pages in their order, a sheet each; on the
// paper type of two pages to an A4 sheet, five sheets of consecutive pages side by side;
// "PDF Datei..." gives the same ten pages in the same order.
TEST_F(AppPrintProcess, DruckenOfABookSendsEveryPageInItsOrderAsPdfDateiGivesThem) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  for (const char* tool : {"pdftoppm", "pdfinfo"})
    if (!kv::test::HaveCommand(tool)) GTEST_SKIP() << tool << " is needed";
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddDriverlessQueue(kv::test::kDriverlessQueue, true));
  fs::path project;
  {
    kv::test::ShippedTypes shipped;
    CKVCategory* category = nullptr;
    for (CKVCategory* c : shipped.Categories())
      if (c->GetName() == "Buch A5 hoch") category = c;
    ASSERT_NE(category, nullptr) << "the data are staged by the build target kv_data";
    std::unique_ptr<CXmlProject> book = category->CreateProject();
    ASSERT_NE(book, nullptr);
    while (book->GetPageCount() > 1) book->RemovePage(book->GetPage(book->GetPageCount() - 1));
    book->DuplicatePage(0, 10, nullptr);
    ASSERT_EQ(book->GetPageCount(), 10);
    ASSERT_TRUE(kv::test::MarkSides(*book));
    project = dir_ / ("Buch." + category->GetPrjType()->GetProjectExtension());
    ASSERT_TRUE(book->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  const auto picture = [&](const std::string& name) { return artefacts / ("book-" + name + ".png"); };
  pid_ =
      Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_), dir_ / "kolvane.txt");
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  ASSERT_TRUE(WaitForText(log_, "Start-up: main window shown", kPrintStartTimeoutMs, alive))
      << kv::test::ReadFile(dir_ / "kolvane.txt");
  const auto main = WindowOf("^Buch - Kolvane Lunavel 2008$");
  ASSERT_TRUE(main);
  // "Drucken..." up to its dialog, active and drawn; its place.
  const auto openTheDialog = [&](const std::string& name) -> std::optional<QRect> {
    const size_t mark = TextMark(log_);
    ChooseFromFileMenu(*main, kDruckenY);
    if (!WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, alive, mark) ||
        WaitForWindowReport(log_, mark, "activated", "^Drucken\\.\\.\\.$", 20000, alive).empty()) {
      ADD_FAILURE() << kv::test::ReadFile(log_);
      return std::nullopt;
    }
    const auto dialog = WindowOf("^Drucken\\.\\.\\.$");
    GrabScreen(x_->Display(), picture(name));
    return dialog;
  };
  // The marks of the documents the queue received from the `first`th on, `columns` pages
  // to a sheet.
  const auto marksOnPaper = [&](size_t first, size_t sheets, int columns, const std::string& name) {
    const std::vector<fs::path> documents = kv::test::SpooledDocuments(queue.root.path, first + sheets);
    EXPECT_EQ(documents.size(), first + sheets);
    std::vector<int> marks;
    for (size_t k = first; k < documents.size(); ++k) {
      const std::string info = kv::test::Tool("pdfinfo " + kv::test::Quote(documents[k]));
      EXPECT_EQ(kv::test::PdfInfoField(info, "Pages"), "1") << documents[k];
      EXPECT_NE(kv::test::PdfInfoField(info, "Page size").find(columns == 1 ? "(A5)" : "(A4)"), std::string::npos)
          << info;
      const std::vector<int> read =
          kv::test::MarksOfPdf(documents[k], columns, artefacts / ("book-" + name + "-" + std::to_string(k - first)));
      marks.insert(marks.end(), read.begin(), read.end());
    }
    return marks;
  };

  // The dialog as it comes: every page, the book's own paper type of one page to a sheet.
  ASSERT_TRUE(openTheDialog("dialog"));
  PressKeys(x_->Display(), "Return");
  EXPECT_EQ(marksOnPaper(0, 10, 1, "paper"), kv::test::MarksInOrder(10)) << kv::test::ReadFile(log_);

  // The paper type of two pages to an A4 sheet, the second in the list of paper types.
  const auto dialog = openTheDialog("dialog-two-to-a-sheet");
  ASSERT_TRUE(dialog);
  const size_t chosen = TextMark(log_);
  ClickAt(dialog->x() + 595, dialog->y() + 197);
  ASSERT_TRUE(WaitForText(log_, "OnSelchangeListPaperFormats ended with success.", 20000, alive, chosen))
      << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), picture("dialog-two-to-a-sheet-chosen"));
  // "Drucken": the program is busy printing until the queue has every sheet.
  kv::apptest::ClickAt(x_->Display(), dialog->x() + 652, dialog->y() + 540);
  EXPECT_EQ(marksOnPaper(10, 5, 2, "paper-two-to-a-sheet"), kv::test::MarksInOrder(10)) << kv::test::ReadFile(log_);

  const fs::path exported = ExportThePdf(*main, picture("pdf-export"));
  ASSERT_FALSE(exported.empty());
  EXPECT_EQ(kv::test::MarksOfPdf(exported, 1, artefacts / "book-pdf-datei"), kv::test::MarksInOrder(10));
}

// Rows of a picture region that hold ink (a colour far from the region's first pixel),
// gathered into lines: per line its top, bottom, left and right. `pixel` answers the
// colour at (x, y) as r, g, b.
template <class Pixel>
std::vector<QRect> InkLinesIn(const QRect& region, Pixel pixel) {
  std::vector<QRect> lines;
  const QRgb paper = pixel(region.left(), region.top());
  int lastRow = -2;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    int left = -1, right = -1;
    for (int x = region.left(); x <= region.right(); ++x) {
      const QRgb c = pixel(x, y);
      if (std::abs(qRed(c) - qRed(paper)) + std::abs(qGreen(c) - qGreen(paper)) + std::abs(qBlue(c) - qBlue(paper)) < 240)
        continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left < 0) continue;
    if (y == lastRow + 1)
      lines.back() |= QRect(QPoint(left, y), QPoint(right, y));
    else
      lines.push_back(QRect(QPoint(left, y), QPoint(right, y)));
    lastRow = y;
  }
  return lines;
}

// The birthday card as a user prints it: saved from its template, opened, "Drucken..." on
// the queue with both sides and the back-side prompt between them, then "PDF Datei...".
// In every text frame the exported pages show the lines the program lays out (the side
// drawn here), whose breaks cut no word that fits (see the template test of the output).
TEST_F(AppPrintProcess, TheBirthdayCardPrintsAndExportsItsTextsInTheLinesOfTheLayout) {
  std::unique_ptr<kv::test::TestQueue> queue;
  if (kv::test::HaveScheduler()) {
    queue = std::make_unique<kv::test::TestQueue>();
    ASSERT_TRUE(queue->failure.empty()) << queue->failure;
  }
  fs::path project;
  // Per side: its picture (one pixel per page unit) and the frames of its upright texts.
  std::vector<std::unique_ptr<CPictureInfo>> sides;
  std::vector<std::vector<CRect>> frames;
  {
    kv::test::ShippedTypes shipped;
    const fs::path file = kv::test::BinDir() / "Drucksachen" / "karten" / "geburtstag" / "tpl0.kdt";
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(file.string(), type, category) && category) << file;
    std::unique_ptr<CXmlProject> card = category->CreateEmptyProject();
    ASSERT_TRUE(card->Load(file.string(), false, true));
    for (int s = 0; s < 2; ++s) {
      CXmlSheet* side = card->GetPage(0)->GetSheet(s);
      ASSERT_NE(side, nullptr);
      CSheetPreviewer previewer(nullptr, side->GetSize());
      previewer.SetSheet(side);
      previewer.Render(0xFFFFFF, false, true, false, false, false, true, true, false);
      sides.push_back(previewer.GetPicture());
      ASSERT_NE(sides.back(), nullptr);
      frames.emplace_back();
      for (const auto& object : side->GetObjectList())
        if (auto* text = dynamic_cast<CDrawText*>(object.get()); text && text->GetAngle() == 0)
          frames.back().push_back(kv::Normalized(text->GetRect()));
    }
    project = dir_ / ("Karte." + category->GetPrjType()->GetProjectExtension());
    ASSERT_TRUE(card->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
               dir_ / "kolvane.txt");
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  ASSERT_TRUE(WaitForText(log_, "Start-up: main window shown", kPrintStartTimeoutMs, alive))
      << kv::test::ReadFile(dir_ / "kolvane.txt");
  const auto main = WindowOf("^Karte - Kolvane Lunavel 2008$");
  ASSERT_TRUE(main);

  // The card holds placeholders: the question whether to print them too, answered "Nein".
  // Both sides to the queue: the front, the prompt to turn the paper, the back.
  if (queue) {
    size_t mark = TextMark(log_);
    ChooseFromFileMenu(*main, kDruckenY);
    AnswerPlaceholderQuestion(mark, artefacts / "print-card-placeholders.png");
    ASSERT_TRUE(WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, alive)) << kv::test::ReadFile(log_);
    // The dialog takes the keys once it is active.
    ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Drucken\\.\\.\\.$", 20000, alive).empty())
        << kv::test::ReadFile(log_);
    GrabScreen(x_->Display(), artefacts / "print-card-dialog.png");
    mark = TextMark(log_);
    PressKeys(x_->Display(), "Return");
    int jobs = 0;
    for (bool more = true; more; ++jobs) {
      // The print scheduler's job: a card at the queue's resolution takes a sanitizer build
      // up to four of the queue's waits to render.
      std::string waited;
      for (int tries = 0; tries < 4; ++tries)
        if ((waited = queue->WaitForJob()).empty()) break;
      ASSERT_TRUE(waited.empty()) << waited << kv::test::ReadFile(log_);
      EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(queue->Job())), "Pages"), "1");
      fs::remove(queue->Job());
      // The prompt to turn the paper takes the keys once it is active.
      more = jobs == 0 && !WaitForWindowReport(log_, mark, "activated", "^Drucken$", 15000, alive).empty();
      if (more) {
        GrabScreen(x_->Display(), artefacts / "print-card-back-prompt.png");
        PressKeys(x_->Display(), "Return");
      }
    }
    EXPECT_GE(jobs, 1);
  }

  // "PDF Datei...": one page per side.
  ChooseFromFileMenu(*main, kPdfDateiY);
  const auto exportDialog = WindowOf("^PDF Export$");
  ASSERT_TRUE(exportDialog) << kv::test::ReadFile(log_);
  ClickAt(exportDialog->x() + 63, exportDialog->y() + 202);  // "PDF-Export"
  const fs::path exported = ExportedPdf();
  ASSERT_FALSE(exported.empty()) << kv::test::ReadFile(log_);
  ASSERT_TRUE(WaitForFile(exported));
  ASSERT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(exported)), "Pages"), "2");

  int compared = 0;
  for (int s = 0; s < 2; ++s) {
    const CPictureInfo& side = *sides[size_t(s)];
    const fs::path stem = dir_ / ("side" + std::to_string(s));
    kv::test::Tool("pdftoppm -png -singlefile -f " + std::to_string(s + 1) + " -l " + std::to_string(s + 1) +
                   " -scale-to-x " + std::to_string(side.GetWidth()) + " -scale-to-y " + std::to_string(side.GetHeight()) +
                   " " + kv::test::Quote(exported) + " " + kv::test::Quote(stem));
    const QImage page = QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.width(), side.GetWidth());
    ASSERT_EQ(page.height(), side.GetHeight());
    page.save(QString::fromStdString((artefacts / ("print-card-export-" + std::to_string(s) + ".png")).string()));
    const auto drawn = [&side](int x, int y) {
      const uint8_t* p = side.GetBits() + size_t(side.GetHeight() - 1 - y) * size_t(side.GetBytesPerLine()) + size_t(x) * 3;
      return qRgb(p[2], p[1], p[0]);
    };
    const auto shown = [&page](int x, int y) { return page.pixel(x, y); };
    for (const CRect& frame : frames[size_t(s)]) {
      const QRect region = QRect(frame.left, frame.top, frame.Width(), frame.Height()) & page.rect();
      if (region.isEmpty()) continue;
      const std::vector<QRect> expected = InkLinesIn(region, drawn);
      const std::vector<QRect> got = InkLinesIn(region, shown);
      ASSERT_EQ(got.size(), expected.size()) << "side " << s << ", frame at " << frame.left << "," << frame.top;
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(got[i].left(), expected[i].left(), 6) << "side " << s << ", line " << i;
        EXPECT_NEAR(got[i].right(), expected[i].right(), 6) << "side " << s << ", line " << i;
      }
      compared += int(expected.size());
    }
  }
  EXPECT_GE(compared, 5);
}

// The shipped wall calendar as a Bavarian user of 2026 works with it: saved from its
// template and opened from the command line at its cover, a month calendar dragged with
// the draw-tool window's month button, undone and redone, a year text dragged with the year
// button, saved under a name of the user's, the program closed and started again on the
// project, which shows both and holds the same objects; its January and May printed to the
// PDF target show Bavaria's holidays and the moon's phases.
TEST_F(AppPrintProcess, TheWallCalendarTakesAMonthAndAYearThatSurviveSavingAndReopening) {
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("xmllint"))
    GTEST_SKIP() << "unzip and xmllint are needed";
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const auto calendar = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings\\Calendar");
    settings.SetInt(calendar, "CurrentCountry", 1);
    settings.SetInt(calendar, "CurrentRegion", 2);
    settings.SetInt(calendar, "CurrentYear", 2026);
  }
  // The moon's phase days are those of Berlin time, here and in the program.
  const kv::test::BerlinTime berlin;
  env_["TZ"] = "Europe/Berlin";
  kv::test::ShippedTypes shipped;
  kv::test::BavarianCalendar bavaria(2026);
  ASSERT_TRUE(bavaria.loaded);

  // The first wall-calendar design, saved as the user's project.
  const fs::path design = kv::test::BinDir() / "Kalender" / "wandkalender" / "tpl0.kkt";
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(design.string(), type, category) && category) << design;
  ASSERT_EQ(category->GetName(), "Wandkalender A4 hoch");
  fs::path project = dir_ / ("Wandkalender." + category->GetPrjType()->GetProjectExtension());
  {
    std::unique_ptr<CXmlProject> calendar = category->CreateEmptyProject();
    ASSERT_TRUE(calendar->Load(design.string(), false, true));
    ASSERT_TRUE(calendar->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  auto picture = [&](const std::string& name) { return artefacts / ("wall-calendar-" + name + ".png"); };
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  auto start = [&] {
    // The log of the first run would tell of its windows until the second one writes.
    fs::remove(log_);
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
                 dir_ / "kolvane.txt");
    return WaitForText(log_, "Edit template group: show group", kPrintStartTimeoutMs, alive);
  };
  ASSERT_TRUE(start()) << kv::test::ReadFile(dir_ / "kolvane.txt") << kv::test::ReadFile(log_);

  // The cover: its two bands in the design's colour span the page's width, from its top to
  // its bottom.
  const QRect page = WaitForColourOnScreen(x_->Display(), picture("1-cover"), qRgb(0x1E, 0x32, 0x6E), 30000);
  ASSERT_GT(page.height(), 200) << "the cover is not shown";
  const double scale = page.width() / 2100.0;
  auto onScreen = [&](int x, int y) { return page.topLeft() + QPoint(int(x * scale + 0.5), int(y * scale + 0.5)); };
  // Ink (what is far from the white page) on the screen within a part of the cover.
  auto inkIn = [&](const std::string& name, const CRect& part) {
    GrabScreen(x_->Display(), picture(name));
    const QImage screen = QImage(QString::fromStdString(picture(name).string())).convertToFormat(QImage::Format_RGB32);
    const QRect area(onScreen(part.left, part.top), onScreen(part.right, part.bottom));
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) ink += qGray(screen.pixel(x, y)) < 160;
    return ink;
  };
  // The draw-tool window (88 × 200 pixels, no title) and its month and year buttons.
  const std::optional<QRect> tools = ToolWindow();
  ASSERT_TRUE(tools) << "no draw-tool window";
  // A drag with the tool of the button at (`bx`, `by`) of the draw-tool window over `part`.
  auto dragWith = [&](int bx, int by, const CRect& part) {
    ClickAt(tools->x() + bx, tools->y() + by);
    const QPoint from = onScreen(part.left, part.top), to = onScreen(part.right, part.bottom);
    std::string drag = "mousemove --sync " + std::to_string(from.x()) + " " + std::to_string(from.y()) + " mousedown 1";
    for (int i = 1; i <= 4; ++i)
      drag += " mousemove --sync " + std::to_string(from.x() + (to.x() - from.x()) * i / 4) + " " +
              std::to_string(from.y() + (to.y() - from.y()) * i / 4);
    Xdo(drag + " mouseup 1");
  };
  // A new calendar or year opens its properties at once: cancelled here by one Escape once
  // its loop takes input and it is active (the reports after the offset `mark`), and
  // waited for to go; then the editing window is active again and takes the keys.
  auto cancelProperties = [&](const std::string& title, size_t mark) {
    ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", title, 15000, alive).empty())
        << "no window " << title << "\n" << kv::test::ReadFile(log_);
    ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", title, 15000, alive).empty())
        << title << " is not active\n" << kv::test::ReadFile(log_);
    PressKeys(x_->Display(), "Escape");
    EXPECT_FALSE(WaitForWindowReport(log_, mark, "hidden", title, 10000, alive).empty()) << title << " stayed open";
    EXPECT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Wandkalender - ", 10000, alive).empty())
        << "the editing window is not active again";
  };
  // Between the clipart and the year, and between the top band and the clipart: free.
  const CRect monthPart(200, 1620, 1900, 1980), yearPart(300, 480, 1800, 860);
  const int blank = inkIn("1-cover", monthPart);
  EXPECT_LT(blank, 20);
  size_t mark = TextMark(log_);
  dragWith(3 + 13, 143 + 13, monthPart);
  cancelProperties("^Eigenschaften - Monat$", mark);
  const auto waitForInk = [&](const std::string& name, const CRect& part, bool wanted, int enough = 400) {
    const auto begin = std::chrono::steady_clock::now();
    int ink = 0;
    do ink = inkIn(name, part);
    while ((ink > enough) != wanted && ElapsedMs(begin) < 10000);
    return ink;
  };
  EXPECT_GT(waitForInk("2-month", monthPart, true), 400) << "no month calendar drawn";
  // The closed properties hand the keys back to the side: one Ctrl+Z takes the new
  // calendar away, Ctrl+Y brings it back.
  Xdo("key --clearmodifiers ctrl+z");
  EXPECT_LT(waitForInk("3-undone", monthPart, false), 400) << "Ctrl+Z left the month calendar";
  Xdo("key --clearmodifiers ctrl+y");
  EXPECT_GT(waitForInk("4-redone", monthPart, true), 400) << "Ctrl+Y did not bring the month calendar back";
  mark = TextMark(log_);
  dragWith(31 + 13, 143 + 13, yearPart);
  cancelProperties("^Jahr-Eigenschaften$", mark);
  // The year's text in its default size is small.
  EXPECT_GT(waitForInk("5-year", yearPart, true, 40), 40) << "no year text drawn";

  // Saved with the toolbar's "Speichern", which asks for a name for a project that did not
  // come from the user's folder: the cover holds a month calendar of the present month and
  // the year, the file's XML is clean.
  const auto editing = WindowOf("^Wandkalender - Kolvane Lunavel 2008$");
  ASSERT_TRUE(editing);
  mark = TextMark(log_);
  ClickAt(editing->x() + 223, editing->y() + 60);
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), picture("6-save-dialog"));
  project = dir_ / ("Mein Kalender." + category->GetPrjType()->GetProjectExtension());
  AnswerActiveFileDialog(x_->Display(), project);
  ASSERT_TRUE(WaitForFile(project));
  int status = -1;
  const std::string lint =
      kv::test::RunCommand("unzip -p '" + project.string() + "' index.xml | xmllint --noout - 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;
  std::unique_ptr<CXmlProject> saved = category->CreateEmptyProject();
  ASSERT_TRUE(saved->Load(project.string(), false, true));
  CXmlSheet* cover = saved->GetPage(0)->GetSheet(0);
  ASSERT_NE(cover, nullptr);
  const CDrawMonth* month = nullptr;
  const CDrawYear* year = nullptr;
  for (const auto& object : cover->GetObjectList()) {
    if (auto* m = dynamic_cast<const CDrawMonth*>(object.get())) month = m;
    if (auto* y = dynamic_cast<const CDrawYear*>(object.get()); y && y->GetRect().top < 1000) year = y;
  }
  ASSERT_NE(month, nullptr) << "no month calendar saved on the cover";
  ASSERT_NE(year, nullptr) << "no year text saved on the cover";
  ASSERT_NE(month->GetMonthObject(), nullptr);
  EXPECT_EQ(month->GetMonthObject()->GetDate().GetMonth(), COleDateTime::GetCurrentTime().GetMonth());
  // Written again, the objects read back give the same XML.
  auto objectsXml = [](const CXmlSheet& sheet) {
    kv::test::XmlFixture xml;
    for (const auto& object : sheet.GetObjectList()) AddChild(xml.root, object->WriteXml(xml.doc), -1);
    return xml.SaveAndLint();
  };
  const std::string savedXml = objectsXml(*cover);

  // Closed and started again on the project: the month calendar and the year are there.
  ::kill(pid_, SIGTERM);
  ASSERT_TRUE(WaitExit(pid_, kPrintStartTimeoutMs).has_value()) << "the program did not end";
  pid_ = -1;
  ASSERT_TRUE(start()) << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForColourOnScreen(x_->Display(), picture("6-reopened"), qRgb(0x1E, 0x32, 0x6E), 30000).isEmpty());
  EXPECT_GT(waitForInk("6-reopened", monthPart, true), 400);
  EXPECT_GT(waitForInk("6-reopened", yearPart, true, 40), 40);
  {
    std::unique_ptr<CXmlProject> again = category->CreateEmptyProject();
    ASSERT_TRUE(again->Load(project.string(), false, true));
    EXPECT_EQ(objectsXml(*again->GetPage(0)->GetSheet(0)), savedXml);
  }

  // January and May, each chosen in the sheet list at the bottom and printed through
  // "Drucken..." without the placeholders to the PDF target: the weekdays drawn in the
  // public-holiday colour are Bavaria's public holidays, the moon pictures sit top right in
  // the cells of the moon's main phase days.
  const auto reopened = WindowOf("^Mein Kalender - Kolvane Lunavel 2008$");
  ASSERT_TRUE(reopened);
  std::unique_ptr<CXmlProject> printedProject = category->CreateEmptyProject();
  ASSERT_TRUE(printedProject->Load(project.string(), false, true));
  const kv::test::MonthMarks marks = kv::test::OracleMonthMarks(2026);
  const COLORREF holidayColour = bavaria.holidays.GetTypeTextFormat(kDayTypePublicHoliday)->GetFillColor();
  const int dpi = 150;
  const double f = dpi / 254.0;
  int shownSheet = 0;
  for (int m : {1, 5}) {
    SCOPED_TRACE(m);
    ClickAt(reopened->x() + 100, reopened->y() + 977);
    for (; shownSheet < m; ++shownSheet) Keys("Down");
    Keys("Return");
    const size_t asked = TextMark(log_);
    ClickAt(reopened->x() + 681, reopened->y() + 62);  // "Drucken" of the toolbar
    AnswerPlaceholderQuestion(asked, picture("7-placeholders-" + std::to_string(m)));
    const fs::path printed = dir_ / ("Monat" + std::to_string(m) + ".pdf");
    PrintToThePdfTarget(printed, picture("8-print-dialog-" + std::to_string(m)));
    ASSERT_TRUE(WaitForFile(printed)) << kv::test::ReadFile(log_);
    ASSERT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(printed)), "Pages"), "1");

    CXmlPage* monthPage = printedProject->GetPage(m);
    ASSERT_NE(monthPage, nullptr);
    CXmlSheet* sheet = monthPage->GetSheet(0);
    ASSERT_NE(sheet, nullptr);
    CDrawMonth* calendar = nullptr;
    for (const auto& object : sheet->GetObjectList())
      if (auto* found = dynamic_cast<CDrawMonth*>(object.get())) calendar = found;
    ASSERT_NE(calendar, nullptr);
    const CRect frame = kv::Normalized(calendar->GetRect());
    calendar->RebuildContent(false);
    const fs::path stem = dir_ / ("month" + std::to_string(m));
    kv::test::Tool("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " " + kv::test::Quote(printed) + " " +
                   kv::test::Quote(stem));
    const QImage page = QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    page.save(QString::fromStdString(picture("9-printed-" + std::to_string(m)).string()));
    const QPoint origin(int(frame.left * f + 0.5), int(frame.top * f + 0.5));
    const auto at = [&](int x, int y) {
      const QRgb c = page.pixel(origin.x() + x, origin.y() + y);
      return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    EXPECT_EQ(kv::test::ExpectPrintedMonthMarks(*calendar, 2026, m, f, at, holidayColour, 90, marks), 31);
  }
}


// On a fresh installation no calendar year and Land are chosen: the draw-tool window's
// month button first warns with the calendar message and opens the settings sheet; left
// without a choice, it takes Germany, its first region and the present year, which the
// program keeps in its settings.
TEST_F(AppPrintProcess, TheMonthButtonWarnsFirstWhenNoCalendarYearIsChosen) {
  kv::test::ShippedTypes shipped;
  const fs::path design = kv::test::BinDir() / "Kalender" / "wandkalender" / "tpl0.kkt";
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(design.string(), type, category) && category) << design;
  const fs::path project = dir_ / ("Wandkalender." + category->GetPrjType()->GetProjectExtension());
  {
    std::unique_ptr<CXmlProject> calendar = category->CreateEmptyProject();
    ASSERT_TRUE(calendar->Load(design.string(), false, true));
    ASSERT_TRUE(calendar->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
               dir_ / "kolvane.txt");
  ASSERT_TRUE(WaitForText(log_, "Edit template group: show group", kPrintStartTimeoutMs, alive))
      << kv::test::ReadFile(dir_ / "kolvane.txt");
  const std::optional<QRect> tools = ToolWindow();
  ASSERT_TRUE(tools) << "no draw-tool window";
  size_t mark = TextMark(log_);
  ClickAt(tools->x() + 3 + 13, tools->y() + 143 + 13);
  // The message (a window of the program's name) takes the keys once it is active.
  const std::string box = WaitForWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", 20000, alive);
  ASSERT_FALSE(box.empty()) << "no message before the month tool\n" << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), artefacts / "calendar-choice-message.png");
  const fs::path store = dir_ / "home" / "config" / "Orlenhaus" / "registry.conf";
  EXPECT_EQ(kv::test::ReadFile(store).find("CurrentYear"), std::string::npos) << "the year was taken before the message";
  mark = TextMark(log_);
  PressKeys(x_->Display(), "Return");
  // The settings sheet opens at the calendar's page; cancelled, nothing is chosen there.
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Einstellungen$", 20000, alive).empty())
      << "no settings sheet after the message\n" << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), artefacts / "calendar-choice-settings.png");
  PressKeys(x_->Display(), "Escape");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Einstellungen$", 20000, alive).empty())
      << "Escape did not close the settings sheet\n" << kv::test::ReadFile(log_);
  // Once answered, the calendar starts with Germany, its first region and the present year.
  const auto calendar = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings\\Calendar");
  uint32_t year = 0, country = 0, region = 0;
  // The settings file, until it holds the three.
  const auto saved = std::chrono::steady_clock::now();
  do {
    kv::SettingsStore settings(store);
    if (settings.GetInt(kv::Hive::CurrentUser, calendar, "CurrentYear", year) &&
        settings.GetInt(kv::Hive::CurrentUser, calendar, "CurrentCountry", country) &&
        settings.GetInt(kv::Hive::CurrentUser, calendar, "CurrentRegion", region))
      break;
    ::usleep(200000);
  } while (ElapsedMs(saved) < 10000);
  EXPECT_EQ(int(year), COleDateTime::GetCurrentTime().GetYear());
  EXPECT_EQ(country, 1u);
  EXPECT_EQ(region, 1u);
}

// The birthday card as a user fills it from the album pane: the photo frame selected and a
// photo of his own put in through "- von Festplatte -", a clipart dragged from the pane
// onto the side, a background clicked; saved under a name of his, the program closed and
// started again on the project, which shows the photo, holds the objects and prints them
// to the PDF target: the page of the PDF shows the photo in its frame.
TEST_F(AppPrintProcess, AnOwnPhotoAClipartAndABackgroundFromTheAlbumPaneAreSavedReopenedAndPrinted) {
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("pdftoppm"))
    GTEST_SKIP() << "unzip and pdftoppm are needed";
  kv::test::ShippedTypes shipped;
  const fs::path design = kv::test::BinDir() / "Drucksachen" / "karten" / "geburtstag" / "tpl0.kdt";
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(design.string(), type, category) && category) << design;
  const std::string extension = category->GetPrjType()->GetProjectExtension();
  fs::path project = dir_ / ("Karte." + extension);
  size_t objectsBefore = 0;
  {
    std::unique_ptr<CXmlProject> card = category->CreateEmptyProject();
    ASSERT_TRUE(card->Load(design.string(), false, true));
    objectsBefore = card->GetPage(0)->GetSheet(0)->GetObjectList().size();
    ASSERT_TRUE(card->SaveAs(project.string(), false, false));
  }
  // The birthday album's pictures lie in "album1"; the card may use some of them already.
  auto birthdayPictures = [](const std::string& xml) {
    size_t count = 0;
    for (size_t at = xml.find("album1"); at != std::string::npos; at = xml.find("album1", at + 1)) ++count;
    return count;
  };
  const size_t birthdayBefore =
      birthdayPictures(kv::test::RunCommand("unzip -p '" + project.string() + "' index.xml"));
  const fs::path photo = dir_ / "Fotos" / "eigenes_foto.jpg";
  fs::create_directories(photo.parent_path());
  fs::copy_file(kv::test::Fixtures() / "eigenes_foto.jpg", photo);
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  auto picture = [&](const std::string& name) { return artefacts / ("album-pane-" + name + ".png"); };
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  auto start = [&] {
    // The log of the first run would tell of its windows until the second one writes.
    fs::remove(log_);
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
                 dir_ / "kolvane.txt");
    return WaitForText(log_, "Edit template group: show group", kPrintStartTimeoutMs, alive);
  };
  ASSERT_TRUE(start()) << kv::test::ReadFile(dir_ / "kolvane.txt") << kv::test::ReadFile(log_);
  const auto main = WindowOf("^Karte - Kolvane Lunavel 2008$");
  ASSERT_TRUE(main);
  const QPoint origin = main->topLeft();
  MoveToolWindowsAside();
  const QRect frame = WaitForColourOnScreen(x_->Display(), picture("1-editing"), qRgb(192, 192, 192), 30000);
  ASSERT_FALSE(frame.isEmpty()) << "no grey photo placeholder";
  auto screen = [&](const std::string& name) {
    GrabScreen(x_->Display(), picture(name));
    return QImage(QString::fromStdString(picture(name).string())).convertToFormat(QImage::Format_RGB32);
  };
  // Waits until the screen satisfies `ready`; the last picture.
  auto waitForScreen = [&](const std::string& name, const std::function<bool(const QImage&)>& ready,
                           int timeoutMs = 20000) {
    const auto begin = std::chrono::steady_clock::now();
    QImage now = screen(name);
    while (!ready(now) && ElapsedMs(begin) < timeoutMs) now = screen(name);
    return now;
  };
  // The card's sheet where the view shows it: its white left of the tool windows moved
  // aside. The clipart goes onto its inner side, the left half; the background shows on
  // that side's blank part below it.
  const QRect sheet = ColourBox(screen("1-sheet"), qRgb(255, 255, 255),
                                QRect(origin + QPoint(223, 81), QPoint(1150, main->bottom() - 63)));
  ASSERT_GT(sheet.width(), 100) << "no sheet in sight";
  const QPoint inner = sheet.topLeft() + QPoint(sheet.width() / 4, sheet.height() * 35 / 100);
  const QPoint blank = sheet.topLeft() + QPoint(sheet.width() / 10, sheet.height() * 65 / 100);
  auto reddish = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110; };
  // The photo's red disc sits in its middle, in the middle of the frame (beside the
  // selection's centre mark).
  auto photoShown = [&](const QImage& now) { return reddish(now.pixel(frame.center() + QPoint(8, 8))); };
  // The frame selected, "- von Festplatte -" of the photo albums, the photo's path typed
  // into the file browser once its loop takes input and it is active: the photo goes into
  // the frame.
  ClickAt(frame.center().x(), frame.center().y());
  const size_t browsing = TextMark(log_);
  ClickAt(origin.x() + 73, origin.y() + 278);
  const std::string browser = WaitForWindowReport(log_, browsing, "idle", "^Bild einfügen", 20000, alive);
  ASSERT_FALSE(browser.empty()) << "\"- von Festplatte -\" opens no file browser\n" << kv::test::ReadFile(log_);
  ASSERT_FALSE(WaitForWindowReport(log_, browsing, "activated", "^Bild einfügen", 20000, alive).empty())
      << "the file browser is not active\n" << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), picture("2-browser"));
  const std::string geometry = Xdo("getwindowgeometry --shell " + browser);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(geometry, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))")));
  // The name box, by its place in the dialog's 500 by 341 units.
  ClickAt(std::stoi(m[1]) + std::stoi(m[3]) * 328 / 500, std::stoi(m[2]) + std::stoi(m[4]) * 268 / 341);
  AnswerActiveFileDialog(x_->Display(), photo);
  EXPECT_TRUE(photoShown(waitForScreen("3-photo", photoShown))) << "the photo does not show in the frame\n"
                                                               << kv::test::ReadFile(log_);
  // Back on the side (the album list kept the keys): Ctrl+Z shows the grey frame again,
  // Ctrl+Y the photo.
  ClickAt(frame.center().x(), frame.center().y());
  Xdo("key --clearmodifiers ctrl+z");
  const QPoint aboveHint = frame.center() - QPoint(0, frame.height() / 4);
  auto grey = [&](const QImage& now) { return (now.pixel(aboveHint) & 0xFFFFFF) == 0xC0C0C0u; };
  EXPECT_TRUE(grey(waitForScreen("3-undone", grey))) << "undo does not show the grey frame again";
  Xdo("key --clearmodifiers ctrl+y");
  EXPECT_TRUE(photoShown(waitForScreen("3-redone", photoShown))) << "redo does not show the photo again";

  // "Clipart", then its album "Geburtstag": the album's first item dragged onto the white
  // inner side.
  ClickAt(origin.x() + 38, origin.y() + 121);
  const QPoint tile = origin + QPoint(44, 502);
  auto tileShown = [&](const QImage& now) {
    return (now.pixel(tile) & 0xFFFFFF) != (now.pixel(tile + QPoint(40, 0)) & 0xFFFFFF) ||
           qGray(now.pixel(tile)) < 230;
  };
  auto tileOf = [&](const QImage& now) { return now.copy(QRect(tile - QPoint(24, 24), QSize(48, 48))); };
  const QImage firstAlbum = waitForScreen("4-cliparts", tileShown);
  // The album list shows the selected "Symbole" second, "Geburtstag" below it.
  ClickAt(origin.x() + 60, origin.y() + 322);
  const QImage clipartBefore = waitForScreen(
      "4-birthday-cliparts", [&](const QImage& now) { return tileShown(now) && tileOf(now) != tileOf(firstAlbum); });
  ASSERT_NE(tileOf(clipartBefore), tileOf(firstAlbum)) << "\"Geburtstag\" shows no cliparts of its own";
  ASSERT_EQ(clipartBefore.pixel(inner) & 0xFFFFFF, 0xFFFFFFu) << "the inner side is not white where the clipart goes";
  std::string drag = "mousemove --sync " + std::to_string(tile.x()) + " " + std::to_string(tile.y()) + " mousedown 1";
  for (int i = 1; i <= 6; ++i) {
    const QPoint at = tile + (inner - tile) * i / 6;
    drag += " mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y());
  }
  Xdo(drag + " mouseup 1");
  const QRect around(inner - QPoint(30, 30), QSize(60, 60));
  auto inked = [&](const QImage& now) {
    int ink = 0;
    for (int y = around.top(); y <= around.bottom(); ++y)
      for (int x = around.left(); x <= around.right(); ++x) ink += (now.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
    return ink > 200;
  };
  EXPECT_TRUE(inked(waitForScreen("5-clipart", inked))) << "no clipart where it was dropped\n" << kv::test::ReadFile(log_);

  // "Hintergrundmotive": its first item clicked becomes the side's background.
  ClickAt(origin.x() + 80, origin.y() + 165);
  ASSERT_EQ(screen("6-backgrounds").pixel(blank) & 0xFFFFFF, 0xFFFFFFu);
  ClickAt(tile.x(), tile.y());
  auto background = [&](const QImage& now) { return (now.pixel(blank) & 0xFFFFFF) != 0xFFFFFFu; };
  EXPECT_TRUE(background(waitForScreen("7-background", background))) << "no background on the side\n"
                                                                      << kv::test::ReadFile(log_);

  // "Speichern" asks for a name; the project holds the photo, one more object and the
  // background.
  size_t mark = TextMark(log_);
  ClickAt(origin.x() + 223, origin.y() + 60);
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", 20000, alive).empty())
      << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), picture("8-save-dialog"));
  project = dir_ / ("Meine Karte." + extension);
  AnswerActiveFileDialog(x_->Display(), project);
  ASSERT_TRUE(WaitForFile(project));
  const std::string savedXml = kv::test::RunCommand("unzip -p '" + project.string() + "' index.xml");
  EXPECT_NE(savedXml.find(photo.string()), std::string::npos) << savedXml.substr(0, 3000);
  EXPECT_TRUE(std::regex_search(savedXml, std::regex(R"(<background [^>]*path=")"))) << savedXml.substr(0, 3000);
  EXPECT_EQ(birthdayPictures(savedXml), birthdayBefore + 1) << "the clipart is not from \"Geburtstag\"\n"
                                                              << savedXml.substr(0, 3000);
  {
    std::unique_ptr<CXmlProject> saved = category->CreateEmptyProject();
    ASSERT_TRUE(saved->Load(project.string(), false, true));
    EXPECT_EQ(saved->GetPage(0)->GetSheet(0)->GetObjectList().size(), objectsBefore + 1);
  }

  // Closed and started again on the saved project: the photo shows, the objects are the same.
  ::kill(pid_, SIGTERM);
  ASSERT_TRUE(WaitExit(pid_, kPrintStartTimeoutMs).has_value()) << "the program did not end";
  pid_ = -1;
  ASSERT_TRUE(start()) << kv::test::ReadFile(log_);
  MoveToolWindowsAside();
  // The side shows once the reopened project has loaded its photo; a sanitizer build takes
  // up to a minute for that.
  const QImage reopened = waitForScreen("9-reopened", photoShown, 60000);
  EXPECT_TRUE(photoShown(reopened)) << "the reopened project shows no photo";
  EXPECT_TRUE(inked(reopened)) << "the reopened project shows no clipart";
  EXPECT_TRUE(background(reopened)) << "the reopened project shows no background";

  // "Drucken..." to the PDF target: its first page shows the photo's red disc in the frame.
  const auto editing = WindowOf("^Meine Karte - Kolvane Lunavel 2008$");
  ASSERT_TRUE(editing);
  ClickAt(editing->x() + 272, editing->y() + 20);
  ClickAt(editing->x() + 292, editing->y() + 308);
  const fs::path printed = dir_ / "Karte gedruckt.pdf";
  mark = TextMark(log_);
  PrintToThePdfTarget(printed, picture("10-print-dialog"));
  // A card of two sides asks to turn the paper between them, once active.
  if (!WaitForWindowReport(log_, mark, "activated", "^Drucken$", 15000, alive).empty())
    PressKeys(x_->Display(), "Return");
  ASSERT_TRUE(WaitForFile(printed)) << kv::test::ReadFile(log_);
  const fs::path stem = dir_ / "gedruckt";
  kv::test::Tool("pdftoppm -png -singlefile -f 1 -l 1 -scale-to-x 297 -scale-to-y 210 " + kv::test::Quote(printed) +
                 " " + kv::test::Quote(stem));
  const QImage page = QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(page.size(), QSize(297, 210)) << kv::test::Tool("pdfinfo " + kv::test::Quote(printed));
  page.save(QString::fromStdString(picture("11-printed").string()));
  // The frame spans 1735..2720 by 260..1260 of the side's 2970 by 2100 units.
  EXPECT_TRUE(reddish(page.pixel((1735 + 2720) / 20, (260 + 1260) / 20))) << "the printed page shows no photo";
  EXPECT_NE(page.pixel(33, 42) & 0xFFFFFF, 0xFFFFFFu) << "the printed page shows no background";
}

// ---- the calendar settings

// "Einstellungen" in the running program: the wall calendar's March of 2025 shown for
// Baden-Württemberg, the settings' "Kalender" set to Berlin and OK: the open calendar
// redraws 8 March (a Saturday) in the red of a holiday. Started again, the program keeps
// Berlin and 2025; the user's holiday file lies in the user's data folder and the shipped
// one is unchanged.
TEST_F(AppPrintProcess, CalendarSettingsChooseBerlinAndTheOpenWallCalendarRedraws) {
  if (!kv::test::HaveCommand("unzip")) GTEST_SKIP() << "unzip is needed";
  const fs::path registry = dir_ / "home" / "config" / "Orlenhaus" / "registry.conf";
  const auto calendarKey = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings\\Calendar");
  {
    kv::SettingsStore settings(registry);
    settings.SetInt(calendarKey, "CurrentCountry", 1);
    settings.SetInt(calendarKey, "CurrentRegion", 1);
    settings.SetInt(calendarKey, "CurrentYear", 2025);
  }
  const std::string shippedHolidays = kv::test::ReadFile(kv::test::BinDir() / "holiday.dat");
  const std::string shippedTypes = kv::test::ReadFile(kv::test::BinDir() / "holiday_types.dat");
  ASSERT_FALSE(shippedTypes.empty());
  kv::test::ShippedTypes shipped;
  const fs::path design = kv::test::BinDir() / "Kalender" / "wandkalender" / "tpl0.kkt";
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(design.string(), type, category) && category) << design;
  const fs::path project = dir_ / ("Wandkalender." + category->GetPrjType()->GetProjectExtension());
  {
    std::unique_ptr<CXmlProject> calendar = category->CreateEmptyProject();
    ASSERT_TRUE(calendar->Load(design.string(), false, true));
    ASSERT_TRUE(calendar->SaveAs(project.string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  auto picture = [&](const std::string& name) { return artefacts / ("calendar-settings-" + name + ".png"); };
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  auto start = [&] {
    // The log of the first run would tell of its windows until the second one writes.
    fs::remove(log_);
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
                 dir_ / "kolvane.txt");
    return WaitForText(log_, "Edit template group: show group", kPrintStartTimeoutMs, alive) &&
           !WaitForColourOnScreen(x_->Display(), picture("cover"), qRgb(0x1E, 0x32, 0x6E), 30000).isEmpty();
  };
  // A drop-down list of the combo box at (`x`, `y`) takes keys and clicks once the X server
  // has mapped it (a window without a title); `choose` picks from it, and the list is
  // awaited to close.
  auto chooseFromList = [&](int x, int y, const std::function<void()>& choose) {
    size_t mark = TextMark(log_);
    ClickAt(x, y);
    const std::string list = WaitForNewWindowExposed(log_, mark, "^$", 20000, alive);
    if (list.empty()) return false;
    mark = TextMark(log_);
    choose();
    return !WaitForWindowReport(log_, mark, "hidden", "^$", 20000, alive).empty();
  };
  // March from the page box at the bottom left, three steps down from "Deckblatt"; the
  // red (Sundays and holidays) on screen once no settings are shown.
  auto showMarch = [&] {
    EXPECT_TRUE(chooseFromList(180, 977, [&] { Keys("Down Down Down Return"); })) << kv::test::ReadFile(log_);
  };
  // The middle of the pixels of `match` in `area` of a fresh screen picture.
  auto findOnScreen = [&](const std::string& name, const QRect& area, auto match) -> std::optional<QPoint> {
    GrabScreen(x_->Display(), picture(name));
    const QImage shot = QImage(QString::fromStdString(picture(name).string())).convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = std::max(0, area.top()); y <= std::min(area.bottom(), shot.height() - 1); ++y)
      for (int x = std::max(0, area.left()); x <= std::min(area.right(), shot.width() - 1); ++x)
        if (match(shot.pixel(x, y))) box |= QRect(x, y, 1, 1);
    if (box.isEmpty()) return std::nullopt;
    return box.center();
  };
  const auto selected = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 110 && qBlue(c) - qRed(c) > 80; };
  // The birthday's day number: the day type's orange.
  auto orangeIn = [&](const std::string& name) {
    const QImage shot = QImage(QString::fromStdString(picture(name).string())).convertToFormat(QImage::Format_RGB32);
    int orange = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb c = shot.pixel(x, y);
        if (qRed(c) > 190 && qGreen(c) > 80 && qGreen(c) < 150 && qBlue(c) < 60) ++orange;
      }
    return orange;
  };
  // The count once two pictures in a row agree on one above `above` (or the last one seen
  // after half a minute). The settings are gone and the input before was handled (the
  // program reported it "idle", its drawing done): the screen shows the month drawn anew.
  auto redIn = [&](const std::string& name, int above = -1) {
    EXPECT_TRUE(WindowClosed("^Einstellungen$", 10000)) << "the settings stay open";
    int red = -1;
    for (const auto since = std::chrono::steady_clock::now();;) {
      const int last = red;
      GrabScreen(x_->Display(), picture(name));
      const QImage shot =
          QImage(QString::fromStdString(picture(name).string())).convertToFormat(QImage::Format_RGB32);
      red = 0;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
          if (qRed(shot.pixel(x, y)) > 180 && qGreen(shot.pixel(x, y)) < 90 && qBlue(shot.pixel(x, y)) < 90) ++red;
      if ((red > above && red == last) || ElapsedMs(since) > 30000) return red;
    }
  };
  ASSERT_TRUE(start()) << kv::test::ReadFile(dir_ / "kolvane.txt") << kv::test::ReadFile(log_);
  showMarch();
  const int sundays = redIn("1-march-bw", 20);
  EXPECT_GT(sundays, 20) << "no red Sundays";

  // "Einstellungen" > "Einstellungen": the program settings.
  size_t mark = TextMark(log_);
  ClickAt(544, 22);
  ASSERT_FALSE(WaitForNewWindowExposed(log_, mark, "^$", 20000, alive).empty()) << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  ClickAt(549, 56);
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "idle", "^Einstellungen$", 60000, alive).empty())
      << kv::test::ReadFile(log_);
  const auto sheet = WindowOf("^Einstellungen$");
  ASSERT_TRUE(sheet) << kv::test::ReadFile(log_);
  // In project editing the sheet opens on "Projekt-Modus": its tab "Kalender" (after "Twain",
  // "Benutzeroberfläche" and "Projekt-Modus").
  ClickAt(sheet->x() + 381, sheet->y() + 23);
  GrabScreen(x_->Display(), picture("2-settings"));
  // "Gebiet:", its third entry "Berlin".
  ASSERT_TRUE(chooseFromList(sheet->x() + 193, sheet->y() + 149, [&] { ClickAt(sheet->x() + 102, sheet->y() + 173); }))
      << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), picture("3-berlin"));
  const int orangeBefore = orangeIn("1-march-bw");

  // "Neu": the proposed name typed over, a day of March chosen in the calendar of the
  // start cell, "Geburtstag" from the list of the type cell.
  ClickAt(sheet->x() + 63, sheet->y() + 348);
  Keys("ctrl+a");
  Type("Omas Geburtstag");
  Keys("Return");
  const QRect holidayList(sheet->x() + 36, sheet->y() + 195, 390, 134);
  const auto newRow = findOnScreen("6-new-holiday", holidayList, selected);
  ASSERT_TRUE(newRow) << "the new holiday is not selected";
  ClickAt(sheet->x() + 169, newRow->y());  // "Ab"
  // The calendar starts on today's day in 2025: to 12 March 2025 by keys, then a click.
  const int month = QDate::currentDate().month();
  std::string keys;
  for (int m = month; m > 3; --m) keys += " Prior";
  for (int m = month; m < 3; ++m) keys += " Next";
  keys += " Home";
  for (int day = 1; day < 12; ++day) keys += " Right";
  Keys(keys);
  const auto day = findOnScreen("7-calendar", QRect(sheet->x() + 134, holidayList.top(), 220, holidayList.height()),
                                selected);
  ASSERT_TRUE(day) << "no chosen day in the calendar";
  ClickAt(day->x(), day->y());
  ClickAt(sheet->x() + 369, newRow->y());  // "Tages-Art"
  Keys("G Tab");
  GrabScreen(x_->Display(), picture("8-birthday"));
  // "OK" closes the sheet.
  mark = TextMark(log_);
  ClickAt(sheet->x() + 318, sheet->y() + 400);
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Einstellungen$", 30000, alive).empty())
      << "OK did not close the settings\n" << kv::test::ReadFile(log_);
  EXPECT_GT(redIn("4-march-berlin", sundays + 10), sundays + 10) << "8 March is not drawn as a holiday";
  EXPECT_GT(orangeIn("4-march-berlin"), orangeBefore + 10) << "12 March is not drawn as a birthday";

  ::kill(pid_, SIGTERM);
  ASSERT_TRUE(WaitExit(pid_, kPrintStartTimeoutMs).has_value()) << "the program did not end";
  pid_ = -1;
  {
    kv::SettingsStore settings(registry);
    uint32_t region = 0, year = 0;
    EXPECT_TRUE(settings.GetInt(kv::Hive::CurrentUser, calendarKey, "CurrentRegion", region));
    EXPECT_TRUE(settings.GetInt(kv::Hive::CurrentUser, calendarKey, "CurrentYear", year));
    EXPECT_EQ(region, 3u);
    EXPECT_EQ(year, 2025u);
  }
  EXPECT_TRUE(fs::exists(dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008" / "holiday.dat"));
  EXPECT_EQ(kv::test::ReadFile(kv::test::BinDir() / "holiday.dat"), shippedHolidays);
  EXPECT_EQ(kv::test::ReadFile(kv::test::BinDir() / "holiday_types.dat"), shippedTypes);
  ASSERT_TRUE(start()) << kv::test::ReadFile(log_);
  showMarch();
  EXPECT_GT(redIn("5-march-again", sundays + 10), sundays + 10) << "Berlin did not hold";
  EXPECT_GT(orangeIn("5-march-again"), orangeBefore + 10) << "the birthday did not hold";
}

// A user keeps their data and an occasion with two guests in "Meine Daten" while a letter
// with the fields "Ort" and "T_Vorname" is open: the letter printed shows the new town,
// and "Seriendruck" prints one letter per guest, each with the guest's first name.
TEST_F(AppPrintProcess, MeineDatenGiveTheLetterItsTownAndSeriendruckPrintsOneLetterPerGuest) {
  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("tesseract"))
    GTEST_SKIP() << "pdftoppm and tesseract are needed";
  constexpr int kTownField = 6, kGuestFirstNameField = 48;
  {
    kv::test::ShippedTypes shipped;
    CKVCategory* a4 = nullptr;
    for (CKVCategory* category : shipped.Categories())
      if (category->GetName() == "Briefbogen A4") a4 = category;
    ASSERT_NE(a4, nullptr) << "the data are staged by the build target kv_data";
    std::unique_ptr<CXmlProject> letter = a4->CreateProject();
    CXmlSheet* side = letter->GetCurrentSheet();
    for (const auto& [field, top] : {std::pair{kTownField, 300}, std::pair{kGuestFirstNameField, 800}}) {
      auto shown = std::make_unique<CDrawUserData>(CRect(200, top, 1900, top + 300), field);
      shown->SetFontHeight(-150);
      shown->SetTextColor(RGB(0, 0, 0));
      side->AddObject(std::move(shown), true);
    }
    ASSERT_TRUE(letter->SaveAs((dir_ / "Brief.kvp").string(), false, false));
  }
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  auto picture = [&](const std::string& name) { return artefacts / ("user-data-print-" + name + ".png"); };
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", (dir_ / "Brief.kvp").string()}, Environment(env_),
               dir_ / "kolvane.txt");
  ASSERT_TRUE(WaitForText(log_, "Start-up: main window shown", kPrintStartTimeoutMs, alive))
      << kv::test::ReadFile(dir_ / "kolvane.txt");
  const auto main = WindowOf("^Brief - Kolvane Lunavel 2008$");
  ASSERT_TRUE(main);
  MoveToolWindowsAside();
  GrabScreen(x_->Display(), picture("1-letter"));

  // "Einstellungen", "Meine Daten": first name, last name and town typed.
  ClickAt(main->x() + 544, main->y() + 20);
  GrabScreen(x_->Display(), picture("2-menu"));
  size_t mark = TextMark(log_);
  ClickAt(main->x() + 544, main->y() + 82);
  // Without a user yet, a hint asks for the data first; it takes the keys once active.
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", 30000, alive).empty())
      << kv::test::ReadFile(log_);
  PressKeys(x_->Display(), "Return");
  const auto users = WindowOf("^Benutzereinstellungen$", 30000);
  ASSERT_TRUE(users) << kv::test::ReadFile(log_);
  // A click into a field, then the text (the keys follow the click to the field).
  auto typeInto = [&](const QRect& window, int x, int y, const std::string& text) {
    ClickAt(window.x() + x, window.y() + y);
    TypeText(x_->Display(), text);
  };
  typeInto(*users, 184, 71, "Anna");
  typeInto(*users, 184, 89, "Berg");
  typeInto(*users, 184, 197, "Kiel");
  GrabScreen(x_->Display(), picture("3-user"));
  // "Anlass": an occasion saved, then two guests on "Personendaten".
  ClickAt(users->x() + 301, users->y() + 402);
  const auto occasions = WindowOf("^Anlass - Verwaltung$", 20000);
  ASSERT_TRUE(occasions) << kv::test::ReadFile(log_);
  typeInto(*occasions, 335, 48, "Sommerfest");
  typeInto(*occasions, 335, 72, "01.07.2027");
  ClickAt(occasions->x() + 142, occasions->y() + 320);  // "Speichern"
  ClickAt(occasions->x() + 298, occasions->y() + 24);   // "Personendaten"
  for (const auto& [first, last] : {std::pair{"Jonas", "Kurz"}, std::pair{"Lena", "Wolf"}}) {
    ClickAt(occasions->x() + 52, occasions->y() + 320);  // "Neu"
    typeInto(*occasions, 256, 69, first);
    typeInto(*occasions, 256, 89, last);
    ClickAt(occasions->x() + 142, occasions->y() + 320);
  }
  GrabScreen(x_->Display(), picture("4-guests"));
  ClickAt(occasions->x() + 352, occasions->y() + 320);  // "Schließen"
  // "Schließen" of the user settings asks whether to save: "Ja", once the question is active.
  mark = TextMark(log_);
  ClickAt(users->x() + 515, users->y() + 402);
  const std::string question = WaitForWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", 20000, alive);
  ASSERT_FALSE(question.empty()) << kv::test::ReadFile(log_);
  ASSERT_LT(ShownWindowRect(x_->Display(), question).width(), 800) << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), picture("5-question"));
  PressKeys(x_->Display(), "Return");
  ASSERT_TRUE(WindowClosed("^Benutzereinstellungen$")) << "the user settings stay open";
  GrabScreen(x_->Display(), picture("6-letter-with-town"));

  // "Drucken..." to the PDF target: the letter shows the town.
  auto print = [&](bool serial, const fs::path& file) {
    ClickAt(main->x() + 272, main->y() + 20);
    ClickAt(main->x() + 292, main->y() + 308);
    ASSERT_TRUE(WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, alive)) << kv::test::ReadFile(log_);
    const auto dialog = WindowOf("^Drucken\\.\\.\\.$");
    ASSERT_TRUE(dialog);
    // The PDF target, then "Seriendruck".
    ASSERT_TRUE(ChoosePdfTarget(x_->Display(), dialog->topLeft(), picture(serial ? "8-serial" : "7-single")))
        << "the printer list stays open";
    if (serial) ClickAt(dialog->x() + 670, dialog->y() + 371);
    GrabScreen(x_->Display(), picture(serial ? "8-serial" : "7-single"));
    const size_t saving = TextMark(log_);
    ClickAt(dialog->x() + 652, dialog->y() + 540);  // "Drucken"
    // The save dialog takes the keys once it is active.
    ASSERT_FALSE(WaitForWindowReport(log_, saving, "activated", "^Speichern unter$", 60000, alive).empty())
        << kv::test::ReadFile(log_);
    GrabScreen(x_->Display(), picture(serial ? "8-serial-save" : "7-single-save"));
    AnswerActiveFileDialog(x_->Display(), file);
    const bool written = WaitForFile(file);
    GrabScreen(x_->Display(), picture(serial ? "8-serial-printed" : "7-single-printed"));
    ASSERT_TRUE(written) << kv::test::ReadFile(log_);
  };
  // The words on a printed page, read back by text recognition (the fields are printed
  // as pictures).
  auto pageText = [this](const fs::path& pdf, int page) {
    const fs::path picture = dir_ / ("seite" + std::to_string(page));
    kv::test::Tool("pdftoppm -png -singlefile -r 60 -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                   kv::test::Quote(pdf) + " " + kv::test::Quote(picture));
    return kv::test::RunCommand("tesseract " + kv::test::Quote(picture.string() + ".png") + " - 2>/dev/null");
  };
  const fs::path single = dir_ / "Brief.pdf";
  print(false, single);
  EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(single)), "Pages"), "1");
  EXPECT_NE(pageText(single, 1).find("Kiel"), std::string::npos) << pageText(single, 1);

  // "Seriendruck": a letter per guest.
  const fs::path serial = dir_ / "Serienbrief.pdf";
  print(true, serial);
  ASSERT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(serial)), "Pages"), "2");
  EXPECT_NE(pageText(serial, 1).find("Jonas"), std::string::npos) << pageText(serial, 1);
  EXPECT_NE(pageText(serial, 2).find("Lena"), std::string::npos) << pageText(serial, 2);
}

}  // namespace

// ---- paper formats and page mapping from the print dialog -----------------------------------

// A user prints round CD labels on the PDF target: "Druck-Format" opens the editor of the
// product's paper formats, a larger top margin and OK move the labels down in the print
// dialog's preview and stay for the next print dialog; "Seiten zuordnen" shows the
// printer's mapping of another paper-format name, another paper picked there and OK.
TEST_F(AppPrintProcess, DruckFormatMovesTheLabelsAndSeitenZuordnenTakesAnotherPaper) {
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    settings.SetInt(kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\PageMapping\\Printer PDF Driver"),
                    "Postkarte", 9);
  }
  kv::test::ShippedTypes shipped;
  CKVCategory* cd = nullptr;
  for (CKVCategory* category : shipped.Categories())
    if (category->GetName() == "CD-Etikett rund") cd = category;
  ASSERT_NE(cd, nullptr) << "the data are staged by the build target kv_data";
  std::unique_ptr<CXmlProject> project = cd->CreateProject();
  auto rect = std::make_unique<CDrawRect>(CRect(0, 0, 1170, 1170));
  rect->SetFill(true);
  rect->SetFillColor(kPrintFill);
  rect->SetBorderWidth(0);
  project->GetCurrentSheet()->AddObject(std::move(rect), true);
  const fs::path file = dir_ / "Etikett.kvp";
  ASSERT_TRUE(project->SaveAs(file.string(), false, false));
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", file.string()}, Environment(env_), dir_ / "kolvane.txt");
  auto alive = [this] { return ::kill(pid_, 0) == 0; };
  ASSERT_TRUE(WaitForText(log_, "Start-up: main window shown", kPrintStartTimeoutMs, alive))
      << kv::test::ReadFile(dir_ / "kolvane.txt");
  ASSERT_FALSE(WaitForColourOnScreen(x_->Display(), artefacts / "paper-project.png", qRgb(0x21, 0xB4, 0x5C), 30000)
                   .isEmpty());
  const auto main = WindowOf("^Etikett - Kolvane Lunavel 2008$");
  ASSERT_TRUE(main);
  // The labels' box in the preview (dialog units 12, 32, 297 x 240 at 1.5 pixels each).
  auto labelsIn = [&](const QRect& dialog, const std::string& picture) {
    return ColourBox(artefacts / picture, qRgb(0x21, 0xB4, 0x5C),
                       QRect(dialog.x() + 18, dialog.y() + 48, 446, 360));
  };
  // Whether the X server shows a window titled `name` within `timeoutMs`: a title that the
  // program changes reaches the X server as the program flushes its requests, and the log
  // tells no change of a title.
  auto titled = [&](const std::string& name, int timeoutMs) {
    const std::string search = "search --onlyvisible --name '" + name + "'";
    for (const auto begin = std::chrono::steady_clock::now(); ElapsedMs(begin) < timeoutMs; ::usleep(50000))
      if (Xdo(search).find_first_of("0123456789") != std::string::npos) return true;
    return false;
  };
  // "Datei", "Drucken...", the PDF target chosen; answers the dialog's place.
  auto openPrintDialog = [&](const std::string& picture) -> std::optional<QRect> {
    ClickAt(main->x() + 272, main->y() + 20);
    ClickAt(main->x() + 292, main->y() + 308);
    if (!WaitForText(log_, "Print dialog: launched.", kPrintStartTimeoutMs, alive)) return std::nullopt;
    const auto dialog = WindowOf("^Drucken\\.\\.\\.$");
    if (!dialog) return std::nullopt;
    if (!ChoosePdfTarget(x_->Display(), dialog->topLeft(), artefacts / picture)) return std::nullopt;
    // The preview of the PDF target's paper, drawn once the list closed.
    if (!WaitForScreen(x_->Display(), artefacts / picture, [&] { return !labelsIn(*dialog, picture).isEmpty(); }))
      return std::nullopt;
    return dialog;
  };
  auto dialog = openPrintDialog("paper-dialog.png");
  ASSERT_TRUE(dialog) << kv::test::ReadFile(log_);
  const QRect before = labelsIn(*dialog, "paper-dialog.png");
  ASSERT_FALSE(before.isEmpty());

  ClickAt(dialog->x() + 721, dialog->y() + 270);  // "Druck-Format"
  const auto editor = WindowOf("^Papierformat 1 von 1$");
  ASSERT_TRUE(editor) << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), artefacts / "paper-editor.png");
  ClickAt(editor->x() + 213, editor->y() + 247);  // "2. Rand oben"
  Keys("ctrl+a");
  Type("600");  // tenths of a millimetre, the program's first unit
  GrabScreen(x_->Display(), artefacts / "paper-editor-changed.png");
  // "Import" appends the formats of a spreadsheet; "<< Anfang" goes back to the edited one.
  const fs::path sheet = dir_ / "formate.xls";
  fs::copy_file(kv::test::Fixtures() / "papierformate.xls", sheet);
  ClickAt(editor->x() + 648, editor->y() + 346);  // "Import"
  const auto import = WindowOf("^Papierformat Import-Dialog$");
  ASSERT_TRUE(import) << kv::test::ReadFile(log_);
  ClickAt(import->x() + 285, import->y() + 19);  // "XLS Quell-Datei"
  TypeText(x_->Display(), sheet.string());
  GrabScreen(x_->Display(), artefacts / "paper-import.png");
  ClickAt(import->x() + 354, import->y() + 273);  // "Importieren"
  EXPECT_TRUE(titled("^Papierformat 2 von 4$", 10000));
  GrabScreen(x_->Display(), artefacts / "paper-import-done.png");
  ClickAt(import->x() + 444, import->y() + 273);  // "Schließen"
  EXPECT_TRUE(WindowClosed("^Papierformat Import-Dialog$"));
  ClickAt(editor->x() + 58, editor->y() + 393);  // "<< Anfang"
  ASSERT_TRUE(titled("^Papierformat 1 von 4$", 10000));
  ClickAt(editor->x() + 573, editor->y() + 436);  // "OK"
  // The preview drawn anew with the labels lower.
  QRect after;
  WaitForScreen(x_->Display(), artefacts / "paper-dialog-moved.png", [&] {
    after = labelsIn(*dialog, "paper-dialog-moved.png");
    return !after.isEmpty() && after.top() > before.top() + 10;
  });
  ASSERT_FALSE(after.isEmpty());
  EXPECT_GT(after.top(), before.top() + 10);
  // The user's copy of the print file holds the new margin (6 cm).
  fs::path written;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home"))
    if (entry.path().filename() == "CD-Etikett.txt") written = entry.path();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(kv::test::ReadFile(written).rfind("CD-Etikett;Standard;;A4;Hoch;1;2;6;4.65;", 0), 0u)
      << kv::test::ReadFile(written);

  // The next print dialog reads it: the labels stand as low as before "Abbrechen".
  ClickAt(dialog->x() + 748, dialog->y() + 540);  // "Abbrechen"
  ASSERT_TRUE(WindowClosed("^Drucken\\.\\.\\.$")) << "\"Abbrechen\" left the print dialog open";
  dialog = openPrintDialog("paper-dialog-again.png");
  ASSERT_TRUE(dialog);
  EXPECT_NEAR(labelsIn(*dialog, "paper-dialog-again.png").top(), after.top(), 2);

  // "Seiten zuordnen": the printer's mapping of "Postkarte" on A4; the next paper picked.
  ClickAt(dialog->x() + 720, dialog->y() + 109);
  const auto mapping = WindowOf("^Drucker Papierformat-Einstellungen$");
  ASSERT_TRUE(mapping) << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), artefacts / "paper-mapping.png");
  // The first row has the focus: a click on its paper opens the printer's papers.
  ClickAt(mapping->x() + 240, mapping->y() + 82);
  GrabScreen(x_->Display(), artefacts / "paper-mapping-list.png");
  Keys("Down Return");
  GrabScreen(x_->Display(), artefacts / "paper-mapping-picked.png");
  ASSERT_TRUE(WindowOf("^Drucker Papierformat-Einstellungen$", 2000));  // Return was the list's
  ClickAt(mapping->x() + 135, mapping->y() + 318);  // "OK"
  EXPECT_TRUE(WindowClosed("^Drucker Papierformat-Einstellungen$"));
  EXPECT_TRUE(WindowOf("^Drucken\\.\\.\\.$", 2000));
  GrabScreen(x_->Display(), artefacts / "paper-dialog-mapped.png");
}
