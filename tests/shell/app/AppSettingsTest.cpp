// The application's own profile values, the device manager's switch and the profile
// access under printer names.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "foundation/Log.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "shell/app/AppSettings.h"
#include "shell/app/DeviceMgr.h"
#include "shell/app/Globals.h"
#include "shell/app/PavrinoApp.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the application's settings objects against the process-wide settings store, from both
// sides: values written through the store are read back through the application, and values the
// application or the device manager saves are read from the store. Since that store outlives a
// single test, the fixture empties the sections used here before and after each one. The device
// manager and the program folder are global too, so tests that touch them confine objects to inner
// blocks and put back what they changed.
class AppSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // Only these two subtrees are emptied; a test that writes to another section has to add it here,
  // or its values reach the tests that follow.
  static void Clear() {
    kv::SettingsStore& store = kv::SettingsStore::Instance();
    store.DeleteKeyTree(store.ProfileKey("Settings"));
    // Named with forward slashes, the form under which the slashed access stores a printer's
    // section.
    store.DeleteKeyTree(store.ProfileKey("//druckserver/Laser 1"));
  }
  kv::SettingsStore& store_ = kv::SettingsStore::Instance();
};

TEST_F(AppSettingsTest, AbsentValuesGiveTheDefaultsAndStoredOnesAreRead) {
  CAppSettings defaults;
  defaults.Load(store_);
  EXPECT_EQ(defaults.previewWidth, 250);
  EXPECT_EQ(defaults.previewHeight, 250);
  EXPECT_EQ(defaults.helpFile, "");
  EXPECT_EQ(defaults.inkBuyWebAddress, "");
  EXPECT_EQ(defaults.horoscopeExeFile, "");
  EXPECT_EQ(defaults.dataCD, 1);

  // Each number differs from its default, and width differs from height, so an ignored or swapped
  // value fails below.
  store_.WriteProfileInt("Settings", "preview_width", 320);
  store_.WriteProfileInt("Settings", "preview_height", 180);
  store_.WriteProfileString("Settings", "HelpFile", "kolvane.chm");
  store_.WriteProfileString("Settings", "InkBuyWebAddress", "https://tinte.example/?drucker=%s");
  store_.WriteProfileString("Settings", "HoroscopeExeFile", "/opt/rorevuve/rorevuve");
  store_.WriteProfileInt("Settings", "DataCD", 2);
  CPavrinoApp app;
  app.LoadAppSettings();
  EXPECT_EQ(app.GetPreviewSize(), CSize(320, 180));
  EXPECT_EQ(app.GetHelpFile(), "kolvane.chm");
  EXPECT_EQ(app.GetInkBuyWebAddress(), "https://tinte.example/?drucker=%s");
  EXPECT_EQ(app.GetHoroscopeExeFile(), "/opt/rorevuve/rorevuve");
  EXPECT_EQ(app.GetDataCD(), 2);
  EXPECT_EQ(app.GetFileFormatVersion(), "4.0");
  EXPECT_EQ(app.GetLoadingVersion(), "");
  app.SetLoadingVersion("3.5");
  EXPECT_EQ(app.GetLoadingVersion(), "3.5");
}

TEST_F(AppSettingsTest, SaveProjectFolderLiesInTheProgramFolder) {
  CPavrinoApp app;
  EXPECT_TRUE(app.CheckDataCD());  // nothing asks for an install path without an object manager
  EXPECT_EQ(app.GetSaveProjectPath(), "");
  // Written while the application object already exists, so a value cached at construction would
  // not pass.
  store_.WriteProfileString("Settings", "SaveProjectPath", "Projekte");
  EXPECT_TRUE(app.CheckDataCD());
  EXPECT_EQ(app.GetSaveProjectPath(), (kv::ProgramFolder() / "Projekte").string());
}

TEST_F(AppSettingsTest, PrinterSectionsKeepTheirNameAsOneKeyWithSlashes) {
  CPavrinoApp app;
  EXPECT_TRUE(app.WriteProfileIntSlashed("\\\\druckserver\\Laser 1", "PrintOffsetX", 1012));
  EXPECT_EQ(app.GetProfileIntSlashed("\\\\druckserver\\Laser 1", "PrintOffsetX", 1000), 1012);
  // This entry was not written, so the default handed in comes back.
  EXPECT_EQ(app.GetProfileIntSlashed("\\\\druckserver\\Laser 1", "PrintOffsetY", 1000), 1000);
  // Stored under the converted name, one key below the profile.
  EXPECT_EQ(store_.GetProfileInt("//druckserver/Laser 1", "PrintOffsetX", -1), 1012);
  EXPECT_EQ(kv::SlashedSection("\\\\a\\b\\c"), "//a/b/c");
  EXPECT_EQ(kv::SlashedSection("Laser"), "Laser");
}

TEST_F(AppSettingsTest, DeviceManagerSwitchIsOnExactlyForOneAndIsWrittenBack) {
  struct Case {
    std::optional<int> stored;
    bool enabled;
    int written;
  };
  // Absent counts as on and is saved as 1, while 2 counts as off and is saved as 0, not kept.
  for (const Case& c : {Case{std::nullopt, true, 1}, Case{1, true, 1}, Case{0, false, 0}, Case{2, false, 0}}) {
    SCOPED_TRACE(c.stored ? *c.stored : -1);
    // Removes what the previous case wrote back, so that the case without a stored value would
    // hold at any position in the list.
    store_.DeleteKeyTree(store_.ProfileKey("Settings"));
    if (c.stored) store_.WriteProfileInt("Settings\\DeviceMgr", "enabled", *c.stored);
    {
      CDeviceMgr manager;
      EXPECT_EQ(CDeviceMgr::Instance(), &manager);
      EXPECT_TRUE(manager.LoadSettings());
      EXPECT_EQ(manager.IsEnabled(), c.enabled);
      EXPECT_TRUE(manager.SaveSettings());
    }
    EXPECT_EQ(CDeviceMgr::Instance(), nullptr);
    // Read after the manager is gone, so its save on destruction must agree too; -1 would mean
    // nothing was stored.
    EXPECT_EQ(store_.GetProfileInt("Settings\\DeviceMgr", "enabled", -1), c.written);
  }
}

TEST_F(AppSettingsTest, TheDeviceManagerSavesAgainWhenItGoes) {
  {
    // Neither loaded nor saved explicitly: the 0 found below can only come from the destructor.
    CDeviceMgr manager;
    manager.SetEnabled(false);
  }
  EXPECT_EQ(store_.GetProfileInt("Settings\\DeviceMgr", "enabled", -1), 0);
}

TEST_F(AppSettingsTest, CurrentProjectLogLineAndOwnership) {
  kv::test::TempDir dir;
  const auto saved = kv::ProgramFolder();
  // The log is reset after the folder changes, so that it is opened anew in the temporary folder;
  // the end of the test undoes both.
  kv::SetProgramFolder(dir.Path());
  kv::ResetLogForTesting();
  kv::SetLogCommandLine({"-log"});
  {
    CPavrinoApp app;
    app.SetCurrentProject(nullptr);
    EXPECT_EQ(app.GetCurrentProject(), nullptr);
  }
  EXPECT_NE(kv::test::ReadFile(kv::LogFilePath()).find("Set current project NULL\n"), std::string::npos);
  kv::SetProgramFolder(saved);
  kv::ResetLogForTesting();
}

TEST_F(AppSettingsTest, ClipboardFormatsAreRegisteredOnceUnderTheirNames) {
  CPavrinoApp app;
  const unsigned pageObjects = kv::PageObjectClipboardFormat();
  EXPECT_NE(pageObjects, 0u);
  EXPECT_NE(kv::LinkClipboardFormat(), 0u);
  EXPECT_NE(kv::LinkClipboardFormat(), pageObjects);
  // Registering again must leave the identifier unchanged, as the comparison with the earlier
  // value shows.
  kv::RegisterAppClipboardFormats();
  EXPECT_EQ(kv::PageObjectClipboardFormat(), pageObjects);
}

}  // namespace
