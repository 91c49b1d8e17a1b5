// Start-up and shut-down of the application object, run in this process over a temporary
// program folder with skins made here. The log ("-log") shows which step ended start-up
// and what shut-down deleted, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "foundation/Log.h"
#include "foundation/ZipArchive.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "albums/UserMgr.h"
#include "shell/app/PavrinoApp.h"
#include "tests/shell/support/StartInProcessFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using kv::test::ReadFile;
using kv::test::WriteFile;

namespace {

// Everything shut-down deletes after a complete start-up, in order.
const std::vector<std::string> kFullShutDown = {
    "instance lock",     "undo manager",   "resampling library", "holiday manager", "sudoku manager", "calendar word lists",
    "plug-in host",      "print manager",  "spell-checker manager", "object manager",     "interface manager", "skin manager",
    "memory manager", "camera manager",    "user manager",    "shape manager",  "online update", "export manager", "template creation settings", "device manager", "job queue"};

// Both the start-up tests and the data CD tests below build on this fixture. The helpers judge a
// run by its log, so the order of the log lines is what proves the order of the steps.
class AppStartup : public kv::apptest::StartInProcess {
 protected:
  // Start-up as far as it goes, then shut-down; the log read afterwards.
  struct Run {
    bool started = false;
    // Stays -1 until ExitInstance has answered, so a run that was never ended cannot pass for one
    // with exit code 0 or 1.
    int exitCode = -1;
    std::string log;
  };
  // ExitInstance is called even when InitInstance returned false: the tests of failing steps need
  // the shut-down of a half-made program. The log is read before the application object goes out
  // of scope, so anything its destructor might log is not in it.
  Run StartAndStop() {
    Run run;
    CPavrinoApp app({"-log"});
    // Has to come before InitInstance, which shows the splash; with no pause the many runs in this
    // process do not wait for it.
    app.SetSplashPauseMs(0);
    run.started = app.InitInstance();
    run.exitCode = app.ExitInstance();
    run.log = ReadFile(kv::LogFilePath());
    return run;
  }

  // Takes only lines that begin with the prefix and cuts it off, in the order of the log. With
  // "Shut-down: ", the line "Shut-down: undo manager" gives "undo manager", while "Shut-down done,
  // exit code 0" is left out because it has no colon there.
  static std::vector<std::string> LinesAfter(const std::string& log, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
  }
  static std::vector<std::string> ShutDownSteps(const std::string& log) { return LinesAfter(log, "Shut-down: "); }
  // Empty when start-up ran through, since such a log has no "Start-up ends: " line. With several
  // such lines the first counts, so the log must hold one run only.
  static std::string EndReason(const std::string& log) {
    auto lines = LinesAfter(log, "Start-up ends: ");
    return lines.empty() ? std::string() : lines.front();
  }
};

// Does by hand what StartAndStop does, because the checks in the middle need the running
// application: its window, its icon and its mode exist only between InitInstance and ExitInstance.
TEST_F(AppStartup, CompleteStartShowsTheMainWindowAndShutDownDeletesEveryManagerInOrder) {
  // The program's icon as the build stages it beside the program.
  fs::create_directories(dir_ / "res");
  fs::copy_file(kv::test::SourceDir() / "data" / "res" / "ICON_APP.png", dir_ / "res" / "ICON_APP.png");
  kv::MessageRecorder messages;
  Run run;
  {
    // The application lives in a block of its own, so that the checks on the global pointer and
    // the log come after its destructor has run.
    CPavrinoApp app({"-log"});
    app.SetSplashPauseMs(0);
    run.started = app.InitInstance();
    ASSERT_TRUE(run.started);
    ASSERT_NE(app.GetMainWnd(), nullptr);
    EXPECT_TRUE(app.GetMainWnd()->IsWindowVisible());
    // Magenta is the backdrop the icon is shown on. Where a pixel is still magenta the icon is
    // transparent, and where it is another colour the icon covers it.
    const kv::uitest::Picture icon = kv::uitest::ShownWindowIcon(app.GetMainWnd(), RGB(255, 0, 255));
    ASSERT_TRUE(icon.Valid());
    // The pixel checks below depend on this size: in a picture of 256 by 256, (0, 0) is the
    // outermost corner and (128, 128) the middle.
    EXPECT_EQ(CSize(icon.width, icon.height), CSize(256, 256));
    // The card's rounded corner lets the desktop through; its middle does not.
    EXPECT_EQ(icon.At(0, 0), RGB(255, 0, 255));
    EXPECT_NE(icon.At(128, 128), RGB(255, 0, 255));
    ASSERT_NE(g_pInterfaceMgr, nullptr);
    // No project types in this program folder: the user starts by choosing one.
    EXPECT_EQ(g_pInterfaceMgr->GetAppMode(), APPMODE_SELECT_TYPE);
    EXPECT_TRUE(g_pInterfaceMgr->GetModeHistory().empty());
    // The user closes the main window; the loop would end here.
    app.GetMainWnd()->SendMessage(WM_CLOSE);
    // Lets pending events run before the check, so that a window which goes away only through the
    // event queue counts as closed as well.
    kv::uitest::Pump();
    EXPECT_EQ(app.GetMainWnd(), nullptr);
    run.exitCode = app.ExitInstance();
  }
  EXPECT_EQ(g_pInterfaceMgr, nullptr);
  run.log = ReadFile(kv::LogFilePath());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_NE(run.log.find("Main window closed"), std::string::npos);
  // Compares the whole list, so a manager that is missing, added, deleted twice or deleted out of
  // turn fails the test.
  EXPECT_EQ(ShutDownSteps(run.log), kFullShutDown);
  // The device manager's switch is in the profile after the first run.
  EXPECT_EQ(kv::SettingsStore::Instance().GetProfileInt("Settings\\DeviceMgr", "enabled", -1), 1);
}

// No WM_CLOSE is sent here, so ExitInstance meets a living main window. It must clear the pointer
// itself and then go through the same steps as after a normal close.
TEST_F(AppStartup, ShutDownWithTheMainWindowStillOpenDestroysItFirst) {
  CPavrinoApp app({"-log"});
  app.SetSplashPauseMs(0);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(app.ExitInstance(), 0);
  EXPECT_EQ(app.GetMainWnd(), nullptr);
  EXPECT_EQ(ShutDownSteps(ReadFile(kv::LogFilePath())), kFullShutDown);
}

// One project type leaves nothing to choose, so the program goes straight to the templates; with
// three it asks for the type first. A folder with no types also asks for the type, as the complete
// start above shows.
TEST_F(AppStartup, FirstModeDependsOnHowManyProjectTypesThereAre) {
  const fs::path shippedTypes = kv::test::BinDir() / "Types";
  if (!fs::exists(shippedTypes / "Drucksachen.zip")) GTEST_SKIP() << "data not staged";
  fs::create_directories(dir_ / "Types");
  fs::create_symlink(shippedTypes / "Drucksachen.zip", dir_ / "Types" / "Drucksachen.zip");
  {
    CPavrinoApp app;
    app.SetSplashPauseMs(0);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(g_pInterfaceMgr->GetAppMode(), APPMODE_SELECT_TEMPLATE);
    // The interface manager is a global of the process, so the first application has to be shut
    // down before the second one starts.
    app.ExitInstance();
  }
  // Adds to the link made above, so the second start finds three types.
  for (const char* name : {"Buecher.zip", "Zeitungen.zip"})
    fs::create_symlink(shippedTypes / name, dir_ / "Types" / name);
  {
    CPavrinoApp app;
    app.SetSplashPauseMs(0);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(g_pInterfaceMgr->GetAppMode(), APPMODE_SELECT_TYPE);
    app.ExitInstance();
  }
}

// A project file named on the command line: opened in project editing when it reads,
// reported when it does not, and start-up goes on either way.
TEST_F(AppStartup, AProjectFileOnTheCommandLineOpensInProjectEditing) {
  const fs::path shippedTypes = kv::test::BinDir() / "Types";
  if (!fs::exists(shippedTypes / "Drucksachen.zip")) GTEST_SKIP() << "data not staged";
  fs::create_directories(dir_ / "Types");
  fs::create_symlink(shippedTypes / "Drucksachen.zip", dir_ / "Types" / "Drucksachen.zip");
  fs::create_directory_symlink(kv::test::BinDir() / "Drucksachen", dir_ / "Drucksachen");
  const std::string path = (dir_ / "karte.kvp").string();
  {
    // This first application only serves to make the project file that the second one is given on
    // its command line.
    CPavrinoApp app;
    app.SetSplashPauseMs(0);
    ASSERT_TRUE(app.InitInstance());
    // Exactly one archive was linked, so the front of the list is known to be that type.
    ASSERT_EQ(CKVObjMgr::Instance()->GetPrjTypeCount(), 1);
    CPrjType* type = CKVObjMgr::Instance()->GetPrjTypeList().front();
    type->LoadCategories();
    // The categories are there only after LoadCategories, and GetAt(0) needs at least one; the
    // assertion stops the test before an index out of range.
    ASSERT_FALSE(type->GetBlankoCategories().IsEmpty());
    CKVCategory* category = type->GetBlankoCategories().GetAt(0);
    // The test owns this project and only saves it. It does not become the application's current
    // project, which is why that is still null after NewProject(nullptr).
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    ASSERT_TRUE(project->SaveAs(path, false, false));
    // A new project of a category becomes the current one, with a copy of the current
    // user for its fields; no category, no project.
    EXPECT_FALSE(app.NewProject(nullptr));
    EXPECT_EQ(app.GetCurrentProject(), nullptr);
    EXPECT_TRUE(app.NewProject(category));
    auto* created = dynamic_cast<CXmlProject*>(app.GetCurrentProject());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetCategory(), category);
    const CUser* user = CUserMgr::GetInstance() ? CUserMgr::GetInstance()->GetCurrentUser() : nullptr;
    ASSERT_NE(user, nullptr);
    ASSERT_NE(created->GetUser(), nullptr);
    EXPECT_NE(created->GetUser(), user);
    app.ExitInstance();
  }
  // The log state belongs to the process and outlives the first application. It is reset so that
  // the steps read at the end are those of the second run alone.
  kv::ResetLogForTesting();
  kv::MessageRecorder messages;
  CPavrinoApp app({"-log", path});
  app.SetSplashPauseMs(0);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(g_pInterfaceMgr->GetAppMode(), APPMODE_EDIT_PROJECT);
  auto* opened = dynamic_cast<CXmlProject*>(app.GetCurrentProject());
  ASSERT_NE(opened, nullptr);
  // A project from the command line is known by its original path. After OpenProject from within
  // the program, the test looks for the same path in GetSecondPathName instead.
  EXPECT_EQ(opened->GetOriginalPathName(), path);
  EXPECT_TRUE(messages.Texts().empty());
  // Opening it again from within the program keeps the path as the one to save to.
  ASSERT_TRUE(app.OpenProject(path));
  // Fetched anew, because OpenProject may have put another object in the place of the one "opened"
  // points to.
  auto* reopened = dynamic_cast<CXmlProject*>(app.GetCurrentProject());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetSecondPathName(), path);
  app.ExitInstance();
  const std::vector<std::string> steps = ShutDownSteps(ReadFile(kv::LogFilePath()));
  // Guards the two index accesses below. With a project open, shut-down has one step more than the
  // full list above: "current project", right after "undo manager".
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps[1], "undo manager");
  EXPECT_EQ(steps[2], "current project");
}

TEST_F(AppStartup, AProjectFileThatCannotBeReadIsReportedAndStartUpGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"kein Archiv", "das ist kein Projekt"}, Case{"leer", ""}}) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / (std::string(c.name) + ".kvp");
    WriteFile(file, c.bytes);
    // Made anew for each case, so the comparison below sees the messages of this file only.
    kv::MessageRecorder messages;
    CPavrinoApp app({file.string()});
    app.SetSplashPauseMs(0);
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(g_pInterfaceMgr->GetAppMode(), APPMODE_SELECT_TYPE);
    EXPECT_EQ(app.GetCurrentProject(), nullptr);
    // Compared before OpenProject is called again, so the list must hold exactly the one message
    // from start-up.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Die Datei \"" + file.string() +
                                                         "\" kann nicht als Projekt geöffnet werden."});
    EXPECT_FALSE(app.OpenProject(file.string()));
    // An unreadable project does not count as a failed start: the exit code stays 0, where a
    // start-up that was broken off gives 1.
    EXPECT_EQ(app.ExitInstance(), 0);
  }
  // A file that is not there at all.
  kv::MessageRecorder messages;
  CPavrinoApp app({(dir_ / "fehlt.kvp").string()});
  app.SetSplashPauseMs(0);
  EXPECT_TRUE(app.InitInstance());
  EXPECT_EQ(messages.Texts().size(), 1u);
  app.ExitInstance();
}

// Each step that can end start-up, with what it says and what shut-down then deletes.
TEST_F(AppStartup, EachFailingStepEndsStartUpAndShutDownDeletesOnlyWhatWasMade) {
  // The three lists grow with the point start-up reached. This one is for a stop at the choice of
  // the skin, so it has no interface manager and no undo, holiday or sudoku manager yet.
  const std::vector<std::string> upToSkinManager = {"calendar word lists", "plug-in host",   "object manager",
                                                    "skin manager",        "memory manager", "camera manager", "user manager", "online update", "export manager", "template creation settings",
                                                    "device manager",      "job queue"};
  // Adds the undo, holiday, sudoku and interface managers to the list above, for a stop at reading
  // the skin's window classes.
  const std::vector<std::string> upToSkinIndex = {"undo manager",   "holiday manager", "sudoku manager",   "calendar word lists",
                                                  "plug-in host",   "object manager",    "interface manager",
                                                  "skin manager",   "memory manager", "camera manager",    "user manager",    "online update", "export manager", "template creation settings",
                                                  "device manager", "job queue"};
  // Adds the resampling library and the print, spell-checker and shape managers. With the instance
  // lock in front this equals the full list: at the screen check everything that shut-down deletes
  // has been made.
  const std::vector<std::string> upToScreen = {"undo manager",      "resampling library", "holiday manager", "sudoku manager",
                                               "calendar word lists", "plug-in host",     "print manager",
                                               "spell-checker manager", "object manager",
                                               "interface manager", "skin manager",       "memory manager", "camera manager",
                                               "user manager",
                                               "shape manager",     "online update", "export manager", "template creation settings",
                                               "device manager",    "job queue"};
  // The message is compared whole, so the blank at its end belongs to the expected text.
  const std::string screenMessage = "Bitte ändern Sie Ihre Bildschirmeinstellungen in 1024x768 und 16 Bit-Farbe! ";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* reason;
    std::vector<std::string> messages;  // "XML": the XML reader's own report of the parse error
    std::vector<std::string> deleted;   // after the instance lock
  };
  // The three screen cases each miss one limit only: 1023 by 768 the width, 1024 by 767 the
  // height, and 1280 by 1024 at 15 bits the colour depth. So each limit is shown to end start-up
  // by itself.
  const std::vector<Case> cases = {
      {"no skin folder", [&] { UseSkin("\\Nirgendwo", "Test"); }, "no skin in the skin folder", {}, upToSkinManager},
      {"no skin of that name", [&] { UseSkin("\\Skins", "Fehlt"); }, "the current skin is not there", {},
       upToSkinManager},
      {"skin without its index", [&] { WriteSkin("Test", {{"splash.bmp", "BM"}}); },
       "the skin's window classes cannot be read", {}, upToSkinIndex},
      {"damaged skin index", [&] { WriteSkin("Test", {{"index.xml", "<skin><wndclasses>"}}); },
       "the skin's window classes cannot be read", {"XML"}, upToSkinIndex},
      {"screen narrower than 1024", [&] { SetScreen(1023, 768, 32); }, "the screen is too small", {screenMessage},
       upToScreen},
      {"screen lower than 768", [&] { SetScreen(1024, 767, 32); }, "the screen is too small", {screenMessage},
       upToScreen},
      {"15 bits per pixel", [&] { SetScreen(1280, 1024, 15); }, "the screen is too small", {screenMessage},
       upToScreen},
      {"skin without main window",
       [&] { WriteSkin("Test", {{"index.xml", "<skin><wndclasses/><resources/></skin>"}}); }, "no main window", {},
       upToScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a working skin and a screen that is just large enough, because the
    // case before may have spoilt either.
    WriteSkin("Test", {{"index.xml", kv::apptest::kStartSkinIndex}});
    UseSkin("\\Skins", "Test");
    SetScreen(1024, 768, 32);
    // EndReason takes the first matching line, so the lines of the case before must be gone.
    kv::ResetLogForTesting();
    // Has to come after the working set-up above, which would otherwise undo what the case
    // arranges.
    c.arrange();
    kv::MessageRecorder messages;
    const Run run = StartAndStop();
    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(EndReason(run.log), c.reason);
    if (c.messages == std::vector<std::string>{"XML"}) {
      ASSERT_FALSE(messages.Texts().empty());
      EXPECT_NE(messages.Texts().back().find("ist beschädigt und kann nicht gelesen werden (Fehler in Zeile 1)"),
                std::string::npos)
          << messages.Texts().back();
    } else {
      EXPECT_EQ(messages.Texts(), c.messages);
    }
    // The lock comes first in every case, so the lists in the table leave it out and it is put in
    // front here.
    std::vector<std::string> expected = {"instance lock"};
    expected.insert(expected.end(), c.deleted.begin(), c.deleted.end());
    EXPECT_EQ(ShutDownSteps(run.log), expected);
    EXPECT_EQ(g_pInterfaceMgr, nullptr);
  }
}

// The lowest values that pass; one less in any of the three ends start-up, as the cases above
// show.
TEST_F(AppStartup, ScreenOfExactly1024By768With16BitsIsEnough) {
  SetScreen(1024, 768, 16);
  kv::MessageRecorder messages;
  const Run run = StartAndStop();
  EXPECT_TRUE(run.started);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(AppStartup, TheScreenMessageNamesTheProductAsCaptionWithTheStopIcon) {
  SetScreen(800, 600, 32);
  kv::MessageRecorder messages;
  StartAndStop();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].caption, "Kolvane Lunavel 2008");
  // The type also carries the choice of buttons. The mask 0xF0 keeps the bits for the icon, so the
  // check does not depend on the buttons.
  EXPECT_EQ(messages.Messages()[0].type & 0xF0u, unsigned(kv::MB_ICONERROR));
}

TEST_F(AppStartup, ASecondCopyEndsSilentlyBeforeMakingAnything) {
  kv::InstanceLock first;
  // The test itself plays the first copy by holding the lock under the program's name. The lock
  // also refuses a second holder within one process, so no other process is needed.
  ASSERT_EQ(first.Acquire("Kolvane Lunavel 2008"), kv::InstanceLock::Result::Acquired);
  kv::MessageRecorder messages;
  const Run run = StartAndStop();
  EXPECT_FALSE(run.started);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(EndReason(run.log), "another copy is running");
  // Not even "instance lock" is listed, because this copy never got the lock and has nothing to
  // give back.
  EXPECT_TRUE(ShutDownSteps(run.log).empty());
  EXPECT_TRUE(messages.Texts().empty());
  // The first copy still holds its lock.
  EXPECT_TRUE(first.IsHeld());
  kv::InstanceLock third;
  // A third attempt shows that the lock still works against others, and was not released by the
  // copy that ended.
  EXPECT_EQ(third.Acquire("Kolvane Lunavel 2008"), kv::InstanceLock::Result::HeldElsewhere);
}

TEST_F(AppStartup, WithoutTheResamplingLibraryTheProgramSaysSoOnceAndStarts) {
  fs::remove(dir_ / "libImagelib.so");
  kv::MessageRecorder messages;
  const Run run = StartAndStop();
  EXPECT_TRUE(run.started);
  // The exact list proves that the message comes once. Unlike the failures above, the missing
  // library does not end start-up; it only drops out of the shut-down steps.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Datei nicht gefunden!"});
  const std::vector<std::string> steps = ShutDownSteps(run.log);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "resampling library"), 0);
}

TEST_F(AppStartup, TheShippedDefaultsFindTheSkinOfAFreshProfile) {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  // Takes the whole "Settings" tree out of the profile, so that the folder and name of the skin
  // can only come from the defaults file written next.
  store.DeleteKeyTree(store.ProfileKey("Settings"));
  WriteFile(dir_ / "DefaultSettings.ini", "[Settings]\nSkinDataPath=\\Skins\nCurrentSkin=Test\n");
  const Run run = StartAndStop();
  EXPECT_TRUE(run.started) << run.log;
}

// The dialog a modal loop runs: the active window, or the window holding the focus.
CDialog* ShownDialog() {
  if (auto* dialog = dynamic_cast<CDialog*>(CWnd::GetActiveWindow())) return dialog;
  // The focus may be in a control inside the dialog, so the search climbs from parent to parent
  // until it meets a dialog. Without a focus, or with no dialog on the way up, the result is null.
  for (CWnd* w = CWnd::GetFocus(); w; w = w->GetParent())
    if (auto* dialog = dynamic_cast<CDialog*>(w)) return dialog;
  return nullptr;
}

// The data CD of a compact installation: the label file in the install path, asked for
// until it is there or the user gives up.
class DataCdCheck : public AppStartup {
 protected:
  void SetUp() override {
    // Must run first: it provides the program folder in which the CD's folder is made.
    AppStartup::SetUp();
    cd_ = dir_ / "cd";
    fs::create_directories(cd_);
    kv::SettingsStore& store = kv::SettingsStore::Instance();
    store.WriteProfileString("Settings", "InstallPath", cd_.string());
    // Together with the install path this makes start-up look for the label file. The CD's folder
    // is still empty here, so a test that writes no label gets the question.
    store.WriteProfileInt("Settings", "ClipartInstallType", 1);
  }
  // Answers the next dialog and notes its first text.
  void Answer(UINT key) {
    // Only registers the answer, which runs once a dialog is up. It has to be set before
    // StartAndStop, because InitInstance does not return while the dialog waits.
    kv::uitest::WhenModal([this, key] {
      CDialog* dialog = ShownDialog();
      // A dialog that was not found is noted as "?", so the comparison of the texts fails instead
      // of a null pointer being used.
      shown_.push_back(dialog ? dialog->GetDlgItemText(1000) : std::string("?"));
      // The label is written before the key is sent, so it is there when start-up looks again.
      // Escape writes none, as the user gives up.
      if (key == VK_RETURN) WriteFile(cd_ / (dataCd2_ ? "label2.tst" : "label.tst"), "");
      kv::uitest::Key(key);
    });
  }
  fs::path cd_;
  // Chooses only which label Answer writes. It must agree with the "DataCD" value in the profile,
  // which tells the program which CD to ask for.
  bool dataCd2_ = false;
  std::vector<std::string> shown_;
};

TEST_F(DataCdCheck, LabelFilePresentPassesWithoutAsking) {
  WriteFile(cd_ / "label.tst", "");
  const Run run = StartAndStop();
  EXPECT_TRUE(run.started);
}

TEST_F(DataCdCheck, CancelOnTheInsertDialogEndsStartUp) {
  Answer(VK_ESCAPE);
  const Run run = StartAndStop();
  EXPECT_FALSE(run.started);
  EXPECT_EQ(EndReason(run.log), "the data CD was not inserted");
  // One entry means one dialog: after Cancel the program does not ask again.
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], "Bitte legen Sie die Installationsprogramm-CD ein!");
}

TEST_F(DataCdCheck, DataCdTwoUsesItsOwnLabelAndDialogsUntilTheCdIsThere) {
  dataCd2_ = true;
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "DataCD", 2);
  // The wrong CD first: "Weiter" without the label, then the label appears.
  kv::uitest::WhenModal([this] {
    // Presses Return without writing a label, which Answer would do. The program therefore finds
    // the CD wrong and opens a second dialog, which the answer registered next deals with.
    CDialog* dialog = ShownDialog();
    shown_.push_back(dialog ? dialog->GetDlgItemText(1000) : std::string("?"));
    kv::uitest::Key(VK_RETURN);
  });
  Answer(VK_RETURN);
  WriteFile(cd_ / "label.tst", "");  // the installation CD's label does not count
  const Run run = StartAndStop();
  EXPECT_TRUE(run.started);
  ASSERT_EQ(shown_.size(), 2u);
  // Only the beginning of the first text is compared, while the second one must match in full.
  // Their order shows that the remark about the wrong CD comes after the first request.
  EXPECT_EQ(shown_[0].rfind("Bitte legen Sie die Daten-CD ein.", 0), 0u);
  EXPECT_EQ(shown_[1], "Falsche CD eingelegt!\n\nDie eingelegte CD ist nicht die Daten-CD mit den benötigten Daten.");
}

}  // namespace
