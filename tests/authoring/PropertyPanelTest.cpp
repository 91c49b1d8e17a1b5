// The category and project-type panels over a project type of the tests' own: what they
// show, which edits ask about the templates, what is written where (the entry first, then
// the templates into the user's copies), and the checks of project-type ids and names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "authoring/CategoryPropertiesDialog.h"
#include "authoring/ProjectTypePropertiesDialog.h"
#include "foundation/ZipArchive.h"
#include "pageobjects/DrawUserData.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Wnd.h"
#include "tests/templates/CatalogueTestSupport.h"

namespace {

using kv::test::ReadFile;
using kv::test::WriteFile;

constexpr const char* kAsk133 = "Do you want to update templates from this category?";
constexpr const char* kAsk378 = "Sollen die Templates für diesen Projekttype aktualisiert werden?";

class PropertyPanelTest : public kv::test::CatalogueFixture {
 protected:
  PropertyPanelTest() { kv::EnsureUiApplication(); }
  void SetUp() override {
    // A second type whose id and name the first one may not take.
    kv::test::WriteTypeArchive(folders_.Installed() / "Types" / "poster.zip",
                               "<Type version=\"1.0\" id=\"55\" name=\"Poster\" tpl_ext=\"kpt\" data_path=\"\\Poster\"/>");
    MakeType();
    ASSERT_TRUE(category_->AddAlbumByName("Grüße", false));
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, "Details", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
  }
  void TearDown() override {
    // Edits a test left are dropped, not applied with the window.
    if (category_panel_) category_panel_->SetCategory(nullptr, true);
    if (type_panel_) type_panel_->SetPrjType(nullptr, true);
    category_panel_.reset();
    type_panel_.reset();
    if (parent_.GetSafeHwnd()) parent_.DestroyWindow();
    CatalogueFixture::TearDown();
  }
  CCategoryPropertiesDialog& CategoryPanel() {
    if (!category_panel_) {
      category_panel_ = std::make_unique<CCategoryPropertiesDialog>();
      EXPECT_TRUE(category_panel_->CreatePanel(&parent_));
      category_panel_->SetCategory(category_, true);
    }
    return *category_panel_;
  }
  CProjectTypePropertiesDialog& TypePanel() {
    if (!type_panel_) {
      type_panel_ = std::make_unique<CProjectTypePropertiesDialog>();
      EXPECT_TRUE(type_panel_->CreatePanel(&parent_));
      type_panel_->SetPrjType(type_, true);
    }
    return *type_panel_;
  }
  CComboBox& Units() { return *dynamic_cast<CComboBox*>(CategoryPanel().GetDlgItem(CCategoryPropertiesDialog::IDC_CAT_UNITS)); }
  void SelectUnit(int index) {
    Units().SetCurSel(index);
    CategoryPanel().OnUnitSelChange();
  }
  void Set(CDialog& panel, int id, const std::string& text) { panel.SetDlgItemText(id, text); }

  // A single-template family of the album whose one sheet of paper carries a left, a
  // centred and a right-aligned user field.
  void MakeTemplateWithFields(const std::string& path) {
    std::unique_ptr<CXmlProject> project = category_->CreateProject();
    ASSERT_NE(project, nullptr);
    for (int align : {0, 1, 2}) {
      auto field = std::make_unique<CDrawUserData>(CRect(100, 100 + 200 * align, 1500, 250 + 200 * align), 26 + align);
      field->SetHAlign(align);
      ASSERT_TRUE(project->GetPage(0)->GetSheet(0)->AddObject(std::move(field), true));
    }
    const fs::path file = InstalledTemplate(path);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(project->SaveAs(file.string(), false, false));
    ASSERT_NE(Album()->AddFamily(path, true), nullptr);
  }
  // The user's copy of a template as the program reads it.
  std::unique_ptr<CXmlProject> UserTemplate(const std::string& path) {
    auto project = std::make_unique<CXmlProject>();
    if (!project->Load(User(path + ".kdt").string(), false, true)) return nullptr;
    return project;
  }
  static std::vector<int> FieldLefts(const CXmlProject& project) {
    std::vector<int> lefts;
    for (const auto& object : project.GetPage(0)->GetSheet(0)->GetObjectList())
      if (dynamic_cast<const CDrawUserData*>(object.get())) lefts.push_back(object->GetRect().left);
    return lefts;
  }
  std::string UserCategoryFile() { return ReadFile(User("Category.dat")); }

  CWnd parent_;
  std::unique_ptr<CCategoryPropertiesDialog> category_panel_;
  std::unique_ptr<CProjectTypePropertiesDialog> type_panel_;
};

// One unit: the list shows it, disabled. Three units: the list is enabled and each unit
// keeps its own working values while the category is shown.
TEST_F(PropertyPanelTest, TheUnitListShowsTheUnitsAndKeepsEditsPerUnit) {
  CCategoryPropertiesDialog& panel = CategoryPanel();
  EXPECT_EQ(Units().GetCount(), 1);
  EXPECT_EQ(Units().GetLBText(0), "Karte");
  EXPECT_FALSE(Units().IsWindowEnabled());
  EXPECT_EQ(panel.GetSelectedUnit(), 0);
  EXPECT_EQ(panel.GetDlgItemText(CCategoryPropertiesDialog::IDC_CAT_ID), "2");
  EXPECT_EQ(panel.GetDlgItemText(CCategoryPropertiesDialog::IDC_CAT_NAME), "Karte A4");
  EXPECT_EQ(panel.GetDlgItemText(CCategoryPropertiesDialog::IDC_CAT_WIDTH), "2100");
  EXPECT_EQ(panel.GetDlgItemText(CCategoryPropertiesDialog::IDC_CAT_HEIGHT), "2970");
  EXPECT_EQ(panel.IsDlgButtonChecked(CCategoryPropertiesDialog::IDC_CAT_VERSO), UINT(BST_CHECKED));
  EXPECT_FALSE(panel.IsModified());

  for (const char* name : {"Innen", "Rücken"}) {
    CKVCategory::CUnit unit;
    unit.SetName(name);
    category_->AddUnit(unit);
  }
  panel.SetCategory(category_, true);
  ASSERT_EQ(Units().GetCount(), 3);
  EXPECT_TRUE(Units().IsWindowEnabled());
  EXPECT_EQ(Units().GetLBText(2), "Rücken");
  Set(panel, CCategoryPropertiesDialog::IDC_CAT_CONTOUR_FILE, "\\innen.wmf");
  SelectUnit(1);
  EXPECT_EQ(panel.GetSelectedUnit(), 1);
  EXPECT_EQ(panel.GetDlgItemText(CCategoryPropertiesDialog::IDC_CAT_CONTOUR_FILE), category_->GetContourFilePath());
  EXPECT_TRUE(panel.IsModified());
  SelectUnit(0);
  EXPECT_EQ(panel.GetDlgItemText(CCategoryPropertiesDialog::IDC_CAT_CONTOUR_FILE), "\\innen.wmf");
  // Showing no category empties the list; the edits go unapplied when discarded.
  panel.SetCategory(nullptr, true);
  EXPECT_EQ(Units().GetCount(), 0);
  EXPECT_EQ(panel.GetSelectedUnit(), -1);
  EXPECT_NE(category_->GetContourFilePath(), "\\innen.wmf");
}

// Edits that change no template name are saved without a question; a name that differs
// only in letter case is no change of its own, but is written with another edit.
TEST_F(PropertyPanelTest, PathEditsAreSavedWithoutAskingAboutTemplates) {
  const std::string installed = ReadFile(Installed("Category.dat"));
  CCategoryPropertiesDialog& panel = CategoryPanel();
  kv::MessageRecorder messages;
  Set(panel, CCategoryPropertiesDialog::IDC_CAT_NAME, "KARTE a4");
  EXPECT_FALSE(panel.IsModified());
  Set(panel, CCategoryPropertiesDialog::IDC_CAT_CONTOUR_FILE, "\\karte_kontur.wmf");
  EXPECT_TRUE(panel.IsModified());
  EXPECT_TRUE(panel.Apply(true));
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(category_->GetContourFilePath(), "\\karte_kontur.wmf");
  EXPECT_EQ(category_->GetName(), "KARTE a4");
  const std::string written = UserCategoryFile();
  EXPECT_NE(written.find("karte_kontur.wmf"), std::string::npos);
  EXPECT_NE(written.find("KARTE a4"), std::string::npos);
  EXPECT_EQ(ReadFile(Installed("Category.dat")), installed);
  EXPECT_FALSE(panel.IsModified());
}

// No to the question: the category is written, its templates stay as they were. Yes: the
// category is written first, then each template into the user's copy (user fields follow
// a wider sheet, the sides follow two-sidedness); templates that fail are named.
TEST_F(PropertyPanelTest, TheTemplatesAreRewrittenOnlyWhenAskedAndAfterTheCategory) {
  MakeTemplateWithFields("\\karten\\gruss");
  ASSERT_NE(Album()->AddFamily("\\karten\\fehlt", true), nullptr);
  const std::string shipped = ReadFile(InstalledTemplate("\\karten\\gruss"));
  CCategoryPropertiesDialog& panel = CategoryPanel();
  kv::MessageRecorder messages;

  messages.QueueAnswer(kv::IDNO);
  Set(panel, CCategoryPropertiesDialog::IDC_CAT_NAME, "Grusskarte");
  EXPECT_TRUE(panel.Apply(true));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kAsk133});
  EXPECT_NE(UserCategoryFile().find("Grusskarte"), std::string::npos);
  EXPECT_FALSE(fs::exists(User("\\karten\\gruss.kdt")));

  struct Case {
    const char* field;
    const char* value;
    std::vector<int> lefts;
    int sides;
  };
  const Case cases[] = {
      {"width", "2301", {100, 200, 301}, 2},
      {"verso", "0", {100, 200, 301}, 1},
      {"verso", "1", {100, 200, 301}, 2},
      {"width", "2100", {100, 100, 100}, 2},
  };
  for (const Case& c : cases) {
    messages.Clear();
    messages.QueueAnswer(kv::IDYES);
    if (std::string(c.field) == "width")
      Set(panel, CCategoryPropertiesDialog::IDC_CAT_WIDTH, c.value);
    else
      panel.CheckDlgButton(CCategoryPropertiesDialog::IDC_CAT_VERSO, c.value[0] == '1' ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_TRUE(panel.Apply(true)) << c.field << c.value;
    // The question first, the missing template named last (the picture plug-in may report
    // a preview it could not write in between).
    ASSERT_GE(messages.Texts().size(), 2u) << c.field << c.value;
    EXPECT_EQ(messages.Texts().front(), kAsk133);
    EXPECT_NE(messages.Texts().back().find("\\karten\\fehlt"), std::string::npos) << messages.Texts().back();
    std::unique_ptr<CXmlProject> rewritten = UserTemplate("\\karten\\gruss");
    ASSERT_NE(rewritten, nullptr);
    EXPECT_EQ(FieldLefts(*rewritten), c.lefts) << c.field << c.value;
    EXPECT_EQ(rewritten->GetPage(0)->GetSheetCount(), c.sides) << c.field << c.value;
  }
  EXPECT_EQ(category_->GetSize().cx, 2100);
  EXPECT_TRUE(category_->IsVerso());
  EXPECT_EQ(ReadFile(InstalledTemplate("\\karten\\gruss")), shipped);

  // A category file that cannot be written: nothing changes, no template is touched.
  const std::string before = ReadFile(User("\\karten\\gruss.kdt"));
  fs::remove(User("Category.dat"));
  fs::create_directories(User("Category.dat") / "besetzt");
  messages.Clear();
  messages.QueueAnswer(kv::IDYES);
  Set(panel, CCategoryPropertiesDialog::IDC_CAT_WIDTH, "1480");
  EXPECT_FALSE(panel.Apply(true));
  ASSERT_GE(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts().front(), kAsk133);
  EXPECT_NE(messages.Texts().back().find("Category.dat"), std::string::npos) << messages.Texts().back();
  EXPECT_EQ(category_->GetSize().cx, 2100);
  EXPECT_EQ(category_->GetName(), "Grusskarte");
  EXPECT_EQ(ReadFile(User("\\karten\\gruss.kdt")), before);
}

// Ids and names of other project types are refused (names without regard to case); No to
// the question changes nothing; Yes writes the type into the user's copy and then the
// templates with the new id and name.
TEST_F(PropertyPanelTest, TheProjectTypePanelChecksAndAsksBeforeWriting) {
  MakeTemplateWithFields("\\karten\\gruss");
  const std::string shippedType = ReadFile(folders_.Installed() / "Types" / "karten.zip");
  const std::string shippedTemplate = ReadFile(InstalledTemplate("\\karten\\gruss"));
  CProjectTypePropertiesDialog& panel = TypePanel();
  EXPECT_EQ(panel.GetDlgItemText(CProjectTypePropertiesDialog::IDC_PT_NAME), "Karten");
  EXPECT_FALSE(panel.IsModified());
  Set(panel, CProjectTypePropertiesDialog::IDC_PT_NAME, "KARTEN");
  EXPECT_FALSE(panel.IsModified());
  kv::MessageRecorder messages;

  struct Refused {
    const char* id;
    const char* name;
    const char* message;
    int field;
    const char* restored;
  };
  const Refused refused[] = {
      {"55", "Karten", "Die ID `55` ist mit einem anderen Projekttype verknüpft.", CProjectTypePropertiesDialog::IDC_PT_ID, "1"},
      {"1", "poster", "Der Name `poster` ist mit einem anderen Projekttype verknüpft.", CProjectTypePropertiesDialog::IDC_PT_NAME,
       "Karten"},
  };
  for (const Refused& r : refused) {
    messages.Clear();
    Set(panel, CProjectTypePropertiesDialog::IDC_PT_ID, r.id);
    Set(panel, CProjectTypePropertiesDialog::IDC_PT_NAME, r.name);
    EXPECT_FALSE(panel.Apply(true));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{r.message});
    EXPECT_EQ(panel.GetDlgItemText(r.field), r.restored);
  }

  messages.Clear();
  messages.QueueAnswer(kv::IDNO);
  Set(panel, CProjectTypePropertiesDialog::IDC_PT_ID, "12");
  Set(panel, CProjectTypePropertiesDialog::IDC_PT_NAME, "Grußkarten");
  EXPECT_FALSE(panel.Apply(true));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kAsk378});
  EXPECT_EQ(type_->GetId(), 1);
  EXPECT_EQ(type_->GetName(), "Karten");
  EXPECT_FALSE(fs::exists(folders_.User() / "Types" / "karten.zip"));
  EXPECT_FALSE(fs::exists(User("\\karten\\gruss.kdt")));
  EXPECT_EQ(panel.GetDlgItemText(CProjectTypePropertiesDialog::IDC_PT_NAME), "Grußkarten");

  messages.Clear();
  messages.QueueAnswer(kv::IDYES);
  EXPECT_TRUE(panel.Apply(true));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kAsk378});
  EXPECT_EQ(type_->GetId(), 12);
  int id = 0;
  ASSERT_TRUE(CPrjType::ReadTypeId((folders_.User() / "Types" / "karten.zip").string(), id));
  EXPECT_EQ(id, 12);
  std::string index;
  ASSERT_TRUE(kv::ZipReader(User("\\karten\\gruss.kdt").string()).ReadEntry("index.xml", index, 1 << 20));
  EXPECT_NE(index.find("<project_type id=\"12\" name=\"Gru"), std::string::npos) << index;
  EXPECT_EQ(ReadFile(folders_.Installed() / "Types" / "karten.zip"), shippedType);
  EXPECT_EQ(ReadFile(InstalledTemplate("\\karten\\gruss")), shippedTemplate);
  EXPECT_FALSE(panel.IsModified());
}

}  // namespace
