// The running program on a virtual X server: the shipped birthday card signs with the name
// a user typed into "Meine Daten", umlauts and all, in the PDF the program writes of it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/PhotoCardSupport.h"
#include "tests/shell/support/ScreenWalkFixture.h"
#include "tests/shell/support/SkinPlaceSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace birthday_signature_walk {

using AppBirthdayCardSignatureProcess = ScreenWalk;

// On a German keyboard (its "ü" is a key of its own), a fresh user opens the shipped
// birthday card, types "Anna" and "Müller" into "Meine Daten" and keeps them; "PDF
// Datei..." writes the card: its inside, read back, signs "Anna Müller".
TEST_F(AppBirthdayCardSignatureProcess, TheCardSignsWithTheFirstAndLastNameTypedIntoMeineDaten) {
  if (!kv::test::HaveCommand("pdftoppm") || !kv::test::HaveCommand("tesseract") ||
      !kv::test::HaveCommand("setxkbmap") ||
      kv::test::RunCommand("tesseract --list-langs 2>&1").find("deu") == std::string::npos)
    GTEST_SKIP() << "pdftoppm, tesseract with its German data and setxkbmap are needed";
  const fs::path project = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  const fs::path artefacts = kv::uitest::ArtefactFolder();
  fs::create_directories(artefacts);
  auto picture = [&](const std::string& name) { return artefacts / ("birthday-signature-" + name + ".png"); };
  kv::test::RunCommand("setxkbmap -display " + display_ + " de");

  Start({"-log", project.string()});
  const auto alive = [this] { return Alive(); };
  ASSERT_FALSE(WaitForWindowReport(log_, 0, "exposed", "^Karte - Kolvane Lunavel 2008$", kStartTimeoutMs, alive).empty())
      << kv::test::ReadFile(log_);
  const QRect main = ShownWindowRect(display_, WaitForWindow(display_, "^Karte - Kolvane Lunavel 2008$", program_.pid, 20000));
  ASSERT_FALSE(main.isEmpty());
  // A menu of the main window's bar and its item: the item is clicked once the X server
  // has mapped the menu (a window without a title).
  const auto chooseFromMenu = [&](int menuX, int itemY) {
    const size_t mark = TextMark(log_);
    ClickAt(display_, main.x() + menuX, main.y() + 20);
    if (WaitForWindowReport(log_, mark, "exposed", "^$", 20000, alive).empty()) return false;
    ClickAt(display_, main.x() + menuX + 20, main.y() + itemY);
    return true;
  };

  // "Einstellungen", "Meine Daten": without data yet, a hint asks for them first.
  size_t mark = TextMark(log_);
  ASSERT_TRUE(chooseFromMenu(544, 82)) << kv::test::ReadFile(log_);
  // A message runs a loop of its own: it takes the keys once it is active.
  const std::string hint = WaitForWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", 30000, alive);
  ASSERT_FALSE(hint.empty()) << kv::test::ReadFile(log_);
  PressIn(display_, hint, "Return");
  const std::string usersId = WaitForWindowReport(log_, mark, "idle", "^Benutzereinstellungen$", 30000, alive);
  ASSERT_FALSE(usersId.empty()) << kv::test::ReadFile(log_);
  const QRect users = ShownWindowRect(display_, usersId);
  ClickAt(display_, users.x() + 184, users.y() + 71);  // "Vorname"
  RunXdotool(display_, "type --delay 20 'Anna' 2>&1");
  ClickAt(display_, users.x() + 184, users.y() + 89);  // "Nachname"
  RunXdotool(display_, "type --delay 20 'Müller' 2>&1");
  GrabScreen(display_, picture("1-user"));
  // "Schließen" asks whether to keep the data: "Ja".
  mark = TextMark(log_);
  ClickAt(display_, users.x() + 515, users.y() + 402);
  const std::string question = WaitForWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", 30000, alive);
  ASSERT_FALSE(question.empty()) << kv::test::ReadFile(log_);
  PressIn(display_, question, "Return");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Benutzereinstellungen$", 30000, alive).empty())
      << "the user settings stay open";

  // "Datei", "PDF Datei...", its "PDF-Export": the card as a PDF in the user's folders.
  mark = TextMark(log_);
  ASSERT_TRUE(chooseFromMenu(272, 220)) << kv::test::ReadFile(log_);
  const std::string exportId = WaitForWindowReport(log_, mark, "idle", "^PDF Export$", 60000, alive);
  ASSERT_FALSE(exportId.empty()) << kv::test::ReadFile(log_);
  const QRect exportDialog = ShownWindowRect(display_, exportId);
  // Half the size ("Prozent:" 50) is plenty to read the words and quicker to write.
  ClickAt(display_, exportDialog.x() + 68 * exportDialog.width() / 280,
          exportDialog.y() + 63 * exportDialog.height() / 150);
  RunXdotool(display_, "key --clearmodifiers ctrl+a type --delay 50 50 2>&1");
  GrabScreen(display_, picture("2-export"));
  mark = TextMark(log_);
  ClickAt(display_, exportDialog.x() + 63, exportDialog.y() + 202);
  // Once written, the program offers to show the file: "Nein" (Escape).
  const std::string offer = WaitForWindowReport(log_, mark, "activated", "^Kolvane Lunavel 2008$", 120000, alive);
  ASSERT_FALSE(offer.empty()) << kv::test::ReadFile(log_);
  GrabScreen(display_, picture("3-written"));
  mark = TextMark(log_);
  PressIn(display_, offer, "Escape");
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Kolvane Lunavel 2008$", 30000, alive).empty())
      << kv::test::ReadFile(log_);
  fs::path pdf;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home", ec))
    if (entry.path().extension() == ".pdf") pdf = entry.path();
  ASSERT_FALSE(pdf.empty()) << "no PDF written\n" << kv::test::ReadFile(log_);
  EXPECT_EQ(Quit(), 0);

  // The written pages are pictures: their words are read back by text recognition.
  kv::test::RunCommand("pdftoppm -png -r 150 -f 2 -l 2 -singlefile '" + pdf.string() + "' '" +
                       (dir_ / "innen").string() + "'");
  const std::string text =
      kv::test::RunCommand("tesseract -l deu '" + (dir_ / "innen.png").string() + "' - 2>/dev/null");
  EXPECT_NE(text.find("Anna Müller"), std::string::npos) << text;
}

}  // namespace birthday_signature_walk
