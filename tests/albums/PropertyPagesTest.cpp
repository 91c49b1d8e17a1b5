// The property pages of albums and items: what they show, which edits they refuse, and
// that saved edits read back from the album archive.
#include "albums/PropertyPages.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/AddAlbumDlg.h"
#include "albums/BackgroundItems.h"
#include "albums/ImageItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "albums/TextAlbum.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::uitest;

// A frame that records what the pages tell it.
class RecordingFrame : public CWnd {
 public:
  // Messages in order of arrival with their lParam, which for album and item messages is the
  // object's address. Tests compare the whole vector, so an extra message fails them as well as a
  // missing one.
  std::vector<std::pair<UINT, LPARAM>> received;

 protected:
  // Recorded messages stop here with TRUE and result left untouched; everything else goes to CWnd,
  // so that the frame still behaves as a normal window.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_RM_UPDATE_ALBUM_NODE || message == WM_RM_UPDATE_ALBUM_ROW || message == WM_RM_UPDATE_OBJ_ROW ||
        message == WM_RM_PROGRESS_STEP) {
      received.emplace_back(message, lParam);
      return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

class PropertyPagesTest : public ::testing::Test {
 protected:
  PropertyPagesTest() { kv::EnsureUiApplication(); }
  void SetUp() override {
    // Every type gets a folder of its own, for example "PictureDataPath" naming dir_/Picture. This
    // has to be written before the manager loads its types from the settings.
    for (const char* type : {"Picture", "Background", "DPBackground", "Text"}) {
      settings_.WriteProfileInt("Settings", std::string(type) + "InstallType", 0);
      settings_.WriteProfileString("Settings", std::string(type) + "DataPath", (dir_ / type).string());
      fs::create_directories(dir_ / type);
    }
    manager_ = std::make_unique<CKVObjMgr>(&settings_);
    ASSERT_TRUE(manager_->LoadResTypes());
    // Parent of the pages and receiver of their notifications; without WS_VISIBLE it stays off the
    // screen.
    ASSERT_TRUE(frame_.CreateEx(0, nullptr, "Verwaltung", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
  }
  void TearDown() override { frame_.DestroyWindow(); }

  // Null when the type is unknown or the manager refuses the album. The album is looked up again
  // by its title, and callers use the pointer without deleting it.
  CKVAlbum* NewAlbum(int typeId, const std::string& title) {
    CResType* type = manager_->FindResType(typeId);
    if (!type || !manager_->CreateAlbum(type, title, true)) return nullptr;
    return type->FindAlbum(title);
  }
  // The album as a fresh reader of its archive finds it.
  std::unique_ptr<CKVAlbum> Reread(int typeId, const CKVAlbum& album) {
    CResType* type = manager_->FindResType(typeId);
    std::unique_ptr<CKVAlbum> again(type->NewAlbumObject());
    // Only the folder and the file name are copied, so whatever else the new object knows must
    // have come from disk.
    again->SetTypeFolder(album.GetTypeFolder());
    again->SetFileName(album.GetFileName());
    int count = 0;
    if (!again->Load(count) || !again->LoadObjects(nullptr, nullptr)) return nullptr;
    return again;
  }
  // Shown by the page (which itself is never put on screen here).
  static bool Shown(CDialog& page, UINT id) { return (page.GetDlgItem(int(id))->GetStyle() & WS_VISIBLE) != 0; }
  template <class Page>
  void Create(Page& page) {
    ASSERT_TRUE(page.Create(page.m_nIDTemplate, &frame_));
  }

  kv::test::DataFolders folders_;
  kv::test::TempDir dir_;
  // Members are built in this order and destroyed in reverse: settings_ needs dir_ for its path,
  // and manager_ is given the address of settings_, so neither may move above what it uses.
  kv::SettingsStore settings_{dir_ / "settings"};
  std::unique_ptr<CKVObjMgr> manager_;
  RecordingFrame frame_;
  kv::MessageRecorder messages_;
};

TEST_F(PropertyPagesTest, AnAlbumsEditsAreCheckedSavedAndReadBack) {
  CKVAlbum* holiday = NewAlbum(0, "Urlaub");
  ASSERT_NE(holiday, nullptr);
  ASSERT_NE(NewAlbum(0, "Familie"), nullptr);
  CAlbumPropertiesDialog page;
  Create(page);
  EXPECT_GT(page.GetInitialSize().cx, 0);
  page.SetAlbum(holiday);
  EXPECT_EQ(page.GetDlgItemText(IDC_ALBUMPROP_TITLE), "Urlaub");
  EXPECT_EQ(page.GetDlgItemText(IDC_ALBUMPROP_FILE), holiday->GetFileName());
  EXPECT_EQ(page.IsDlgButtonChecked(IDC_ALBUMPROP_USER_ALBUM), UINT(BST_CHECKED));
  EXPECT_FALSE(page.GetDlgItem(IDC_ALBUMPROP_USER_ALBUM)->IsWindowEnabled());  // not in authoring mode
  EXPECT_FALSE(page.IsModified());

  // Another letter case alone is no change, and needs no uniqueness test when saved.
  page.SetDlgItemText(IDC_ALBUMPROP_TITLE, "URLAUB");
  EXPECT_FALSE(page.IsModified());
  EXPECT_TRUE(page.Save(false));
  EXPECT_EQ(holiday->GetTitle(), "URLAUB");

  // Refusals leave the album as it was.
  page.SetDlgItemText(IDC_ALBUMPROP_TITLE, "   ");
  EXPECT_FALSE(page.Save(true));
  // The taken title is "Familie", so the comparison between albums ignores letter case too;
  // against the page's own "URLAUB" this is a real change.
  page.SetDlgItemText(IDC_ALBUMPROP_TITLE, "familie");
  EXPECT_TRUE(page.IsModified());
  EXPECT_FALSE(page.Save(true));
  // One message for two refusals: the blank title was turned down without a message box.
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{
                                   "Das Album/Archiv 'familie' existiert bereits! Bitte wählen Sie einen anderen Namen."});
  auto* added = new CPictureKVObj;
  added->SetUrl((dir_ / "eigen.jpg").string());
  added->SetTitle("eigen");
  ASSERT_TRUE(holiday->AddObj(added));
  page.SetDlgItemText(IDC_ALBUMPROP_TITLE, "Sommer");
  // The box is disabled for the user, but CheckDlgButton sets it all the same. With "eigen" in the
  // album the user mark cannot be taken off.
  page.CheckDlgButton(IDC_ALBUMPROP_USER_ALBUM, BST_UNCHECKED);
  messages_.Clear();
  EXPECT_FALSE(page.Save(true));
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Das Album/Archiv 'Sommer' contains user objects."});
  EXPECT_EQ(holiday->GetTitle(), "URLAUB");
  // No notification so far: the one save that succeeded was called with false, and those called
  // with true were refused.
  EXPECT_TRUE(frame_.received.empty());

  // Giving the page another object saves the pending edits with notification.
  page.CheckDlgButton(IDC_ALBUMPROP_USER_ALBUM, BST_CHECKED);
  // The title field still holds "Sommer" from the refused save, so it is saved along with these
  // two fields once the user mark is back.
  page.SetDlgItemText(IDC_ALBUMPROP_PRODUCER, "Wir");
  page.SetDlgItemText(IDC_ALBUMPROP_DESCRIPTION, "Am Meer");
  page.SetAlbum(nullptr);
  EXPECT_EQ(page.GetDlgItemText(IDC_ALBUMPROP_TITLE), "");
  EXPECT_EQ(frame_.received, (std::vector<std::pair<UINT, LPARAM>>{{WM_RM_UPDATE_ALBUM_NODE, LPARAM(holiday)},
                                                                   {WM_RM_UPDATE_ALBUM_ROW, LPARAM(holiday)}}));
  std::unique_ptr<CKVAlbum> again = Reread(0, *holiday);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTitle(), "Sommer");
  EXPECT_EQ(again->GetProducer(), "Wir");
  EXPECT_EQ(again->GetDescription(), "Am Meer");
  EXPECT_TRUE(again->IsUserAlbum());
  page.DestroyWindow();
}

TEST_F(PropertyPagesTest, ItemPagesShowTheTileBoxOnlyForPlainBackgrounds) {
  CKVAlbum* backgrounds = NewAlbum(6, "Muster");
  ASSERT_NE(backgrounds, nullptr);
  const fs::path picture = kv::test::Fixtures() / "eigenes_foto.jpg";
  auto* plain = new CBackgroundKVObj;
  plain->SetUrl(picture.string());
  plain->SetTitle("Wolken");
  plain->SetTiled(true);
  ASSERT_TRUE(backgrounds->AddObj(plain));
  CObjectPropertiesDialog page;
  Create(page);
  page.SetObj(new CAlbumObjPair{backgrounds, plain});
  EXPECT_TRUE(Shown(page, IDC_OBJPROP_TILED));
  EXPECT_EQ(page.IsDlgButtonChecked(IDC_OBJPROP_TILED), UINT(BST_CHECKED));
  EXPECT_EQ(page.GetDlgItemText(IDC_OBJPROP_TITLE), "Wolken");
  EXPECT_EQ(page.GetDlgItemText(IDC_OBJPROP_URL), picture.string());
  // Width in pixels and size in bytes come from the picture file itself, as the item was given
  // only a URL, a title and the tile flag.
  EXPECT_EQ(page.GetDlgItemText(IDC_OBJPROP_WIDTH), "400");
  EXPECT_EQ(page.GetDlgItemText(IDC_OBJPROP_SIZE), std::to_string(fs::file_size(picture)));

  page.CheckDlgButton(IDC_OBJPROP_TILED, BST_UNCHECKED);
  page.SetDlgItemText(IDC_OBJPROP_TITLE, " ");
  EXPECT_TRUE(page.IsModified());
  // The blank title refuses the save as a whole and sends no message; the cleared tile box stays
  // pending on the page and is written with the corrected title below.
  EXPECT_FALSE(page.Save(true));
  page.SetDlgItemText(IDC_OBJPROP_TITLE, "Wolken hell");
  ASSERT_TRUE(page.Save(true));
  EXPECT_EQ(frame_.received, (std::vector<std::pair<UINT, LPARAM>>{{WM_RM_UPDATE_OBJ_ROW, LPARAM(plain)}}));
  std::unique_ptr<CKVAlbum> again = Reread(6, *backgrounds);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->GetObjCount(), 1);
  EXPECT_EQ(again->GetFirstObj()->GetTitle(), "Wolken hell");
  EXPECT_FALSE(dynamic_cast<CBackgroundKVObj*>(again->GetFirstObj())->IsTiled());

  // A design paper and a photo have no tile box; nor has an empty page.
  CDPBackgroundKVObj paper;
  // paper lives on the stack and is declared after page, so it is destroyed first; SetObj(nullptr)
  // below makes the page drop it before that.
  paper.SetTitle("Karo");
  page.SetObj(new CAlbumObjPair{backgrounds, &paper});
  EXPECT_FALSE(Shown(page, IDC_OBJPROP_TILED));
  EXPECT_EQ(page.GetDlgItemText(IDC_OBJPROP_URL), "");  // no readable file
  page.SetObj(nullptr);
  EXPECT_FALSE(Shown(page, IDC_OBJPROP_TILED));
  page.DestroyWindow();

  CDPBackgroundPropertiesDialog paperPage;
  Create(paperPage);
  // Here the control is missing from the dialog altogether, not just hidden, so Shown, which
  // dereferences it, cannot be used.
  EXPECT_EQ(paperPage.GetDlgItem(IDC_OBJPROP_TILED), nullptr);
  paperPage.DestroyWindow();
}

TEST_F(PropertyPagesTest, ATextGetsItsTitleFromItsFirstFifteenCharacters) {
  struct Case {
    std::string text;
    std::string title;
  } cases[] = {
      {"Für\tdich zum Geburtstag", "Für dich zum Ge..."},  // tab as fourth character
      {"Genau fünfzehn!", "Genau fünfzehn!"},               // fifteen characters
      {"ÄÖÜäöüßÄÖÜäöüßÄ und mehr", "ÄÖÜäöüßÄÖÜäöüßÄ..."},    // cut between characters, not bytes
  };
  // Longer texts keep fifteen characters and gain three dots; a tab counts as one character and
  // becomes a blank. "ÄÖÜäöüßÄÖÜäöüßÄ" takes thirty bytes in UTF-8, so a cut at fifteen bytes
  // would fall into the middle of the eighth letter.
  for (const Case& c : cases) EXPECT_EQ(CKVTextPropertiesDialog::TitleOfText(c.text), c.title) << c.text;

  CKVAlbum* texts = NewAlbum(12, "Grüße");
  ASSERT_NE(texts, nullptr);
  auto* text = new CTextKVObj;
  text->SetTitle("Hallo");
  text->SetText("Hallo");
  ASSERT_TRUE(texts->AddObj(text));
  {
    CKVTextPropertiesDialog page;
    Create(page);
    page.SetObj(new CAlbumObjPair{texts, text});
    EXPECT_EQ(page.GetDlgItemText(IDC_TEXTPROP_TEXT), "Hallo");
    EXPECT_FALSE(Shown(page, IDC_OBJPROP_TITLE));
    page.SetDlgItemText(IDC_TEXTPROP_TEXT, " \t ");
    EXPECT_FALSE(page.Save(false));
    // The refused blanks are replaced by a valid text, as the save at the end of the block would
    // otherwise be refused too and leave "Hallo".
    page.SetDlgItemText(IDC_TEXTPROP_TEXT, "Für\tdich zum Geburtstag");
    // Destroying the page writes the pending edit.
  }
  EXPECT_EQ(text->GetTitle(), "Für dich zum Ge...");
  std::unique_ptr<CKVAlbum> again = Reread(12, *texts);
  ASSERT_NE(again, nullptr);
  auto* read = dynamic_cast<CTextKVObj*>(again->GetFirstObj());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetTitle(), "Für dich zum Ge...");
  // The tab survives in the text; only the title replaces it.
  EXPECT_EQ(read->GetText(), "Für\tdich zum Geburtstag");
}

TEST_F(PropertyPagesTest, ProgressCallbacksStepTheWindowTheyAreGiven) {
  RmProgressStep(nullptr);
  RmProgressStep(frame_.GetSafeHwnd());
  RmProgressStepOfItems(frame_.GetSafeHwnd());
  // Three calls leave two entries: a null window is skipped, and both callbacks send the same
  // message. No events are pumped in between, so the messages must arrive before the calls return.
  EXPECT_EQ(frame_.received, (std::vector<std::pair<UINT, LPARAM>>{{WM_RM_PROGRESS_STEP, 0}, {WM_RM_PROGRESS_STEP, 0}}));
}

TEST_F(PropertyPagesTest, ANewAlbumNameOfBlanksKeepsOkDisabled) {
  CAddAlbumDlg dialog(manager_->FindResType(0));
  ASSERT_TRUE(dialog.Create(IDD_ADD_ALBUM, nullptr));
  dialog.SetDlgItemText(IDC_ADD_ALBUM_NAME, "   ");
  // The change notice is sent by hand, control id in the low word and EN_CHANGE in the high word,
  // so that the name is checked whether or not SetDlgItemText reports the change.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADD_ALBUM_NAME, EN_CHANGE), 0);
  EXPECT_FALSE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
  dialog.SetDlgItemText(IDC_ADD_ALBUM_NAME, " Neu ");
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADD_ALBUM_NAME, EN_CHANGE), 0);
  EXPECT_TRUE(dialog.GetDlgItem(IDOK)->IsWindowEnabled());
  dialog.DestroyWindow();
}

}  // namespace
