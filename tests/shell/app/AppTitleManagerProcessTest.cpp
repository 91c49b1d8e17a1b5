// The title manager of the running program on a virtual X server: own projects added,
// searched and opened, and a missing one shown.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ZipArchive.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "platform/ui/Dialog.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace title_manager_walk {

class AppTitleManagerProcess : public EditorWalk {};

// Opens `file` through the open dialog `id`: whether the dialog went away.
bool OpenThroughFileDialog(const std::string& display, const std::string& id, const fs::path& file) {
  AnswerFileDialogOf(display, id, file);
  for (int i = 0; i < 300 && !WindowGone(display, id); ++i) ::usleep(50000);
  return WindowGone(display, id);
}

// A product type 4 (whose projects the title manager serves) over the data of the shipped
// cards, put into the user's data folder; its project extension, or empty.
std::string AddTitleType(const fs::path& userData) {
  kv::ZipReader cards(kv::test::BinDir() / "Types" / "Drucksachen.zip");
  std::vector<kv::ZipEntryData> entries;
  for (const std::string& name : cards.EntryNames()) {
    std::string bytes;
    if (!cards.ReadEntry(name, bytes, uint64_t{1} << 24)) return {};
    if (name == "index.xml") {
      bytes = std::regex_replace(bytes, std::regex("id=\"1\""), "id=\"4\"");
      bytes = std::regex_replace(bytes, std::regex("tpl_ext=\"kdt\" prj_ext=\"kdp\" tpl_family_ext=\"kdf\""),
                                 "tpl_ext=\"kct\" prj_ext=\"kcp\" tpl_family_ext=\"kcf\"");
      bytes = std::regex_replace(bytes, std::regex("name=\"[^\"]*\""), "name=\"CD-Etiketten\"");
    }
    entries.push_back({name, bytes});
  }
  fs::create_directories(userData / "Types");
  return kv::WriteZipArchive(userData / "Types" / "CD.zip", entries) ? "kcp" : "";
}

// A project of type 4 at `path`: its first side shows `word` and a square of `colour`.
bool SaveTitleProject(const fs::path& path, const std::string& word, QRgb colour) {
  kv::test::ShippedTypes shipped;
  CPrjType* cards = shipped.FindPrjType(1);
  if (!cards || cards->GetCategories(true).GetCount() == 0) return false;
  std::unique_ptr<CXmlProject> made = cards->GetCategories(true).GetAt(0)->CreateProject();
  CXmlSheet* sheet = made ? made->GetCurrentSheet() : nullptr;
  if (!sheet) return false;
  const CSize size = sheet->GetSize();
  auto square = std::make_unique<CDrawRect>(CRect(size.cx / 4, size.cy / 3, size.cx * 3 / 4, size.cy * 2 / 3));
  square->SetFill(true);
  square->SetFillColor(RGB(qRed(colour), qGreen(colour), qBlue(colour)));
  square->SetBorderWidth(0);
  auto text = std::make_unique<CDrawText>(CRect(100, 100, size.cx - 100, 400), word);
  if (!sheet->AddObject(std::move(square), true) || !sheet->AddObject(std::move(text), true)) return false;
  if (!made->SaveAs(path.string(), false, false)) return false;
  // The same file as a project of type 4.
  kv::ZipReader saved(path);
  std::vector<kv::ZipEntryData> entries;
  for (const std::string& name : saved.EntryNames()) {
    std::string bytes;
    if (!saved.ReadEntry(name, bytes, uint64_t{1} << 24)) return false;
    if (name == "index.xml") bytes = std::regex_replace(bytes, std::regex("<project_type id=\"1\""), "<project_type id=\"4\"");
    entries.push_back({name, bytes});
  }
  return kv::WriteZipArchive(path, entries);
}

// Two own projects added through "Titel-Verwaltung" of project editing: the first shows
// in the empty filtered list as soon as it is added, "Alle anzeigen" lists both, a word of
// the second finds it and shows its first page, "Bearbeiten" opens it. After the first
// file is deleted, the next start lists it as missing.
TEST_F(AppTitleManagerProcess, TheTitleManagerAddsSearchesAndOpensOwnProjectsAndShowsAMissingOne) {
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  const auto button = EditToolbarButton(790);
  ASSERT_TRUE(button) << "no button 790 in the upper toolbar of project editing";
  const fs::path userData = dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008";
  const std::string extension = AddTitleType(userData);
  ASSERT_FALSE(extension.empty());
  const QRgb firstColour = qRgb(0xC8, 0x2A, 0x91), secondColour = qRgb(0x1E, 0x9B, 0xD2);
  // The projects have no titles: the list names them by their file names.
  const fs::path own = fs::path("/tmp") / ("kv-tm-" + std::to_string(::getpid()));
  fs::create_directories(own);
  struct Cleanup {
    fs::path folder;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } cleanup{own};
  const fs::path first = own / ("Sonne." + extension), second = own / ("Winter." + extension);
  ASSERT_TRUE(SaveTitleProject(first, "Sonnenblume", firstColour)) << "the data are staged by the build target kv_data";
  ASSERT_TRUE(SaveTitleProject(second, "Winterwald", secondColour));
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto shot = [&](const std::string& name) { return artefacts / ("title-manager-" + name + ".png"); };
  auto shown = [](const QRect& box) { return box.width() > 20 && box.height() > 20; };
  const CSize units = kv::DialogBaseUnits("MS Shell Dlg", 8);
  // The middle of a control of the title manager, given in dialog units.
  auto control = [&](const QRect& dialog, const CRect& du) {
    const CRect r = kv::MapDialogUnits(du, units);
    return dialog.topLeft() + QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  const CRect addButton(7, 162, 67, 176), showAll(145, 164, 215, 174), searchText(7, 179, 215, 191),
      editButton(340, 178, 398, 192);

  // The title manager takes clicks once its loop runs and the X server has mapped it.
  size_t opening = 0;
  auto openTitleManager = [&](pid_t pid, const QPoint& origin, const std::string& step) {
    opening = TextMark(log_);
    ClickAt(display, origin + *button);
    std::string id = WaitForReport(pid, opening, "idle", "^Titel Verwaltung$", 20000);
    if (!id.empty() && !WaitForReportOf(pid, opening, "exposed", id, 20000)) id.clear();
    if (id.empty()) ADD_FAILURE() << "no title manager after " << step << "\n" << kv::test::ReadFile(log_);
    return id;
  };

  pid_t pid = Start({"-log", first.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  ASSERT_TRUE(shown(WaitForColourBox(display, shot("0-editor"), firstColour, shown, 30000)));
  std::string dialog = openTitleManager(pid, QPoint(window->x, window->y), "the first start");
  ASSERT_FALSE(dialog.empty());
  auto rect = WindowRect(display, dialog);
  ASSERT_TRUE(rect);
  std::map<std::string, QPoint> words;
  auto listed = [&](const std::string& name) {
    return std::any_of(words.begin(), words.end(), [&](const auto& w) { return w.first.find(name) != std::string::npos; });
  };
  // The words of the dialog once it shows all of `wanted` (as parts of words). The selected
  // row is light on dark, which the reader misses: it reads an inverted copy as well. The
  // selection's blue is about half grey, so at the usual threshold its letters melt into
  // blots; in the inverted copy a low threshold turns the bar white and leaves the letters
  // thin and black. The list's rows are read as a column of lines: as sparse text a short
  // file name in the selection bar goes unread.
  auto waitForListed = [&](const std::string& step, const std::vector<std::string>& wanted) {
    WaitForScreen(display, shot(step), [&] {
      words = ReadScreenWords(shot(step), *rect);
      QImage inverted(QString::fromStdString(shot(step).string()));
      inverted.invertPixels();
      const fs::path negative = shot(step + "-inverted");
      if (inverted.save(QString::fromStdString(negative.string())))
        for (const auto& word : ReadScreenWords(negative, *rect, 30, "--psm 4")) words.insert(word);
      return std::all_of(wanted.begin(), wanted.end(), listed);
    });
  };
  for (const fs::path& file : {first, second}) {
    // The path is typed once the program reports the file dialog active (it has the keyboard).
    const size_t mark = TextMark(log_);
    ClickAt(display, control(*rect, addButton));
    const std::string files =
        WaitForWindowReport(log_, mark, "activated", "^Öffnen$", 20000, [pid] { return ::kill(pid, 0) == 0; });
    ASSERT_FALSE(files.empty()) << "\"Hinzufügen...\" shows no file dialog\n" << kv::test::ReadFile(log_);
    const size_t answered = TextMark(log_);
    EXPECT_TRUE(OpenThroughFileDialog(display, files, file)) << "the open dialog does not take " << file;
    if (file == first) {
      // The list was filtered and empty: the added project shows at once, chosen, when
      // the title manager is active again.
      ASSERT_TRUE(WaitForReportOf(pid, answered, "activated", dialog)) << kv::test::ReadFile(log_);
      waitForListed("0-added", {"Sonne"});
      EXPECT_TRUE(listed("Sonne")) << "the added project is not listed until \"Alle anzeigen\"";
    }
  }
  // The newest entry comes first in the stored list (a wait for the file the program writes).
  std::string list;
  for (int i = 0; i < 200 && (list = kv::test::ReadFile(userData / "prjmgr.dat")).find("Winter") == std::string::npos; ++i)
    ::usleep(50000);
  EXPECT_LT(list.find("Winter." + extension), list.find("Sonne." + extension)) << list;

  ClickAt(display, control(*rect, showAll));
  waitForListed("1-all", {"Sonne", "Winter"});
  EXPECT_TRUE(listed("Sonne")) << "\"Alle anzeigen\" lists the first project" << kv::test::ReadFile(log_);
  EXPECT_TRUE(listed("Winter")) << "\"Alle anzeigen\" lists the second project";

  // A word on the second project's page finds it; its first page shows beside the list.
  ClickAt(display, control(*rect, searchText));
  RunXdotool(display, "type --delay 20 'wald'");
  RunXdotool(display, "key Return");
  const QRect preview =
      WaitForColourBox(display, shot("2-found"), secondColour, [&](const QRect& box) { return rect->contains(box); }, 20000);
  EXPECT_TRUE(rect->contains(preview)) << "the found project's page is not shown";

  size_t mark = TextMark(log_);
  ClickAt(display, control(*rect, editButton));
  EXPECT_TRUE(WaitForReportOf(pid, mark, "hidden", dialog, 10000)) << "\"Bearbeiten\" leaves the title manager open";
  // The editor shows the square far larger than the preview did.
  auto opened = [&](const QRect& box) { return box.width() > preview.width() + 20; };
  EXPECT_TRUE(opened(WaitForColourBox(display, shot("3-opened"), secondColour, opened, 30000)))
      << "\"Bearbeiten\" does not open the found project";
  ::kill(pid, SIGTERM);
  auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);

  // The first file is gone: the next start lists it without project.
  fs::remove(first);
  fs::remove(log_);
  pid = Start({"-log", second.string()}, "kolvane-2.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  ASSERT_TRUE(shown(WaitForColourBox(display, shot("4-editor"), secondColour, shown, 30000)));
  dialog = openTitleManager(pid, QPoint(window->x, window->y), "the second start");
  ASSERT_FALSE(dialog.empty());
  rect = WindowRect(display, dialog);
  ASSERT_TRUE(rect);
  ClickAt(display, control(*rect, showAll));
  // "Datei nicht gefunden!" under "Projekt-Typ" (the column may cut its end).
  waitForListed("5-missing", {"Sonne", "nicht"});
  EXPECT_TRUE(listed("nicht")) << "the deleted file is not shown as missing";
  EXPECT_TRUE(listed("Sonne"));
  // Escape once the program reports the title manager active (it has the keyboard).
  ASSERT_TRUE(WaitForReportOf(pid, opening, "activated", dialog)) << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForReportOf(pid, mark, "hidden", dialog, 10000)) << "Escape leaves the title manager open";
  ::kill(pid, SIGTERM);
  code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

}  // namespace title_manager_walk
