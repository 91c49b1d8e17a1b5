#pragma once
// Small skins made in a test: a ZIP archive in the "skins" folder of a temporary program
// folder, made current through a real skin manager, with an interface manager over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ZipArchive.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "shell/app/InterfaceMgr.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "ui/Skin.h"

namespace kv::test {

// A 24-bit Windows bitmap of one colour (COLORREF), bottom-up rows padded to 4 bytes.
inline std::string MakeBmp(int width, int height, COLORREF color) {
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t imageSize = uint32_t(stride * height);
  std::string out;
  auto put16 = [&](uint32_t v) { out.push_back(char(v & 0xFF)); out.push_back(char((v >> 8) & 0xFF)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
  out += "BM";
  put32(54 + imageSize);
  put32(0);
  put32(54);
  put32(40);
  put32(uint32_t(width));
  put32(uint32_t(height));
  put16(1);
  put16(24);
  put32(0);
  put32(imageSize);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out.push_back(char(GetBValue(color)));
      out.push_back(char(GetGValue(color)));
      out.push_back(char(GetRValue(color)));
    }
    out.append(size_t(stride - width * 3), '\0');
  }
  return out;
}

// Clears the program's profile section "Settings" so that every test starts from the
// defaults.
inline void ClearProfileSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  store.DeleteKeyTree(store.ProfileKey("Settings"));
}

class SkinFixture : public testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    ClearProfileSettings();
    kv::SetProgramFolder(dir_.Path());
  }
  void TearDown() override {
    intf_.reset();
    skins_.reset();
    kv::PumpUiEvents();
    kv::SetProgramFolder(kv::test::BinDir());
    ClearProfileSettings();
    // Left over, such an action would run in a later test's first menu or dialog instead
    // of that test's own, which then waits for ever.
    EXPECT_EQ(kv::uitest::DropModalActions(), 0u) << "an action waited for a dialog or menu that never came";
  }

  // Writes skins/<name>.zip with the index and further entries.
  void WriteSkin(const std::string& name, const std::string& index,
                 std::vector<kv::ZipEntryData> entries = {}) {
    std::filesystem::create_directories(dir_ / "skins");
    if (!index.empty()) entries.insert(entries.begin(), {"index.xml", index});
    ASSERT_TRUE(kv::WriteZipArchive(dir_ / "skins" / (name + ".zip"), entries));
  }

  // The skin manager with `name` current and an interface manager; answers what
  // LoadSkinIndex answered.
  bool Start(const std::string& name) {
    intf_.reset();
    skins_.reset();
    skins_ = std::make_unique<CSkinMgr>();
    skins_->SetSkinDataPath("\\skins");
    skins_->SetCurrentSkinName(name);
    EXPECT_TRUE(skins_->LoadSkins());
    EXPECT_TRUE(skins_->SelectCurrentSkin());
    intf_ = std::make_unique<CInterfaceMgr>();
    intf_->SetSplashPauseMs(0);
    return intf_->LoadSkinIndex();
  }

  TempDir dir_;
  std::unique_ptr<CSkinMgr> skins_;
  std::unique_ptr<CInterfaceMgr> intf_;
};

}  // namespace kv::test
