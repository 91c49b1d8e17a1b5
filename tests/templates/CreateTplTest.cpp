// Settings of new master templates and the dialogs that ask for a new family.
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/ui/UiTest.h"
#include "templates/catalogue/AddTplFamilyDlg.h"
#include "templates/catalogue/ConfigureTemplateDestination.h"
#include "templates/catalogue/CreateTplMgr.h"
#include "templates/catalogue/TemplateInfo.h"

namespace {

// The constructor registers the object as the current instance and the destructor takes it away
// again, so the pointer must be the object inside the block and null after it. Settings pass
// through the store alone: what one object saves is what the next one loads.
TEST(CreateTplMgr, DefaultsAndOnlyAStoredOneSetsTheFlag) {
  kv::test::TempDir dir;
  kv::SettingsStore store(dir / "settings");
  {
    // The block bounds the life of this object. The checks after it depend on the destructor
    // having run, since no explicit save happens here.
    CCreateTplMgr settings(&store);
    EXPECT_EQ(CCreateTplMgr::Instance(), &settings);
    // The store is still empty, so this load has to end in the default texts and a set flag.
    settings.LoadSettings();
    EXPECT_EQ(settings.GetAuthor(), "Orlenhaus Verlags GmbH");
    EXPECT_EQ(settings.GetCompany(), "Orlenhaus Verlags GmbH");
    EXPECT_TRUE(settings.IsSubcategoryAsOccasion());
  }
  EXPECT_EQ(CCreateTplMgr::Instance(), nullptr);
  // The destructor saved the values.
  EXPECT_EQ(store.GetProfileInt("Settings", "createTplSubcategoryAsOccasion", -1), 1);

  // Only a stored 1 sets the flag. A 2 is non-zero but loads as false, and the next save writes
  // that back as 0, so the odd number does not survive a load and save.
  store.WriteProfileInt("Settings", "createTplSubcategoryAsOccasion", 2);
  store.WriteProfileString("Settings", "createTplAuthor", "Anna Berger");
  // The store is declared before this object and so outlives it, which the saving destructor
  // needs.
  CCreateTplMgr settings(&store);
  settings.LoadSettings();
  EXPECT_FALSE(settings.IsSubcategoryAsOccasion());
  EXPECT_EQ(settings.GetAuthor(), "Anna Berger");
  settings.SaveSettings();
  EXPECT_EQ(store.GetProfileInt("Settings", "createTplSubcategoryAsOccasion", -1), 0);
  // The reset replaces the loaded author in memory.
  settings.ResetAuthor();
  EXPECT_EQ(settings.GetAuthor(), CCreateTplMgr::GetDefaultAuthor());
}

TEST(TemplateInfo, CopiesAndArchivesBothTexts) {
  CTemplateInfo info;
  EXPECT_EQ(info.GetFirst(), "");
  info.SetFirst("Grußkarte");
  info.SetSecond("\\karten\\tpl0");
  std::string bytes;
  {
    // Serialize works in both directions: an archive on a string pointer stores, one on the string
    // itself loads. The block ends the writer before the reader looks at the bytes.
    CArchive out(&bytes);
    info.Serialize(out);
  }
  CArchive in(bytes);
  CTemplateInfo back;
  back.Serialize(in);
  EXPECT_EQ(back.GetFirst(), "Grußkarte");
  EXPECT_EQ(back.GetSecond(), "\\karten\\tpl0");
  EXPECT_EQ(info.Copy()->GetSecond(), "\\karten\\tpl0");
}

class AddTplFamilyDlgTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    MakeType("<album name=\"Grüße\"/>");
    // This family is the one that the duplicate name check below has to find.
    Album()->AddFamily("\\geburtstag\\Anna", false);
  }
  // Runs "Erzeugen" with the folder and name; the texts of the refusals.
  std::vector<std::string> Create(CAddTplFamilyDlg& dialog, const std::string& folder, const std::string& name) {
    // The recorder must exist before OnOK runs, because the refusals are message boxes. An empty
    // folder argument leaves the dialog's choice untouched instead of clearing it.
    kv::MessageRecorder messages;
    if (!folder.empty()) dialog.SetChosenFolder(folder);
    dialog.SetDlgItemText(IDC_TPL_FAMILY_NAME, name.c_str());
    dialog.OnOK();
    return messages.Texts();
  }
};

TEST_F(AddTplFamilyDlgTest, RefusalsAndTheLowerCaseRelativeFolder) {
  CAddTplFamilyDlg dialog(Album());
  ASSERT_TRUE(dialog.Create(IDD_ADD_TPL_FAMILY));
  EXPECT_EQ(dialog.GetDlgItemText(IDC_TPL_FAMILY_BROWSE), "Ordner für Master-Vorlage wählen");
  EXPECT_EQ(dialog.GetDlgItemText(IDOK), "Erzeugen");
  const std::string root = (folders_.User() / "Karten").string();
  EXPECT_EQ(dialog.GetRootFolder(), (folders_.Installed() / "Karten").string());

  // The beep count runs on across the program, so only the difference of three refusals is
  // compared.
  const int beeps = kv::BeepCount();
  EXPECT_EQ(Create(dialog, "", "Lisa"), std::vector<std::string>{"Es ist kein Ordner ausgewählt!"});
  EXPECT_EQ(Create(dialog, root + "/Geburtstag", ""), std::vector<std::string>{"Es ist kein Name eingegeben!"});
  // The folder lies below the user data and the family was added with a lower-case folder, yet
  // both meet as the same relative path. Folder and name are therefore compared without case.
  EXPECT_EQ(Create(dialog, root + "/Geburtstag", "ANNA"), std::vector<std::string>{"Dieser Name existiert bereits!"});
  EXPECT_EQ(kv::BeepCount(), beeps + 3);
  EXPECT_TRUE(dialog.GetResultFolder().empty());

  // The installed root is cut off and the rest lower-cased, so Geburtstag/Kinder becomes
  // \geburtstag\kinder. The name keeps its spelling.
  EXPECT_TRUE(Create(dialog, (folders_.Installed() / "Karten" / "Geburtstag" / "Kinder").string(), "Lisa").empty());
  EXPECT_EQ(dialog.GetResultFolder(), "\\geburtstag\\kinder");
  EXPECT_EQ(dialog.GetName(), "Lisa");
  dialog.DestroyWindow();
}

// Presses "Weiter" as soon as the modal dialog is up, with the path radio set as given.
class PressWeiter : public CConfigureTemplateDestination {
 public:
  explicit PressWeiter(bool install) : install_(install) {}
  BOOL OnInitDialog() override {
    // The base class has to set up the dialog first, or the default radio button could not be read
    // on the next line.
    CConfigureTemplateDestination::OnInitDialog();
    checkedAtStart_ = GetCheckedRadioButton(IDC_TPL_DEST_LOCAL, IDC_TPL_DEST_INSTALL);
    // Enter and Escape leave the dialog open.
    OnOK();
    OnCancel();
    if (install_) CheckRadioButton(IDC_TPL_DEST_LOCAL, IDC_TPL_DEST_INSTALL, IDC_TPL_DEST_INSTALL);
    CheckDlgButton(IDC_TPL_DEST_MOVE, BST_CHECKED);
    // The click is posted, not sent, so it is handled by the modal loop after the initialisation
    // has returned.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_TPL_DEST_NEXT, BN_CLICKED), 0);
    return TRUE;
  }
  bool install_;
  int checkedAtStart_ = 0;
};

TEST(ConfigureTemplateDestination, WeiterAnswersTheChosenPath) {
  for (const bool install : {false, true}) {
    PressWeiter dialog(install);
    EXPECT_EQ(dialog.DoModal(),
              install ? CConfigureTemplateDestination::kInstallPath : CConfigureTemplateDestination::kLocalPath);
    EXPECT_EQ(dialog.checkedAtStart_, IDC_TPL_DEST_LOCAL);
    EXPECT_EQ(dialog.m_nMoveTemplates, 1);
  }
}

}  // namespace
