// Serial print: one card per participant of the occasion chosen last in the occasions
// file, printed from the print dialog with "Seriendruck" on the PDF target; every card
// shows its participant's first name and the user manager has the user's own participant
// back afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "albums/EventsPartDlg.h"
#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SheetPreviewer.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterFile.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPrintDialog.h"
#include "output/print/PrintPreviewDocument.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/TestPaths.h"

namespace {
namespace fs = std::filesystem;

// Three cards of 85 x 40 mm one below the other on A6, 1 cm from the left and 5 mm from
// the top with 5 mm between them.
constexpr char kSerialPrintFile[] =
    "Karten;Standard;VK-3;A6;Hoch;1;3;0.5;1;0;0.5;8.5;4;0;0;Rechteck;Nein;;A6;Drei Karten;\r\n";
constexpr int kSerialParticipantFirstName = 48;  // the user-data item "T_Vorname"

class SerialPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The print library keeps the first server it asks for the whole process: ask the
    // test program's own scheduler socket, as the tests with a queue do, never the
    // machine's spooler.
    setenv("CUPS_SERVER", kv::test::PrivateScheduler::Socket().c_str(), 1);
    host_.LoadPlugins(kv::test::BinDir());
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
    kv::test::WriteFile(folders_.Installed() / "Drei.prn", kSerialPrintFile);
    type_.SetId(9);
    category_.SetId(4);
    category_.SetPrjType(&type_);
    category_.SetSize(CSize(850, 400));
    category_.SetPrintFilePath("\\Drei.prn");
    CKVCategory::CUnit unit;
    unit.SetId(100);
    category_.AddUnit(unit);
    project_ = std::make_unique<CXmlProject>(&category_);
    project_->SetUser(std::make_unique<CUser>(true));
    CXmlSheet* side = project_->GetPage(0)->GetSheet(0);
    side->SetBackgroundColor(RGB(250, 240, 200));
    auto field = std::make_unique<CDrawUserData>(CRect(30, 30, 820, 370), kSerialParticipantFirstName);
    field->SetFontHeight(-250);
    field->SetTextColor(RGB(0, 0, 0));
    side->AddObject(std::move(field), false);
    users_.CreateUserDataItems();
    users_.GetParticipant()->SetField(1, "Eigene");
    manager_.SetJobParts(std::make_unique<CCardPrinting>(manager_));
  }
  void TearDown() override { unsetenv("CUPS_SERVER"); }

  // The occasions file with one occasion of these participants, selected unless
  // `selected` is false.
  static void WriteOccasion(const std::vector<std::string>& firstNames, bool selected = true) {
    CEventsPartDlg events;
    auto* occasion = new CKVEvent("Sommerfest");
    for (const std::string& name : firstNames) {
      auto* participant = new CParticipant;
      participant->SetField(1, name);
      occasion->GetParticipantList()->AddTail(participant);
    }
    events.GetEventList()->AddTail(occasion);
    ASSERT_TRUE(CArchive::StoreToFile(CEventsPartDlg::EventsFileForWriting(), [&](CArchive& ar) {
      ar << int32_t(selected ? 0 : -1) << int32_t(0);
      events.GetEventList()->Serialize(ar);
    }));
  }

  // The side as it shows with `firstName` as the participant's, one pixel per tenth of a
  // millimetre.
  std::unique_ptr<CPictureInfo> SideOf(const std::string& firstName) {
    CParticipant participant;
    participant.SetField(1, firstName);
    ParticipantRecordKeeper keeper;
    users_.SetParticipant(&participant);
    CSheetPreviewer side(nullptr, CSize(850, 400));
    side.SetSheet(project_->GetPage(0)->GetSheet(0));
    side.Render(0xFFFFFF, false, true, false, false, false, true, true, false);
    return side.GetPicture();
  }

  kv::test::TempDir dir_;
  kv::test::DataFolders folders_;
  kv::SettingsStore settings_{dir_ / "settings"};
  CUserMgr users_{&settings_};
  CExtMgr host_;
  kv::MessageRecorder messages_;
  CPrjType type_;
  CKVCategory category_{"Karten"};
  std::unique_ptr<CXmlProject> project_;
  CPrintManager manager_;
};

// The page of a PDF rendered at 254 dots per inch: one pixel per tenth of a millimetre.
struct SerialPage {
  int width = 0, height = 0;
  std::string bytes;
  size_t start = 0;
  bool Load(const fs::path& pdf, const fs::path& work) {
    const fs::path stem = work / "serial";
    kv::test::Tool("pdftoppm -r 254 -singlefile " + kv::test::Quote(pdf) + " " + kv::test::Quote(stem));
    bytes = kv::test::ReadFile(stem.string() + ".ppm");
    int maxval = 0, consumed = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maxval, &consumed) != 3) return false;
    start = size_t(consumed) + 1;
    return bytes.size() >= start + size_t(width) * size_t(height) * 3;
  }
  // The mean difference per channel between the card at `left`, `top` and `card`, sampled
  // every third pixel away from the edges.
  double DifferenceTo(const CPictureInfo& card, int left, int top) const {
    double difference = 0;
    int samples = 0;
    for (int y = 10; y < card.GetHeight() - 10; y += 3)
      for (int x = 10; x < card.GetWidth() - 10; x += 3) {
        if (left + x >= width || top + y >= height) continue;
        const uint8_t* s =
            card.GetBits() + size_t(card.GetHeight() - 1 - y) * size_t(card.GetBytesPerLine()) + size_t(x) * 3;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + start +
                        (size_t(top + y) * size_t(width) + size_t(left + x)) * 3;
        difference += std::abs(p[0] - s[2]) + std::abs(p[1] - s[1]) + std::abs(p[2] - s[0]);
        ++samples;
      }
    return samples ? difference / samples / 3 : 1000;
  }
  // The least difference with the card moved by up to two pixels either way: the page is
  // sized in whole points and the sheet's picture stretched to it, which moves a card by
  // up to 0.2 % of its distance from the page's corner (an A6 sheet of 297.6 x 419.5
  // points is a page of 298 x 420).
  double NearestDifferenceTo(const CPictureInfo& card, int left, int top) const {
    double best = 1000;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) best = std::min(best, DifferenceTo(card, left + dx, top + dy));
    return best;
  }
};

TEST_F(SerialPrintTest, EveryParticipantGetsACardWithTheirNameAndTheOwnRecordComesBack) {
  const std::vector<std::string> names = {"Anna", "Bert", "Wilhelmine"};
  WriteOccasion(names);
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  const fs::path pdf = dir_ / "serie.pdf";
  bool serialShown = false;
  kv::uitest::WhenModal([&] {
    auto* dialog = dynamic_cast<CKVPrintDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    auto* printers = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_PRINT_PRINTERS));
    const int index = printers->FindStringExact(-1, kv::LoadString(kIdsPdfPrinterName));
    ASSERT_GE(index, 0);
    printers->SetCurSel(index);
    dialog->SelectPrinter(index);
    CWnd* serial = dialog->GetDlgItem(IDC_PRINT_SERIAL);
    serialShown = serial && serial->IsWindowVisible() && serial->IsWindowEnabled();
    if (serial) serial->SendMessage(BM_CLICK);
    // One sheet holds the three cards.
    if (CPrintPreviewDocument* document = dialog->GetPreviewFrame()->GetPreviewDocument())
      EXPECT_EQ(document->GetPageCount(), 1);
    kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, pdf.string()); });
    dialog->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(PrintSheetWithDialog(manager_, &type_, project_->GetPage(0), false), IDOK);
  EXPECT_TRUE(serialShown);
  EXPECT_EQ(users_.GetParticipant()->GetField(1), "Eigene");
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(pdf)), "Pages"), "1");

  SerialPage page;
  ASSERT_TRUE(page.Load(pdf, dir_.Path()));
  std::vector<std::unique_ptr<CPictureInfo>> cards;
  for (const std::string& name : names) {
    cards.push_back(SideOf(name));
    ASSERT_NE(cards.back(), nullptr);
  }
  EXPECT_EQ(users_.GetParticipant()->GetField(1), "Eigene");
  for (int i = 0; i < 3; ++i) {
    const int left = 100, top = 50 + i * 450;
    const double own = page.NearestDifferenceTo(*cards[size_t(i)], left, top);
    EXPECT_LT(own, 3) << names[size_t(i)];
    for (int other = 0; other < 3; ++other)
      if (other != i)
        EXPECT_GT(page.NearestDifferenceTo(*cards[size_t(other)], left, top), own + 3) << i << " " << other;
  }
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

TEST_F(SerialPrintTest, TheParticipantsAreReadAgainOnlyWhenTheOccasionsFileChanged) {
  EXPECT_EQ(manager_.GetParticipants(), nullptr);  // no occasions file
  WriteOccasion({"Anna", "Bert", "Carla"});
  const ParticipantList* first = manager_.GetParticipants();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->size(), 3u);
  const CParticipant* anna = (*first)[0];
  // Unchanged: the same records, so that a list being walked stays valid.
  EXPECT_EQ(manager_.GetParticipants(), first);
  EXPECT_EQ((*manager_.GetParticipants())[0], anna);
  EXPECT_EQ(anna->GetField(1), "Anna");
  WriteOccasion({"Dora", "Emil"});
  ASSERT_NE(manager_.GetParticipants(), nullptr);
  ASSERT_EQ(manager_.GetParticipants()->size(), 2u);
  EXPECT_EQ((*manager_.GetParticipants())[1]->GetField(1), "Emil");
  // No occasion chosen: nobody to print for.
  WriteOccasion({"Dora", "Emil", "Fritz"}, false);
  EXPECT_EQ(manager_.GetParticipants(), nullptr);
}

}  // namespace
