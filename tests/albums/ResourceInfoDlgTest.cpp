// The details of an album item: picture facts and camera facts of a photo (our own
// fixtures), the product data of a design paper from the product file, the text of a
// text item, and the product page "&Info per Internet" opens.
#include "albums/ResourceInfoDlg.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/BackgroundItems.h"
#include "albums/ExInfoDlg.h"
#include "albums/ImageItems.h"
#include "albums/KVObjMgr.h"
#include "albums/TextAlbum.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::uitest;

const fs::path kFixtures(kv::test::Fixtures());

// Each test works on its own temporary folder, settings store and manager. Members are destroyed
// in reverse order, so `manager_` goes before the `settings_` whose address it was given.
class ResourceInfoDlgTest : public ::testing::Test {
 protected:
  ResourceInfoDlgTest() { kv::EnsureUiApplication(); }
  // The Picture and Text entries must be in the store before LoadResTypes runs on it. Their data
  // paths lie in the temporary folder, so the installed albums play no part.
  void SetUp() override {
    for (const char* type : {"Picture", "Text"}) {
      settings_.WriteProfileInt("Settings", std::string(type) + "InstallType", 0);
      settings_.WriteProfileString("Settings", std::string(type) + "DataPath", (dir_ / type).string());
    }
    manager_ = std::make_unique<CKVObjMgr>(&settings_);
    ASSERT_TRUE(manager_->LoadResTypes());
  }
  // The address handler and the Web entry belong to the whole process, unlike `settings_`. The
  // handlers set in the tests capture a local vector by reference, so one left in place would
  // write to a dead object in a later test.
  void TearDown() override {
    kv::SetOpenAddressHandlerForTesting({});
    kv::SettingsStore::Instance().WriteProfileString("Settings", "Web", "");
  }
  static std::unique_ptr<CPictureKVObj> Photo(const fs::path& file) {
    auto photo = std::make_unique<CPictureKVObj>();
    photo->SetUrl(file.string());
    photo->SetTitle("Am Hafen");
    return photo;
  }
  static std::string Text(CDialog& dialog, UINT id) { return dialog.GetDlgItemText(int(id)); }
  // Shown by the dialog (which itself is never put on screen here).
  static bool Visible(CDialog& dialog, UINT id) { return (dialog.GetDlgItem(int(id))->GetStyle() & WS_VISIBLE) != 0; }
  // The rows of the camera facts the button of `dialog` lists.
  static std::vector<std::pair<std::string, std::string>> TagRows(CDialog& dialog) {
    std::vector<std::pair<std::string, std::string>> rows;
    // The callback has to be registered before the click, because the click opens a modal dialog
    // and returns only once that has ended. The ASSERT macros work here because the lambda returns
    // nothing; TagRows itself returns a vector and could not use them.
    WhenModal([&] {
      auto* tags = dynamic_cast<CExInfoDlg*>(CWnd::GetActiveWindow());
      ASSERT_NE(tags, nullptr);
      EXPECT_EQ(tags->GetWindowText(), "Detail-Info");
      auto* list = dynamic_cast<CListCtrl*>(tags->GetDlgItem(IDC_EXINFO_LIST));
      ASSERT_NE(list, nullptr);
      for (int row = 0; row < list->GetItemCount(); ++row)
        rows.emplace_back(list->GetItemText(row, 0), list->GetItemText(row, 1));
      // Ends the modal loop, which lets the click below return with `rows` filled.
      tags->EndDialog(IDOK);
    });
    dialog.GetDlgItem(IDC_RESINFO_TAGS)->SendMessage(BM_CLICK);
    return rows;
  }

  kv::test::DataFolders folders_;
  kv::test::TempDir dir_;
  // Built from `dir_`, so it must stay declared after it.
  kv::SettingsStore settings_{dir_ / "settings"};
  std::unique_ptr<CKVObjMgr> manager_;
};

TEST_F(ResourceInfoDlgTest, APhotoShowsItsFactsAndItsCameraFacts) {
  std::unique_ptr<CPictureKVObj> photo = Photo(kFixtures / "exif_foto.jpg");
  CResourceInfoDlg dialog(photo.get(), IDD_RESOURCE_INFO);
  // Create makes the controls without a modal loop, so the test can read them at once and has to
  // destroy the window itself.
  ASSERT_TRUE(dialog.Create(IDD_RESOURCE_INFO, nullptr));
  EXPECT_EQ(dialog.GetWindowText(), "Detailinfo");
  EXPECT_EQ(Text(dialog, IDC_RESINFO_CAPTION), "Fotos");
  EXPECT_EQ(Text(dialog, IDC_RESINFO_DESCRIPTION), "Am Hafen");
  EXPECT_EQ(Text(dialog, IDC_RESINFO_PATH), photo->GetUrl());
  EXPECT_EQ(Text(dialog, IDC_RESINFO_WIDTH), "400");
  EXPECT_EQ(Text(dialog, IDC_RESINFO_HEIGHT), "300");
  EXPECT_EQ(Text(dialog, IDC_RESINFO_BPP), "24");
  // The size is shown in plain bytes. It is compared with the file on disk, so the fixture can be
  // replaced without touching this line.
  EXPECT_EQ(Text(dialog, IDC_RESINFO_FILE_SIZE), std::to_string(fs::file_size(kFixtures / "exif_foto.jpg")));
  EXPECT_EQ(Text(dialog, IDC_RESINFO_COMPRESSION), "JPEG");
  EXPECT_FALSE(Visible(dialog, IDC_RESINFO_FULL_SCREEN));
  EXPECT_FALSE(Visible(dialog, IDC_RESINFO_PATH));  // painted, not shown as a control
  // An ASSERT, because TagRows clicks this very button next.
  ASSERT_TRUE(Visible(dialog, IDC_RESINFO_TAGS));
  EXPECT_TRUE(Visible(dialog, IDC_RESINFO_TAGS_LABEL));
  using Rows = std::vector<std::pair<std::string, std::string>>;
  // The order of the rows counts as well as their text. Numbers appear in different forms: 0.01
  // and 17.50 as decimals, 7/1 still as a fraction.
  EXPECT_EQ(TagRows(dialog), (Rows{{"Datum und Zeit", "2026:07:14 19:45:03"},
                                   {"Bild-Beschreibung", "Sonnenuntergang am Hafen"},
                                   {"Geräte-Hersteller", "Kolvane Kamerawerk"},
                                   {"Geräte-Type und Modell-Nummer", "KV-100 Zoom"},
                                   {"Exif Version", "0230"},
                                   {"Belichtungszeit", "0.01"},
                                   {"Blitz (ein/aus)", "Ein"},
                                   {"Brennweite in mm", "17.50"},
                                   {"Aufnahmezeit", "7/1"}}));
  // The preview area is 150 pixels square.
  CRect preview;
  // The rectangle is in screen coordinates, so only its width and height are compared, not its
  // position.
  dialog.GetDlgItem(IDC_RESINFO_PREVIEW)->GetWindowRect(&preview);
  EXPECT_EQ(preview.Width(), 150);
  EXPECT_EQ(preview.Height(), 150);
  dialog.DestroyWindow();

  // A zero denominator shows what the formatting makes of it; no row is missing.
  std::unique_ptr<CPictureKVObj> odd = Photo(kFixtures / "exif_grenzfaelle.jpg");
  CResourceInfoDlg second(odd.get(), IDD_RESOURCE_INFO);
  ASSERT_TRUE(second.Create(IDD_RESOURCE_INFO, nullptr));
  const Rows rows = TagRows(second);
  ASSERT_EQ(rows.size(), 4u);
  // The long text has to arrive in the list as exactly 1022 characters.
  EXPECT_EQ(rows[0].second, std::string(1022, 'x'));
  EXPECT_EQ(rows[1].second, "inf");
  EXPECT_EQ(rows[2].second, "Aus");
  // Searched for rather than compared, since the C library may print a sign and give "-nan". Zero
  // over zero gives nan, while any other number over zero gives the inf above.
  EXPECT_NE(rows[3].second.find("nan"), std::string::npos) << rows[3].second;
  second.DestroyWindow();
}

TEST_F(ResourceInfoDlgTest, AnUnreadableFileShowsZerosAndNoCameraFacts) {
  kv::test::WriteFile(dir_ / "kaputt.jpg", "kein Bild");
  // One file that is no picture, one that does not exist, and one sound photo without camera
  // facts.
  for (const fs::path& file : {dir_ / "kaputt.jpg", dir_ / "fehlt.jpg", kFixtures / "eigenes_foto.jpg"}) {
    std::unique_ptr<CPictureKVObj> photo = Photo(file);
    CResourceInfoDlg dialog(photo.get(), IDD_RESOURCE_INFO);
    ASSERT_TRUE(dialog.Create(IDD_RESOURCE_INFO, nullptr));
    const bool readable = file.filename() == "eigenes_foto.jpg";
    EXPECT_EQ(Text(dialog, IDC_RESINFO_WIDTH), readable ? "400" : "0") << file;
    // Compares two truth values: the size is "0" exactly when the picture is unreadable.
    // kaputt.jpg holds the 9 bytes of "kein Bild" and must still show 0, not 9.
    EXPECT_EQ(Text(dialog, IDC_RESINFO_FILE_SIZE) == "0", !readable) << file;
    EXPECT_EQ(Text(dialog, IDC_RESINFO_COMPRESSION), readable ? "JPEG" : "---") << file;
    // Holds for the readable photo too, so the button depends on camera facts being found and not
    // on the picture opening.
    EXPECT_FALSE(Visible(dialog, IDC_RESINFO_TAGS)) << file;
    EXPECT_FALSE(Visible(dialog, IDC_RESINFO_TAGS_LABEL)) << file;
    dialog.DestroyWindow();
  }
}

TEST_F(ResourceInfoDlgTest, ADesignPaperShowsTheProductDataOfItsLine) {
  fs::create_directories(folders_.Installed() / "DPBackgrounds");
  // The first line also names \bilder and karo but has only 3 fields, so it must be passed over.
  // The second has 17 and ends in folder, name and extension, which together match the item's url.
  kv::test::WriteFile(folders_.Installed() / "DPBackgrounds" / "DPB_Info.txt",
                      "kurz;\\bilder;karo\n"
                      "Papierwerk Süd;2026-03-01;KV 100.01;Briefpapier;Karo;100-01;Karo blau;Blatt A4;A4;"
                      "Kariertes Papier;ja;nein;1;;\\Bilder;KARO;Bmp\n");
  CDPBackgroundKVObj paper;
  // Lower case here, mixed case in the product file: the line has to be found regardless of case.
  paper.SetUrl("\\bilder\\karo.bmp");
  paper.SetTitle("Karo");
  CResourceInfoDlg dialog(&paper, IDD_DESIGN_PAPER_INFO);
  ASSERT_TRUE(dialog.Create(IDD_DESIGN_PAPER_INFO, nullptr));
  EXPECT_EQ(dialog.GetWindowText(), "Design Papier Info");
  EXPECT_EQ(Text(dialog, IDC_RESINFO_CAPTION), "Vorschau");
  EXPECT_EQ(Text(dialog, 1228), "Papierwerk Süd");
  EXPECT_EQ(Text(dialog, 1230), "KV 100.01");
  EXPECT_EQ(Text(dialog, 1290), "Karo blau");
  EXPECT_EQ(Text(dialog, 1232), "1");
  EXPECT_EQ(Text(dialog, IDC_RESINFO_DESCRIPTION), "Kariertes Papier");
  // The folder as the product file spells it, not as the url does.
  EXPECT_EQ(Text(dialog, IDC_RESINFO_PATH), "\\Bilder");
  EXPECT_EQ(Text(dialog, IDC_DPINFO_NAME), "KARO");
  EXPECT_EQ(Text(dialog, IDC_DPINFO_EXTENSION), "Bmp");

  // The product code keeps letters and digits only.
  kv::SettingsStore::Instance().WriteProfileString("Settings", "Web", "https://papier.example/?s=%d&p=%s");
  std::vector<std::string> opened;
  // Returns 33 because, as with ShellExecute, a value above 32 means the address was opened.
  kv::SetOpenAddressHandlerForTesting([&](const std::string& address) {
    opened.push_back(address);
    return 33;
  });
  dialog.GetDlgItem(IDC_RESINFO_INTERNET)->SendMessage(BM_CLICK);
  // The code is the first three characters of the maker, "Pap", followed by the order number "KV
  // 100.01" without blank and dot, "KV10001".
  EXPECT_EQ(opened, std::vector<std::string>{"https://papier.example/?s=906&p=PapKV10001"});
  struct Case {
    const char* maker;
    const char* order;
    const char* code;
  } cases[] = {{"A.", "7-8 9", "A789"}, {"Über", "x–1", "%C3%9Cbex1"}, {"", "", ""}};
  // ProductPageAddress works from what the controls hold now, so changing their text is enough.
  // "Über" and "x–1" give "Übe" and "x1": three characters are taken, not three bytes, and the Ü
  // is then written as %C3%9C.
  for (const Case& c : cases) {
    dialog.SetDlgItemText(IDC_DPINFO_MAKER, c.maker);
    dialog.SetDlgItemText(IDC_DPINFO_ORDER_NUMBER, c.order);
    EXPECT_EQ(dialog.ProductPageAddress(), std::string("https://papier.example/?s=906&p=") + c.code) << c.maker;
  }
  dialog.DestroyWindow();

  // Without a product file the dialog keeps url and title.
  fs::remove(folders_.Installed() / "DPBackgrounds" / "DPB_Info.txt");
  // The same paper object is used again, so product data kept from the first dialog would show up
  // here as "\\Bilder".
  CResourceInfoDlg bare(&paper, IDD_DESIGN_PAPER_INFO);
  ASSERT_TRUE(bare.Create(IDD_DESIGN_PAPER_INFO, nullptr));
  EXPECT_EQ(Text(bare, IDC_RESINFO_PATH), "\\bilder\\karo.bmp");
  EXPECT_EQ(Text(bare, IDC_RESINFO_DESCRIPTION), "Karo");
  EXPECT_EQ(Text(bare, 1228), "");
  bare.DestroyWindow();
}

TEST_F(ResourceInfoDlgTest, ATextShowsItselfAndAFailingBrowserIsReported) {
  CTextKVObj text;
  text.SetTitle("Alles Gute");
  text.SetText("Alles Gute\nzum Geburtstag!");
  CResourceInfoDlg dialog(&text, IDD_TEXT_INFO);
  ASSERT_TRUE(dialog.Create(IDD_TEXT_INFO, nullptr));
  EXPECT_EQ(Text(dialog, IDC_RESINFO_CAPTION), "Textbausteine");
  // Looks for the second line only, so the check does not depend on how the control stores the
  // line break.
  EXPECT_NE(Text(dialog, IDC_RESINFO_DESCRIPTION).find("zum Geburtstag!"), std::string::npos);
  // Catches the message box, so that the failing click can be checked by its text.
  kv::MessageRecorder messages;
  kv::SettingsStore::Instance().WriteProfileString("Settings", "Web", "");
  dialog.GetDlgItem(IDC_RESINFO_INTERNET)->SendMessage(BM_CLICK);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Fehler beim Starten des Browsers"});
  std::vector<std::string> opened;
  // Set only after the failing click, so `opened` holds nothing but the address of the second one.
  kv::SetOpenAddressHandlerForTesting([&](const std::string& address) {
    opened.push_back(address);
    return 33;
  });
  kv::SettingsStore::Instance().WriteProfileString("Settings", "Web", "https://texte.example/%d/%s");
  dialog.GetDlgItem(IDC_RESINFO_INTERNET)->SendMessage(BM_CLICK);
  // For a text both placeholders are filled with numbers, 903 and 408; a design paper puts its
  // product code in the second.
  EXPECT_EQ(opened, std::vector<std::string>{"https://texte.example/903/408"});
  dialog.DestroyWindow();
}

}  // namespace
