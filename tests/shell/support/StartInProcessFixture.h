#pragma once
// Start-up of the application object in this process, over a temporary program folder: the
// user's settings emptied (the first start's question for their data answered), a screen
// of 1024 by 768, the resampling library beside the program and a skin of the least that
// start-up needs. The program folder, the screen and the log are the test program's again
// afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "foundation/ZipArchive.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::apptest {

// A skin of the least that start-up needs: the main window and the splash.
inline const char* const kStartSkinIndex = R"(<?xml version="1.0" encoding="UTF-8"?>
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

class StartInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    savedProgramFolder_ = kv::ProgramFolder();
    kv::SetProgramFolder(dir_.Path());
    kv::SettingsStore& store = kv::SettingsStore::Instance();
    store.DeleteKeyTree(store.ProfileKey("Settings"));
    // The first start's question for the user's data is answered.
    store.WriteProfileInt("Settings", "InitUserData", 1);
    kv::ResetLogForTesting();
    SetScreen(1024, 768, 32);
    // The resampling library beside the program, as the build puts it there.
    std::filesystem::create_symlink(kv::test::BinDir() / "libImagelib.so", dir_ / "libImagelib.so");
    WriteSkin("Test", {{"index.xml", kStartSkinIndex}});
    UseSkin("\\Skins", "Test");
  }
  void TearDown() override {
    kv::SetPrimaryScreenInfoForTesting(nullptr);
    kv::SetProgramFolder(savedProgramFolder_);
    kv::ResetLogForTesting();
  }

  void SetScreen(int width, int height, int bits) {
    screen_ = {width, height, bits};
    kv::SetPrimaryScreenInfoForTesting(&screen_);
  }
  void WriteSkin(const std::string& name, const std::vector<kv::ZipEntryData>& entries) {
    std::filesystem::create_directories(dir_ / "Skins");
    ASSERT_TRUE(kv::WriteZipArchive(dir_ / "Skins" / (name + ".zip"), entries));
  }
  void UseSkin(const std::string& folder, const std::string& name) {
    kv::SettingsStore& store = kv::SettingsStore::Instance();
    store.WriteProfileString("Settings", "SkinDataPath", folder);
    store.WriteProfileString("Settings", "CurrentSkin", name);
  }

  kv::test::TempDir dir_;
  std::filesystem::path savedProgramFolder_;
  kv::ScreenInfo screen_;
};

}  // namespace kv::apptest
