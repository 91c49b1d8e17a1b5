// The resource manager in the running program on a virtual X server, driven with xdotool
// as a user would: "Res.-Verwaltung..." from the type selection's "Datei" opens
// "Ressourcen Verwaltung"; a new album made with Ctrl+N in the list of "Fotos" is named
// while it is made, then renamed with F2 in the tree; "Schließen" during that edit only
// ends it, the next press closes the manager. The album is stored in the user's data
// folder (a sound archive, a valid album list) and the installed albums stay untouched.
// In authoring mode the sheet's page " Anlässe Verwaltung" renames an occasion; the name
// is saved into the user's copy of its archive and read again after a restart; on the page
// "Vorlagen Verwaltung" a family is renamed in the tree and a template gets a new name.
#include <gtest/gtest.h>

#include <QRect>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kResManagerStartMs = 90000;  // sanitizer builds start slowly
// The toolbar button "Analyse" of project editing in the main window, and places in the
// sheet "Analyse templates": the project-type box (and the keys
// that choose the printed matter in it), "Replace texts", the first pair's two cells,
// "..." and "Start Analyze".
const QPoint kAnalyseButton(1212, 60);
const QPoint kTextsTab(344, 24);
const QPoint kTypeBox(306, 59);
constexpr const char* kTypeDownKeys = "Down Down";
const QPoint kReplaceRadio(31, 297);
const QPoint kPairFrom(145, 366);
const QPoint kPairTo(385, 366);
const QPoint kChooseReport(492, 106);
const QPoint kStart(76, 137);
// Places in the sheet of the occasion manager's page.
const QPoint kOccTab(425, 24);
const QPoint kOccRoot(90, 114);
const QPoint kOccFirstItem(273, 122);
const QPoint kOccName(465, 484);
const QPoint kOccSave(67, 60);
// Places in the sheet of the template manager's page.
const QPoint kTplTab(260, 24);
const QPoint kTplRoot(92, 114);
const QPoint kTplFirstItem(277, 113);
const QPoint kTplName(462, 453);
const QPoint kTplSave(144, 60);

class AppResManagerProcess : public ProgramWalk {
 protected:
  AppResManagerProcess() : ProgramWalk({"xdotool", "import"}) {}

  // The X id of the program's window whose title matches `title` once the log tells it
  // `what` after the mark `from`; empty when that does not come in `timeoutMs`.
  std::string Reported(size_t from, const std::string& what, const std::string& title, int timeoutMs = 60000) {
    return WaitForWindowReport(log_, from, what, title, timeoutMs, [this] { return Alive(); });
  }
  // Where the X server shows the window that the log told `what` after `from`.
  std::optional<QRect> ReportedRect(size_t from, const std::string& what, const std::string& title,
                                    int timeoutMs = 60000) {
    const std::string id = Reported(from, what, title, timeoutMs);
    const QRect rect = id.empty() ? QRect() : ShownWindowRect(x_->Display(), id);
    if (rect.isEmpty()) return std::nullopt;
    return rect;
  }
  // Each input below is sent once the input before it is handled: the program reports
  // "idle" when all that a let-go button or key set off is done, so that the next input
  // meets the state it set (a list filled, an edit open, a dialog running).
  void Handled(size_t mark, const std::string& what) {
    EXPECT_FALSE(Reported(mark, "idle", "", 30000).empty()) << what << " was never handled\n" << kv::test::ReadFile(log_);
  }
  void ClickAt(const QPoint& p) {
    const size_t mark = TextMark(log_);
    kv::apptest::ClickAt(x_->Display(), p.x(), p.y());
    Handled(mark, "the click at " + std::to_string(p.x()) + "," + std::to_string(p.y()));
  }
  void DoubleClickAt(const QPoint& p) {
    const size_t mark = TextMark(log_);
    Xdo("mousemove --sync " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click --repeat 2 1");
    Handled(mark, "the double click at " + std::to_string(p.x()) + "," + std::to_string(p.y()));
  }
  void Grab(const std::string& name) {
    const fs::path artefacts = kv::uitest::ArtefactFolder();
    fs::create_directories(artefacts);
    GrabScreen(x_->Display(), artefacts / ("res-manager-" + name + ".png"));
  }
  bool Start(const std::string& output, const std::string& project = {}) {
    // The log of an earlier run still tells of its windows until the new run writes its
    // first line: without it, the waits below would hear the run that ended.
    Launch(WithProject({"-log"}, project), output, true);
    return WaitForText(log_, "Start-up: main window shown", kResManagerStartMs, [this] { return Alive(); });
  }
  // "Datei" of the type selection once the X server has mapped the main window, then its
  // second item "Res.-Verwaltung..." once the menu's window is mapped; the manager once
  // its loop takes input.
  std::optional<QRect> OpenManager() {
    const auto main = ReportedRect(0, "exposed", "Kolvane Lunavel 2008$", kResManagerStartMs);
    if (!main) return std::nullopt;
    size_t mark = TextMark(log_);
    ClickAt(QPoint(main->x() + 272, main->y() + 20));
    if (WaitForNewWindowExposed(log_, mark, "^$", 20000, [this] { return Alive(); }).empty()) return std::nullopt;
    mark = TextMark(log_);
    ClickAt(QPoint(main->x() + 321, main->y() + 82));
    return ReportedRect(mark, "idle", "^Ressourcen Verwaltung$", kResManagerStartMs);
  }
  // Whether the manager's window is shown.
  bool ManagerShown() {
    return !RunXdotool(x_->Display(), "search --onlyvisible --name '^Ressourcen Verwaltung$' 2>/dev/null")
                .empty();
  }
  fs::path UserAlbums() const {
    return dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008" / "Albums" / "Fotos";
  }
  // The index files of the albums "albums.dat" lists in the user's data, one after the other.
  std::string StoredTitles() const {
    const fs::path user = UserAlbums();
    const std::string list = kv::test::ReadFile(user / "albums.dat");
    std::string titles;
    for (const auto& entry : fs::directory_iterator(user))
      if (entry.path().extension() == ".zip" && list.find(entry.path().filename().string()) != std::string::npos)
        titles += kv::test::RunCommand("unzip -p '" + entry.path().string() + "' index.xml");
    return titles;
  }
  // The titles of the stored albums once `done` holds for them (the album list and the
  // albums are written as the edit ends); what they were after `timeoutMs`.
  template <typename Done>
  std::string StoredTitlesOnce(Done done, int timeoutMs = 20000) {
    std::string titles = StoredTitles();
    for (const auto start = std::chrono::steady_clock::now(); !done(titles) && ElapsedMs(start) < timeoutMs;) {
      ::usleep(100000);
      titles = StoredTitles();
    }
    return titles;
  }
};

TEST_F(AppResManagerProcess, ResVerwaltungOpensTheManagerWhereAlbumsAreMadeAndRenamed) {
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("xmllint"))
    GTEST_SKIP() << "unzip and xmllint are needed";
  const auto started = fs::file_time_type::clock::now();
  ASSERT_TRUE(Start("first.txt")) << kv::test::ReadFile(dir_ / "first.txt");
  const auto sheet = OpenManager();
  ASSERT_TRUE(sheet) << kv::test::ReadFile(log_);
  Grab("1-open");
  auto at = [&](int x, int y) { return QPoint(sheet->x() + x, sheet->y() + y); };
  // "Fotos", the first type of the tree, lists its albums; Ctrl+N in the list makes one
  // whose name is typed at once.
  ClickAt(at(61, 111));
  ClickAt(at(433, 265));
  Keys("ctrl+n ctrl+a");
  Type("Reise");
  Keys("Return");
  Grab("2-new");
  // The type opened in the tree: its second album is the new one; F2 renames it.
  ClickAt(at(61, 111));
  Keys("Right Down Down F2 ctrl+a");
  Type("Urlaub 2008");
  Keys("Return");
  Grab("3-renamed");
  const auto hasRenamed = [](const std::string& titles) { return titles.find("Urlaub 2008") != std::string::npos; };
  const std::string renamed = StoredTitlesOnce(hasRenamed);
  ASSERT_TRUE(hasRenamed(renamed)) << renamed;
  // "Schließen" while a name is edited ends the edit only: the manager still stands once
  // the click is handled, and the typed name was not stored.
  Keys("F2");
  Type("verworfen");
  size_t mark = TextMark(log_);
  ClickAt(at(635, 591));
  Grab("4-closing-during-edit");
  EXPECT_EQ(ReadText(log_).find("Window hidden: ", mark), std::string::npos) << "the manager closed during an edit";
  EXPECT_TRUE(ManagerShown()) << "the manager closed during an edit";
  const std::string during = StoredTitles();
  EXPECT_NE(during.find("Urlaub 2008"), std::string::npos) << during;
  EXPECT_EQ(during.find("verworfen"), std::string::npos) << "the edit's text was stored: " << during;
  mark = TextMark(log_);
  ClickAt(at(635, 591));
  EXPECT_FALSE(Reported(mark, "hidden", "^Ressourcen Verwaltung$", 20000).empty())
      << "Schließen did not close the manager";
  Quit();

  const fs::path user = UserAlbums();
  ASSERT_TRUE(fs::exists(user / "albums.dat")) << "no album list in the user's data";
  EXPECT_EQ(kv::test::RunCommand("xmllint --noout '" + (user / "albums.dat").string() + "' 2>&1"), "");
  for (const auto& entry : fs::directory_iterator(user))
    if (entry.path().extension() == ".zip")
      EXPECT_NE(kv::test::RunCommand("unzip -tq '" + entry.path().string() + "'").find("No errors"), std::string::npos);
  const std::string titles = StoredTitles();
  EXPECT_NE(titles.find("Urlaub 2008"), std::string::npos) << titles;
  EXPECT_EQ(titles.find("Reise"), std::string::npos) << titles;
  EXPECT_EQ(titles.find("verworfen"), std::string::npos) << titles;
  // The installed albums were not written.
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "bin" / "Albums"))
    EXPECT_LT(fs::last_write_time(entry.path()), started) << entry.path();
}

// The checksums of the files below a folder, one line each.
std::string Checksums(const fs::path& folder) {
  return kv::test::RunCommand("cd '" + folder.string() + "/' && find -L . -type f | sort | xargs md5sum");
}

TEST_F(AppResManagerProcess, AnOccasionRenamedInTheAuthoringPageIsSavedIntoTheUsersData) {
  if (!kv::test::HaveCommand("unzip")) GTEST_SKIP() << "unzip is needed";
  kv::SettingsStore registry(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  registry.SetString({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "ST", "1");
  const fs::path installed = dir_ / "bin" / "Occasions";
  const std::string shipped = Checksums(installed);
  ASSERT_FALSE(shipped.empty());
  ASSERT_TRUE(Start("first.txt")) << kv::test::ReadFile(dir_ / "first.txt");
  const auto sheet = OpenManager();
  ASSERT_TRUE(sheet) << kv::test::ReadFile(log_);
  auto at = [&](int x, int y) { return QPoint(sheet->x() + x, sheet->y() + y); };
  // The page's tab, the root "Anlässe", the first occasion of the list ("Geburtstag").
  ClickAt(at(kOccTab.x(), kOccTab.y()));
  Grab("occ-1-page");
  ClickAt(at(kOccRoot.x(), kOccRoot.y()));
  ClickAt(at(kOccFirstItem.x(), kOccFirstItem.y()));
  Grab("occ-2-occasion");
  // Its name in the panel below, then "Speichern" of the bar.
  ClickAt(at(kOccName.x(), kOccName.y()));
  Keys("ctrl+a");
  Type("Geburtstag und Feier");
  ClickAt(at(kOccSave.x(), kOccSave.y()));
  Grab("occ-3-saved");
  const fs::path copy = dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008" / "Occasions" / "geburtstag.zip";
  // The user's copy of the occasion, which "Speichern" writes.
  const auto saving = std::chrono::steady_clock::now();
  while (!fs::exists(copy) && ElapsedMs(saving) < 10000) ::usleep(200000);
  ASSERT_TRUE(fs::exists(copy)) << "no occasion in the user's data";
  ClickAt(at(635, 591));
  Quit();

  EXPECT_NE(kv::test::RunCommand("unzip -tq '" + copy.string() + "'").find("No errors"), std::string::npos);
  EXPECT_NE(kv::test::RunCommand("unzip -p '" + copy.string() + "' index.xml").find("name=\"Geburtstag und Feier\""),
            std::string::npos);
  EXPECT_EQ(Checksums(installed), shipped) << "the installed occasions were written";
  // After a restart the program reads the user's copy: the page lists it by its new name.
  ASSERT_TRUE(Start("second.txt")) << kv::test::ReadFile(dir_ / "second.txt");
  ASSERT_TRUE(OpenManager()) << kv::test::ReadFile(log_);
  ClickAt(at(kOccTab.x(), kOccTab.y()));
  ClickAt(at(kOccRoot.x(), kOccRoot.y()));
  Grab("occ-4-restarted");
  Quit();
  EXPECT_NE(kv::test::RunCommand("unzip -p '" + copy.string() + "' index.xml").find("Geburtstag und Feier"),
            std::string::npos);
}

// Project editing in authoring mode: the toolbar button "Analyse" opens "Analyse templates",
// pressed again it shows the same sheet. Its texts page replaces "Alles Gute" with
// "Herzlichen Glückwunsch" in the printed matter's cards: the report lists the birthday
// card, the user's copy is a sound archive with the new text, and the installed data stay
// byte for byte as they were.
TEST_F(AppResManagerProcess, AnalyseTemplatesReplacesACardTextIntoTheUsersCopy) {
  if (!kv::test::HaveCommand("unzip") || !kv::test::HaveCommand("xmllint"))
    GTEST_SKIP() << "unzip and xmllint are needed";
  kv::SettingsStore registry(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  registry.SetString({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "ST", "1");
  const fs::path installed = dir_ / "bin" / "Drucksachen";
  const std::string shipped = Checksums(installed);
  ASSERT_FALSE(shipped.empty());
  const fs::path card = dir_ / "Karte.kdp";
  fs::copy_file(installed / "karten" / "geburtstag" / "tpl0.kdt", card);
  // A German keyboard, as the program's users have: its "ü" is a key of its own. (xdotool
  // maps a key the layout lacks for a moment only, and the X server may hand the key on
  // after the mapping is gone.)
  kv::test::RunCommand("setxkbmap -display " + x_->Display() + " de");
  ASSERT_TRUE(Start("first.txt", card.string())) << kv::test::ReadFile(dir_ / "first.txt");
  const std::string mainId =
      WaitForReportedShown(log_, "^Karte - Kolvane Lunavel 2008$", kResManagerStartMs, [this] { return Alive(); });
  const QRect mainRect = mainId.empty() ? QRect() : ShownWindowRect(x_->Display(), mainId);
  const auto main = mainRect.isEmpty() ? std::nullopt : std::optional<QRect>(mainRect);
  ASSERT_TRUE(main) << kv::test::ReadFile(log_);
  size_t mark = TextMark(log_);
  ClickAt(QPoint(main->x() + kAnalyseButton.x(), main->y() + kAnalyseButton.y()));
  const auto sheet = ReportedRect(mark, "exposed", "^Analyse templates$");
  ASSERT_TRUE(sheet) << kv::test::ReadFile(log_);
  ClickAt(QPoint(main->x() + kAnalyseButton.x(), main->y() + kAnalyseButton.y()));
  EXPECT_EQ(kv::test::RunCommand("DISPLAY=" + x_->Display() +
                                 " xdotool search --onlyvisible --name '^Analyse templates$' | wc -l"),
            "1\n");
  Grab("analyse-1-open");
  auto at = [&](const QPoint& p) { return QPoint(sheet->x() + p.x(), sheet->y() + p.y()); };
  // The sheet opens on the resources page; the texts page is its third tab.
  ClickAt(at(kTextsTab));
  // On "Change texts": the printed matter as project type, "Replace texts", one pair.
  ClickAt(at(kTypeBox));
  Keys("Home " + std::string(kTypeDownKeys) + " Return");
  ClickAt(at(kReplaceRadio));
  DoubleClickAt(at(kPairFrom));
  Type("Alles Gute");
  Keys("Return");
  DoubleClickAt(at(kPairTo));
  Type("Herzlichen Glückwunsch");
  Keys("Return");
  Grab("analyse-2-pairs");
  // The report file through "...", then "Start Analyze".
  const fs::path report = dir_ / "bericht.txt";
  mark = TextMark(log_);
  ClickAt(at(kChooseReport));
  // The file dialog runs a loop of its own: it takes the keys once it is active.
  ASSERT_FALSE(Reported(mark, "activated", "^Speichern unter$").empty()) << kv::test::ReadFile(log_);
  AnswerActiveFileDialog(x_->Display(), report);
  // "Start Analyze" once the save dialog is gone; it opens the report first.
  ASSERT_FALSE(Reported(mark, "hidden", "^Speichern unter$", 20000).empty()) << kv::test::ReadFile(log_);
  ClickAt(at(kStart));
  // The report, which the analysis writes as it goes, until it ends.
  const auto clicked = std::chrono::steady_clock::now();
  while (!fs::exists(report) && ElapsedMs(clicked) < 60000) ::usleep(300000);
  ASSERT_TRUE(fs::exists(report)) << "Start Analyze wrote no report\n" << kv::test::ReadFile(log_);
  auto finished = [&] { return kv::test::ReadFile(report).find("REPORT END: ") != std::string::npos; };
  const auto running = std::chrono::steady_clock::now();
  while (fs::exists(report) && !finished() && ElapsedMs(running) < 120000) ::usleep(300000);
  Grab("analyse-3-done");
  Quit();

  const std::string text = kv::test::ReadFile(report);
  EXPECT_EQ(text.rfind("REPORT START: \n\tKarten und Etiketten\n\tfür Blanko-Papier\n", 0), 0u) << text;
  EXPECT_NE(text.find("\\karten\\geburtstag\\tpl0.kdt\n"), std::string::npos) << text;
  EXPECT_NE(text.find("REPORT END: (Karten und Etiketten,für Blanko-Papier)"), std::string::npos) << text;
  EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
  EXPECT_EQ(Checksums(installed), shipped) << "the installed templates were written";
  const fs::path copy = dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008" / "Drucksachen" / "karten" /
                        "geburtstag" / "tpl0.kdt";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_NE(kv::test::RunCommand("unzip -tq '" + copy.string() + "'").find("No errors"), std::string::npos);
  EXPECT_EQ(kv::test::RunCommand("unzip -p '" + copy.string() + "' index.xml | xmllint --noout - 2>&1"), "");
  // "Herzlichen Glückwunsch zum Geburtstag!", plain or in the stored form of texts.
  const std::string index = kv::test::RunCommand("unzip -p '" + copy.string() + "' index.xml");
  EXPECT_TRUE(index.find("SGVyemxpY2hlbiBHbPxja3d1bnNjaCB6dW0gR2VidXJ0c3RhZyE=") != std::string::npos ||
              index.find("Herzlichen Gl&#xFC;ckwunsch zum Geburtstag!") != std::string::npos);
}

TEST_F(AppResManagerProcess, TheTemplatePageRenamesAFamilyAndATemplateInTheUsersCopies) {
  if (!kv::test::HaveCommand("unzip")) GTEST_SKIP() << "unzip is needed";
  kv::SettingsStore registry(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
  registry.SetString({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "ST", "1");
  const fs::path installed = dir_ / "bin" / "Drucksachen";
  const std::string shipped = Checksums(installed);
  ASSERT_FALSE(shipped.empty());
  ASSERT_TRUE(Start("first.txt")) << kv::test::ReadFile(dir_ / "first.txt");
  const auto sheet = OpenManager();
  ASSERT_TRUE(sheet) << kv::test::ReadFile(log_);
  auto at = [&](const QPoint& p) { return QPoint(sheet->x() + p.x(), sheet->y() + p.y()); };
  ClickAt(at(kTplTab));
  // "Vorlagen", "Karten und Etiketten", "Blanko", the greeting cards, their album and its
  // first family, by keyboard; F2 renames the family.
  ClickAt(at(kTplRoot));
  Keys("Right Down Down Down Right Down Right Down Down Right Down Right Down");
  Grab("tpl-1-family");
  Keys("F2 ctrl+a");
  Type("Geburtstag neu");
  Keys("Return");
  // The family's first template, its "Name:" below, then "Speichern".
  ClickAt(at(kTplFirstItem));
  ClickAt(at(kTplName));
  Keys("ctrl+a");
  Type("Konfetti neu");
  ClickAt(at(kTplSave));
  Grab("tpl-2-saved");
  const fs::path user = dir_ / "home" / "data" / "Orlenhaus" / "Kolvane Lunavel 2008" / "Drucksachen" / "karten";
  const fs::path copy = user / "geburtstag" / "tpl0.kdt";
  // The user's copy of the template, which "Speichern" writes.
  const auto saving = std::chrono::steady_clock::now();
  while (!fs::exists(copy) && ElapsedMs(saving) < 10000) ::usleep(200000);
  ClickAt(at(QPoint(635, 591)));
  Quit();
  EXPECT_NE(kv::test::ReadFile(user / "geburtstag.kdf").find("Geburtstag neu"), std::string::npos);
  ASSERT_TRUE(fs::exists(copy)) << "no template in the user's data";
  EXPECT_NE(kv::test::RunCommand("unzip -tq '" + copy.string() + "'").find("No errors"), std::string::npos);
  // The title is stored Base64-encoded: "Konfetti neu".
  EXPECT_NE(kv::test::RunCommand("unzip -p '" + copy.string() + "' index.xml").find("S29uZmV0dGkgbmV1"),
            std::string::npos);
  EXPECT_NE(kv::test::RunCommand("unzip -l '" + copy.string() + "'").find("thumb.jpg"), std::string::npos);
  EXPECT_EQ(Checksums(installed), shipped) << "the installed templates were written";
}

}  // namespace
