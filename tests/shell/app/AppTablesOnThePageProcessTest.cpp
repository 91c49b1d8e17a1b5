// Tables that fill themselves from what the user gives them stay on their page, as a user
// makes and prints them on a virtual X server: a crossword drawn over most of an A4 page
// and given eight words, a folder list of a folder with 200 sub-folders on a CD cover, and
// rows added to a table near the page's bottom. Each is printed to the PDF target and the
// paper is read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "tables/DrawTable.h"
#include "tables/DrawTablePropertiesDlg.h"
#include "shell/sheets/DrawCrosswordsPropertySheet.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/PrintWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;
using kv::printwalk::kPrintFill;
using kv::printwalk::kPrintStartTimeoutMs;
using kv::printwalk::WaitForColourOnScreen;

// The words tesseract reads in the part `part` of a picture (all of it when empty), each
// with the number of times it is read: the part made grey, enlarged to `percent`, its light
// text on dark made dark on light when `negate`.
std::map<std::string, int> ReadWords(const fs::path& picture, bool negate, const QRect& part = {}, int percent = 200) {
  const fs::path prepared = picture.parent_path() / (picture.stem().string() + "-ocr.png");
  const std::string crop = part.isEmpty() ? "" : "-crop " + std::to_string(part.width()) + "x" +
                                                     std::to_string(part.height()) + "+" + std::to_string(part.x()) +
                                                     "+" + std::to_string(part.y()) + " +repage ";
  kv::test::RunCommand("convert " + kv::test::Quote(picture) + " " + crop + "-colorspace Gray " +
                       (negate ? "-negate " : "") + "-resize " + std::to_string(percent) + "% -threshold 55% " +
                       kv::test::Quote(prepared) + " 2>/dev/null");
  // One thread: tesseract's parallel threads crawl where the test programs share the cores.
  std::istringstream text(kv::test::RunCommand("OMP_THREAD_LIMIT=1 timeout 120 tesseract " +
                                               kv::test::Quote(prepared) + " - -l deu --psm 11 2>/dev/null"));
  std::map<std::string, int> words;
  for (std::string word; text >> word;) {
    while (!word.empty() && std::string(":;,.").find(word.back()) != std::string::npos) word.pop_back();
    if (!word.empty()) ++words[word];
  }
  return words;
}

class AppTablesOnThePageProcess : public kv::printwalk::AppPrintProcess {
 protected:
  // The program started on `project`, whose side shows the green marker at `marker`; the
  // main window (titled after the project) and a point of the side on the screen.
  void StartOn(const fs::path& project, const CRect& marker) {
    artefacts_ = kv::uitest::ArtefactFolder();
    fs::create_directories(artefacts_);
    pid_ = Spawn({(dir_ / "bin" / "kolvane").string(), "-log", project.string()}, Environment(env_),
                 dir_ / "kolvane.txt");
    ASSERT_TRUE(WaitForText(log_, "Start-up: main window shown", kPrintStartTimeoutMs, Alive()))
        << kv::test::ReadFile(dir_ / "kolvane.txt");
    main_ = WindowOf("^" + project.stem().string() + " - Kolvane Lunavel 2008$");
    ASSERT_TRUE(main_) << kv::test::ReadFile(log_);
    MoveToolWindowsAside();
    const QRect box = WaitForColourOnScreen(x_->Display(), Step("1-side"), qRgb(0x21, 0xB4, 0x5C), 30000);
    ASSERT_FALSE(box.isEmpty()) << "the side is not shown";
    scale_ = box.width() / double(marker.Width());
    origin_ = box.topLeft() - QPoint(int(marker.left * scale_), int(marker.top * scale_));
  }
  std::function<bool()> Alive() {
    return [this] { return ::kill(pid_, 0) == 0; };
  }
  fs::path Step(const std::string& name) const { return artefacts_ / (prefix_ + name + ".png"); }
  QPoint OnScreen(int x, int y) const { return origin_ + QPoint(int(x * scale_ + 0.5), int(y * scale_ + 0.5)); }
  // A drag with the draw tool whose button stands at (`bx`, `by`) in the draw-tool window
  // over the page's part `part`; the log's length before the drag.
  size_t DrawWith(int bx, int by, const CRect& part) {
    const std::optional<QRect> tools = ToolWindow();
    EXPECT_TRUE(tools) << "no draw-tool window";
    if (!tools) return 0;
    ClickAt(tools->x() + bx, tools->y() + by);
    const QPoint from = OnScreen(part.left, part.top), to = OnScreen(part.right, part.bottom);
    std::string drag = "mousemove --sync " + std::to_string(from.x()) + " " + std::to_string(from.y()) + " mousedown 1";
    for (int i = 1; i <= 4; ++i)
      drag += " mousemove --sync " + std::to_string(from.x() + (to.x() - from.x()) * i / 4) + " " +
              std::to_string(from.y() + (to.y() - from.y()) * i / 4);
    const size_t mark = TextMark(log_);
    Xdo(drag + " mouseup 1");
    return mark;
  }
  // The window titled `title` that the log tells ready for input after `from`, and active.
  std::string ReadyWindow(size_t from, const std::string& title) {
    const std::string id = WaitForWindowReport(log_, from, "idle", title, 30000, Alive());
    EXPECT_FALSE(id.empty()) << "no window " << title << "\n" << kv::test::ReadFile(log_);
    if (id.empty()) return id;
    EXPECT_TRUE(WaitForReportOfWindow(log_, from, "activated", id, 30000, Alive())) << title << " is not active";
    return id;
  }
  // The centre on the screen of the control of the window `id` whose class and id match
  // `kind` and whose text matches `text`, as the log tells it after `from`.
  std::optional<QPoint> Control(size_t from, const std::string& id, const std::string& text, const std::string& kind) {
    const auto control = WaitForControlReport(log_, from, id, kind, text, 30000, Alive());
    const auto rect = control ? ScreenRectOf(x_->Display(), *control) : std::nullopt;
    if (!rect) return std::nullopt;
    return rect->center();
  }
  std::optional<QRect> ControlRect(size_t from, const std::string& id, const std::string& text,
                                   const std::string& kind) {
    const auto control = WaitForControlReport(log_, from, id, kind, text, 30000, Alive());
    return control ? ScreenRectOf(x_->Display(), *control) : std::nullopt;
  }
  // "Drucken..." of project editing's file menu to the PDF target into `pdf`; with
  // `placeholders` the question whether to print them too comes first. The printout's
  // only page as a picture of `dpi`.
  QImage PrintToPdf(const fs::path& pdf, bool placeholders, int dpi = 150) {
    const size_t asked = TextMark(log_);
    ClickAt(main_->x() + 272, main_->y() + 20);   // "Datei"
    ClickAt(main_->x() + 292, main_->y() + 308);  // "Drucken..."
    if (placeholders) AnswerPlaceholderQuestion(asked, Step("7-placeholders"));
    PrintToThePdfTarget(pdf, Step("8-print-dialog"));
    if (!WaitForFile(pdf)) {
      ADD_FAILURE() << "nothing printed\n" << kv::test::ReadFile(log_);
      return {};
    }
    EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(pdf)), "Pages"), "1");
    const fs::path stem = Step("9-printed").replace_extension();
    kv::test::Tool("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " " + kv::test::Quote(pdf) + " " +
                   kv::test::Quote(stem));
    return QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
  }
  // A one-sided A4 letter sheet with the green marker and, when given, `object` on it,
  // saved as `name` in the project type's own extension.
  fs::path SaveLetter(const std::string& name, const CRect& marker, std::unique_ptr<CDrawObj> object = nullptr) {
    kv::test::ShippedTypes shipped;
    CKVCategory* a4 = nullptr;
    for (CKVCategory* category : shipped.Categories())
      if (category->GetName() == "Briefbogen A4") a4 = category;
    EXPECT_NE(a4, nullptr) << "the data are staged by the build target kv_data";
    if (!a4) return {};
    std::unique_ptr<CXmlProject> project = a4->CreateProject();
    CXmlSheet* side = project->GetCurrentSheet();
    auto rect = std::make_unique<CDrawRect>(marker);
    rect->SetFill(true);
    rect->SetFillColor(kPrintFill);
    rect->SetBorderWidth(0);
    side->AddObject(std::move(rect), true);
    if (object) side->AddObject(std::move(object), true);
    const fs::path file = dir_ / (name + "." + a4->GetPrjType()->GetProjectExtension());
    return project->SaveAs(file.string(), false, false) ? file : fs::path();
  }

  fs::path artefacts_;
  std::string prefix_;
  std::optional<QRect> main_;
  double scale_ = 1;
  QPoint origin_;
};

// Drawn with the crossword tool over most of an A4 page, a crossword keeps room for its
// questions in its frame: eight answers and their questions typed into its sheet, OK, and
// the printout holds the grid (its black squares) and every question.
TEST_F(AppTablesOnThePageProcess, ACrosswordDrawnOverMostOfThePagePrintsItsGridAndEveryQuestion) {
  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("tesseract") || !kv::test::HaveCommand("convert"))
    GTEST_SKIP() << "pdftoppm, ImageMagick and tesseract are needed";
  prefix_ = "crossword-";
  const CRect marker(100, 60, 500, 200);
  const fs::path project = SaveLetter("Kreuzwort", marker);
  ASSERT_FALSE(project.empty());
  ASSERT_NO_FATAL_FAILURE(StartOn(project, marker));

  // The crossword tool, dragged from below the marker to near the page's bottom right.
  const size_t drawn = DrawWith(59 + 13, 143 + 13, CRect(150, 300, 1950, 2850));
  const std::string sheet = ReadyWindow(drawn, "^Titel-Liste$");
  ASSERT_FALSE(sheet.empty());
  const auto list = ControlRect(drawn, sheet, ".*", "SysListView32");
  const auto add = Control(drawn, sheet, "Hinzufügen", "BUTTON");
  const auto ok = Control(drawn, sheet, "OK", "BUTTON");
  ASSERT_TRUE(list && add && ok) << "the sheet lacks a control\n" << kv::test::ReadFile(log_);

  const struct {
    const char* answer;
    const char* question;
    const char* read;  // the word of the question looked for on paper
  } words[] = {
      {"RHEIN", "Strom bei Bonn", "Bonn"},         {"ELBE", "Fluss durch Dresden", "Dresden"},
      {"BERLIN", "Hauptstadt", "Hauptstadt"},      {"ROSE", "Blume mit Dornen", "Dornen"},
      {"ESEL", "Grautier", "Grautier"},            {"NEBEL", "Dunst am Morgen", "Morgen"},
      {"REGEN", "Wasser von oben", "Wasser"},      {"LEBER", "Organ im Bauch", "Bauch"},
  };
  // The word list holds the new crossword's one word; seven more rows.
  for (size_t i = 1; i < std::size(words); ++i) ClickAt(add->x(), add->y());
  // Where the rows are: the lines of ink of their numbers in the first column.
  GrabScreen(x_->Display(), Step("2-rows"));
  const QImage rowsShot = QImage(QString::fromStdString(Step("2-rows").string())).convertToFormat(QImage::Format_RGB32);
  std::vector<int> rows;
  bool inRow = false;
  int rowTop = 0;
  // Below the header, above the horizontal scroll bar.
  for (int y = list->top() + 22; y < list->bottom() - 20; ++y) {
    bool ink = false;
    for (int x = list->left() + 3; x < list->left() + 40 && !ink; ++x) ink = qGray(rowsShot.pixel(x, y)) < 110;
    if (ink && !inRow) rowTop = y;
    if (!ink && inRow) rows.push_back((rowTop + y) / 2);
    inRow = ink;
  }
  ASSERT_EQ(rows.size(), std::size(words)) << "the word list does not show eight rows";
  // Each answer and question typed into its cell (a click opens the cell's editor, Return
  // takes the text).
  for (size_t i = 0; i < std::size(words); ++i) {
    for (const auto& [x, text] : {std::pair{list->left() + 60, words[i].answer}, {list->left() + 210, words[i].question}}) {
      ClickAt(x, rows[i]);
      Keys("ctrl+a");
      Type(text);
      Keys("Return");
    }
  }
  GrabScreen(x_->Display(), Step("3-words"));
  // Every answer found its place in the grid: the line that names those that did not is
  // empty, as the log last told it.
  {
    const std::string said = kv::test::ReadFile(log_).substr(drawn);
    const std::regex unplaced("Control: 0x[0-9a-f]+ STATIC " + std::to_string(IDC_CROSSWORD_UNPLACED) +
                              " [-0-9,]+ \"([^\"\n]*)\"");
    std::string last;
    for (std::sregex_iterator it(said.begin(), said.end(), unplaced), end; it != end; ++it) last = (*it)[1];
    EXPECT_EQ(last, "") << "an answer found no place in the grid";
  }
  const size_t closing = TextMark(log_);
  ClickAt(ok->x(), ok->y());
  ASSERT_FALSE(WaitForWindowReport(log_, closing, "hidden", "^Titel-Liste$", 20000, Alive()).empty());
  GrabScreen(x_->Display(), Step("4-side"));

  const QImage page = PrintToPdf(dir_ / "Kreuzwort.pdf", false);
  ASSERT_FALSE(page.isNull());
  // The grid: its black squares in the frame's upper part.
  int black = 0;
  const double f = 150 / 254.0;
  for (int y = int(300 * f); y < int(1900 * f); ++y)
    for (int x = int(150 * f); x < int(1950 * f); ++x) black += qGray(page.pixel(x, y)) < 40;
  EXPECT_GT(black, 20000) << "the grid's black squares are not printed";
  const auto read = ReadWords(Step("9-printed"), false);
  EXPECT_GE(read.count("Horizontal") + read.count("Vertikal"), 2u) << "the question list's headings are not printed";
  for (const auto& word : words) EXPECT_TRUE(read.count(word.read)) << word.question << " is not printed";
}

// A folder list drawn on a shipped CD cover and filled from a folder with 200 sub-folders
// grows down to the cover's bottom and no further: the sheet's OK says how many entries do
// not fit, and the printout holds, in white on the cover's dark ground, every row the list
// keeps.
TEST_F(AppTablesOnThePageProcess, AFolderListOf200FoldersOnACdCoverPrintsTheRowsItKeepsAndSaysHowManyDoNotFit) {
  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("tesseract") || !kv::test::HaveCommand("convert"))
    GTEST_SKIP() << "pdftoppm, ImageMagick and tesseract are needed";
  prefix_ = "folderlist-";
  const fs::path data = dir_ / "Sicherung";
  for (int i = 1; i <= 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Ordner%03d", i);
    fs::create_directories(data / name);
  }
  // The first CD cover design, with the marker beside its photo.
  const CRect marker(20, 440, 140, 560);
  const fs::path design = kv::test::BinDir() / "CD" / "cd" / "cover" / "tpl0.kdt";
  fs::path project;
  {
    kv::test::ShippedTypes shipped;
    CPrjType* type = nullptr;
    CKVCategory* category = nullptr;
    ASSERT_TRUE(CXmlProject::ReadFileHeader(design.string(), type, category) && category) << design;
    std::unique_ptr<CXmlProject> cover = category->CreateEmptyProject();
    ASSERT_TRUE(cover->Load(design.string(), false, true));
    auto rect = std::make_unique<CDrawRect>(marker);
    rect->SetFill(true);
    rect->SetFillColor(kPrintFill);
    rect->SetBorderWidth(0);
    cover->GetPage(0)->GetSheet(0)->AddObject(std::move(rect), true);
    project = dir_ / ("Sicherung." + category->GetPrjType()->GetProjectExtension());
    ASSERT_TRUE(cover->SaveAs(project.string(), false, false));
  }
  ASSERT_NO_FATAL_FAILURE(StartOn(project, marker));

  // The folder-list tool over the right of the cover's dark lower part, beside the
  // design's own track titles; its sheet opens at once.
  const CRect frame(640, 460, 1180, 1100);
  const size_t drawn = DrawWith(59 + 13, 115 + 13, frame);
  const std::string sheet = ReadyWindow(drawn, "^Ordner-Liste$");
  ASSERT_FALSE(sheet.empty());
  const auto root = Control(drawn, sheet, "Root auswählen", "BUTTON");
  const auto ok = Control(drawn, sheet, "OK", "BUTTON");
  ASSERT_TRUE(root && ok) << "the sheet lacks a control\n" << kv::test::ReadFile(log_);
  const size_t choosing = TextMark(log_);
  ClickAt(root->x(), root->y());
  const std::string folder =
      WaitForWindowReport(log_, choosing, "activated", "^Wählen Sie bitte das Root-Verzeichnis", 20000, Alive());
  ASSERT_FALSE(folder.empty()) << "\"Root auswählen\" shows no folder dialog\n" << kv::test::ReadFile(log_);
  AnswerActiveFileDialog(x_->Display(), data);
  ASSERT_FALSE(WaitForWindowReport(log_, choosing, "hidden", "^Wählen Sie bitte das Root-Verzeichnis", 20000, Alive())
                   .empty());
  GrabScreen(x_->Display(), Step("2-scanned"));

  // OK: the list is laid out, and a message tells how many entries find no room.
  const size_t applying = TextMark(log_);
  ClickAt(ok->x(), ok->y());
  const std::string box = ReadyWindow(applying, "^Kolvane Lunavel 2008$");
  ASSERT_FALSE(box.empty()) << "no word about the entries that do not fit";
  const auto told = WaitForControlReport(log_, applying, box, "QLabel", "Von den 201 Einträgen der Ordner-Liste .*",
                                         20000, Alive());
  ASSERT_TRUE(told) << kv::test::ReadFile(log_);
  GrabScreen(x_->Display(), Step("3-message"));
  const std::string said = kv::test::ReadFile(log_).substr(applying);
  std::smatch number;
  ASSERT_TRUE(std::regex_search(said, number, std::regex("Ordner-Liste passen (\\d+) Einträge nicht mehr auf die Seite")))
      << said;
  const int left = std::stoi(number[1]);
  const int kept = 201 - left;
  EXPECT_GT(left, 100);
  EXPECT_GT(kept, 30);
  Keys("Return");
  ASSERT_FALSE(WaitForWindowReport(log_, applying, "hidden", "^Ordner-Liste$", 20000, Alive()).empty());

  // On paper: the root and the folders the list keeps, the last of them too, and none
  // after it; white on the dark cover, so read with the picture's light and dark swapped.
  const QImage page = PrintToPdf(dir_ / "Sicherung.pdf", true, 400);
  ASSERT_FALSE(page.isNull());
  // The cover on the paper: the box of what is not white; the list's part of it.
  QRect cover;
  for (int y = 0; y < page.height(); y += 2)
    for (int x = 0; x < page.width(); x += 2)
      if (qGray(page.pixel(x, y)) < 200) cover |= QRect(x, y, 1, 1);
  ASSERT_GT(cover.width(), 1000) << "no cover on the paper";
  const double f = cover.width() / 1200.0;
  const QRect listPart(cover.left() + int(frame.left * f), cover.top() + int(frame.top * f),
                       int((1200 - frame.left) * f), int((1200 - frame.top) * f));
  // Every row the list keeps, and no other, shows its yellow folder icon: the runs of rows
  // of pixels that hold the icons' yellow, one per row of the list.
  int icons = 0;
  bool inIcon = false;
  for (int y = listPart.top(); y < std::min(listPart.bottom(), page.height()); ++y) {
    bool yellow = false;
    for (int x = listPart.left(); x < listPart.right() && !yellow; ++x) {
      const QRgb c = page.pixel(x, y);
      yellow = qRed(c) > 200 && qGreen(c) > 140 && qBlue(c) < 120;
    }
    if (yellow && !inIcon) ++icons;
    inIcon = yellow;
  }
  EXPECT_EQ(icons, kept) << "the printout does not show the " << kept << " rows the list keeps";
  // The names read in white on the dark cover (light and dark swapped for the reading):
  // the root, the first folder and the last one the list keeps, one misread letter allowed
  // in the small print.
  const auto read = ReadWords(Step("9-printed"), true, listPart, 150);
  const auto readAs = [&](const std::string& wanted) {
    for (const auto& [word, times] : read)
      if (kv::test::EditDistance(word, wanted) <= 1) return true;
    return false;
  };
  const auto name = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "Ordner%03d", i);
    return std::string(text);
  };
  EXPECT_TRUE(readAs("Sicherung")) << "the root is not printed";
  EXPECT_TRUE(readAs(name(1))) << "the first folder is not printed";
  EXPECT_TRUE(readAs(name(kept - 1))) << "the last folder the list keeps is not printed";
  EXPECT_FALSE(read.count(name(kept))) << name(kept) << " was left out, yet printed";
}

// A table of three rows near the bottom of an A4 page: two rows added with "Hinzufügen"
// in its dialog make its rows lower, and the printout holds all five rows on the page.
TEST_F(AppTablesOnThePageProcess, RowsAddedToATableNearThePageBottomAreAllPrintedOnThePage) {
  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("tesseract") || !kv::test::HaveCommand("convert"))
    GTEST_SKIP() << "pdftoppm, ImageMagick and tesseract are needed";
  prefix_ = "table-rows-";
  const CRect marker(100, 60, 500, 200);
  auto table = std::make_unique<CDrawTable>(CRect(200, 2700, 1900, 2901), 3, 2);
  const char* const names[] = {"Anna", "Berta", "Clara"};
  for (int r = 0; r < 3; ++r) {
    table->GetContent()->GetCell(r, 0)->SetText(names[r]);
    table->GetContent()->GetCell(r, 1)->SetText(std::to_string(r + 1));
  }
  const fs::path project = SaveLetter("Gaeste", marker, std::move(table));
  ASSERT_FALSE(project.empty());
  ASSERT_NO_FATAL_FAILURE(StartOn(project, marker));

  // A double click on the table opens its dialog; "Hinzufügen" of the rows twice, OK.
  size_t mark = TextMark(log_);
  const QPoint cell = OnScreen(600, 2740);
  Xdo("mousemove --sync " + std::to_string(cell.x()) + " " + std::to_string(cell.y()) + " click --repeat 2 --delay 0 1");
  const std::string dialog = ReadyWindow(mark, "^Tabellen-Eigenschaften$");
  ASSERT_FALSE(dialog.empty());
  const auto add = Control(mark, dialog, "Hinzufügen", "BUTTON " + std::to_string(IDC_TABLE_ADD_ROW));
  const auto ok = Control(mark, dialog, "OK", "BUTTON");
  ASSERT_TRUE(add && ok) << "the dialog lacks a control\n" << kv::test::ReadFile(log_);
  ClickAt(add->x(), add->y());
  ClickAt(add->x(), add->y());
  GrabScreen(x_->Display(), Step("2-rows-added"));
  mark = TextMark(log_);
  ClickAt(ok->x(), ok->y());
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Tabellen-Eigenschaften$", 20000, Alive()).empty());

  const QImage page = PrintToPdf(dir_ / "Gaeste.pdf", false);
  ASSERT_FALSE(page.isNull());
  const auto read = ReadWords(Step("9-printed"), false);
  for (const char* name : names) EXPECT_TRUE(read.count(name)) << name << " is not printed";
  // The two new rows show the new cells' text in both their cells.
  const auto count = [&](const std::string& word) { return read.count(word) ? read.at(word) : 0; };
  EXPECT_EQ(count("eingeben"), 4) << "the new rows are not both printed whole";
}

}  // namespace
