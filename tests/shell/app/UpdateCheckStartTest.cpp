// The update check at start-up, with the application object in this process: a server
// that answers slowly keeps neither the main window nor the end of the program waiting.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/ZipArchive.h"
#include "output/OnlineUpdateMgr.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "tests/foundation/LocalHttpServer.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char* const kSkinIndex = R"(<?xml version="1.0" encoding="UTF-8"?>
<skin>
  <mainwnd class="mainwnd" width="1024" height="768" minX="800" minY="600" title="Test">
    <ZONES><z width="1024" height="768"><unit type="color" src="16777215" parentsize="true"/></z></ZONES>
  </mainwnd>
  <wndclasses>
    <window class="splashwnd" type="custom" width="400" height="300">
      <ZONES><zone width="400" height="300"><unit type="color" src="255" parentsize="true"/></zone></ZONES>
    </window>
  </wndclasses>
  <resources/>
</skin>)";

class UpdateCheckStart : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    savedProgramFolder_ = kv::ProgramFolder();
    kv::SetProgramFolder(dir_.Path());
    kv::SettingsStore& store = kv::SettingsStore::Instance();
    store.DeleteKeyTree(store.ProfileKey("Settings"));
    store.WriteProfileInt("Settings", "InitUserData", 1);
    store.WriteProfileString("Settings", "SkinDataPath", "\\Skins");
    store.WriteProfileString("Settings", "CurrentSkin", "Test");
    kv::SetPrimaryScreenInfoForTesting(&screen_);
    fs::create_symlink(kv::test::BinDir() / "libImagelib.so", dir_ / "libImagelib.so");
    fs::create_directories(dir_ / "Skins");
    ASSERT_TRUE(kv::WriteZipArchive(dir_ / "Skins" / "Test.zip", {{"index.xml", kSkinIndex}}));
  }
  void TearDown() override {
    kv::SettingsStore::Instance().WriteProfileString("Settings", "onlineupdatefile", "");
    kv::SetPrimaryScreenInfoForTesting(nullptr);
    kv::SetProgramFolder(savedProgramFolder_);
  }

  kv::test::TempDir dir_;
  fs::path savedProgramFolder_;
  kv::ScreenInfo screen_{1024, 768, 32};
};

TEST_F(UpdateCheckStart, ATricklingServerHoldsNeitherTheMainWindowNorTheEnd) {
  // A header line a second for 30 seconds: never silent long enough for the receive
  // time-out.
  kv::test::LocalHttpServer server;
  server.Trickle("/info.dat", 1000, 30);
  kv::SettingsStore::Instance().WriteProfileString("Settings", "onlineupdatefile", server.Url("/info.dat"));
  kv::MessageRecorder messages;
  {
    CPavrinoApp app({});
    app.SetSplashPauseMs(0);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetMainWnd(), nullptr);
    EXPECT_TRUE(app.GetMainWnd()->IsWindowVisible());
    // The window is there while the answer is still coming.
    ASSERT_TRUE(kv::uitest::WaitFor([&] { return server.Requests().size() == 1u; })) << "no check was made";
    ASSERT_NE(g_pOnlineUpdateMgr, nullptr);
    EXPECT_FALSE(g_pOnlineUpdateMgr->IsCheckFinished()) << "the check was over before the main window showed";
    app.GetMainWnd()->SendMessage(WM_CLOSE);
    kv::uitest::Pump();
    // Shut-down ends the request instead of waiting for it.
    EXPECT_EQ(app.ExitInstance(), 0);
  }
  EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
