#pragma once
// The setting of the page-object tests over real album items: an object manager whose
// item types lie in a scratch folder, with the picture plug-ins of the build and the
// memory manager, and projects of a test category with one side per sheet of paper.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "albums/KVObjMgr.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "platform/Settings.h"
#include "platform/ui/Wnd.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// An album item of that url whose data is not loaded, not kept by the object manager.
template <class Item>
std::unique_ptr<Item> ItemAt(const std::string& url) {
  auto item = std::make_unique<Item>();
  item->SetPersistent(false);
  item->SetUrl(url);
  return item;
}

class AlbumObjectFixture : public ::testing::Test {
 protected:
  // The item types ("Picture", "Frame", ...) whose files the manager finds.
  explicit AlbumObjectFixture(std::initializer_list<const char*> kinds) : settings_(dir_ / "settings") {
    // Drawing makes the application object: the one the dialogs of later tests need too.
    kv::EnsureUiApplication();
    settings_.WriteProfileInt("Settings", "FontInstallType", -1);
    for (const char* kind : kinds) settings_.WriteProfileInt("Settings", std::string(kind) + "InstallType", 0);
    host_.LoadPlugins(kv::test::BinDir());
    mgr_ = std::make_unique<CKVObjMgr>(&settings_);
    mgr_->SetExtMgr(&host_);
    mgr_->LoadResTypes();
  }
  void SetUp() override { ASSERT_TRUE(pool_.Init()); }

  // A project of `pages` sheets of paper with one side each.
  std::unique_ptr<CXmlProject> Project(int pages) {
    auto project = std::make_unique<CXmlProject>();
    project->SetCategory(&category_);
    for (int i = 0; i < pages; ++i) {
      auto page = project->CreatePage();
      page->AddSheet(page->CreateSheet());
      page->SetCurrentSheet(0);
      project->AddPage(std::move(page));
    }
    return project;
  }

  // Whether xmllint takes the text as well-formed (true without xmllint).
  bool WellFormed(const std::string& text) {
    if (!HaveCommand("xmllint")) return true;
    const auto file = dir_ / "wohlgeformt.xml";
    WriteFile(file, text);
    int status = -1;
    RunCommand("xmllint --noout '" + file.string() + "' 2>&1", &status);
    return status == 0;
  }

  TestCategory category_{1, false};
  TempDir dir_;
  kv::SettingsStore settings_;
  CExtMgr host_;
  CMemMgr pool_;
  std::unique_ptr<CKVObjMgr> mgr_;
};

}  // namespace kv::test
