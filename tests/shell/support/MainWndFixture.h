#pragma once
// The main window made from the shipped skin over the shipped data (project types,
// templates), 1024 by 768 pixels and shown, with helpers that enter a mode, send a
// command and show a template album through the category window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "albums/ImageItems.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawPicture.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiTest.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/panes/ResourceAlbumImport.h"
#include "shell/editing/TemplatesView.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/SelTplGroupWnd.h"
#include "templates/selection/SelectTplView.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/shell/support/InterfaceTestSkin.h"
#include "tests/support/TestPaths.h"
#include "ui/SkinControls.h"
#include "ui/XMLAniButton.h"
#include "undo/UndoManager.h"

namespace kv::test {

class MainWndFixture : public SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    const fs::path shipped = kv::test::BinDir() / "Skins" / "Standard.zip";
    if (!fs::exists(shipped) || !fs::exists(kv::test::BinDir() / "DefaultSettings.ini"))
      GTEST_SKIP() << "skin or data not staged";
    kv::RunUiEventLoop([](long) {
      kv::QuitUiEventLoop(0);
      return false;
    });
    kv::RegisterSkinnedControls();
    fs::create_directories(dir_ / "skins");
    fs::copy_file(shipped, dir_ / "skins" / "Standard.zip");
    ASSERT_TRUE(Start("Standard"));
    // A screen with room for the skin's window.
    kv::SetPrimaryScreenInfoForTesting(&screen_);
    intf_->SetWindowRect(CRect(0, 0, 1024, 768));
    folders_ = std::make_unique<kv::test::DataFolders>(kv::test::BinDir());
    kv::templates::InstallTemplateCatalogue();
    objects_ = std::make_unique<CKVObjMgr>(&kv::SettingsStore::Instance(), kv::test::BinDir() / "DefaultSettings.ini");
    objects_->LoadResTypes();
    ASSERT_TRUE(objects_->LoadPrjTypes());
    objects_->LoadOccasions();
    main_ = intf_->CreateMainWnd();
    ASSERT_NE(main_, nullptr);
    hwnd_ = main_->GetSafeHwnd();
    main_->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (main_ && IsWindow(hwnd_)) main_->DestroyWindow();
    undo_.ClearAll();
    app_.SetCurrentProject(nullptr);
    kv::PumpUiEvents();
    objects_.reset();
    kv::templates::UninstallTemplateCatalogue();
    folders_.reset();
    kv::SetPrimaryScreenInfoForTesting(nullptr);
    SkinFixture::TearDown();
  }
  void Enter(app_mode mode) {
    intf_->SetAppMode(mode);
    main_->UpdateLayoutForMode();
    kv::PumpUiEvents();
  }
  int Mode() const { return int(intf_->GetAppMode()); }
  void Command(UINT id) {
    main_->SendMessage(WM_COMMAND, id, 0);
    kv::PumpUiEvents();
  }
  bool Checked(int id) const {
    auto* radio = dynamic_cast<CXMLAniRadioButton*>(main_->FindChildById(id));
    return radio && radio->GetSelected() != 0;
  }
  // The first template album of the type that has families (or the one named), shown in
  // template selection with its first family selected.
  CXmlTplFamily* ShowAlbum(int typeId, const std::string& name = {}) {
    CPrjType* type = objects_->FindPrjType(typeId);
    if (!type) return nullptr;
    for (bool blank : {true, false})
      for (CKVCategory* category : type->GetCategories(blank))
        for (const auto& entry : category->GetAlbumList()) {
          auto* album = dynamic_cast<CTplAlbum*>(entry.get());
          if (!album || album->GetFamilies().empty() || (!name.empty() && album->GetName() != name)) continue;
          main_->SetCurrentPrjType(type);
          main_->SetBlankoMode(blank);
          main_->SetCurrentCategory(category);
          main_->SetCurrentTplAlbum(album);
          if (auto* pane = dynamic_cast<CSelTplGroupWnd*>(main_->GetGroupWnd(CMainWnd::kGroupSelTpl)))
            pane->SetAlbum(album);
          // The category window chooses the category and album as the mode is entered.
          Enter(APPMODE_SELECT_TEMPLATE);
          CSelectTplView* view = TemplateView();
          if (!view) return nullptr;
          view->StopFilling();
          if (view->GetItems().size() != album->GetFamilies().size() && !view->ShowAlbum(album, 0, false))
            return nullptr;
          return dynamic_cast<CXmlTplFamily*>(view->GetSelectedObject());
        }
    return nullptr;
  }
  CXmlTplFamily* ShowCards() { return ShowAlbum(1, "Grußkarten"); }
  CSelectTplView* TemplateView() const {
    auto* pane = dynamic_cast<CSelTplGroupWnd*>(main_->GetGroupWnd(CMainWnd::kGroupSelTpl));
    return pane ? pane->GetSelectView() : nullptr;
  }
  CXmlProject* Current() const { return dynamic_cast<CXmlProject*>(app_.GetCurrentProject()); }
  // Project editing of a new greeting card of the first category.
  CXmlProject* EditCard() {
    CPrjType* cards = objects_->FindPrjType(1);
    if (!cards) return nullptr;
    CKVCategory* category = cards->GetCategories(true).GetAt(0);
    std::unique_ptr<CXmlProject> project = category->CreateProject();
    CXmlProject* raw = project.get();
    app_.SetCurrentProject(project.release());
    Enter(APPMODE_EDIT_PROJECT);
    return raw;
  }
  // A card with the fixture photo as a picture object, selected, unchanged (the picture
  // plug-ins must be loaded).
  CDrawPicture* CardWithPhoto(const fs::path& photo = kv::test::Fixtures() / "eigenes_foto.jpg") {
    CXmlProject* project = EditCard();
    CTemplatesView* view = CEditTplProjGroupWnd::GetCurrent() ? CEditTplProjGroupWnd::GetCurrent()->GetTemplatesView() : nullptr;
    if (!project || !view) return nullptr;
    auto item = std::make_unique<CPictureKVObj>(photo.string());
    item->SetPersistent(false);
    view->DeselectAll(true);
    if (!kv::shell::PlaceImportedPhoto(std::move(item))) return nullptr;
    auto* picture = dynamic_cast<CDrawPicture*>(project->GetCurrentSheet()->GetObjectList().back().get());
    if (picture) {
      view->DeselectAll(true);
      view->SelectDrawObj(picture, false);
    }
    undo_.ClearAll();
    project->SetModified(false);
    return picture;
  }
  // The picture plug-ins, as the program loads them: cliparts and previews need them.
  void LoadPicturePlugins() {
    plugins_ = std::make_unique<CExtMgr>();
    plugins_->LoadPlugins(kv::test::BinDir());
    objects_->SetExtMgr(plugins_.get());
  }

  std::unique_ptr<kv::test::DataFolders> folders_;
  std::unique_ptr<CExtMgr> plugins_;
  std::unique_ptr<CKVObjMgr> objects_;
  CPavrinoApp app_;
  UndoRedo::CManager undo_;
  CMainWnd* main_ = nullptr;
  HWND hwnd_ = nullptr;
  kv::ScreenInfo screen_{1280, 1024, 32};
};

}  // namespace kv::test
