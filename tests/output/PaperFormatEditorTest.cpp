// The paper-format editor with its preview and test print, the print file it writes, and
// the page-mapping dialog, offscreen, reached from the print dialog where the user meets
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "document/BaseProject.h"
#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "output/PaperFormatImport.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterFile.h"
#include "output/PrinterInstalled.h"
#include "output/PrinterMapping.h"
#include "output/PrinterPageType.h"
#include "output/print/KVPrintDialog.h"
#include "output/print/PageMapDialog.h"
#include "output/print/PaperFormatDialog.h"
#include "output/print/PaperFormatImportDlg.h"
#include "output/print/PaperFormatPreviewWnd.h"
#include "document/ProductServices.h"
#include "foundation/ExtMgr.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Three formats as shipped: Windows-1252, CR LF, one producer with an "ß".
const std::string kShipped = kv::Utf8ToCp1252(
    "Karten;Standard;VK-100;A4;Hoch;2;5;0.95;1;1;0.2;8.5;5.4;0;0;Rechteck;Nein;;A4;Visitenkarten 10 pro Bogen;\r\n"
    "Karten;Groß & Co;C 32011;A4;Hoch;2;4;1.35;1.5;0;0;8.5;5.4;0;0;Rechteck;Nein;;A4;Klappkarten;\r\n"
    "Karten;Standard;VK-Q;A4;Quer;3;3;0.5;0.5;0.5;0.5;8.5;5.4;0;0;Rechteck;Nein;;A4;Karten quer;\r\n");

// A PDF target that writes to the names it is given instead of asking.
class AnsweringPdfTarget : public CPrinterPDF {
 public:
  std::vector<std::string> answers;

 protected:
  std::optional<std::string> AskFileName(const std::string&, const std::string&) override {
    if (answers.empty()) return std::nullopt;
    std::string next = answers.front();
    answers.erase(answers.begin());
    return next;
  }
};

class PaperFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::test::WriteFile(folders_.Installed() / "Karten.prn", kShipped);
    type_.SetId(7);
    category_.SetId(3);
    category_.SetPrjType(&type_);
    category_.SetSize(CSize(850, 540));
    category_.SetPrintFilePath("\\Karten.prn");
    CKVCategory::CUnit unit;
    unit.SetId(100);
    category_.AddUnit(unit);
    project_ = std::make_unique<CXmlProject>(&category_);
    manager_.SetPrjType(&type_);
    manager_.SetSheet(project_->GetPage(0));
    auto pdf = std::make_unique<AnsweringPdfTarget>();
    ASSERT_TRUE(pdf->Initialize(""));
    pdf_ = pdf.get();
    manager_.GetPrinterList().Add(std::move(pdf));
    manager_.SetCurrentPrinter(0);
    ASSERT_TRUE(LoadCategoryPageTypes(&category_, list_));
  }
  void TearDown() override {
    if (editor_ && editor_->GetSafeHwnd()) editor_->DestroyWindow();
  }

  // Opens the editor on the list, showing format `index`, without a modal loop.
  CPaperFormatDialog& OpenEditor(int index, CPrinterObject* target = nullptr) {
    given_ = list_.GetAt(index)->Clone();
    editor_ = std::make_unique<CPaperFormatDialog>(&list_, given_.get(), target ? target : pdf_, &parent_);
    EXPECT_TRUE(editor_->Create(IDD_PAPER_FORMAT, nullptr));
    editor_->ShowWindow(SW_SHOW);
    kv::uitest::Pump();
    return *editor_;
  }
  std::string Text(UINT id) const { return editor_->GetDlgItemText(int(id)); }
  fs::path UserFile() const { return kv::DataFileForWriting("\\Karten.prn"); }

  kv::test::DataFolders folders_;
  kv::MessageRecorder messages_;
  CPrjType type_;
  CKVCategory category_{"Visitenkarten"};
  std::unique_ptr<CXmlProject> project_;
  CPrintManager manager_;
  AnsweringPdfTarget* pdf_ = nullptr;
  CPrinterPageTypeList list_;
  std::unique_ptr<CPrinterPageType> given_;
  CWnd parent_;
  std::unique_ptr<CPaperFormatDialog> editor_;
};

TEST(PaperFormatLine, AllFieldsComeBackAndNumbersAreShortWithAPointInEveryLocale) {
  CPrinterPageType type;
  type.Parse("Art;Hersteller;Nr 1;A4;Quer;3;4;0.5;10;0.25;1.5;8.5;5.4;0.1;0.2;Ellipse;Ja;File;A5;Beschreibung;");
  // Written and read back the same in the C locale and under the German decimal comma.
  for (const bool inGerman : {false, true}) {
    SCOPED_TRACE(inGerman ? "German" : "C");
    std::optional<kv::test::GermanNumbers> german;
    if (inGerman) {
      if (!kv::test::GermanNumbers::Available())
        GTEST_SKIP() << "the build could not make the German locale (localedef; tools/setup.sh installs 'locales')";
      german.emplace();
      ASSERT_TRUE(german->Active());
      ASSERT_EQ(kv::Format("%g", 0.5), "0.5");
      char comma[8];
      std::snprintf(comma, sizeof comma, "%g", 0.5);
      ASSERT_STREQ(comma, "0,5");  // the C library really writes German numbers now
    }
    const std::string line = type.FormatLine();
    EXPECT_EQ(line, "Art;Hersteller;Nr 1;A4;Quer;3;4;0.5;10;0.25;1.5;8.5;5.4;0.1;0.2;Ellipse;Ja;File;A5;Beschreibung;");
    CPrinterPageType back;
    back.Parse(line);
    EXPECT_TRUE(back.IsEqual(type));
    EXPECT_EQ(back.m_strExtra, "File");
    EXPECT_FLOAT_EQ(back.m_fFoldLeft, 0.2f);
    EXPECT_FLOAT_EQ(back.m_fColumnGap, 0.25f);
  }
  CPrinterPageType back;

  // A ";" or a line break in a text would shift every later field: they are left out.
  type.m_strDescription = "Karten; 10\r\nStück";
  back.Parse(type.FormatLine());
  EXPECT_EQ(back.m_strDescription, "Karten 10Stück");
  EXPECT_EQ(back.m_strPaperFormat, "A5");
}

TEST_F(PaperFormatTest, TheUsersCopyIsWrittenInTheShippedCodePageAndTheInstalledFileStays) {
  EXPECT_EQ(list_.GetAt(1)->m_strProducer, "Groß & Co");  // read as Windows-1252
  list_.GetAt(0)->m_fTopMargin = 2.5f;
  ASSERT_TRUE(SaveCategoryPageTypes(&category_, list_));
  EXPECT_EQ(kv::test::ReadFile(folders_.Installed() / "Karten.prn"), kShipped);
  const std::string written = kv::test::ReadFile(UserFile());
  EXPECT_NE(written.find("Karten;Standard;VK-100;A4;Hoch;2;5;2.5;1;1;0.2;8.5;5.4;0;0;Rechteck;Nein;;A4;"), std::string::npos);
  EXPECT_NE(written.find("Gro\xDF & Co"), std::string::npos);
  CPrinterPageTypeList again;
  ASSERT_TRUE(LoadCategoryPageTypes(&category_, again));  // the user's copy first
  ASSERT_EQ(again.GetCount(), 3);
  EXPECT_FLOAT_EQ(again.GetAt(0)->m_fTopMargin, 2.5f);
  EXPECT_EQ(again.GetAt(1)->m_strProducer, "Groß & Co");

  // A folder where the file should be: nothing is written, the copy stays as it was.
  fs::remove(UserFile());
  fs::create_directories(UserFile());
  std::string error;
  EXPECT_FALSE(SaveCategoryPageTypes(&category_, list_, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(PaperFormatTest, TheEditorLeafsThroughTheFormatsAndKeepsWhatWasTyped) {
  CPaperFormatDialog& editor = OpenEditor(1);
  EXPECT_EQ(editor.GetCurrentPageType(), list_.GetAt(1));
  EXPECT_EQ(Text(IDC_PF_PLACE_GROUP), "Papierformat 2 von 3");
  EXPECT_EQ(Text(IDC_PF_PRODUCER), "Groß & Co");
  EXPECT_EQ(Text(IDC_PF_TOP), "13,5");  // millimetres, German decimal comma
  EXPECT_EQ(Text(IDC_PF_FIRST_UNIT), "(mm)");
  EXPECT_TRUE(editor.GetDlgItem(int(IDC_PF_IMPORT))->IsWindowVisible());

  // Texts typed are kept when the user leafs on; a ";" never reaches the format.
  editor.SetDlgItemText(int(IDC_PF_DESCRIPTION), "Klapp;karten neu");
  editor.SetDlgItemText(int(IDC_PF_TOP), "20");
  editor.OnFirst();
  EXPECT_EQ(list_.GetAt(1)->m_strDescription, "Klappkarten neu");
  EXPECT_FLOAT_EQ(list_.GetAt(1)->m_fTopMargin, 2.0f);
  EXPECT_EQ(Text(IDC_PF_PLACE_GROUP), "Papierformat 1 von 3");
  editor.OnPrevious();  // from the first to the last
  EXPECT_EQ(editor.GetCurrentPageType(), list_.GetAt(2));
  EXPECT_EQ(static_cast<CComboBox*>(editor.GetDlgItem(int(IDC_PF_ORIENTATION)))->GetCurSel(), 1);  // "Quer"
  editor.OnNext();  // from the last to the first
  EXPECT_EQ(editor.GetCurrentPageType(), list_.GetAt(0));

  editor.OnNew();
  ASSERT_EQ(list_.GetCount(), 4);
  const CPrinterPageType& added = *list_.GetAt(3);
  EXPECT_EQ(editor.GetCurrentPageType(), &added);
  EXPECT_EQ(added.m_strKind, "Art des Dokumentes (z.B. Visitenkarte)");
  EXPECT_EQ(added.m_strProducer, "Firma/Hersteller");
  EXPECT_EQ(added.m_strPaperFormat, "A4");
  EXPECT_EQ(added.m_strOrientation, "Hoch");
  EXPECT_EQ(added.m_nColumns, 1);
  EXPECT_EQ(added.m_nRows, 1);
  EXPECT_FLOAT_EQ(added.m_fWidth, 9.0f);
  EXPECT_FLOAT_EQ(added.m_fHeight, 5.0f);
  EXPECT_FLOAT_EQ(added.m_fLeftMargin, 0.0f);
  EXPECT_FLOAT_EQ(added.m_fTopMargin, 5.0f);
  EXPECT_EQ(Text(IDC_PF_PLACE_GROUP), "Papierformat 4 von 4");
  // No complaint of the import (the preview may say that the header's paper "Format" is
  // none the printer knows).
  for (const std::string& text : messages_.Texts()) EXPECT_EQ(text.find("Excel"), std::string::npos) << text;
}

TEST_F(PaperFormatTest, DeletingAsksAndOkWritesExactlyTheList) {
  CPaperFormatDialog& editor = OpenEditor(0);
  messages_.QueueAnswer(kv::IDNO);
  editor.OnDelete();
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(messages_.Messages()[0].text, "Soll dieser Eintrag wirklich gelöscht werden?");
  EXPECT_EQ(list_.GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    messages_.QueueAnswer(kv::IDYES);
    editor.OnDelete();
  }
  EXPECT_EQ(list_.GetCount(), 0);
  EXPECT_EQ(editor.GetCurrentPageType(), nullptr);
  EXPECT_EQ(Text(IDC_PF_PRODUCER), "");
  editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  kv::uitest::Pump();
  EXPECT_EQ(kv::test::ReadFile(UserFile()), "");
  EXPECT_EQ(kv::test::ReadFile(folders_.Installed() / "Karten.prn"), kShipped);
}

TEST_F(PaperFormatTest, ThePreviewDrawsThePaperToScaleAndRefusesPapersItCannotMeasure) {
  CPaperFormatDialog& editor = OpenEditor(2);  // "Quer" on A4
  CPaperFormatPreviewWnd* preview = editor.GetPreview();
  ASSERT_NE(preview, nullptr);
  const CSize landscape = preview->GetBitmapSize();
  EXPECT_GT(landscape.cx, landscape.cy);
  editor.OnFirst();
  const CSize portrait = preview->GetBitmapSize();
  EXPECT_LT(portrait.cx, portrait.cy);
  // The first card of format 1 (left 1 cm, top 0.95 cm) is light grey, the margin white.
  CDC* drawing = preview->GetBitmapDC();
  ASSERT_NE(drawing, nullptr);
  const double perTenth = double(portrait.cx) / 2100;
  const auto at = [&](double x, double y) { return drawing->GetPixel(int(x * perTenth), int(y * perTenth)); };
  EXPECT_EQ(at(100 + 425, 95 + 270), RGB(192, 192, 192));
  EXPECT_EQ(at(40, 40), RGB(255, 255, 255));

  // A paper of the file targets' table without a size: not supported, no division.
  manager_.GetPrinterMappingList().Add({22, pdf_->GetDriverName(), "Briefumschlag 12"});
  messages_.Clear();
  editor.SetDlgItemText(int(IDC_PF_PAPER_FORMAT), "Briefumschlag 12");
  editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PF_PAPER_FORMAT, EN_KILLFOCUS), 0);
  ASSERT_FALSE(messages_.Messages().empty());
  EXPECT_EQ(messages_.Messages().back().text, kv::LoadString(kIdsPaperNotSupported));
  EXPECT_EQ(preview->GetBitmapDC(), nullptr);
}

// The first shipped format's test page in `pdf`: 2 x 5 cards of 8.5 x 5.4 cm at 1 cm from
// the left and 0.95 cm from the top, 1 cm between the columns and 2 mm between the rows,
// each light grey in its middle, the paper white around them.
void ExpectTheFirstFormatsCards(const fs::path& pdf, const fs::path& workFolder) {
  const fs::path stem = workFolder / "page";
  kv::test::Tool("pdftoppm -r 25.4 -singlefile " + kv::test::Quote(pdf) + " " + kv::test::Quote(stem));
  const std::string ppm = kv::test::ReadFile(stem.string() + ".ppm");
  int w = 0, h = 0, maxval = 0, consumed = 0;
  ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &consumed), 3);
  ASSERT_NEAR(w, 210, 1);  // A4 upright, one pixel a millimetre
  ASSERT_NEAR(h, 297, 1);
  const auto grey = [&](int x, int y) {  // millimetres
    return uint8_t(ppm[size_t(consumed) + 1 + (size_t(y) * size_t(w) + size_t(x)) * 3]);
  };
  // Every card's middle is light grey; between the two columns, above the first row and
  // below the last white.
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 2; ++column) {
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
      EXPECT_NEAR(grey(10 + column * 95 + 42, int(9.5 + row * 56 + 27)), 192, 12);
    }
  EXPECT_GT(grey(10 + 85 + 5, 40), 240);
  EXPECT_GT(grey(50, 4), 240);
  EXPECT_GT(grey(50, 9 + 5 * 56 + 4), 240);
}

// Black near (x, y) of the preview's drawing, given in tenths of a millimetre on the paper.
bool InkNear(CPaperFormatPreviewWnd& preview, int paperWidthTenths, int x, int y) {
  CDC* drawing = preview.GetBitmapDC();
  if (!drawing) return false;
  const double perTenth = double(preview.GetBitmapSize().cx) / paperWidthTenths;
  const int px = int(x * perTenth), py = int(y * perTenth);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (drawing->GetPixel(px + dx, py + dy) == RGB(0, 0, 0)) return true;
  return false;
}

TEST_F(PaperFormatTest, TheGapMarksShowOnlyWithASecondColumnOrRow) {
  // Cards of 6 x 4 cm at 2 cm from the edges with 3 cm gaps, so every mark has room.
  CPrinterPageType& format = *list_.GetAt(0);
  format.m_fLeftMargin = format.m_fTopMargin = 2.0f;
  format.m_fColumnGap = format.m_fRowGap = 3.0f;
  format.m_fWidth = 6.0f;
  format.m_fHeight = 4.0f;
  CPaperFormatDialog& editor = OpenEditor(0);
  CPaperFormatPreviewWnd* preview = editor.GetPreview();
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(editor.IsDlgButtonChecked(int(IDC_PF_SHOW_DIMENSIONS)));
  struct Case {
    const char* columns;
    const char* rows;
    bool mark3;  // between the first two columns, at the middle of the first card's height
    bool mark4;  // between the first two rows, at the middle of the first card's width
  };
  for (const Case& c : {Case{"1", "1", false, false}, Case{"2", "1", true, false}, Case{"1", "2", false, true},
                        Case{"2", "2", true, true}}) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    // Typing redraws the preview at once.
    editor.SetDlgItemText(int(IDC_PF_COLUMNS), c.columns);
    editor.SetDlgItemText(int(IDC_PF_ROWS), c.rows);
    kv::uitest::Pump();
    EXPECT_TRUE(InkNear(*preview, 2100, 100, 400));  // mark 1, left of the first card
    EXPECT_EQ(InkNear(*preview, 2100, 950, 400), c.mark3);
    EXPECT_EQ(InkNear(*preview, 2100, 500, 750), c.mark4);
  }
  // Without the marks the gaps stay empty.
  editor.CheckDlgButton(int(IDC_PF_SHOW_DIMENSIONS), BST_UNCHECKED);
  editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PF_SHOW_DIMENSIONS, BN_CLICKED), 0);
  EXPECT_FALSE(InkNear(*preview, 2100, 100, 400));
  EXPECT_FALSE(InkNear(*preview, 2100, 950, 400));
}

TEST_F(PaperFormatTest, AWindowNarrowerThanThePaperShowsItsMiddle) {
  CPaperFormatDialog& editor = OpenEditor(0);  // two columns of cards on A4
  CPaperFormatPreviewWnd* preview = editor.GetPreview();
  ASSERT_NE(preview, nullptr);
  const CSize drawn = preview->GetBitmapSize();
  ASSERT_GT(drawn.cx, 40);
  CRect place;
  preview->GetWindowRect(&place);
  editor.ScreenToClient(&place);
  // The window gets half as wide after the paper was drawn for it.
  preview->MoveWindow(place.left, place.top, drawn.cx / 2, place.Height());
  kv::uitest::Pump();
  CRect client;
  preview->GetClientRect(&client);
  ASSERT_LT(client.Width(), drawn.cx);
  const kv::uitest::Picture shown = kv::uitest::Grab(preview);
  ASSERT_TRUE(shown.Valid());
  kv::uitest::SavePng(shown, kv::uitest::ArtefactFolder() / "PaperFormatPreviewNarrow.png");
  // Inside the frame the window shows the drawing from its middle on, pixel for pixel.
  CDC* drawing = preview->GetBitmapDC();
  ASSERT_NE(drawing, nullptr);
  const int fromX = (drawn.cx - client.Width()) / 2;
  const int top = std::max(0, (client.Height() - drawn.cy) / 2) + 1;
  int differing = 0, shownLeftEdge = 0;
  for (int y = 0; y < std::min(client.Height(), drawn.cy) - 3; y += 7)
    for (int x = 1; x < client.Width() - 2; ++x) {
      differing += shown.At(x, top + y) != drawing->GetPixel(fromX + x - 1, y);
      shownLeftEdge += shown.At(x, top + y) != drawing->GetPixel(x - 1, y);
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(shownLeftEdge, 0);  // the left part of the paper looks different
}

TEST_F(PaperFormatTest, ARoundProductLeavesTheCardCornersGrey) {
  kv::test::DataFolders installed(kv::test::BinDir());
  std::unique_ptr<CPrjType> type = kv::CreatePrjType((kv::test::BinDir() / "Types" / "CD.zip").string());
  ASSERT_NE(type, nullptr);
  CKVCategory* label = type->FindCategoryByName("CD-Etikett rund");
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->LoadShape());
  std::unique_ptr<CXmlProject> disc = label->CreateProject();
  ASSERT_NE(disc, nullptr);
  // One label of 11.7 cm at 2 cm from the left and the top.
  CPrinterPageType& format = *list_.GetAt(0);
  format.m_nColumns = format.m_nRows = 1;
  format.m_fLeftMargin = format.m_fTopMargin = 2.0f;
  format.m_fWidth = format.m_fHeight = 11.7f;
  CPaperFormatDialog& editor = OpenEditor(0);
  CPaperFormatPreviewWnd* preview = editor.GetPreview();
  ASSERT_NE(preview, nullptr);
  editor.CheckDlgButton(int(IDC_PF_SHOW_DIMENSIONS), BST_UNCHECKED);
  const auto at = [&](int x, int y) {  // tenths of a millimetre on the paper
    const double perTenth = double(preview->GetBitmapSize().cx) / 2100;
    return preview->GetBitmapDC()->GetPixel(int(x * perTenth), int(y * perTenth));
  };
  constexpr COLORREF kGrey = RGB(128, 128, 128), kLightGrey = RGB(192, 192, 192);
  struct Case {
    bool withProject;
    COLORREF corner;
  };
  for (const Case& c : {Case{false, kLightGrey}, Case{true, kGrey}}) {
    SCOPED_TRACE(c.withProject ? "round label" : "no project");
    CBaseProject* current = c.withProject ? disc.get() : nullptr;
    manager_.SetCurrentProjectSource([current] { return current; });
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PF_SHOW_DIMENSIONS, BN_CLICKED), 0);  // draws anew
    ASSERT_NE(preview->GetBitmapDC(), nullptr);
    for (const CPoint corner : {CPoint(200 + 60, 200 + 60), CPoint(1370 - 60, 200 + 60), CPoint(200 + 60, 1370 - 60),
                                CPoint(1370 - 60, 1370 - 60)})
      EXPECT_EQ(at(corner.x, corner.y), c.corner) << corner.x << ", " << corner.y;
    EXPECT_EQ(at(785, 200 + 146), kLightGrey);  // on the ring
    EXPECT_EQ(at(2000, 200 + 585), RGB(255, 255, 255));  // the paper beside the label
  }
  manager_.SetCurrentProjectSource({});
}

TEST_F(PaperFormatTest, TestPrintDrawsTheCardsInPlaceAndWorksAgainAfterAStop) {
  CPaperFormatDialog& editor = OpenEditor(0);  // 2 x 5 cards of 8.5 x 5.4 cm
  fs::create_directories(folders_.User());
  const fs::path out = folders_.User() / "test.pdf";
  // The user declines the file: the test print stops, and the next one runs.
  EXPECT_FALSE(editor.OnTestPrint());
  pdf_->answers = {out.string()};
  kv::test::ShellRecorder shell;  // the finished file is not opened on the desktop
  CExtMgr host;  // the page goes into the file as a JPEG picture
  host.LoadPlugins(kv::test::BinDir());
  ASSERT_TRUE(editor.OnTestPrint());
  ASSERT_TRUE(fs::exists(out));
  ExpectTheFirstFormatsCards(out, folders_.User());
}

TEST_F(PaperFormatTest, TestPrintOnAPrintQueueGivesOneJobWithTheCardsAndWorksAgainAfterAStop) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  CPrinterInstalled target;
  ASSERT_TRUE(target.Initialize(kv::test::kQueue));
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  settings.WriteProfileInt("Settings", "MAX_HRESOLUTION", 300);  // the queue's filters are quicker so
  settings.WriteProfileInt("Settings", "MAX_VRESOLUTION", 300);
  // A sheet name the queue has no paper for, and the user picks none.
  int asked = 0;
  manager_.GetPrinterMappingList().SetPaperChooser([&](const std::string&, CPrinterObject&, const CPrinterPageType*) {
    ++asked;
    return std::optional<uint16_t>();
  });
  list_.GetAt(0)->m_strPaperFormat = "Kartenbogen ohne Papier";
  CPaperFormatDialog& editor = OpenEditor(0, &target);  // 2 x 5 cards of 8.5 x 5.4 cm
  const auto clickTestPrint = [&] {
    editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PF_TEST_PRINT, BN_CLICKED), 0);
    kv::uitest::Pump();
  };
  messages_.Clear();
  clickTestPrint();
  EXPECT_GT(asked, 0);
  ASSERT_FALSE(messages_.Messages().empty());
  EXPECT_EQ(messages_.Messages().back().text, kv::LoadString(kIdsPaperNotSupported));
  EXPECT_FALSE(fs::exists(queue.Job()));

  // With "A4" the button works again: one job of one page, named as the test print names it.
  editor.SetDlgItemText(int(IDC_PF_PAPER_FORMAT), "A4");
  editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PF_PAPER_FORMAT, EN_KILLFOCUS), 0);
  messages_.Clear();
  clickTestPrint();
  const std::string waited = queue.WaitForJob();
  ASSERT_TRUE(waited.empty()) << waited;
  EXPECT_TRUE(messages_.Messages().empty());
  const std::string info = kv::test::Tool("pdfinfo " + kv::test::Quote(queue.Job()));
  EXPECT_EQ(kv::test::PdfInfoField(info, "Pages"), "1");
  EXPECT_EQ(kv::test::PdfInfoField(info, "Title"), "Doc");
  ExpectTheFirstFormatsCards(queue.Job(), queue.root.path);
  settings.WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
  settings.WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
}

TEST_F(PaperFormatTest, ThePrintDialogEditsACopyAndTakesItOnlyWithOk) {
  CKVPrintDialog dialog;
  dialog.SetSheet(project_->GetPage(0));
  ASSERT_TRUE(dialog.Create(IDD_KV_PRINT, nullptr));
  kv::uitest::Pump();
  EXPECT_TRUE(dialog.GetDlgItem(int(IDC_PRINT_FORMAT_EDITOR))->IsWindowEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(int(IDC_PRINT_PAGE_MAPPING))->IsWindowEnabled());
  const float before = dialog.GetPageTypes().GetAt(0)->m_fTopMargin;

  // "Abbrechen" keeps the old list.
  kv::uitest::WhenModal([] {
    auto* editor = dynamic_cast<CPaperFormatDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(editor, nullptr);
    editor->SetDlgItemText(int(IDC_PF_TOP), "40");
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  dialog.OnPaperFormatEditor();
  EXPECT_FLOAT_EQ(dialog.GetPageTypes().GetAt(0)->m_fTopMargin, before);
  EXPECT_FALSE(fs::exists(UserFile()));

  // OK writes the user's copy, selects the edited format and the record takes it.
  kv::uitest::WhenModal([] {
    auto* editor = dynamic_cast<CPaperFormatDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(editor, nullptr);
    editor->SetDlgItemText(int(IDC_PF_DESCRIPTION), "Karten weiter unten");
    editor->SetDlgItemText(int(IDC_PF_TOP), "40");
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  dialog.OnPaperFormatEditor();
  auto* formats = static_cast<CListBox*>(dialog.GetDlgItem(int(IDC_PRINT_FORMATS)));
  ASSERT_GE(formats->GetCurSel(), 0);
  EXPECT_EQ(formats->GetText(formats->GetCurSel()), "Karten weiter unten");
  ASSERT_NE(dialog.GetPrintSettings()->pPageType, nullptr);
  EXPECT_FLOAT_EQ(dialog.GetPrintSettings()->pPageType->m_fTopMargin, 4.0f);
  CPrinterPageTypeList next;
  ASSERT_TRUE(LoadCategoryPageTypes(&category_, next));
  int found = 0;
  for (int i = 0; i < next.GetCount(); ++i) found += next.GetAt(i)->m_strDescription == "Karten weiter unten";
  EXPECT_EQ(found, 1);
  dialog.DestroyWindow();
}

// ---- page mapping ---------------------------------------------------------------------------

class PageMapTest : public PaperFormatTest {
 protected:
  void SetUp() override {
    PaperFormatTest::SetUp();
    CPrinterMappingList& mappings = manager_.GetPrinterMappingList();
    driver_ = pdf_->GetDriverName();
    mappings.Add({11, "Anderer Treiber", "Postkarte"});
    mappings.Add({9, driver_, "Visitenkarten"});
    mappings.Add({9, driver_, "A4"});  // the paper of the format's own name: not listed
    mappings.Add({8, "Anderer Treiber", "Poster"});
    mappings.Add({11, driver_, "Postkarte"});
  }
  // Runs the dialog; `act` works on it while it is shown.
  int Run(const std::function<void(CPageMapDialog&)>& act) {
    CPageMapDialog dialog(&parent_);
    dialog.SetPrinter(pdf_);
    kv::uitest::WhenModal([&] { act(dialog); });
    return dialog.DoModal();
  }
  std::vector<std::string> Records() {
    std::vector<std::string> out;
    const CPrinterMappingList& mappings = manager_.GetPrinterMappingList();
    for (int i = 0; i < mappings.GetCount(); ++i)
      out.push_back(mappings.GetAt(i)->driverName + "/" + mappings.GetAt(i)->formatName + "=" +
                    std::to_string(mappings.GetAt(i)->paperId));
    return out;
  }
  std::string driver_;
};

TEST_F(PageMapTest, OnlyTheTargetsMappingsShowAndOkKeepsTheOthers) {
  const std::vector<std::string> before = Records();
  std::vector<std::string> rows;
  EXPECT_EQ(Run([&](CPageMapDialog& dialog) {
              CCBListCtrl& list = dialog.GetList();
              for (int i = 0; i < list.GetItemCount(); ++i)
                rows.push_back(list.GetItemText(i, 0) + ":" + list.GetItemText(i, 1));
              EXPECT_EQ(dialog.GetDlgItemText(int(IDC_PAGE_MAP_PRINTER)), pdf_->GetPrinterName());
              // A click on the paper of the focused row (the first one selects the row when
              // it has no focus yet) opens the printer's papers.
              CRect cell;
              list.GetItemRect(0, &cell, LVIR_BOUNDS);
              const CPoint paper(list.GetColumnWidth(0) + 20, cell.CenterPoint().y);
              kv::uitest::Click(&list, paper);
              kv::uitest::Pump();
              if (!list.GetDlgItem(IDC_INPLACE_LIST)) {
                kv::uitest::Click(&list, paper);
                kv::uitest::Pump();
              }
              auto* papers = static_cast<CComboBox*>(list.GetDlgItem(IDC_INPLACE_LIST));
              ASSERT_NE(papers, nullptr);
              EXPECT_EQ(papers->GetLBText(papers->GetCurSel()), "A4");
              kv::uitest::Key(VK_ESCAPE);
              kv::uitest::Pump();
              // Deleting and cancelling changes nothing.
              list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
              dialog.OnDelete();
              EXPECT_EQ(list.GetItemCount(), 1);
              dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }),
            IDCANCEL);
  EXPECT_EQ(rows, (std::vector<std::string>{"Visitenkarten:A4", "Postkarte:A5"}));
  EXPECT_EQ(Records(), before);

  // A paper picked in the second column changes the id; a deleted one is gone after OK;
  // the other driver's mappings and the hidden one stay in their order.
  EXPECT_EQ(Run([&](CPageMapDialog& dialog) {
              CCBListCtrl& list = dialog.GetList();
              NMLVDISPINFO info{};
              info.hdr.hwndFrom = list.GetSafeHwnd();
              info.hdr.idFrom = IDC_INPLACE_LIST;
              info.hdr.code = LVN_ENDLABELEDIT;
              info.item.iItem = 0;
              info.item.iSubItem = 1;
              info.item.pszText = const_cast<char*>("A3");
              info.item.lParam = 8;
              dialog.SendMessage(WM_NOTIFY, WPARAM(IDC_PAGE_MAP_LIST), LPARAM(&info));
              EXPECT_EQ(list.GetItemText(0, 1), "A3");
              list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
              dialog.OnDelete();
              dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }),
            IDOK);
  EXPECT_EQ(Records(), (std::vector<std::string>{"Anderer Treiber/Postkarte=11", driver_ + "/Visitenkarten=8",
                                                 driver_ + "/A4=9", "Anderer Treiber/Poster=8"}));
}

// A target that reports no papers.
class PaperlessTarget : public CPrinterPDF {
 public:
  bool GetPaperNames(std::vector<std::string>& names) const override {
    names.clear();
    return true;
  }
};

TEST_F(PageMapTest, ATargetWithoutPaperNamesEndsAtOnce) {
  PaperlessTarget target;
  ASSERT_TRUE(target.Initialize(""));
  CPageMapDialog dialog(&parent_);
  dialog.SetPrinter(&target);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace

// ---- import of paper formats from a spreadsheet ------------------------------------------

namespace {

fs::path Fixture(const char* name) { return kv::test::Fixtures() / name; }

CPaperFormatImportDlg* ShownImportDialog() {
  CPaperFormatImportDlg* dialog = nullptr;
  kv::uitest::WaitFor([&] { return (dialog = dynamic_cast<CPaperFormatImportDlg*>(CWnd::GetActiveWindow())); });
  return dialog;
}

}  // namespace

TEST_F(PaperFormatTest, ImportTellsWhyAFileGivesNoFormats) {
  const fs::path text = folders_.Installed() / "kein_excel.xls";
  kv::test::WriteFile(text, "Beschreibung;Art\r\n");
  const struct {
    fs::path file;
    std::vector<std::string> messages;
  } cases[] = {
      {folders_.Installed() / "fehlt.xls", {"Fehler beim Finden der Excel-Datei!"}},
      {text,
       {"Die Datei ist keine Excel-Arbeitsmappe oder sie ist beschädigt.", "Fehler beim Öffnen der Excel-Datei!"}},
      {Fixture("papierformate_ohne_tabelle1.xls"),
       {"Das Tabellenblatt „Tabelle1“ wurde in der Excel-Datei nicht gefunden.",
        "Die Excel-Datei hat ein falsches Format!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    messages_.Clear();
    CPaperFormatImportDlg dialog(&parent_, &list_);
    dialog.SetSourcePath(c.file.string());
    EXPECT_FALSE(dialog.OnImport());
    EXPECT_EQ(messages_.Texts(), c.messages);
    EXPECT_EQ(list_.GetCount(), 3);
  }
}

TEST_F(PaperFormatTest, ImportedRowsBecomeFormatsColumnByColumn) {
  CPrinterPageTypeList read;
  CDaoDBMgr manager;
  ASSERT_TRUE(manager.Init());
  manager.SetPath(Fixture("papierformate.xls").string());
  ASSERT_TRUE(manager.OpenExcel());
  ASSERT_TRUE(manager.LoadPaperFormats(read));
  EXPECT_TRUE(manager.CheckTemplateTexts({}));
  manager.Close();
  ASSERT_EQ(read.GetCount(), 3);
  const CPrinterPageType& first = *read.GetAt(0);
  EXPECT_EQ(first.m_strDescription, "Visitenkarten 10 Stück");
  EXPECT_EQ(first.m_strKind, "Visitenkarte");
  EXPECT_EQ(first.m_strProducer, "Zweckform");
  EXPECT_EQ(first.m_strOrderNumber, "C32010");
  EXPECT_EQ(first.m_strFormatType, "A4");
  EXPECT_EQ(first.m_strPaperFormat, "A4");
  // What the sheet does not give stays as in a new record.
  EXPECT_EQ(first.m_nColumns, 0);
  EXPECT_EQ(first.m_strShape, "");
  EXPECT_EQ(first.m_strOrientation, "");
  // Numbers come as text, umlauts and "&" as they stand, a long cell cut to 255 characters.
  EXPECT_EQ(read.GetAt(1)->m_strProducer, "Müller & Söhne");
  EXPECT_EQ(read.GetAt(1)->m_strOrderNumber, "4711");
  EXPECT_EQ(read.GetAt(2)->m_strOrderNumber, "0.5");
  EXPECT_EQ(read.GetAt(2)->m_strDescription, "Lange Beschreibung " + std::string(255 - 19, 'x'));
  EXPECT_EQ(read.GetAt(2)->m_strPaperFormat, "");

  // A header row is one more format: the sheet is read without one.
  CPrinterPageTypeList headed;
  manager.Init();
  manager.SetPath(Fixture("papierformate_kopfzeile.xls").string());
  ASSERT_TRUE(manager.OpenExcel());
  ASSERT_TRUE(manager.LoadPaperFormats(headed));
  ASSERT_EQ(headed.GetCount(), 2);
  EXPECT_EQ(headed.GetAt(0)->m_strDescription, "Beschreibung");
  EXPECT_EQ(headed.GetAt(1)->m_strDescription, "Visitenkarten 10 Stück");
}

TEST_F(PaperFormatTest, ImportFromTheEditorAppendsOrReplacesAndOkWritesTheFormats) {
  CPaperFormatDialog& editor = OpenEditor(0);
  std::vector<std::string> columns;
  kv::uitest::WhenModal([&] {
    CPaperFormatImportDlg* dialog = ShownImportDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Papierformat Import-Dialog");
    EXPECT_FALSE(dialog->GetDlgItem(int(IDC_PFI_TARGET))->IsWindowVisible());
    auto* table = static_cast<CListCtrl*>(dialog->GetDlgItem(int(IDC_PFI_COLUMNS)));
    for (int i = 0; i < table->GetItemCount(); ++i) columns.push_back(table->GetItemText(i, 0) + "/" + table->GetItemText(i, 2));
    dialog->SetDlgItemText(int(IDC_PFI_SOURCE), Fixture("papierformate.xls").string());
    dialog->GetDlgItem(int(IDC_PFI_IMPORT))->SendMessage(BM_CLICK);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  editor.OnImport();
  EXPECT_EQ(columns, (std::vector<std::string>{"Beschreibung/1", "Art/2", "Hersteller/3", "Bestellnummer/4",
                                               "Format-Type/5", "Format/6"}));
  ASSERT_EQ(list_.GetCount(), 6);
  EXPECT_EQ(editor.GetCurrentPageType(), list_.GetAt(3));
  EXPECT_EQ(Text(IDC_PF_DESCRIPTION), "Visitenkarten 10 Stück");
  EXPECT_EQ(editor.GetWindowText(), "Papierformat 4 von 6");

  // "eine Neue erzeugen" puts the sheet's formats in place of the list.
  bool targetShown = false;
  kv::uitest::WhenModal([&] {
    CPaperFormatImportDlg* dialog = ShownImportDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->GetDlgItem(int(IDC_PFI_CREATE))->SendMessage(BM_CLICK);
    targetShown = dialog->GetDlgItem(int(IDC_PFI_TARGET))->IsWindowVisible() &&
                  dialog->GetDlgItemText(int(IDC_PFI_TARGET)) == "Karten.prn";
    dialog->SetDlgItemText(int(IDC_PFI_SOURCE), Fixture("papierformate_kopfzeile.xls").string());
    dialog->GetDlgItem(int(IDC_PFI_IMPORT))->SendMessage(BM_CLICK);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  editor.OnImport();
  EXPECT_TRUE(targetShown);
  ASSERT_EQ(list_.GetCount(), 2);
  EXPECT_EQ(editor.GetCurrentPageType(), list_.GetAt(0));
  editor.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  kv::uitest::Pump();
  CPrinterPageTypeList written;
  ASSERT_TRUE(LoadCategoryPageTypes(&category_, written));
  ASSERT_EQ(written.GetCount(), 2);
  EXPECT_EQ(written.GetAt(1)->m_strProducer, "Zweckform");
  // No complaint of the import (the preview may say that the header's paper "Format" is
  // none the printer knows).
  for (const std::string& text : messages_.Texts()) EXPECT_EQ(text.find("Excel"), std::string::npos) << text;
}
