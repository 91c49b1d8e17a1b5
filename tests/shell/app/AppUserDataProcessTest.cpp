// The running program on a virtual X server asks a new user for their data: the first
// start shows the hint and "Benutzereinstellungen"; a last name typed and "Schließen"
// (saving when asked) stores the user, and the next start does not ask again. A text of
// a text album, found in the text sheet of the album pane, goes onto a card's side and is
// saved with it. "i" of the item pane shows the details of a photo and of a text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QPoint>

#include "albums/BackgroundItems.h"
#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawText.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/shell/support/ProgramWalkFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::apptest;

constexpr int kUserDataStartMs = 90000;  // sanitizer builds start slowly

class AppUserDataProcess : public ProgramWalk {
 protected:
  // The user has not answered the first start's question for their data yet.
  AppUserDataProcess() : ProgramWalk({"import", "xdotool"}, true) {}

  // The X id of the window of the program whose title matches `title` once the log tells
  // it `what` after the mark `from`; empty when that does not come in `timeoutMs`.
  std::string Reported(size_t from, const std::string& what, const std::string& title, int timeoutMs = 30000) {
    return WaitForWindowReport(log_, from, what, title, timeoutMs, [this] { return Alive(); });
  }
  void Grab(const std::string& name) {
    const fs::path artefacts = kv::uitest::ArtefactFolder();
    fs::create_directories(artefacts);
    GrabScreen(x_->Display(), artefacts / ("user-data-" + name + ".png"));
  }
  bool Start(const std::string& output, const std::string& project = {}) {
    Launch(WithProject({"-log"}, project), output);
    return WaitForText(log_, project.empty() ? "Start-up: main window shown" : "Edit template group: show group",
                       kUserDataStartMs, [this] { return Alive(); });
  }
  // A click, and the wait until the program reports it handled ("idle": all it set off is
  // done, a dialog it opened running), so that the next input meets the state it set.
  void ClickAt(QPoint at) {
    EXPECT_FALSE(ClickAndWaitIdle(x_->Display(), log_, at.x(), at.y(), 30000, [this] { return Alive(); }).empty())
        << "the click at " << at.x() << "," << at.y() << " was never handled\n" << kv::test::ReadFile(log_);
  }
};

TEST_F(AppUserDataProcess, TheFirstStartAsksForTheUsersDataAndTheNextDoesNot) {
  ASSERT_TRUE(Start("first.txt")) << kv::test::ReadFile(dir_ / "first.txt") << kv::test::ReadFile(log_);
  // The hint comes first (a message of the program's name), then the dialog; each takes
  // the keys once it is active.
  const std::string hint = Reported(0, "activated", "^Kolvane Lunavel 2008$");
  ASSERT_FALSE(hint.empty()) << "no hint on the first start\n" << kv::test::ReadFile(log_);
  Grab("1-hint");
  size_t mark = TextMark(log_);
  PressKeys(x_->Display(), "Return");
  const std::string dialog = Reported(mark, "activated", "^Benutzereinstellungen$");
  ASSERT_FALSE(dialog.empty()) << "no user settings on the first start\n" << kv::test::ReadFile(log_);
  // From the list of users: first name, last name.
  PressKeys(x_->Display(), "Tab");
  TypeText(x_->Display(), "Anna");
  PressKeys(x_->Display(), "Tab");
  TypeText(x_->Display(), "Berg");
  Grab("2-typed");
  // "Schließen" asks whether to save: yes.
  mark = TextMark(log_);
  PressKeys(x_->Display(), "Return");
  const std::string question = Reported(mark, "activated", "^Kolvane Lunavel 2008$", 20000);
  ASSERT_FALSE(question.empty()) << "no question whether to save\n" << kv::test::ReadFile(log_);
  Grab("3-question");
  PressKeys(x_->Display(), "Return");
  EXPECT_FALSE(Reported(mark, "hidden", "^Benutzereinstellungen$", 20000).empty()) << "the dialog stays open";
  Quit();

  // The user is stored and the question answered.
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    EXPECT_EQ(settings.GetProfileInt("Settings", "InitUserData", 0), 1);
  }
  bool stored = false;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home" / "data", ec))
    stored = stored || (entry.path().filename() == "users_2.dat" &&
                        kv::test::ReadFile(entry.path()).find("Berg") != std::string::npos);
  EXPECT_TRUE(stored) << "no users file with the user in the user's data folder";

  // The next start shows the main window without asking.
  // (The first start's question would come with the first round of the event loop, before
  // the main window handles a click: a click on an empty part of the main window is handled
  // with the main window active.)
  fs::remove(log_);
  ASSERT_TRUE(Start("second.txt")) << kv::test::ReadFile(log_);
  const std::string main = Reported(0, "exposed", "Kolvane Lunavel 2008$");
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(log_);
  const QRect shown = ShownWindowRect(x_->Display(), main);
  EXPECT_EQ(ClickAndWaitIdle(x_->Display(), log_, shown.center().x(), shown.center().y(), 30000, [this] { return Alive(); }),
            main)
      << kv::test::ReadFile(log_);
  Grab("4-next-start");
  EXPECT_EQ(kv::test::ReadFile(log_).find("\"Benutzereinstellungen\""), std::string::npos) << "the next start asks again";
}

TEST_F(AppUserDataProcess, ATextFoundInTheTextSheetGoesOntoTheSideAndIsSaved) {
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    settings.SetInt({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "InitUserData", 1);
  }
  kv::test::ShippedTypes shipped;
  const fs::path design = kv::test::BinDir() / "Drucksachen" / "karten" / "geburtstag" / "tpl0.kdt";
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  ASSERT_TRUE(CXmlProject::ReadFileHeader(design.string(), type, category) && category) << design;
  const fs::path project = dir_ / ("Karte." + category->GetPrjType()->GetProjectExtension());
  size_t textsBefore = 0;
  auto texts = [](const CXmlProject& card, const std::string& wanted) {
    size_t count = 0;
    for (const auto& object : card.GetPage(0)->GetSheet(0)->GetObjectList())
      if (auto* text = dynamic_cast<CDrawText*>(object.get())) {
        std::string plain;
        text->GetPlainText(plain);
        count += wanted.empty() || plain == wanted;
      }
    return count;
  };
  {
    std::unique_ptr<CXmlProject> card = category->CreateEmptyProject();
    ASSERT_TRUE(card->Load(design.string(), false, true));
    textsBefore = texts(*card, {});
    ASSERT_TRUE(card->SaveAs(project.string(), false, false));
  }
  ASSERT_TRUE(Start("texts.txt", project.string())) << kv::test::ReadFile(dir_ / "texts.txt") << kv::test::ReadFile(log_);
  const std::string main = WaitForReportedShown(log_, "^Karte - Kolvane Lunavel 2008$", 30000, [this] { return Alive(); });
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(log_);
  const QPoint origin = Origin(main);
  // The list of resource types scrolled down to "Textbausteine", then "Sprüche".
  for (int i = 0; i < 4; ++i) ClickAt(origin + QPoint(206, 251));
  ClickAt(origin + QPoint(60, 211));
  ClickAt(origin + QPoint(45, 321));
  Grab("5-texts");
  // "Text" opens the sheet; "herzlichen" searched in every album, the first hit taken.
  size_t mark = TextMark(log_);
  ClickAt(origin + QPoint(198, 941));
  const std::string sheet = Reported(mark, "exposed", "^Textbausteine$");
  ASSERT_FALSE(sheet.empty()) << "\"Text\" opens no text sheet\n" << kv::test::ReadFile(log_);
  const QPoint at = Origin(sheet);
  ClickAt(at + QPoint(252, 73));
  TypeText(x_->Display(), "herzlichen");
  ClickAt(at + QPoint(555, 73));
  Grab("6-found");
  ClickAt(at + QPoint(442, 540));
  EXPECT_FALSE(Reported(mark, "hidden", "^Textbausteine$", 10000).empty()) << "the text sheet stays open";
  Grab("7-inserted");
  // "Speichern" asks for a name; its dialog takes the keys once it is active.
  mark = TextMark(log_);
  ClickAt(origin + QPoint(225, 62));
  ASSERT_FALSE(Reported(mark, "activated", "^Speichern unter$").empty()) << kv::test::ReadFile(log_);
  const fs::path named = dir_ / ("Meine Karte." + category->GetPrjType()->GetProjectExtension());
  AnswerActiveFileDialog(x_->Display(), named);
  const std::string wanted = "Herzlichen Glückwunsch zum Geburtstag!\r\nAlles Liebe, Gesundheit und viel Freude im neuen Lebensjahr.";
  // The card file, read until it holds the new text.
  bool saved = false;
  for (const auto begin = std::chrono::steady_clock::now(); !saved && ElapsedMs(begin) < 30000;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::unique_ptr<CXmlProject> card = category->CreateEmptyProject();
    saved = fs::exists(named) && card->Load(named.string(), false, true) && texts(*card, {}) == textsBefore + 1;
    if (saved) EXPECT_EQ(texts(*card, wanted), 1u) << "the saved side lacks the chosen text";
  }
  Grab("8-saved");
  EXPECT_TRUE(saved) << "the saved card has no new text\n" << kv::test::ReadFile(log_);
}

TEST_F(AppUserDataProcess, TheDetailsOfAnAlbumItemOpenFromTheItemPane) {
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    settings.SetInt({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "InitUserData", 1);
  }
  const fs::path project = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  ASSERT_TRUE(Start("details.txt", project.string())) << kv::test::ReadFile(dir_ / "details.txt");
  const std::string main = WaitForReportedShown(log_, "^Karte - Kolvane Lunavel 2008$", 30000, [this] { return Alive(); });
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(log_);
  const QPoint origin = Origin(main);
  Grab("d1-start");
  // The first item of the album shown, then "i".
  ClickAt(origin + QPoint(44, 500));
  Grab("d2-chosen");
  size_t mark = TextMark(log_);
  ClickAt(origin + QPoint(145, 941));
  const std::string details = Reported(mark, "exposed", "^(Detailinfo|Design Papier Info)$");
  Grab("d3-details");
  ASSERT_FALSE(details.empty()) << "\"i\" opens no details\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  ClickAt(Origin(details) + QPoint(345, 230));  // "OK"
  EXPECT_FALSE(Reported(mark, "hidden", "^(Detailinfo|Design Papier Info)$", 10000).empty())
      << "OK leaves the details open";
  // A text of "Sprüche" chosen in the list has its details too.
  for (int i = 0; i < 4; ++i) ClickAt(origin + QPoint(206, 251));
  ClickAt(origin + QPoint(60, 211));
  ClickAt(origin + QPoint(45, 321));
  ClickAt(origin + QPoint(60, 470));
  mark = TextMark(log_);
  ClickAt(origin + QPoint(145, 941));
  const std::string text = Reported(mark, "exposed", "^Detailinfo$");
  Grab("d4-text");
  ASSERT_FALSE(text.empty()) << "\"i\" opens no details of the text\n" << kv::test::ReadFile(log_);
  ClickAt(Origin(text) + QPoint(311, 175));  // "OK"
  Quit();
}

// A user who starts on design papers opens a letter whose side lies on the design paper
// "Karo": "Papierinfo" in the bar below it shows the paper's product facts.
TEST_F(AppUserDataProcess, PapierinfoShowsTheFactsOfTheSidesDesignPaper) {
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    settings.SetInt({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "InitUserData", 1);
    settings.SetInt({"Software", "Orlenhaus", "Kolvane Lunavel 2008", "Settings"}, "First_Category", 1);
  }
  const fs::path project = dir_ / "Karo.kvp";
  {
    kv::test::ShippedTypes shipped;
    CKVCategory* a4 = nullptr;
    for (CKVCategory* category : shipped.Categories())
      if (category->GetName() == "Briefbogen A4") a4 = category;
    ASSERT_NE(a4, nullptr);
    // The album manager writes the side's reference to its album item.
    CKVObjMgr albums(&kv::SettingsStore::Instance(), kv::test::BinDir() / "DefaultSettings.ini");
    kv::SetProductServices(&shipped);
    std::unique_ptr<CXmlProject> letter = a4->CreateProject();
    auto paper = std::make_unique<CDPBackgroundKVObj>();
    paper->SetUrl("\\bilder\\karo.bmp");
    paper->SetRelativePath(true);
    paper->SetTitle("Karo");
    letter->GetCurrentSheet()->SetBackground(std::make_unique<CDrawBackground>(std::move(paper)));
    ASSERT_TRUE(letter->SaveAs(project.string(), false, false));
  }
  ASSERT_NE(kv::test::ReadFile(project).size(), 0u);
  ASSERT_TRUE(Start("paper.txt", project.string())) << kv::test::ReadFile(dir_ / "paper.txt");
  const std::string main = WaitForReportedShown(log_, "^Karo - Kolvane Lunavel 2008$", 30000, [this] { return Alive(); });
  ASSERT_FALSE(main.empty()) << kv::test::ReadFile(log_);
  const QPoint origin = Origin(main);
  Grab("p1-letter");
  size_t mark = TextMark(log_);
  ClickAt(origin + QPoint(630, 978));  // "Papierinfo"
  // The facts take the keys once they are active.
  const std::string info = Reported(mark, "activated", "^Design Papier Info$");
  Grab("p2-info");
  ASSERT_FALSE(info.empty()) << "\"Papierinfo\" opens no facts\n" << kv::test::ReadFile(log_);
  mark = TextMark(log_);
  PressKeys(x_->Display(), "Escape");
  EXPECT_FALSE(Reported(mark, "hidden", "^Design Papier Info$", 10000).empty()) << "Escape leaves the facts open";
  Quit();
}

}  // namespace
