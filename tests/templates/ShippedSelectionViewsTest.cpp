// The selection views filled from the templates the program ships, kept as pictures for
// people to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "SelectionTestSupport.h"
#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/SelectFamilyView.h"
#include "templates/selection/SelectTplView.h"
#include "templates/selection/SelectTypeView.h"
#include "templates/selection/SelectWizardView.h"
#include "templates/selection/TemplateWizardView.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/output/ShippedTemplateSupport.h"
#include "tests/support/TestPaths.h"

namespace {
namespace fs = std::filesystem;

// A wizard page that shows page 0 of 13.
class WizardPage : public CWnd {
 protected:
  // Parent of the print wizard's view below; both answers are given without the base class, all
  // other messages go on to it.
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_TPLWIZ_GET_PAGE) return 0;
    if (message == WM_TPLWIZ_GET_PAGE_COUNT) return 13;
    return CWnd::WindowProc(message, w, l);
  }
};

class ShippedSelectionViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves SetUp at once, so nothing below has been made when TearDown runs.
    if (!fs::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
    kv::EnsureUiApplication();
    data_ = std::make_unique<kv::test::ShippedData>(settings_);
    manager_ = data_->Manager();
    // Written before LoadResTypes, which reads it, so that the views are filled with authoring
    // mode off.
    settings_.WriteProfileString("Settings", "ST", "");
    manager_->LoadResTypes();
    ASSERT_TRUE(manager_->LoadPrjTypes());
    ASSERT_TRUE(manager_->LoadOccasions());
    ASSERT_TRUE(main_.CreateEx(0, nullptr, "Haupt", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 700), nullptr, 0));
    host_.main = &main_;
  }
  void TearDown() override {
    // Also runs after a skipped or failed SetUp, hence the check for a handle; resetting an empty
    // data_ does no harm.
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    kv::uitest::Pump();
    // Points into data_, so it is cleared before its owner is.
    manager_ = nullptr;
    data_.reset();
  }
  // Searches the type's blank categories first, then the others, and takes the first album of that
  // name which is a CTplAlbum. An unknown type or name gives null and leaves *category as it was.
  CTplAlbum* FindAlbum(int typeId, const std::string& name, CKVCategory** category) {
    CPrjType* type = manager_->FindPrjType(typeId);
    if (!type) return nullptr;
    for (bool blank : {true, false})
      for (CKVCategory* c : type->GetCategories(blank))
        if (auto* album = dynamic_cast<CTplAlbum*>(c->FindAlbumByName(name))) {
          *category = c;
          return album;
        }
    return nullptr;
  }
  // Creates the window only; the caller fills the view afterwards. A method with a return value
  // cannot use ASSERT, so a failure is reported and the test runs on.
  template <class View>
  View* Fill(View* view) {
    EXPECT_TRUE(view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 780, 680), &main_, 50));
    return view;
  }
  static void Keep(CWnd* view, const std::string& name) {
    // Lets pending paint messages through first, or the picture could show a view not yet drawn.
    kv::uitest::Pump();
    kv::uitest::SavePng(kv::uitest::Grab(view), kv::uitest::ArtefactFolder() / (name + ".png"));
  }

  kv::test::TempDir settingsDir_;
  // Built from settingsDir_, so it must stay declared after it. data_ follows both and is
  // destroyed before the settings it was given.
  kv::SettingsStore settings_{settingsDir_ / "settings"};
  std::unique_ptr<kv::test::ShippedData> data_;
  CKVObjMgr* manager_ = nullptr;
  kv::test::RecordingSelectionHost host_;
  CWnd main_;
};

TEST_F(ShippedSelectionViews, FillFromTheShippedCatalogue) {
  kv::MessageRecorder messages;
  CSelectTypeView* types = Fill(new CSelectTypeView(&host_));
  types->Fill(0);
  EXPECT_EQ(types->GetItems().size(), manager_->GetPrjTypeList().size());
  Keep(types, "selecttype_shipped");

  CKVCategory* category = nullptr;
  CTplAlbum* cards = FindAlbum(1, "Grußkarten", &category);
  // category is still null if the album was not found, so this has to stop the test before the
  // lines that use it.
  ASSERT_NE(cards, nullptr);
  host_.category = category;
  host_.type = category->GetPrjType();
  CSelectTplView* templates = Fill(new CSelectTplView(&host_));
  ASSERT_TRUE(templates->ShowAlbum(cards, 0, false));
  EXPECT_EQ(templates->GetSelectedObject(), cards->GetFamilies()[0].get());
  Keep(templates, "selecttpl_shipped");

  CSelectFamilyView* family = Fill(new CSelectFamilyView(&host_));
  ASSERT_TRUE(family->ShowFamily(cards->GetFamilies()[0].get(), 0, false));
  // Compared with the number of templates that loaded, which need not equal the length of the
  // family's list.
  EXPECT_EQ(int(family->GetItems().size()), cards->GetFamilies()[0]->GetLoadedCount());
  ASSERT_NE(family->GetSelectedItem(), nullptr);
  // Each item shows its template's own first page, not an empty one made before the load.
  const CXmlPage* first = family->GetSelectedItem()->GetPage(0);
  ASSERT_NE(first, nullptr);
  size_t objects = 0;
  // Summed over all sheets of the page, so a template with one empty side still passes.
  for (int side = 0; side < first->GetSheetCount(); ++side) objects += first->GetSheet(side)->GetObjectList().size();
  EXPECT_GT(objects, 0u);
  Keep(family, "selectfamily_shipped");

  // The design generator's master item: a copy of that template.
  std::unique_ptr<CXmlProject> master = family->GetSelectedItem()->Clone(nullptr);
  ASSERT_NE(master, nullptr);
  master->Initialize(-1, -1, nullptr);
  CSelectWizardView* generator = Fill(new CSelectWizardView(&host_));
  // With both lists empty the master is the only item.
  ASSERT_TRUE(generator->ShowVariants(master.get(), 0, {}, {}));
  EXPECT_EQ(generator->GetItems().size(), 1u);
  Keep(generator, "selectwizard_shipped");
  // The view was handed a plain pointer to master, which is freed when the test body ends, ahead
  // of TearDown. Its window therefore goes here.
  generator->DestroyWindow();

  // The print wizard's album comes from the shipped defaults.
  CKVCategory* calendar = nullptr;
  ASSERT_NE(FindAlbum(12, "Fotokalender", &calendar), nullptr);
  WizardPage page;
  ASSERT_TRUE(page.CreateEx(0, nullptr, "Assistent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
  auto* wizard = new CTemplateWizardView;
  ASSERT_TRUE(wizard->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 560, 380), &page, 7));
  EXPECT_EQ(wizard->LoadTemplates(calendar, true), CTemplateWizardView::kLoaded);
  EXPECT_FALSE(wizard->GetRecords().empty());
  Keep(wizard, "print_wizard_shipped");
  // page is a local, so its window, and the wizard view in it, must be gone before it leaves
  // scope.
  page.DestroyWindow();
}

}  // namespace
