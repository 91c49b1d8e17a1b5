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
#include "tests/shell/support/StartInProcessFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class UpdateCheckStart : public kv::apptest::StartInProcess {
 protected:
  void TearDown() override {
    kv::SettingsStore::Instance().WriteProfileString("Settings", "onlineupdatefile", "");
    StartInProcess::TearDown();
  }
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
