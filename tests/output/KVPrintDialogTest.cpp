// The print dialog, offscreen: what it offers for a product's paper formats and sheet,
// how its edits shape the job record, and how its tabs, motif mixing and full view look.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "document/KVCategory.h"
#include "document/SheetPreviewer.h"
#include "document/PrjType.h"
#include "document/ProjectKinds.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "output/PrintManager.h"
#include "output/PrintTexts.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPreviewView.h"
#include "output/print/KVPrintDialog.h"
#include "output/print/PrintPreviewDocument.h"
#include "foundation/ExtMgr.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/OutputRendering.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Static.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/UiTest.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Paper formats as the category's print file lists them: two producers, the second one's
// formats out of order, one landscape format and one with a single position.
constexpr char kPrintFile[] =
    "Karten;Standard;VK-100;A4;Hoch;2;5;0.95;1;1;0.2;8.5;5.4;0;0;Rechteck;Nein;;A4;Visitenkarten 10 pro Bogen;\r\n"
    "Karten;Zweckform;C 32011;A4;Hoch;2;5;1.35;1.5;0;0;8.5;5.4;0;0;Rechteck;Nein;;A4;Visitenkarten Zweckform;\r\n"
    "Karten;Standard;VK-1;A6;Hoch;1;1;0;0;0;0;8.5;5.4;0;0;Rechteck;Nein;;A6;Eine Karte auf A6;\r\n"
    "Karten;Zweckform;C 32010;A4;Hoch;2;4;1.35;1.5;0;0;8.5;5.4;0;0;Rechteck;Nein;;A4;Klappkarten Zweckform;\r\n"
    "Karten;Standard;VK-Q;A4;Quer;3;3;0.5;0.5;0.5;0.5;8.5;5.4;0;0;Rechteck;Nein;;A4;Karten quer;\r\n";

constexpr COLORREF kDialogCardColor = RGB(30, 90, 200);

// A PDF target that counts how often its prepared page is dropped.
class CountingPdfTarget : public CPrinterPDF {
 public:
  int closed = 0;
  void Close() override {
    if (GetDC()) ++closed;
    CPrinterPDF::Close();
  }
};

// A one-sided product of project type `type` with the print file `name` in the installed
// data, holding `formats`.
void MakeDialogProduct(CPrjType& type, int typeId, CKVCategory& category, int categoryId, const CSize& size,
                       const fs::path& installed, const std::string& name, const std::string& formats) {
  kv::test::WriteFile(installed / name, formats);
  type.SetId(typeId);
  category.SetId(categoryId);
  category.SetPrjType(&type);
  category.SetSize(size);
  category.SetPrintFilePath("\\" + name);
  CKVCategory::CUnit unit;
  unit.SetId(100);
  category.AddUnit(unit);
}

// A product with its print file, one sheet of paper of business-card size, and the print
// manager with a PDF target and the image-file target.
class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDialogProduct(type_, 7, category_, 3, CSize(850, 540), folders_.Installed(), "Karten.prn", kPrintFile);
    project_ = std::make_unique<CXmlProject>(&category_);
    Sheet()->GetSheet(0)->SetBackgroundColor(kDialogCardColor);
    manager_.SetPrjType(&type_);
    manager_.SetSheet(Sheet());
    auto pdf = std::make_unique<CountingPdfTarget>();
    ASSERT_TRUE(pdf->Initialize(""));
    pdf_ = pdf.get();
    manager_.GetPrinterList().Add(std::move(pdf));
    auto image = std::make_unique<CPrinterImageFile>();
    ASSERT_TRUE(image->Initialize(""));
    manager_.GetPrinterList().Add(std::move(image));
    manager_.SetCurrentPrinter(0);
  }
  void TearDown() override {
    if (dialog_ && dialog_->GetSafeHwnd()) dialog_->DestroyWindow();
    dialog_.reset();
  }

  CXmlPage* Sheet() const { return project_->GetPage(0); }
  // Opens the dialog without a modal loop of its own.
  CKVPrintDialog& Open() {
    dialog_ = std::make_unique<CKVPrintDialog>();
    dialog_->SetSheet(Sheet());
    EXPECT_TRUE(dialog_->Create(IDD_KV_PRINT, nullptr));
    dialog_->ShowWindow(SW_SHOW);
    kv::uitest::Pump();
    return *dialog_;
  }
  CWnd* Item(UINT id) const { return dialog_->GetDlgItem(int(id)); }
  bool Visible(UINT id) const { return Item(id) && Item(id)->IsWindowVisible(); }
  bool Enabled(UINT id) const { return Item(id) && Item(id)->IsWindowEnabled(); }
  std::vector<std::string> ComboTexts(UINT id) const {
    auto* combo = static_cast<CComboBox*>(Item(id));
    std::vector<std::string> texts;
    for (int i = 0; i < combo->GetCount(); ++i) texts.push_back(combo->GetLBText(i));
    return texts;
  }
  std::vector<std::string> ListTexts(UINT id) const {
    auto* list = static_cast<CListBox*>(Item(id));
    std::vector<std::string> texts;
    for (int i = 0; i < list->GetCount(); ++i) texts.push_back(list->GetText(i));
    return texts;
  }
  std::string Selected(UINT id) const {
    auto* combo = static_cast<CComboBox*>(Item(id));
    return combo->GetCurSel() < 0 ? std::string() : combo->GetLBText(combo->GetCurSel());
  }
  // Chooses a producer and a format as the user would.
  void ChooseFormat(const std::string& producer, const std::string& format) {
    auto* producers = static_cast<CComboBox*>(Item(IDC_PRINT_PRODUCERS));
    producers->SetCurSel(producers->FindStringExact(-1, producer));
    dialog_->OnSelchangeComboProducers();
    auto* formats = static_cast<CListBox*>(Item(IDC_PRINT_FORMATS));
    formats->SetCurSel(formats->FindStringExact(-1, format));
    dialog_->OnSelchangeListPaperFormats();
  }
  // Types a number into an edit: the edit's change runs the dialog's handler.
  void TypeValue(UINT id, int value) { dialog_->SetDlgItemText(int(id), std::to_string(value)); }
  int SpinUpper(UINT id) const {
    int lower = 0, upper = 0;
    static_cast<CSpinButtonCtrl*>(Item(id))->GetRange32(lower, upper);
    return upper;
  }

  kv::test::DataFolders folders_;
  kv::MessageRecorder messages_;
  CPrjType type_;
  CKVCategory category_{"Visitenkarten"};
  std::unique_ptr<CXmlProject> project_;
  CPrintManager manager_;
  CountingPdfTarget* pdf_ = nullptr;
  std::unique_ptr<CKVPrintDialog> dialog_;
};

TEST_F(PrintDialogTest, OpensWithTheFormatsOfTheProductAndFillsTheRecord) {
  CKVPrintDialog& dialog = Open();
  EXPECT_TRUE(kv::IsPrintDialogOpen());
  // The image-file target is not offered; "Poster-Druck" reaches it.
  EXPECT_EQ(ComboTexts(IDC_PRINT_PRINTERS), std::vector<std::string>{pdf_->GetPrinterName()});
  EXPECT_EQ(CKVPrintDialog::s_nImageFileTarget, 1);
  EXPECT_TRUE(Visible(IDC_PRINT_POSTER));
  // Producers in the order of first appearance, formats of a producer by description.
  EXPECT_EQ(ComboTexts(IDC_PRINT_PRODUCERS), (std::vector<std::string>{"Standard", "Zweckform"}));
  EXPECT_EQ(ListTexts(IDC_PRINT_FORMATS),
            (std::vector<std::string>{"Eine Karte auf A6", "Karten quer", "Visitenkarten 10 pro Bogen"}));
  ChooseFormat("Zweckform", "Klappkarten Zweckform");
  EXPECT_EQ(ListTexts(IDC_PRINT_FORMATS),
            (std::vector<std::string>{"Klappkarten Zweckform", "Visitenkarten Zweckform"}));
  ChooseFormat("Standard", "Visitenkarten 10 pro Bogen");

  // One side: no choice of sides, both are printed.
  EXPECT_FALSE(Visible(IDC_PRINT_SIDES));
  EXPECT_FALSE(Visible(IDC_PRINT_SIDES_LABEL));
  _tPRINT_INFO* job = dialog.GetPrintSettings();
  EXPECT_EQ(job->nSides, 3);
  EXPECT_EQ(job->pSheet, Sheet());
  ASSERT_NE(job->pPageType, nullptr);
  EXPECT_EQ(job->pPageType->m_strDescription, "Visitenkarten 10 pro Bogen");
  EXPECT_EQ(job->nFirst, 1);
  EXPECT_EQ(job->nLast, 10);
  EXPECT_EQ(job->nCopies, 1);
  EXPECT_FLOAT_EQ(job->fScaleX, 1.0f);
  EXPECT_FLOAT_EQ(job->fScaleY, 1.0f);
  EXPECT_EQ(job->pPrinter, pdf_);  // prepared for the paper
  EXPECT_NE(pdf_->GetDC(), nullptr);
  // The page mapping and the paper-format editor are offered.
  EXPECT_TRUE(Enabled(IDC_PRINT_PAGE_MAPPING));
  EXPECT_TRUE(Enabled(IDC_PRINT_FORMAT_EDITOR));
  EXPECT_TRUE(messages_.Messages().empty());

  // Options become the record's flags.
  static_cast<CButton*>(Item(IDC_PRINT_MIRROR))->SetCheck(1);
  dialog.OnOptionClicked(IDC_PRINT_MIRROR);
  static_cast<CButton*>(Item(IDC_PRINT_GRAYSCALE))->SetCheck(1);
  dialog.OnOptionClicked(IDC_PRINT_GRAYSCALE);
  EXPECT_EQ(job->dwFlags, kPrintJobMirror | kPrintJobGrayscale);
  dialog.DestroyWindow();
  EXPECT_FALSE(kv::IsPrintDialogOpen());
  // The choice is remembered for the product.
  CPrintSettings* remembered = manager_.GetPrintSettingsList().Find(7, 3);
  ASSERT_NE(remembered, nullptr);
  EXPECT_EQ(remembered->GetProducer(), "Standard");
  EXPECT_EQ(remembered->GetFormat(), "Visitenkarten 10 pro Bogen");
}

TEST_F(PrintDialogTest, ThePreviewIsDrawnOnceOnOpeningOncePerPaperChangeAndNotAgainOnPrinting) {
  CKVPrintDialog& dialog = Open();
  CPrintPreviewDocument* document = dialog.GetPreviewFrame()->GetPreviewDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetRenderCount(), 1);
  // Another paper: one drawing, at the best view's scale for that paper (a larger or a
  // turned paper gives a smaller scale in the same window).
  auto* formats = static_cast<CListBox*>(Item(IDC_PRINT_FORMATS));
  struct Step {
    const char* format;
    CSize paper;
    int scale;  // against the last one: -1 smaller, 1 larger, 0 either
  };
  const Step steps[] = {{"Visitenkarten 10 pro Bogen", {2100, 2970}, -1},
                        {"Karten quer", {2970, 2100}, 0},
                        {"Eine Karte auf A6", {1050, 1480}, 1}};
  int lastZoom = document->GetZoom();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.format);
    const int before = document->GetRenderCount();
    formats->SetCurSel(formats->FindStringExact(-1, step.format));
    dialog.OnSelchangeListPaperFormats();
    kv::uitest::Pump();
    EXPECT_EQ(document->GetRenderCount(), before + 1);
    EXPECT_EQ(document->GetPaperSize(), step.paper);
    const CSize bitmap = document->GetBitmapSize();
    EXPECT_EQ(bitmap.cx > bitmap.cy, step.paper.cx > step.paper.cy);
    if (step.scale < 0) EXPECT_LT(document->GetZoom(), lastZoom);
    if (step.scale > 0) EXPECT_GT(document->GetZoom(), lastZoom);
    lastZoom = document->GetZoom();
  }
  // "Drucken" ends the dialog at once: the preview is not drawn once more.
  const int shown = document->GetRenderCount();
  Item(IDOK)->SendMessage(BM_CLICK);
  kv::uitest::Pump();
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_EQ(document->GetRenderCount(), shown);
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(PrintDialogTest, TwoSidedSheetsOfferTheSidesBothPreselected) {
  CKVCategory::CUnit unit;
  unit.SetId(101);
  unit.SetVerso(true);
  CKVCategory folded("Klappkarten");
  folded.SetSize(CSize(850, 540));
  folded.AddUnit(unit);
  CXmlProject project(&folded);
  ASSERT_EQ(project.GetPage(0)->GetSheetCount(), 2);
  // The print file is that of the manager's product; the sheet is the folded card.
  dialog_ = std::make_unique<CKVPrintDialog>();
  dialog_->SetSheet(project.GetPage(0));
  ASSERT_TRUE(dialog_->Create(IDD_KV_PRINT, nullptr));
  dialog_->ShowWindow(SW_SHOW);
  EXPECT_TRUE(Visible(IDC_PRINT_SIDES));
  EXPECT_TRUE(Visible(IDC_PRINT_SIDES_LABEL));
  EXPECT_EQ(ComboTexts(IDC_PRINT_SIDES), (std::vector<std::string>{"beide", "nur Vorderseite", "nur Rückseite"}));
  EXPECT_EQ(Selected(IDC_PRINT_SIDES), "beide");
  EXPECT_EQ(dialog_->GetPrintSettings()->nSides, 3);
  auto* sides = static_cast<CComboBox*>(Item(IDC_PRINT_SIDES));
  sides->SetCurSel(2);
  dialog_->OnSelchangeComboSides();
  EXPECT_EQ(dialog_->GetPrintSettings()->nSides, 2);
  // The mixing tab hides them, the general tab shows them again.
  static_cast<CTabCtrl*>(Item(IDC_PRINT_TABS))->SetCurSel(CKVPrintDialog::kTabMixing);
  dialog_->ShowTabPage();
  EXPECT_FALSE(Visible(IDC_PRINT_SIDES));
  static_cast<CTabCtrl*>(Item(IDC_PRINT_TABS))->SetCurSel(CKVPrintDialog::kTabGeneral);
  dialog_->ShowTabPage();
  EXPECT_TRUE(Visible(IDC_PRINT_SIDES));
  dialog_->DestroyWindow();
}

// Every window below `parent` (depth first).
void CollectWindows(CWnd* parent, std::vector<CWnd*>& out) {
  for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetNextWindow(GW_HWNDNEXT)) {
    out.push_back(child);
    CollectWindows(child, out);
  }
}

// The columns and the last row of dark pixels (text) in a picture, left of `limit`.
struct Ink {
  int left = INT_MAX, right = -1, bottom = -1;
  int Width() const { return right < 0 ? 0 : right - left + 1; }
};
Ink InkOf(const kv::uitest::Picture& picture, int limit, int margin) {
  Ink ink;
  for (int y = margin; y < picture.height - margin; ++y)
    for (int x = margin; x < std::min(limit, picture.width - margin); ++x) {
      const COLORREF c = picture.At(x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 110) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
  return ink;
}

// Whether the text of a label, button, check box or list field is cut by its control:
// given more room (wider; a label of several lines taller) it shows more of it. The text
// of a field is what lies left of its drop-down arrow.
bool TextIsCut(CWnd* control) {
  const bool field = dynamic_cast<CComboBox*>(control) != nullptr;
  if (!field && control->GetWindowText().empty()) return false;
  if (!field && !dynamic_cast<CStatic*>(control) && !dynamic_cast<CButton*>(control)) return false;
  CRect rect;
  control->GetWindowRect(&rect);
  control->GetParent()->ScreenToClient(&rect);
  CClientDC dc(control);
  CFont* old = dc.SelectObject(control->GetFont());
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  const bool severalLines = dynamic_cast<CStatic*>(control) && rect.Height() >= 2 * tm.tmHeight;
  constexpr int kArrow = 24;
  // A disabled control's text is too pale to tell from its face: it is measured enabled.
  const bool disabled = !control->IsWindowEnabled();
  if (disabled) control->EnableWindow(TRUE);
  kv::uitest::Pump();
  const kv::uitest::Picture before = kv::uitest::Grab(control);
  if (severalLines)
    control->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height() * 2);
  else
    control->MoveWindow(rect.left, rect.top, rect.Width() + 200, rect.Height());
  kv::uitest::Pump();
  const kv::uitest::Picture after = kv::uitest::Grab(control);
  control->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
  if (disabled) control->EnableWindow(FALSE);
  kv::uitest::Pump();
  // A push button's edge is as dark as its text.
  const bool button = dynamic_cast<CButton*>(control) && (control->GetStyle() & BS_TYPEMASK) <= BS_DEFPUSHBUTTON;
  const int margin = button ? 4 : 0;
  const Ink was = InkOf(before, field ? before.width - kArrow : before.width, margin);
  const Ink is = InkOf(after, field ? after.width - kArrow : after.width, margin);
  return severalLines ? is.bottom > was.bottom : is.Width() > was.Width();
}

// What the user reads of the dialog is whole: no label, check box, group title or list
// entry is cut by its control, the preview's zoom box included; and the labels sit on the
// tab's page in one colour, not on boxes of their own.
TEST_F(PrintDialogTest, EveryTextIsWholeAndTheLabelsSitOnTheTabPage) {
  CKVCategory::CUnit unit;
  unit.SetId(101);
  unit.SetVerso(true);
  // A folded card of the product, so that the sides show too.
  CKVCategory folded("Klappkarten");
  folded.SetId(4);
  folded.SetPrjType(&type_);
  folded.SetPrintFilePath("\\Karten.prn");
  folded.SetSize(CSize(850, 540));
  folded.AddUnit(unit);
  CXmlProject project(&folded);
  manager_.SetSheet(project.GetPage(0));
  dialog_ = std::make_unique<CKVPrintDialog>();
  dialog_->SetSheet(project.GetPage(0));
  ASSERT_TRUE(dialog_->Create(IDD_KV_PRINT, nullptr));
  dialog_->ShowWindow(SW_SHOW);
  kv::uitest::Pump();
  ASSERT_NE(dialog_->GetPreviewFrame(), nullptr);
  EXPECT_TRUE(messages_.Texts().empty());
  for (int tab : {CKVPrintDialog::kTabGeneral, CKVPrintDialog::kTabMixing}) {
    SCOPED_TRACE(tab);
    static_cast<CTabCtrl*>(Item(IDC_PRINT_TABS))->SetCurSel(tab);
    dialog_->ShowTabPage();
    kv::uitest::Pump();
    std::vector<CWnd*> windows;
    CollectWindows(dialog_.get(), windows);
    int checked = 0;
    for (CWnd* control : windows) {
      if (!control->IsWindowVisible()) continue;
      EXPECT_FALSE(TextIsCut(control)) << "control " << control->GetDlgCtrlID() << " \"" << control->GetWindowText()
                                       << "\"";
      ++checked;
    }
    EXPECT_GT(checked, 10);
  }

  // The page of the first tab and the labels on it: the dialog colour throughout.
  static_cast<CTabCtrl*>(Item(IDC_PRINT_TABS))->SetCurSel(CKVPrintDialog::kTabGeneral);
  dialog_->ShowTabPage();
  kv::uitest::Pump();
  const kv::uitest::Picture picture = kv::uitest::Grab(dialog_.get());
  kv::uitest::SavePng(picture, kv::uitest::ArtefactFolder() / "PrintDialogLabels.png");
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  CRect tabs;
  Item(IDC_PRINT_TABS)->GetWindowRect(&tabs);
  dialog_->ScreenToClient(&tabs);
  // Below the preview, inside the page's edge.
  EXPECT_EQ(picture.At(tabs.left + 6, tabs.bottom - 6), face);
  for (UINT id : {IDC_PRINT_COPIES_LABEL, IDC_PRINT_SIDES_LABEL, IDC_PRINT_MIRROR}) {
    CRect at;
    Item(id)->GetWindowRect(&at);
    dialog_->ScreenToClient(&at);
    // The last column of the control holds no text.
    EXPECT_EQ(picture.At(at.right - 1, at.top + at.Height() / 2), face) << id;
  }
  dialog_->DestroyWindow();
}

// The paper formats of a book: an A5 page to a sheet, two of them to an A4 sheet.
constexpr char kBookPrintFile[] =
    "Buchseite;Standard;;A5;Hoch;1;1;0;0;0;0;14.8;21;0;0;Rechteck;Nein;File;A5;Buchseite A5;\r\n"
    "Buchseite;Standard;;A4;Quer;2;1;0;0.05;0;0;14.8;21;0;0;Rechteck;Nein;File;A4;Buchseiten A5, 2 pro A4 quer;\r\n";

// A book of ten pages, opened on its fourth: the dialog offers "Alle Seiten", "Aktuelle
// Seite" and a range, all pages chosen. The job takes the chosen pages in their order, one
// position each; the count is theirs, and the preview counts the sheets they fill.
TEST_F(PrintDialogTest, ABookOffersItsPagesAllChosenAndThePreviewCountsTheirSheets) {
  CPrjType books;
  CKVCategory category("Buch A5 hoch");
  MakeDialogProduct(books, 13, category, 1, CSize(1480, 2100), folders_.Installed(), "Buch.prn", kBookPrintFile);
  CBookProject book(&category);
  book.DuplicatePage(0, 10, nullptr);
  ASSERT_EQ(book.GetPageCount(), 10);
  book.SetCurrentPage(3);
  manager_.SetPrjType(&books);
  manager_.SetSheet(book.GetCurrentPage());
  dialog_ = std::make_unique<CKVPrintDialog>();
  dialog_->SetSheet(book.GetCurrentPage());
  ASSERT_TRUE(dialog_->Create(IDD_KV_PRINT, nullptr));
  dialog_->ShowWindow(SW_SHOW);
  kv::uitest::Pump();
  CPrintPreviewWndFrame* frame = dialog_->GetPreviewFrame();
  ASSERT_NE(frame, nullptr);
  const _tPRINT_INFO& job = *dialog_->GetPrintSettings();
  for (UINT id : {IDC_PRINT_PAGES_ALL, IDC_PRINT_PAGES_CURRENT, IDC_PRINT_PAGES_RANGE, IDC_PRINT_PAGES_FROM,
                  IDC_PRINT_PAGES_TO_LABEL, IDC_PRINT_PAGES_TO}) {
    EXPECT_TRUE(Visible(id)) << id;
    EXPECT_FALSE(TextIsCut(Item(id))) << id;
  }
  const auto pages = [&book](std::initializer_list<int> indexes) {
    std::vector<CXmlPage*> out;
    for (int i : indexes) out.push_back(book.GetPage(i));
    return out;
  };
  EXPECT_EQ(static_cast<CButton*>(Item(IDC_PRINT_PAGES_ALL))->GetCheck(), 1);
  EXPECT_EQ(job.vPages, pages({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(frame->GetStatusBar().GetPaneText(1), "Seite 1 / 10");
  struct Case {
    const char* name;
    const char* format;
    UINT choice;  // the radio button clicked
    int from, to, first;
    std::vector<CXmlPage*> pages;
    int sheets;
  } cases[] = {
      {"all, one to a sheet", "Buchseite A5", IDC_PRINT_PAGES_ALL, 0, 0, 1, pages({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 10},
      {"all, two to a sheet", "Buchseiten A5, 2 pro A4 quer", IDC_PRINT_PAGES_ALL, 0, 0, 1,
       pages({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 5},
      {"all from the second position", "Buchseiten A5, 2 pro A4 quer", IDC_PRINT_PAGES_ALL, 0, 0, 2,
       pages({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 6},
      {"the current page", "Buchseite A5", IDC_PRINT_PAGES_CURRENT, 0, 0, 1, pages({3}), 1},
      {"pages 3 to 6, two to a sheet", "Buchseiten A5, 2 pro A4 quer", IDC_PRINT_PAGES_RANGE, 3, 6, 1,
       pages({2, 3, 4, 5}), 2},
      {"a range typed backwards ends at its start", "Buchseite A5", IDC_PRINT_PAGES_RANGE, 8, 5, 1, pages({4}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseFormat("Buchseite", c.format);
    Item(c.choice)->SendMessage(BM_CLICK);
    EXPECT_EQ(Enabled(IDC_PRINT_PAGES_FROM), c.choice == IDC_PRINT_PAGES_RANGE);
    if (c.from > 0) {
      TypeValue(IDC_PRINT_PAGES_FROM, c.from);
      TypeValue(IDC_PRINT_PAGES_TO, c.to);
    }
    TypeValue(IDC_PRINT_FIRST, c.first);
    EXPECT_EQ(job.vPages, c.pages);
    EXPECT_EQ(job.nFirst, c.first);
    EXPECT_EQ(job.nLast - job.nFirst + 1, int(c.pages.size()));
    EXPECT_EQ(dialog_->GetDlgItemText(IDC_PRINT_COUNT), std::to_string(c.pages.size()));
    EXPECT_FALSE(Enabled(IDC_PRINT_COUNT));
    EXPECT_EQ(frame->GetPreviewDocument()->GetPageCount(), c.sheets);
    EXPECT_EQ(frame->GetStatusBar().GetPaneText(1), "Seite 1 / " + std::to_string(c.sheets));
  }

  // Mixing motifs prints the print list: the pages wait until it is off again.
  manager_.SetCurrentProjectSource([&book] { return &book; });
  ChooseFormat("Buchseite", "Buchseiten A5, 2 pro A4 quer");
  Item(IDC_PRINT_PAGES_ALL)->SendMessage(BM_CLICK);
  static_cast<CButton*>(Item(IDC_PRINT_MIX))->SetCheck(1);
  dialog_->OnMixMotifs();
  EXPECT_FALSE(Enabled(IDC_PRINT_PAGES_ALL));
  EXPECT_TRUE(job.vPages.empty());
  static_cast<CButton*>(Item(IDC_PRINT_MIX))->SetCheck(0);
  dialog_->OnMixMotifs();
  EXPECT_TRUE(Enabled(IDC_PRINT_PAGES_ALL));
  EXPECT_EQ(job.vPages.size(), 10u);
  EXPECT_EQ(dialog_->m_nCount, 10);
  dialog_->DestroyWindow();
  manager_.ResetPrintList();
  manager_.SetCurrentProjectSource({});
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

TEST_F(PrintDialogTest, TheRememberedChoiceIsSelectedAndAVanishedOneFallsBackToTheFirst) {
  auto remembered = std::make_unique<CPrintSettings>();
  remembered->SetProjectTypeId(7);
  remembered->SetCategoryId(3);
  remembered->SetProducer("zweckform");  // letter case does not matter
  remembered->SetFormat("VISITENKARTEN ZWECKFORM");
  CPrintSettings* entry = manager_.GetPrintSettingsList().Add(std::move(remembered));
  Open();
  EXPECT_EQ(Selected(IDC_PRINT_PRODUCERS), "Zweckform");
  EXPECT_EQ(dialog_->GetPrintSettings()->pPageType->m_strDescription, "Visitenkarten Zweckform");
  dialog_->DestroyWindow();

  struct Case {
    const char* producer;
    const char* format;
    const char* shownProducer;
    const char* shownFormat;
  };
  const Case cases[] = {
      {"Zweckform", "Gibt es nicht mehr", "Zweckform", "Klappkarten Zweckform"},
      {"Vergangen", "Visitenkarten Zweckform", "Standard", "Eine Karte auf A6"},
      {"", "", "Standard", "Eine Karte auf A6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.producer);
    entry->SetProducer(c.producer);
    entry->SetFormat(c.format);
    Open();
    EXPECT_EQ(Selected(IDC_PRINT_PRODUCERS), c.shownProducer);
    EXPECT_EQ(dialog_->GetPrintSettings()->pPageType->m_strDescription, c.shownFormat);
    dialog_->DestroyWindow();
  }
}

TEST_F(PrintDialogTest, CountFollowsTheFirstPositionUnlessTheSheetHasACounter) {
  CKVPrintDialog& dialog = Open();
  ChooseFormat("Standard", "Visitenkarten 10 pro Bogen");
  EXPECT_EQ(dialog.m_nCount, 10);
  EXPECT_EQ(SpinUpper(IDC_PRINT_FIRST_SPIN), 10);
  EXPECT_EQ(SpinUpper(IDC_PRINT_COUNT_SPIN), 10);
  TypeValue(IDC_PRINT_FIRST, 4);
  EXPECT_EQ(dialog.m_nFirst, 4);
  EXPECT_EQ(dialog.m_nCount, 7);
  EXPECT_EQ(SpinUpper(IDC_PRINT_COUNT_SPIN), 7);
  TypeValue(IDC_PRINT_COUNT, 9);  // more than is left on the sheet
  EXPECT_EQ(dialog.m_nCount, 7);
  TypeValue(IDC_PRINT_FIRST, 12);  // beyond the last position
  EXPECT_EQ(dialog.m_nFirst, 10);
  EXPECT_EQ(dialog.m_nCount, 1);
  EXPECT_EQ(dialog.GetPrintSettings()->nFirst, 10);
  EXPECT_EQ(dialog.GetPrintSettings()->nLast, 10);
  // A format of one position allows only the first.
  ChooseFormat("Standard", "Eine Karte auf A6");
  EXPECT_EQ(dialog.m_nFirst, 1);
  EXPECT_EQ(SpinUpper(IDC_PRINT_FIRST_SPIN), 1);
  dialog.DestroyWindow();
  // The first position chosen is where the next job starts.
  EXPECT_EQ(manager_.m_nLastFirst, 1);
  manager_.m_nLastFirst = 3;
  Open();
  EXPECT_EQ(dialog_->m_nFirst, 1);  // the remembered format has one position only
  ChooseFormat("Standard", "Visitenkarten 10 pro Bogen");
  dialog_->DestroyWindow();
  manager_.m_nLastFirst = 3;
  Open();
  EXPECT_EQ(dialog_->m_nFirst, 3);
  EXPECT_EQ(dialog_->GetPrintSettings()->nFirst, 3);
  dialog_->DestroyWindow();

  // With a counter every card shows another number: as many as the user wants.
  Sheet()->GetSheet(0)->AddObject(std::make_unique<CDrawCounter>(CRect(10, 10, 200, 100)), false);
  manager_.m_nLastFirst = 1;
  Open();
  EXPECT_EQ(SpinUpper(IDC_PRINT_COUNT_SPIN), INT_MAX);
  TypeValue(IDC_PRINT_FIRST, 4);
  EXPECT_EQ(SpinUpper(IDC_PRINT_COUNT_SPIN), INT_MAX);
  TypeValue(IDC_PRINT_COUNT, 25);
  EXPECT_EQ(dialog_->GetPrintSettings()->nFirst, 4);
  EXPECT_EQ(dialog_->GetPrintSettings()->nLast, 28);
  dialog_->DestroyWindow();
}

TEST_F(PrintDialogTest, DeviceChangesDropThePreparedTargetOnlyWhereTheyMustAndItIsPreparedAgain) {
  CKVPrintDialog& dialog = Open();
  ASSERT_NE(pdf_->GetDC(), nullptr);
  struct Step {
    const char* what;
    std::function<void()> act;
    int closed;
  };
  const Step steps[] = {
      {"copies with collation", [&] { TypeValue(IDC_PRINT_COPIES, 2); }, 0},
      {"collation off", [&] {
         static_cast<CButton*>(Item(IDC_PRINT_COLLATE))->SetCheck(0);
         dialog.OnOptionClicked(IDC_PRINT_COLLATE);
       }, 1},
      {"copies without collation", [&] { TypeValue(IDC_PRINT_COPIES, 3); }, 1},
      {"a format that differs in its description only", [&] { ChooseFormat("Zweckform", "Visitenkarten Zweckform"); }, 0},
      {"another paper", [&] { ChooseFormat("Standard", "Eine Karte auf A6"); }, 1},
      {"another orientation", [&] { ChooseFormat("Standard", "Karten quer"); }, 1},
  };
  ChooseFormat("Standard", "Visitenkarten 10 pro Bogen");
  static_cast<CButton*>(Item(IDC_PRINT_COLLATE))->SetCheck(1);
  dialog.OnOptionClicked(IDC_PRINT_COLLATE);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    pdf_->closed = 0;
    step.act();
    EXPECT_EQ(pdf_->closed, step.closed);
    EXPECT_NE(pdf_->GetDC(), nullptr);  // the next store prepared it again
  }
  EXPECT_EQ(dialog.GetPrintSettings()->nCopies, 3);
  EXPECT_EQ(dialog.GetPrintSettings()->dwFlags & kPrintJobCollate, 0u);
  EXPECT_TRUE(messages_.Messages().empty());
  dialog.DestroyWindow();
}

TEST_F(PrintDialogTest, PosterPrintTakesTheImageFileTargetAndCalibrationRefusesThePdfTarget) {
  kv::uitest::WhenModal([this] {
    auto* dialog = dynamic_cast<CKVPrintDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    dialog->OnCalibrate();
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0].text, "Für die PDF-Erzeugung gibt es keine Justierungs-Optionen");
    static_cast<CButton*>(dialog->GetDlgItem(IDC_PRINT_POSTER))->SendMessage(BM_CLICK);
  });
  CKVPrintDialog dialog;
  dialog.SetSheet(Sheet());
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(manager_.GetCurrentPrinterIndex(), 1);
  EXPECT_NE(dynamic_cast<CPrinterImageFile*>(dialog.GetPrintSettings()->pPrinter), nullptr);
  manager_.SetCurrentPrinter(0);
}

TEST_F(PrintDialogTest, WithoutPaperFormatsTheDialogSaysSoAndEndsCancelled) {
  for (const char* file : {"\\Fehlt.prn", "\\Leer.prn"}) {
    SCOPED_TRACE(file);
    kv::test::WriteFile(folders_.Installed() / "Leer.prn", "");
    category_.SetPrintFilePath(file);
    messages_.Clear();
    CKVPrintDialog dialog;
    dialog.SetSheet(Sheet());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(messages_.Messages().size(), 1u);
    EXPECT_EQ(messages_.Messages()[0].text, "Für diese Kategorie gibt es kein passendes Papierformat");
  }
}

TEST_F(PrintDialogTest, CalibrationOverfillAndPaperInformationOfThePrinter) {
  // The stored calibration (hundredths of a millimetre) reaches the print manager rounded.
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  const std::string section = pdf_->GetPrinterName();
  settings.WriteProfileInt(section, "PrintOffsetX", 1200);
  settings.WriteProfileInt(section, "PrintOffsetY", 950);
  settings.WriteProfileString("Settings", "Web", "");
  Open();
  EXPECT_FLOAT_EQ(manager_.GetPrintOffsetX(), 12);
  EXPECT_FLOAT_EQ(manager_.GetPrintOffsetY(), 10);
  // Without an address template there is no paper information.
  EXPECT_FALSE(Enabled(IDC_PRINT_PAPER_INFO));
  // The overfill is kept per printer driver.
  TypeValue(IDC_PRINT_OVERFILL, 5);
  EXPECT_EQ(manager_.GetOverfill(pdf_->GetDriverName()), 5);
  EXPECT_EQ(dialog_->GetPrintSettings()->nOverfill, 5);
  dialog_->DestroyWindow();
  settings.WriteProfileInt(section, "PrintOffsetX", 1000);
  settings.WriteProfileInt(section, "PrintOffsetY", 1000);

  std::vector<std::string> opened;
  kv::SetOpenAddressHandlerForTesting([&](const std::string& address) {
    opened.push_back(address);
    return 33;
  });
  settings.WriteProfileString("Settings", "Web", "https://papier.example/info?seite=%d&papier=%s");
  Open();
  ChooseFormat("Zweckform", "Visitenkarten Zweckform");
  ASSERT_TRUE(Enabled(IDC_PRINT_PAPER_INFO));
  Item(IDC_PRINT_PAPER_INFO)->SendMessage(BM_CLICK);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://papier.example/info?seite=905&papier=ZweC32011");
  // A template that is no web address opens nothing and says so.
  settings.WriteProfileString("Settings", "Web", "file:///etc/passwd?%d%s");
  Item(IDC_PRINT_PAPER_INFO)->SendMessage(BM_CLICK);
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(messages_.Messages()[0].text, "Fehler beim Starten des Browsers");
  // The PDF target has no ink to buy.
  messages_.Clear();
  dialog_->OnFindCheapInk();
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(messages_.Messages()[0].text, "Dieser Drucker unterstützt die Option \"Günstige Tinten kaufen\" nicht.");
  dialog_->DestroyWindow();
  kv::SetOpenAddressHandlerForTesting({});
  settings.WriteProfileString("Settings", "Web", "");
}

TEST_F(PrintDialogTest, PrinterPropertiesShowTheTargetsOwnSettingsAndPrepareItAgain) {
  Open();
  std::string shown;
  kv::uitest::WhenModal([&] {
    CWnd* settings = nullptr;
    kv::uitest::WaitFor([&] { return (settings = CWnd::GetActiveWindow()) && settings != dialog_.get(); });
    if (settings) shown = settings->GetWindowText();
    kv::uitest::Key(VK_RETURN);
  });
  pdf_->closed = 0;
  Item(IDC_PRINT_PROPERTIES)->SendMessage(BM_CLICK);
  EXPECT_EQ(shown, "PDF-Erzeugung ");
  EXPECT_EQ(pdf_->closed, 1);
  EXPECT_NE(pdf_->GetDC(), nullptr);
  uint16_t paper = 0;
  ASSERT_TRUE(pdf_->GetPaperSize(paper));
  EXPECT_EQ(paper, 70);  // A6, the first format's paper
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
  dialog_->DestroyWindow();
}

// The preview frame's place in dialog client coordinates.
CRect PreviewFrameRect(CKVPrintDialog& dialog) {
  CRect rect;
  dialog.GetPreviewFrame()->GetWindowRect(&rect);
  dialog.ScreenToClient(&rect);
  return rect;
}

void ClickTab(CKVPrintDialog& dialog, int tab) {
  auto* tabs = static_cast<CTabCtrl*>(dialog.GetDlgItem(IDC_PRINT_TABS));
  CRect item;
  ASSERT_TRUE(tabs->GetItemRect(tab, &item));
  kv::uitest::Click(tabs, item.CenterPoint());
  kv::uitest::Pump();
  ASSERT_EQ(tabs->GetCurSel(), tab);
}

TEST_F(PrintDialogTest, TabsPutThePreviewAtTheirRectanglesAndShowTheirOwnControls) {
  CKVPrintDialog& dialog = Open();
  ASSERT_NE(dialog.GetPreviewFrame(), nullptr);
  ChooseFormat("Standard", "Visitenkarten 10 pro Bogen");
  EXPECT_EQ(PreviewFrameRect(dialog), CRect(18, 48, 464, 408));
  EXPECT_TRUE(Visible(IDC_PRINT_PRINTERS));
  EXPECT_TRUE(Visible(IDC_PRINT_FORMATS));
  EXPECT_TRUE(Visible(IDC_PRINT_COPIES));
  EXPECT_FALSE(Visible(IDC_PRINT_MIX));
  EXPECT_FALSE(Visible(IDC_PRINT_PREVIEW_PLACE));
  EXPECT_TRUE(Visible(IDC_PRINT_SERIAL));
  for (UINT ink : {IDC_PRINT_INK_SAVING, IDC_PRINT_INK_SLIDER, IDC_PRINT_INK_TEST, IDC_PRINT_INK_SHOP})
    EXPECT_FALSE(Visible(ink)) << ink;
  // The preview shows the page of the job; its page text counts the sheets.
  CPrintPreviewDocument* document = dialog.GetPreviewFrame()->GetPreviewDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetPageCount(), 1);
  EXPECT_EQ(dialog.GetPreviewFrame()->GetStatusBar().GetPaneText(1), "Seite 1 / 1");
  const kv::uitest::Picture general = kv::uitest::Grab(&dialog);
  kv::uitest::SavePng(general, kv::uitest::ArtefactFolder() / "PrintDialogGeneral.png");
  // The cards of the sheet show in the preview.
  int cardPixels = 0;
  for (int y = 48; y < 408; ++y)
    for (int x = 18; x < 464; ++x) cardPixels += general.At(x, y) == kDialogCardColor;
  EXPECT_GT(cardPixels, 2000);

  ClickTab(dialog, CKVPrintDialog::kTabMixing);
  EXPECT_EQ(PreviewFrameRect(dialog), CRect(18, 48, 464, 500));
  EXPECT_FALSE(Visible(IDC_PRINT_PRINTERS));
  EXPECT_FALSE(Visible(IDC_PRINT_PAPER_INFO));
  EXPECT_FALSE(Visible(IDC_PRINT_COPIES));
  const std::pair<UINT, CRect> placed[] = {
      {IDC_PRINT_MIX_TEXT1, CRect(495, 50, 785, 110)},      {IDC_PRINT_MIX_TEXT2, CRect(495, 120, 785, 200)},
      {IDC_PRINT_MIX, CRect(570, 220, 715, 243)},           {IDC_PRINT_ADD_MOTIF, CRect(570, 250, 654, 273)},
      {IDC_PRINT_REMOVE_MOTIF, CRect(570, 280, 654, 303)},  {IDC_PRINT_NEW_MOTIF, CRect(570, 310, 654, 333)},
      {IDC_PRINT_REMOVE_ALL_MOTIFS, CRect(570, 340, 654, 363)}};
  for (const auto& [id, rect] : placed) {
    EXPECT_TRUE(Visible(id)) << id;
    CRect at;
    Item(id)->GetWindowRect(&at);
    dialog.ScreenToClient(&at);
    EXPECT_EQ(at, rect) << id;
  }
  EXPECT_FALSE(Visible(IDC_PRINT_INK_SAVING));
  kv::uitest::SavePng(kv::uitest::Grab(&dialog), kv::uitest::ArtefactFolder() / "PrintDialogMixing.png");
  ClickTab(dialog, CKVPrintDialog::kTabGeneral);
  EXPECT_EQ(PreviewFrameRect(dialog), CRect(18, 48, 464, 408));
  EXPECT_FALSE(Visible(IDC_PRINT_MIX));
  dialog.DestroyWindow();
}

TEST_F(PrintDialogTest, FullViewShowsThePreviewAloneAndRestoresTheTab) {
  CKVPrintDialog& dialog = Open();
  ASSERT_NE(dialog.GetPreviewFrame(), nullptr);
  CPreviewToolBar& toolbar = dialog.GetPreviewFrame()->GetToolBar();
  const int button = toolbar.CommandToIndex(ID_PREVIEW_FULLVIEW);
  ASSERT_GE(button, 0);
  EXPECT_EQ(toolbar.GetButtonText(button), "Vollbild-Anzeige");
  // The frame's full-view command asks the dialog.
  dialog.GetPreviewFrame()->SendMessage(WM_COMMAND, ID_PREVIEW_FULLVIEW, 0);
  kv::uitest::Pump();
  EXPECT_TRUE(dialog.IsZoomed());
  EXPECT_EQ(dialog.GetStyle() & WS_SYSMENU, 0u);
  EXPECT_EQ(toolbar.GetButtonText(button), "schließen Vollbild");
  CRect client;
  dialog.GetClientRect(&client);
  EXPECT_EQ(PreviewFrameRect(dialog), client);
  for (UINT id : {IDC_PRINT_TABS, IDC_PRINT_PRINTERS, IDC_PRINT_POSTER, UINT(IDOK), UINT(IDCANCEL)})
    EXPECT_FALSE(Visible(id)) << id;
  EXPECT_TRUE(dialog.GetPreviewFrame()->IsWindowVisible());
  // The maximised dialog cannot be dragged by its caption.
  CRect window;
  dialog.GetWindowRect(&window);
  EXPECT_NE(dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + 40, window.top + 4)), HTCAPTION);
  kv::uitest::SavePng(kv::uitest::Grab(&dialog), kv::uitest::ArtefactFolder() / "PrintDialogFullView.png");

  dialog.SendMessage(kPreviewFullViewMsg, 0, 0);
  kv::uitest::Pump();
  EXPECT_FALSE(dialog.IsZoomed());
  EXPECT_NE(dialog.GetStyle() & WS_SYSMENU, 0u);
  EXPECT_EQ(toolbar.GetButtonText(button), "Vollbild-Anzeige");
  EXPECT_EQ(PreviewFrameRect(dialog), CRect(18, 48, 464, 408));
  for (UINT id : {IDC_PRINT_TABS, IDC_PRINT_PRINTERS, IDC_PRINT_POSTER, IDC_PRINT_SERIAL, UINT(IDOK), UINT(IDCANCEL)})
    EXPECT_TRUE(Visible(id)) << id;
  for (UINT id : {IDC_PRINT_MIX, IDC_PRINT_SIDES, IDC_PRINT_PREVIEW_PLACE, IDC_PRINT_ORIENTATION, IDC_PRINT_INK_SAVING,
                  IDC_PRINT_INK_SLIDER})
    EXPECT_FALSE(Visible(id)) << id;
  EXPECT_EQ(dialog.SendMessage(WM_PRINT_DIALOG_IGNORED, 1, 2), 0);
  dialog.DestroyWindow();
}

TEST_F(PrintDialogTest, MotifsMixOnlyWithSeveralPositionsAndANewMotifComesWithTheNextOpening) {
  manager_.SetCurrentProjectSource([this] { return project_.get(); });
  CKVPrintDialog& dialog = Open();
  ChooseFormat("Standard", "Eine Karte auf A6");
  EXPECT_FALSE(Enabled(IDC_PRINT_MIX));
  ChooseFormat("Standard", "Visitenkarten 10 pro Bogen");
  EXPECT_TRUE(Enabled(IDC_PRINT_MIX));
  EXPECT_FALSE(Enabled(IDC_PRINT_ADD_MOTIF));
  ClickTab(dialog, CKVPrintDialog::kTabMixing);
  static_cast<CButton*>(Item(IDC_PRINT_MIX))->SetCheck(1);
  dialog.OnMixMotifs();
  EXPECT_EQ(manager_.GetPrintMode(), 2);
  // The sheet itself becomes the first motif.
  EXPECT_EQ(manager_.GetPrintListCount(), 1);
  EXPECT_EQ(dialog.m_nCount, 1);
  EXPECT_FALSE(Enabled(IDC_PRINT_COUNT));
  for (UINT id : {IDC_PRINT_ADD_MOTIF, IDC_PRINT_REMOVE_MOTIF, IDC_PRINT_NEW_MOTIF, IDC_PRINT_REMOVE_ALL_MOTIFS})
    EXPECT_TRUE(Enabled(id)) << id;
  Item(IDC_PRINT_ADD_MOTIF)->SendMessage(BM_CLICK);
  Item(IDC_PRINT_ADD_MOTIF)->SendMessage(BM_CLICK);
  EXPECT_EQ(manager_.GetPrintListCount(), 3);
  EXPECT_EQ(dialog.GetPrintSettings()->nLast - dialog.GetPrintSettings()->nFirst + 1, 3);
  // The motif is a copy: the page in the list is not the project's own.
  EXPECT_NE(manager_.GetPrintList()[0], Sheet());
  Item(IDC_PRINT_REMOVE_MOTIF)->SendMessage(BM_CLICK);
  EXPECT_EQ(manager_.GetPrintListCount(), 2);
  Item(IDC_PRINT_REMOVE_ALL_MOTIFS)->SendMessage(BM_CLICK);
  EXPECT_EQ(manager_.GetPrintListCount(), 0);
  EXPECT_FALSE(Enabled(IDC_PRINT_REMOVE_MOTIF));
  EXPECT_FALSE(Enabled(IDC_PRINT_REMOVE_ALL_MOTIFS));
  Item(IDC_PRINT_ADD_MOTIF)->SendMessage(BM_CLICK);
  Item(IDC_PRINT_ADD_MOTIF)->SendMessage(BM_CLICK);
  dialog.DestroyWindow();

  // "Neues Motiv" ends the dialog so that the user can open another design.
  kv::uitest::WhenModal([] {
    auto* shown = dynamic_cast<CKVPrintDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(shown, nullptr);
    shown->GetDlgItem(IDC_PRINT_NEW_MOTIF)->SendMessage(BM_CLICK);
  });
  {
    CKVPrintDialog modal;
    modal.SetSheet(Sheet());
    EXPECT_EQ(modal.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(manager_.GetNewMotifPending(), 1);
  EXPECT_EQ(manager_.GetPrintListCount(), 2);
  // The next opening takes the design as one more motif and shows the general tab.
  Open();
  EXPECT_EQ(manager_.GetNewMotifPending(), 0);
  EXPECT_EQ(manager_.GetPrintListCount(), 3);
  EXPECT_EQ(dialog_->m_nCount, 3);
  EXPECT_EQ(static_cast<CTabCtrl*>(Item(IDC_PRINT_TABS))->GetCurSel(), CKVPrintDialog::kTabGeneral);
  EXPECT_TRUE(Visible(IDC_PRINT_PRINTERS));
  EXPECT_EQ(static_cast<CButton*>(Item(IDC_PRINT_MIX))->GetCheck(), 1);
  // Mixing off gives the sheet its positions back.
  static_cast<CButton*>(Item(IDC_PRINT_MIX))->SetCheck(0);
  dialog_->OnMixMotifs();
  EXPECT_EQ(manager_.GetPrintMode(), 1);
  EXPECT_EQ(dialog_->m_nCount, 10);
  EXPECT_TRUE(Enabled(IDC_PRINT_COUNT));
  EXPECT_FALSE(Enabled(IDC_PRINT_ADD_MOTIF));
  dialog_->DestroyWindow();
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

// One-sided A4 sheets printed from the dialog on the PDF target and on a queue of the
// print scheduler: a page that renders like the side.
class PrintFromDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.LoadPlugins(kv::test::BinDir());
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
    MakeDialogProduct(type_, 2, category_, 5, CSize(2100, 2970), folders_.Installed(), "A4.prn",
                      "Blatt;Standard;;A4;Hoch;1;1;0;0;0;0;21;29.7;0;0;Rechteck;Nein;;A4;Blatt A4 hoch;\r\n");
    project_ = std::make_unique<CXmlProject>(&category_);
    CXmlSheet* side = project_->GetPage(0)->GetSheet(0);
    side->SetBackgroundColor(RGB(40, 120, 200));
    auto rect = std::make_unique<CDrawRect>(CRect(100, 150, 900, 700));
    rect->SetFill(true);
    rect->SetFillColor(RGB(220, 60, 30));
    side->AddObject(std::move(rect), false);
    manager_.SetJobParts(std::make_unique<CCardPrinting>(manager_));
  }

  // Prints the sheet through the dialog on the target of that name; the PDF target's file
  // dialog is answered with `pdfFile`.
  // `beforePrinting` acts on the dialog with the target chosen.
  int PrintOn(const std::string& targetName, const fs::path& pdfFile,
              const std::function<void(CKVPrintDialog&)>& beforePrinting = {}) {
    kv::uitest::WhenModal([&] {
      auto* dialog = dynamic_cast<CKVPrintDialog*>(CWnd::GetActiveWindow());
      ASSERT_NE(dialog, nullptr);
      auto* printers = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_PRINT_PRINTERS));
      int index = -1;
      for (int i = 0; i < printers->GetCount(); ++i)
        if (printers->GetLBText(i) == targetName) index = i;
      if (index < 0) {
        ADD_FAILURE() << "no target " << targetName;
        dialog->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
        return;
      }
      printers->SetCurSel(index);
      dialog->SelectPrinter(index);
      if (beforePrinting) beforePrinting(*dialog);
      if (!pdfFile.empty()) kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, pdfFile.string()); });
      dialog->GetDlgItem(IDOK)->SendMessage(BM_CLICK);
    });
    return PrintSheetWithDialog(manager_, &type_, project_->GetPage(0), false);
  }
  std::unique_ptr<CPictureInfo> Side() const {
    CSheetPreviewer side(nullptr, CSize(2100, 2970));
    side.SetSheet(project_->GetPage(0)->GetSheet(0));
    side.Render(0xFFFFFF, false, true, false, false, false, true, true, false);
    return side.GetPicture();
  }
  void ExpectPageLikeTheSide(const fs::path& pdf, double tolerance) {
    const std::string info = kv::test::Tool("pdfinfo " + kv::test::Quote(pdf));
    EXPECT_EQ(kv::test::PdfInfoField(info, "Pages"), "1");
    EXPECT_EQ(kv::test::PdfInfoField(info, "Page size").rfind("595", 0), 0u) << info;
    std::unique_ptr<CPictureInfo> side = Side();
    ASSERT_NE(side, nullptr);
    const double difference = kv::test::MeanDifferenceToSide(pdf, *side, dir_.Path());
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, tolerance);
  }

  kv::test::TempDir dir_;
  kv::test::DataFolders folders_;
  kv::test::ShellRecorder shell_;
  CExtMgr host_;
  kv::MessageRecorder messages_;
  CPrjType type_;
  CKVCategory category_{"Blatt"};
  std::unique_ptr<CXmlProject> project_;
  CPrintManager manager_;
};

// A printer that cannot print to the edge: "Drucken" first names what reaches into its
// margin, with the edges each crosses: the coloured background that fills the sheet, a
// text at the foot and a rectangle at either side (not the one well inside); it prints
// only when the user says "Ja".
TEST_F(PrintFromDialogTest, APrinterWithAMarginNamesWhatItWouldCutAndPrintsOnlyOnYes) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  ASSERT_TRUE(testQueue.scheduler.AddQueue(kv::test::kMarginQueue, kv::test::NameMargins));
  CXmlSheet* side = project_->GetPage(0)->GetSheet(0);
  side->AddObject(std::make_unique<CDrawText>(CRect(300, 2850, 1800, 2970), "Ganz unten"), false);
  side->AddObject(std::make_unique<CDrawRect>(CRect(0, 1000, 300, 1200)), false);
  side->AddObject(std::make_unique<CDrawRect>(CRect(1900, 1000, 2100, 1200)), false);
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  const std::string question =
      FillTextValues(kv::LoadString(kIdsObjectsInUnprintableMargin),
                     {"- Hintergrund (links, oben, rechts, unten)\n- Text \u201EGanz unten\u201C (unten)\n"
                      "- Rechteck (links)\n- Rechteck (rechts)\n"});
  messages_.QueueAnswer(kv::IDNO);
  messages_.QueueAnswer(kv::IDYES);
  std::vector<std::string> afterNo;
  EXPECT_EQ(PrintOn(kv::test::kMarginQueue, {},
                    [&](CKVPrintDialog& dialog) {
                      dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
                      afterNo = messages_.Texts();
                    }),
            IDOK);
  EXPECT_EQ(afterNo, std::vector<std::string>{question});
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>(2, question));
  const fs::path job = testQueue.scheduler.Output() / (std::string(kv::test::kMarginQueue) + ".pdf");
  EXPECT_TRUE(kv::test::WaitForWholePdf(job)) << kv::test::ReadFile(testQueue.root.path / "log/error_log");
}

// A folded card on a printer with a margin: the question names each object's side as the
// editor names it, and the edges of that side it reaches, however the card lies on the
// paper: the front's frame and the inside's panel each on their own side with their own
// edges, and the greeting that keeps 10 mm from the front's left edge only where that
// edge comes to the wider margin of the paper's right (mirrored, turned; not both).
TEST_F(PrintFromDialogTest, TheMarginQuestionNamesTheSidesAndTheirEdgesAsTheEditorShowsThem) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  ASSERT_TRUE(testQueue.scheduler.AddQueue(kv::test::kMarginQueue, kv::test::NameMargins));
  const std::string format = "Karte;Standard;;A4;Quer;1;1;0;0;0;0;29.7;21;0;0;Rechteck;Nein;;A4;Karte gefaltet;\r\n";
  CPrjType type;
  CKVCategory folded{"Karte"};
  MakeDialogProduct(type, 3, folded, 6, CSize(2970, 2100), folders_.Installed(), "Karte.prn", format);
  folded.SetVerso(true);
  CXmlProject card(&folded);
  CXmlPage* page = card.GetPage(0);
  ASSERT_EQ(page->GetSheetCount(), 2);
  page->GetSheet(0)->AddObject(std::make_unique<CDrawRect>(CRect(1485, 0, 2970, 2100)), false);
  page->GetSheet(0)->AddObject(std::make_unique<CDrawText>(CRect(100, 1000, 1200, 1200), "Viele Grüße"), false);
  page->GetSheet(1)->AddObject(std::make_unique<CDrawRect>(CRect(0, 0, 1485, 2100)), false);
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  ASSERT_TRUE(manager_.SelectPrinterByName(kv::test::kMarginQueue));
  CPrinterPageType paper;
  paper.Parse(format);
  _tPRINT_INFO job{};
  job.pPageType = &paper;
  job.pSheet = page;
  job.nFirst = job.nLast = 1;
  job.nSides = 3;
  job.nCopies = 1;
  job.fScaleX = job.fScaleY = 1;
  ASSERT_TRUE(CreatePrinterDC(manager_.GetCurrentPrinter(), &job));
  const std::string frame = "Vorderseite: Rechteck (oben, rechts, unten)";
  const std::string greeting = "Vorderseite: Text \u201EViele Grüße\u201C (links)";
  const std::string panel = "Rückseite: Rechteck (links, oben, unten)";
  const struct {
    uint32_t flags;
    std::vector<std::string> named;
  } cases[] = {
      {0, {frame, panel}},
      {kPrintJobMirror, {frame, greeting, panel}},
      {kPrintJobTurn, {frame, greeting, panel}},
      {kPrintJobMirror | kPrintJobTurn, {frame, panel}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    job.dwFlags = c.flags;
    EXPECT_EQ(ObjectsInUnprintableMargin(job), c.named);
  }
  job.pPrinter->Close();
}

// Two queues, the second the one the system names its default: "Drucken..." opens with
// that one chosen, not with the first of the list.
TEST_F(PrintFromDialogTest, TheDialogOpensOnTheSystemsDefaultQueue) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue testQueue;
  ASSERT_TRUE(testQueue.failure.empty()) << testQueue.failure;
  ASSERT_TRUE(testQueue.scheduler.AddQueue(kv::test::kSecondQueue));
  ASSERT_TRUE(testQueue.scheduler.SetDefault(kv::test::kSecondQueue));
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  ASSERT_EQ(manager_.GetPrinterAt(0)->GetPrinterName(), kv::test::kQueue);
  std::string chosen;
  kv::uitest::WhenModal([&] {
    auto* dialog = dynamic_cast<CKVPrintDialog*>(CWnd::GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    auto* printers = static_cast<CComboBox*>(dialog->GetDlgItem(IDC_PRINT_PRINTERS));
    if (printers->GetCurSel() >= 0) chosen = printers->GetLBText(printers->GetCurSel());
    dialog->GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(PrintSheetWithDialog(manager_, &type_, project_->GetPage(0), false), IDCANCEL);
  EXPECT_EQ(chosen, kv::test::kSecondQueue);
  ASSERT_NE(manager_.GetCurrentPrinter(), nullptr);
  EXPECT_EQ(manager_.GetCurrentPrinter()->GetPrinterName(), kv::test::kSecondQueue);
}

TEST_F(PrintFromDialogTest, TheSheetComesOutOfThePdfTargetAndTheQueueLikeTheSide) {
  // The scheduler first: the print library keeps the server it first talked to.
  std::unique_ptr<kv::test::TestQueue> testQueue;
  if (kv::test::HaveScheduler()) {
    testQueue = std::make_unique<kv::test::TestQueue>();
    ASSERT_TRUE(testQueue->failure.empty()) << testQueue->failure;
  }
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  const fs::path pdf = dir_ / "blatt.pdf";
  ASSERT_EQ(PrintOn(kv::LoadString(kIdsPdfPrinterName), pdf), IDOK);
  EXPECT_FALSE(manager_.HasSheet());  // the sheet was the command's only
  ASSERT_TRUE(fs::exists(pdf));
  ExpectPageLikeTheSide(pdf, 4);
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];

  if (!testQueue) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 150);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 150);
  // An installed printer is calibrated in its own dialog.
  std::string calibrationTitle;
  EXPECT_EQ(PrintOn(kv::test::kQueue, {},
                    [&](CKVPrintDialog& dialog) {
                      kv::uitest::WhenModal([&] {
                        CWnd* calibration = CWnd::GetActiveWindow();
                        if (calibration) calibrationTitle = calibration->GetWindowText();
                        kv::uitest::Key(VK_ESCAPE);
                      });
                      dialog.OnCalibrate();
                    }),
            IDOK);
  EXPECT_EQ(calibrationTitle, "Drucker Justieren");
  const std::string waited = testQueue->WaitForJob();
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
  kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
  ASSERT_TRUE(waited.empty()) << waited;
  // The queue's filters convert the colours once more.
  ExpectPageLikeTheSide(testQueue->Job(), 10);
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

}  // namespace
