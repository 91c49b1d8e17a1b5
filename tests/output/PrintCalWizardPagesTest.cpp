// The calendar print wizard in one process over the shipped calendars: the designs of
// page 1, the photos of page 2 with their tally, the paper, printer and pages of page 3,
// and the whole way to the print scheduler.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QColor>
#include <QImage>

#include "albums/ImageItems.h"
#include "albums/KVObjMgr.h"
#include "calendar/HolidayManager.h"
#include "calendar/KVDictionary.h"
#include "calendar/PrintCalWizard.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "output/PrintManager.h"
#include "output/PrintSettings.h"
#include "output/PrintTexts.h"
#include "output/PrinterFile.h"
#include "output/QuickPreview.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPreviewView.h"
#include "output/print/PrintPreviewDocument.h"
#include "output/print/PrintPreviewWndFrame.h"
#include "document/ProductServices.h"
#include "pageobjects/DrawPicture.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/UiTest.h"
#include "shell/app/PavrinoApp.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/selection/TemplateWizardView.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/output/PdfTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "tests/support/ShownTextFaults.h"
#include "tests/support/TestPaths.h"
#include "ui/FolderPreviewListCtrl.h"
#include "undo/UndoManager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCalendarType = 12;

QColor PhotoColour(int k) { return QColor::fromHsv((k - 1) * 30, 255, 230); }

// The photo paths that the placeholders of `placeholders` hold, empty where none.
std::vector<std::string> HeldPaths(const PlaceholderList& placeholders) {
  std::vector<std::string> paths;
  for (CDrawPicture* picture : placeholders) {
    const auto* item = dynamic_cast<const CPictureKVObj*>(picture->GetItem());
    paths.push_back(item ? item->GetFilePath() : std::string());
  }
  return paths;
}

// The colours of every pixel over the middle of `frame` (its inner 60 %; tenths of a
// millimetre on a side of `side`) as the previewer drew it.
std::vector<QColor> FrameColours(const CSheetPreviewer& previewer, const CRect& frame, const CSize& side) {
  std::vector<QColor> colours;
  const std::unique_ptr<CPictureInfo> picture = previewer.GetPicture();
  if (!picture || side.cx <= 0 || side.cy <= 0) return colours;
  const auto px = [&](int x) { return x * previewer.GetWidth() / side.cx; };
  const auto py = [&](int y) { return y * previewer.GetHeight() / side.cy; };
  for (int y = py(frame.top + frame.Height() / 5); y < py(frame.bottom - frame.Height() / 5); ++y)
    for (int x = px(frame.left + frame.Width() / 5); x < px(frame.right - frame.Width() / 5); ++x) {
      const COLORREF c = picture->GetPixel(CPoint(x, y));
      colours.emplace_back(GetRValue(c), GetGValue(c), GetBValue(c));
    }
  return colours;
}

bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
}

class PrintWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
    // The print page lists the printers; the print library keeps the first server it asks
    // for the whole process: ask the test program's own scheduler socket, as the tests with
    // a queue do, never the machine's spooler.
    if (!std::getenv("CUPS_SERVER")) {
      setenv("CUPS_SERVER", kv::test::PrivateScheduler::Socket().c_str(), 1);
      setServer_ = true;
    }
    kv::EnsureUiApplication();
    folders_ = std::make_unique<kv::test::DataFolders>(kv::test::BinDir());
    // The month names and the day types of the calendars, as the program has them from
    // its start.
    words_ = std::make_unique<CKVDictionaryMgr>();
    words_->LoadSettings();
    words_->LoadDictionaries();
    holidays_ = std::make_unique<CHolidayManager>();
    holidays_->LoadSettings();
    holidays_->LoadAll();
    kv::templates::InstallTemplateCatalogue();
    objects_ = std::make_unique<CKVObjMgr>(&kv::SettingsStore::Instance(), kv::test::BinDir() / "DefaultSettings.ini");
    objects_->LoadResTypes();
    ASSERT_TRUE(objects_->LoadPrjTypes());
    plugins_.LoadPlugins(kv::test::BinDir());
    objects_->SetExtMgr(&plugins_);
    kv::SettingsStore::Instance().WriteProfileString("Settings", "wizard_pct_album_name", "");
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "PdfOpenPrintout", 0);
    photos_ = dir_ / "Fotos";
    fs::create_directories(photos_);
    for (int k = 1; k <= 12; ++k) {
      QImage photo(80, 60, QImage::Format_RGB32);
      photo.fill(PhotoColour(k));
      char name[16];
      std::snprintf(name, sizeof name, "%02d.png", k);
      ASSERT_TRUE(photo.save(QString::fromStdString((photos_ / name).string())));
    }
    kv::SettingsStore::Instance().WriteProfileString("Settings", "pwc_last_folder", photos_.string());
    // The photo page makes the folder it shows the current one.
    std::error_code ec;
    cwd_ = fs::current_path(ec);
    type_ = objects_->FindPrjType(kCalendarType);
    ASSERT_NE(type_, nullptr);
    manager_.SetJobParts(std::make_unique<CCardPrinting>(manager_));
  }
  void TearDown() override {
    if (lowResolution_) {
      kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 600);
      kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 600);
    }
    if (setServer_) unsetenv("CUPS_SERVER");
    if (sheet_ && sheet_->GetSafeHwnd()) sheet_->DestroyWindow();
    sheet_.reset();
    CFolderPreviewListCtrl::StopThumbnailWorker();
    kv::uitest::Pump();
    std::error_code ec;
    if (!cwd_.empty()) fs::current_path(cwd_, ec);
    objects_.reset();
    kv::templates::UninstallTemplateCatalogue();
    holidays_.reset();
    words_.reset();
    folders_.reset();
  }

  // The wizard without a modal loop of its own, on page 1 with the first design chosen.
  CPrintCalWSheet& Open() {
    sheet_ = std::make_unique<CPrintCalWSheet>();
    sheet_->SetPrjType(type_);
    sheet_->SetWizardMode();
    EXPECT_TRUE(sheet_->Create(nullptr));
    kv::uitest::Pump();
    return *sheet_;
  }
  void Press(UINT button) {
    sheet_->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    kv::uitest::Pump();
  }
  CPrintCalWPage2& Page2() { return sheet_->GetPage2(); }
  CPrintCalWPage3& Page3() { return sheet_->GetPage3(); }
  // The designs page 1 shows.
  std::vector<CXmlProject*> Designs() {
    std::vector<CXmlProject*> designs;
    if (CTemplateWizardView* view = sheet_->GetPage1().GetTemplateView())
      for (const auto& record : view->GetRecords()) designs.push_back(record->project.get());
    return designs;
  }
  // A screen point of the quick preview over a placeholder of the page it shows.
  std::optional<CPoint> PlaceholderPoint() {
    CQuickPreview* preview = sheet_->GetPreview();
    CRect rect;
    preview->GetWindowRect(&rect);
    for (int y = rect.top + 2; y < rect.bottom; y += 6)
      for (int x = rect.left + 2; x < rect.right; x += 6)
        if (preview->GetPlaceholderAt(x, y)) return CPoint(x, y);
    return std::nullopt;
  }
  // Shows page `index` of the working project on page 2.
  void ShowPage(int index) {
    Page2().OnNavigate(1, index);
    kv::uitest::Pump();
  }
  std::string Photo(int k) const {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.png", k);
    return (photos_ / name).string();
  }
  CWnd* Item(CWnd& page, UINT id) const { return page.GetDlgItem(int(id)); }
  // The printers loaded with the pages rendered at 150 dots per inch, which keeps a test
  // that prints quick (the limit goes back at its end); the index of the queue `name`, -1
  // without it.
  int LoadPrintersAtALowResolution(const std::string& name) {
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_HRESOLUTION", 150);
    kv::SettingsStore::Instance().WriteProfileInt("Settings", "MAX_VRESOLUTION", 150);
    lowResolution_ = true;
    if (manager_.LoadPrinters(true) != 0) return -1;
    for (int i = 0; i < manager_.GetPrinterList().GetCount(); ++i)
      if (manager_.GetPrinterList().GetAt(i)->GetPrinterName() == name) return i;
    return -1;
  }
  // The running wizard `sheet` taken to its print step, every placeholder given a photo.
  static CPrintCalWPage3& ToThePrintStep(CPrintCalWSheet& sheet) {
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED), 0);
    kv::uitest::Pump();
    sheet.GetPage2().OnUseAll();
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED), 0);
    kv::uitest::Pump();
    return sheet.GetPage3();
  }

  kv::test::TempDir dir_;
  std::unique_ptr<kv::test::DataFolders> folders_;
  std::unique_ptr<CKVDictionaryMgr> words_;
  std::unique_ptr<CHolidayManager> holidays_;
  CExtMgr plugins_;
  std::unique_ptr<CKVObjMgr> objects_;
  CPrintManager manager_;
  kv::MessageRecorder messages_;
  kv::test::ShellRecorder shell_;
  CPrjType* type_ = nullptr;
  fs::path photos_;
  fs::path cwd_;
  bool setServer_ = false;
  bool lowResolution_ = false;
  std::unique_ptr<CPrintCalWSheet> sheet_;
};

TEST_F(PrintWizardTest, DesignsOfTheWizardAlbumBecomeTheWorkingCopy) {
  CPrintCalWSheet& sheet = Open();
  CTreeCtrl& tree = sheet.GetPage1().GetTree();
  ASSERT_GT(tree.GetCount(), 0u);
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
    EXPECT_NE(reinterpret_cast<CKVCategory*>(tree.GetItemData(item))->FindAlbumByName("Fotokalender"), nullptr);
  const std::vector<CXmlProject*> designs = Designs();
  ASSERT_FALSE(designs.empty());
  // The first design is chosen: the wizard works on a copy of it.
  CXmlProject* working = sheet.GetProject();
  ASSERT_NE(working, nullptr);
  EXPECT_NE(working, designs[0]);
  EXPECT_EQ(working->GetPathName(), designs[0]->GetPathName());
  EXPECT_NE(sheet.GetWizardButtons() & PSWIZB_NEXT, 0u);
  EXPECT_NE(tree.GetImageList(TVSIL_NORMAL), nullptr);

  // The same design again keeps the copy and the photos in it.
  Press(ID_WIZNEXT);
  Page2().OnUseAll();
  ASSERT_EQ(Page2().GetUsedPaths().size(), 12u);
  sheet.GetPage1().OnTemplateSelected(designs[0]);
  EXPECT_EQ(sheet.GetProject(), working);
  EXPECT_EQ(Page2().GetUsedPaths().size(), 12u);

  // Another product's designs start the photos over; another design shows the page the
  // user was at.
  const std::string firstPath = designs[0]->GetPathName();
  std::unique_ptr<CXmlProject> wall = designs[0]->Clone(nullptr);  // the records go with the product
  Press(ID_WIZBACK);
  const HTREEITEM second = tree.GetNextSiblingItem(tree.GetRootItem());
  ASSERT_NE(second, nullptr);
  tree.SelectItem(second);
  kv::uitest::Pump();
  ASSERT_NE(sheet.GetProject(), nullptr);
  EXPECT_NE(sheet.GetProject()->GetPathName(), firstPath);
  EXPECT_TRUE(Page2().GetUsedPaths().empty());
  EXPECT_EQ(Page2().GetUsedPhotoList().GetItemCount(), 0);
  sheet.GetProject()->SetCurrentPage(5);
  sheet.GetPage1().OnTemplateSelected(wall.get());
  ASSERT_NE(sheet.GetProject(), nullptr);
  EXPECT_EQ(sheet.GetProject()->GetPathName(), firstPath);
  EXPECT_EQ(sheet.GetProject()->GetCurrentPageIndex(), 5);

  // No design: no working copy and no way on.
  sheet.GetPage1().OnTemplateSelected(nullptr);
  kv::uitest::Pump();
  EXPECT_EQ(sheet.GetProject(), nullptr);
  EXPECT_EQ(sheet.GetWizardButtons() & PSWIZB_NEXT, 0u);

  // A product of one sheet of paper needs no page buttons: the preview takes their strip.
  CKVCategory* category = reinterpret_cast<CKVCategory*>(tree.GetItemData(tree.GetRootItem()));
  CRect before;
  sheet.GetPreview()->GetWindowRect(&before);
  sheet.GetPage1().OnCategoryLoaded(false, category);
  EXPECT_FALSE(sheet.GetPage1().GetToolBar().IsWindowVisible());
  CRect after;
  sheet.GetPreview()->GetWindowRect(&after);
  EXPECT_LT(after.top, before.top);
  EXPECT_EQ(after.bottom, before.bottom);
  // A page index no entry carries leaves the page list as it is.
  CComboBox& pages = sheet.GetPage1().GetToolBar().GetPageCombo();
  pages.SetCurSel(2);
  sheet.GetPage1().SendMessage(WM_TPLNAV_NAVIGATE, 2, 99);
  EXPECT_EQ(pages.GetCurSel(), 2);
}

TEST_F(PrintWizardTest, AProductWithoutTheWizardAlbumSaysSo) {
  kv::SettingsStore::Instance().WriteProfileString("Settings", "wizard_pct_album_name", "Gibt es nicht");
  Open();
  EXPECT_EQ(sheet_->GetPage1().GetTree().GetCount(), 0u);
  ASSERT_FALSE(messages_.Messages().empty());
  EXPECT_EQ(messages_.Texts()[0], "There are no available albums for print wizard.");
  EXPECT_EQ(sheet_->GetProject(), nullptr);
}

TEST_F(PrintWizardTest, DroppedPhotosAreTalliedOncePerPathAndFillFreePlacesInOrder) {
  CPrintCalWSheet& sheet = Open();
  Press(ID_WIZNEXT);
  CPrintCalWPage2& page = Page2();
  EXPECT_EQ(page.GetFolder(), photos_.string());
  EXPECT_EQ(page.GetPhotoList().GetItemCount(), 12);
  const PlaceholderList all = page.GetFreePlaceholders();
  ASSERT_EQ(all.size(), 12u);
  EXPECT_TRUE(Item(page, IDC_PCW_USE_ALL)->IsWindowEnabled());

  // January's photo place takes photo 1, then photo 2 instead: the counts move.
  ShowPage(1);
  const std::optional<CPoint> point = PlaceholderPoint();
  ASSERT_TRUE(point);
  EXPECT_NE(page.OnDragOver(*point, {Photo(1)}), 0);
  EXPECT_EQ(page.OnDragOver(CPoint(0, 0), {Photo(1)}), 0);
  page.OnDrop(*point, {Photo(1)});
  EXPECT_EQ(page.GetUsedPaths(), std::vector<std::string>{Photo(1)});
  EXPECT_EQ(page.GetFreePlaceholders().size(), 11u);
  EXPECT_TRUE(sheet.IsChanged());
  page.OnDrop(*point, {Photo(2)});
  EXPECT_EQ(page.GetUsedPaths(), std::vector<std::string>{Photo(2)});
  EXPECT_EQ(page.GetUseCounts(), std::vector<unsigned>{1});
  // The same photo on two more months: listed once, counted three times.
  for (int month : {2, 3}) {
    ShowPage(month);
    const std::optional<CPoint> at = PlaceholderPoint();
    ASSERT_TRUE(at) << month;
    page.OnDrop(*at, {Photo(2)});
  }
  EXPECT_EQ(page.GetUsedPaths(), std::vector<std::string>{Photo(2)});
  EXPECT_EQ(page.GetUseCounts(), std::vector<unsigned>{3});
  EXPECT_EQ(page.GetUsedPhotoList().GetItemCount(), 1);
  // The cover holds no photo place: a single photo does not drop there.
  ShowPage(0);
  EXPECT_FALSE(PlaceholderPoint());

  // Six photos fill six of the nine free places, then five fill the last three with the
  // first three of them, in the order of the calendar.
  std::vector<std::string> six, five;
  for (int k = 4; k <= 9; ++k) six.push_back(Photo(k));
  for (int k = 10; k <= 12; ++k) five.push_back(Photo(k));
  five.push_back(Photo(1));
  five.push_back(Photo(3));
  CRect rect;
  sheet.GetPreview()->GetWindowRect(&rect);
  EXPECT_NE(page.OnDragOver(rect.CenterPoint(), six), 0);
  page.OnDrop(rect.CenterPoint(), six);
  EXPECT_EQ(page.GetFreePlaceholders().size(), 3u);
  page.OnDrop(rect.CenterPoint(), five);
  EXPECT_TRUE(page.GetFreePlaceholders().empty());
  EXPECT_EQ(page.OnDragOver(rect.CenterPoint(), five), 0);
  EXPECT_FALSE(Item(page, IDC_PCW_USE_ALL)->IsWindowEnabled());
  std::vector<std::string> expected{Photo(2), Photo(2), Photo(2)};
  for (int k = 4; k <= 12; ++k) expected.push_back(Photo(k));
  EXPECT_EQ(HeldPaths(all), expected);
  EXPECT_EQ(page.GetUsedPaths().size(), 10u);

  // An empty folder has nothing to use and changes nothing.
  const fs::path empty = dir_ / "leer";
  fs::create_directories(empty);
  sheet.SetChanged(&page, false);
  ASSERT_TRUE(page.ShowFolder(empty.string()));
  page.OnUseAll();
  EXPECT_FALSE(sheet.IsChanged());
  EXPECT_EQ(page.GetUsedPaths().size(), 10u);

  // The page buttons stop at both ends.
  ShowPage(0);
  page.SendMessage(WM_COMMAND, ID_TPLNAV_PREVIOUS, 0);
  EXPECT_EQ(sheet.GetProject()->GetCurrentPageIndex(), 0);
  page.SendMessage(WM_COMMAND, ID_TPLNAV_LAST, 0);
  page.SendMessage(WM_COMMAND, ID_TPLNAV_NEXT, 0);
  EXPECT_EQ(sheet.GetProject()->GetCurrentPageIndex(), sheet.GetProject()->GetPageCount() - 1);

  // "All Pages" shows the calendar in a grid; a page of it shows alone again.
  CQuickPreview* preview = sheet.GetPreview();
  ASSERT_EQ(preview->GetMode(), CQuickPreview::kSinglePage);
  auto* tabs = static_cast<CTabCtrl*>(Item(page, IDC_PCW_TABS));
  ASSERT_TRUE(tabs->IsWindowVisible());
  char text[32] = {};
  TCITEM item{TCIF_TEXT, 0, 0, text, int(sizeof text), 0, 0};
  ASSERT_TRUE(tabs->GetItem(1, &item));
  EXPECT_STREQ(text, "All Pages");
  CRect tab;
  ASSERT_TRUE(tabs->GetItemRect(1, &tab));
  kv::uitest::Click(tabs, tab.CenterPoint());
  kv::uitest::Pump();
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_EQ(preview->GetMode(), CQuickPreview::kAllPages);
  EXPECT_EQ(int(preview->GetPreviewers().size()), sheet.GetProject()->GetPageCount());
  EXPECT_FALSE(page.GetToolBar().IsWindowVisible());
  // A page of the grid shows alone, with its page buttons.
  page.SendMessage(WM_QUICKPREVIEW_SHOWPAGE, 4, 0);
  kv::uitest::Pump();
  EXPECT_EQ(preview->GetMode(), CQuickPreview::kSinglePage);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_EQ(sheet.GetProject()->GetCurrentPageIndex(), 4);
  EXPECT_TRUE(page.GetToolBar().IsWindowVisible());
  EXPECT_TRUE(page.GetToolBar().HasImages());
  kv::uitest::SavePng(kv::uitest::Grab(&sheet), kv::uitest::ArtefactFolder() / "PrintWizardPhotos.png");
}

// A folder typed into the folder field and Return: the photo list shows that folder and
// the wizard stays on the photo step; a path that is no folder is told and changes nothing.
TEST_F(PrintWizardTest, ReturnInTheFolderFieldOpensTheTypedFolder) {
  CPrintCalWSheet& sheet = Open();
  Press(ID_WIZNEXT);
  CPrintCalWPage2& page = Page2();
  const fs::path holiday = dir_ / "Urlaub 2027";
  fs::create_directories(holiday);
  for (int k : {4, 5, 6}) fs::copy_file(Photo(k), holiday / fs::path(Photo(k)).filename());
  CWnd* field = Item(page, IDC_PCW_FOLDER_PATH);
  ASSERT_NE(field, nullptr);
  field->SetFocus();
  field->SetWindowText("");
  kv::uitest::Type(holiday.string());
  kv::uitest::Key(VK_RETURN);
  kv::uitest::Pump();
  EXPECT_EQ(sheet.GetActivePage(), &page);
  EXPECT_EQ(page.GetFolder(), holiday.string());
  EXPECT_EQ(field->GetWindowText(), holiday.string());
  EXPECT_EQ(page.GetPhotoList().GetItemCount(), 3);
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];

  const std::string missing = (dir_ / "Gibt es nicht").string();
  field->SetWindowText(missing);
  field->SetFocus();
  kv::uitest::Key(VK_RETURN);
  kv::uitest::Pump();
  EXPECT_EQ(sheet.GetActivePage(), &page);
  EXPECT_EQ(page.GetFolder(), holiday.string());
  EXPECT_EQ(page.GetPhotoList().GetItemCount(), 3);
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Den Ordner \"" + missing + "\" gibt es nicht."});
  EXPECT_EQ(field->GetWindowText(), missing);
}

// A photo put into its place shows as it is in both views of the preview; a place still
// empty shows the invitation to put one in.
TEST_F(PrintWizardTest, APlacedPhotoShowsWithoutThePlaceholderHint) {
  CPrintCalWSheet& sheet = Open();
  Press(ID_WIZNEXT);
  CPrintCalWPage2& page = Page2();
  const PlaceholderList places = page.GetFreePlaceholders();
  ASSERT_GE(places.size(), 2u);
  const CSize side = sheet.GetProject()->GetPage(1)->GetSize();
  ShowPage(1);
  const std::optional<CPoint> point = PlaceholderPoint();
  ASSERT_TRUE(point);
  page.OnDrop(*point, {Photo(3)});
  ASSERT_EQ(HeldPaths({places[0], places[1]}), (std::vector<std::string>{Photo(3), ""}));
  const auto photoShown = [&](const CSheetPreviewer& previewer) {
    const std::vector<QColor> colours = FrameColours(previewer, places[0]->GetRect(), side);
    if (colours.empty()) return std::string("nothing");
    for (const QColor& colour : colours)
      if (!Near(colour, PhotoColour(3))) return colour.name().toStdString();
    return std::string();
  };
  ASSERT_NE(sheet.GetPreview()->GetSinglePreviewer(), nullptr);
  EXPECT_EQ(photoShown(*sheet.GetPreview()->GetSinglePreviewer()), "") << "Page By Page";

  page.SelectMode(CQuickPreview::kAllPages);
  kv::uitest::Pump();
  const CSheetPreviewerList& grid = sheet.GetPreview()->GetPreviewers();
  ASSERT_EQ(grid.size(), size_t(sheet.GetProject()->GetPageCount()));
  const CSheetPreviewer& january = **std::next(grid.begin(), 1);
  const CSheetPreviewer& february = **std::next(grid.begin(), 2);
  EXPECT_EQ(photoShown(january), "") << "All Pages";
  const std::vector<QColor> empty = FrameColours(february, places[1]->GetRect(), side);
  EXPECT_TRUE(std::any_of(empty.begin(), empty.end(), [](const QColor& c) { return c.lightness() < 128; }))
      << "the empty place of February shows no invitation";
  kv::uitest::SavePng(kv::uitest::Grab(sheet.GetPreview()), kv::uitest::ArtefactFolder() / "PrintWizardAllPages.png");
}

TEST_F(PrintWizardTest, ThePrintPageListsTheCalendarAndTakesPrinterSettings) {
  CPrintCalWSheet& sheet = Open();
  Press(ID_WIZNEXT);
  Page2().OnUseAll();
  Press(ID_WIZNEXT);
  CPrintCalWPage3& page = Page3();
  ASSERT_EQ(sheet.GetActivePage(), &page);
  ASSERT_NE(page.GetPrintCopy(), nullptr);
  EXPECT_NE(page.GetPrintCopy(), sheet.GetProject());
  EXPECT_EQ(manager_.GetPrintListCount(), 13);
  EXPECT_EQ(page.m_nDocuments, 13);
  // One-sided pages offer no sides; no calibration stored gives the offset 10.
  EXPECT_FALSE(Item(page, IDC_PCW_SIDES)->IsWindowVisible());
  EXPECT_FLOAT_EQ(manager_.GetPrintOffsetX(), 10);
  EXPECT_FLOAT_EQ(manager_.GetPrintOffsetY(), 10);
  const _tPRINT_INFO* job = sheet.GetPrintInfo();
  ASSERT_NE(job->pPageType, nullptr);
  EXPECT_EQ(job->pPageType->m_strDescription, "Wandkalender A4 hoch");

  // Two more documents repeat the calendar from its first page.
  page.SetDocumentCount(15);
  ASSERT_EQ(manager_.GetPrintListCount(), 15);
  EXPECT_EQ(manager_.GetPrintList()[13], page.GetPrintCopy()->GetPage(0));
  EXPECT_EQ(manager_.GetPrintList()[14], page.GetPrintCopy()->GetPage(1));
  page.SetDocumentCount(13);
  EXPECT_EQ(manager_.GetPrintListCount(), 13);

  // A range: pages in its order; the same text again is not read again; pages beyond the
  // calendar add nothing.
  page.CheckRadioButton(int(IDC_PCW_ALL_PAGES), int(IDC_PCW_PAGE_RANGE), int(IDC_PCW_PAGE_RANGE));
  page.SetDlgItemText(int(IDC_PCW_RANGE_TEXT), "3-1,7");
  page.OnPageRange();
  ASSERT_EQ(manager_.GetPrintListCount(), 4);
  EXPECT_EQ(manager_.GetPrintList()[0], page.GetPrintCopy()->GetPage(2));
  EXPECT_EQ(manager_.GetPrintList()[3], page.GetPrintCopy()->GetPage(6));
  EXPECT_FALSE(page.ParsePageRange());
  EXPECT_EQ(manager_.GetPrintListCount(), 4);
  page.SetDlgItemText(int(IDC_PCW_RANGE_TEXT), "0,99");
  EXPECT_TRUE(page.ParsePageRange());
  EXPECT_EQ(manager_.GetPrintListCount(), 0);
  page.SetDlgItemText(int(IDC_PCW_RANGE_TEXT), "1-2-3");
  EXPECT_FALSE(page.ParsePageRange());
  ASSERT_FALSE(messages_.Messages().empty());
  EXPECT_EQ(messages_.Texts().back(), "This is not a valid print range.");
  messages_.Clear();
  page.CheckRadioButton(int(IDC_PCW_ALL_PAGES), int(IDC_PCW_PAGE_RANGE), int(IDC_PCW_ALL_PAGES));
  page.OnAllPages();
  EXPECT_EQ(manager_.GetPrintListCount(), 13);

  // Another printer brings the overfill stored for its driver.
  manager_.SetOverfill(manager_.GetPrinterList().GetAt(0)->GetDriverName(), 4);
  int other = -1;
  for (int i = 0; i < manager_.GetPrinterList().GetCount(); ++i)
    if (i != manager_.GetCurrentPrinterIndex() && !dynamic_cast<CPrinterImageFile*>(manager_.GetPrinterList().GetAt(i)))
      other = i;
  if (other >= 0) {
    page.SelectPrinter(other);
    page.SelectPrinter(0);
    EXPECT_EQ(page.m_nOverfill, 4);
    EXPECT_EQ(int(page.GetDlgItemInt(int(IDC_PCW_OVERFILL), nullptr, TRUE)), 4);
    EXPECT_EQ(job->nOverfill, 4);
  }

  // The preview fills the whole wizard and comes back.
  CPrintPreviewWndFrame* frame = page.GetPreviewFrame();
  ASSERT_NE(frame, nullptr);
  CPreviewToolBar& toolbar = frame->GetToolBar();
  const int button = toolbar.CommandToIndex(ID_PREVIEW_FULLVIEW);
  ASSERT_GE(button, 0);
  CRect placed;
  frame->GetWindowRect(&placed);
  // The preview's full-view button asks the page.
  frame->SendMessage(WM_COMMAND, ID_PREVIEW_FULLVIEW, 0);
  kv::uitest::Pump();
  EXPECT_TRUE(sheet.IsZoomed());
  EXPECT_EQ(sheet.GetStyle() & WS_SYSMENU, 0u);
  EXPECT_EQ(toolbar.GetButtonText(button), "schließen Vollbild");
  EXPECT_FALSE(page.IsWindowVisible());
  CRect client, frameRect;
  sheet.GetClientRect(&client);
  frame->GetWindowRect(&frameRect);
  sheet.ScreenToClient(&frameRect);
  EXPECT_EQ(frameRect, client);
  for (UINT id : {ID_WIZBACK, ID_WIZFINISH, UINT(IDCANCEL), ID_WIZLINE})
    EXPECT_FALSE(sheet.GetDlgItem(int(id))->IsWindowVisible()) << id;
  // Now the sheet hears the button and hands it to the page.
  frame->SendMessage(WM_COMMAND, ID_PREVIEW_FULLVIEW, 0);
  kv::uitest::Pump();
  EXPECT_FALSE(sheet.IsZoomed());
  EXPECT_NE(sheet.GetStyle() & WS_SYSMENU, 0u);
  EXPECT_EQ(toolbar.GetButtonText(button), "Vollbild-Anzeige");
  EXPECT_TRUE(page.IsWindowVisible());
  frame->GetWindowRect(&frameRect);
  EXPECT_EQ(frameRect.Size(), placed.Size());
  for (UINT id : {ID_WIZBACK, ID_WIZFINISH, UINT(IDCANCEL), ID_WIZLINE})
    EXPECT_TRUE(sheet.GetDlgItem(int(id))->IsWindowVisible()) << id;
  EXPECT_FALSE(sheet.GetDlgItem(int(ID_WIZNEXT))->IsWindowVisible());

  // The printer's own settings open on the chosen paper and the target is prepared again.
  std::string shown;
  kv::uitest::WhenModal([&] {
    CWnd* settings = nullptr;
    kv::uitest::WaitFor([&] { return (settings = CWnd::GetActiveWindow()) && settings != sheet_.get(); });
    if (!settings) return;
    shown = settings->GetWindowText();
    settings->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  page.SelectPrinter(manager_.GetPrinterList().GetCount() - 2);  // the PDF target
  Item(page, IDC_PCW_PROPERTIES)->SendMessage(BM_CLICK);
  EXPECT_EQ(shown, "PDF-Erzeugung ");
  EXPECT_NE(job->pPrinter, nullptr);
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

// The print step's preview opens with the whole calendar page in view at "Beste Ansicht":
// the zoom the frame computes for the page in its view, the page's outline inside the view.
// Its zoom box takes other zooms and the best view back; so does the full view.
// Two queues, the second the one the system names its default: the print step opens with
// that one chosen, not with the first of the list.
TEST_F(PrintWizardTest, ThePrintStepOpensOnTheSystemsDefaultQueue) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddQueue(kv::test::kSecondQueue));
  ASSERT_TRUE(queue.scheduler.SetDefault(kv::test::kSecondQueue));
  CPrintCalWSheet& sheet = Open();
  CPrintCalWPage3& page = ToThePrintStep(sheet);
  ASSERT_EQ(sheet.GetActivePage(), &page);
  ASSERT_EQ(manager_.GetPrinterAt(0)->GetPrinterName(), kv::test::kQueue);
  auto* printers = static_cast<CComboBox*>(Item(page, IDC_PCW_PRINTERS));
  ASSERT_GE(printers->GetCurSel(), 0);
  EXPECT_EQ(printers->GetLBText(printers->GetCurSel()), kv::test::kSecondQueue);
  ASSERT_NE(sheet.GetPrintInfo()->pPrinter, nullptr);
  EXPECT_EQ(sheet.GetPrintInfo()->pPrinter->GetPrinterName(), kv::test::kSecondQueue);
}

TEST_F(PrintWizardTest, ThePrintPreviewOpensWithTheWholePageAndItsZoomBoxWorks) {
  Open();
  Press(ID_WIZNEXT);
  Page2().OnUseAll();
  Press(ID_WIZNEXT);
  CPrintCalWPage3& page = Page3();
  ASSERT_EQ(sheet_->GetActivePage(), &page);
  CPrintPreviewWndFrame* frame = page.GetPreviewFrame();
  ASSERT_NE(frame, nullptr);
  CPrintPreviewDocument* document = frame->GetPreviewDocument();
  CKVPreviewView* view = frame->GetPreviewView();
  ASSERT_NE(document, nullptr);
  ASSERT_NE(view, nullptr);
  CComboBox& zoom = frame->GetToolBar().GetZoomBox();
  // The best view: the largest zoom at which the page fits the view with the 25 and 20
  // pixels it keeps free beside and above it, and the page's outline in the view, which
  // needs no scroll bars.
  const auto wholePage = [&] {
    CRect client;
    view->GetClientRect(&client);
    const CSize paper = document->GetPaperSize();
    const CSize bitmap = document->GetBitmapSize();
    if (paper.cx <= 0 || paper.cy <= 0 || bitmap.cx <= 0) return ::testing::AssertionFailure() << "no page";
    const CSize room(client.Width() - 50, client.Height() - 40);
    const int zoom = document->GetZoom();
    const auto fits = [&](int z) { return MulDiv(z, paper.cx, 100) <= room.cx && MulDiv(z, paper.cy, 100) <= room.cy; };
    if (!fits(zoom) || fits(zoom + 1))
      return ::testing::AssertionFailure() << "zoom " << zoom << " for a paper of " << paper.cx << "x" << paper.cy
                                           << " in " << room.cx << "x" << room.cy;
    const CRect margins = view->GetMargins();
    const CRect shown(margins.TopLeft(), CSize(bitmap.cx * view->GetViewZoom() / 100, bitmap.cy * view->GetViewZoom() / 100));
    const bool inside = shown.left >= client.left && shown.top >= client.top && shown.right <= client.right &&
                        shown.bottom <= client.bottom;
    const CSize scrolled = view->GetTotalSize();
    if (!inside || scrolled.cx > client.Width() || scrolled.cy > client.Height())
      return ::testing::AssertionFailure() << "page at " << shown.left << "," << shown.top << " " << shown.Width() << "x"
                                           << shown.Height() << " in " << client.Width() << "x" << client.Height();
    return ::testing::AssertionSuccess();
  };
  EXPECT_EQ(zoom.GetCurSel(), 0);
  EXPECT_TRUE(wholePage());
  kv::uitest::Pump();
  // The page shows its texts whole, "Beste Ansicht" in the zoom box among them.
  std::vector<std::string> faults;
  kv::test::FindShownTextFaults("Druckassistent", sheet_.get(), faults);
  EXPECT_TRUE(faults.empty()) << kv::test::FaultReport(faults);
  kv::uitest::SavePng(kv::uitest::Grab(sheet_.get()), kv::uitest::ArtefactFolder() / "PrintWizardPreview.png");

  // The zoom box as the user works it. It reads as a box that takes input: its text as
  // dark as the producer box's beside it.
  EXPECT_TRUE(zoom.IsWindowEnabled());
  const auto darkest = [](CWnd& box) {
    const kv::uitest::Picture picture = kv::uitest::Grab(&box);
    int least = 255 * 3;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width * 2 / 3; ++x) {
        const COLORREF c = picture.At(x, y);
        least = std::min(least, GetRValue(c) + GetGValue(c) + GetBValue(c));
      }
    return least;
  };
  CWnd* producers = Item(page, IDC_PCW_PRODUCERS);
  ASSERT_NE(producers, nullptr);
  EXPECT_LE(darkest(zoom), darkest(*producers) + 60);
  const auto choose = [&](const std::string& text) {
    const int index = zoom.FindStringExact(-1, text);
    ASSERT_GE(index, 0) << text;
    zoom.SetCurSel(index);
    frame->GetToolBar().SendMessage(WM_COMMAND, MAKEWPARAM(ID_PREVIEW_ZOOMBOX, CBN_SELCHANGE), LPARAM(zoom.GetSafeHwnd()));
    kv::uitest::Pump();
  };
  const int dpi = CClientDC(view).GetDeviceCaps(LOGPIXELSX);
  choose("200%");
  EXPECT_EQ(document->GetZoom(), MulDiv(200, dpi, 254));
  EXPECT_FALSE(wholePage());
  choose("Beste Ansicht");
  EXPECT_TRUE(wholePage());

  // Full view fits the page into the larger window, and back.
  frame->SendMessage(WM_COMMAND, ID_PREVIEW_FULLVIEW, 0);
  kv::uitest::Pump();
  EXPECT_TRUE(wholePage());
  frame->SendMessage(WM_COMMAND, ID_PREVIEW_FULLVIEW, 0);
  kv::uitest::Pump();
  EXPECT_TRUE(wholePage());
EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

// Motifs of business cards the user collected in the print dialog: the calendar takes
// their place in the print list only after the print list's question is answered "Ja";
// "Nein" keeps them, and the wizard stays on the photo step.
TEST_F(PrintWizardTest, TheUsersPrintListGoesOnlyAfterAYes) {
  CKVCategory cards("Karten");
  cards.SetSize(CSize(850, 540));
  CKVCategory::CUnit unit;
  unit.SetId(100);
  cards.AddUnit(unit);
  struct DropList {
    CPrintManager& manager;
    ~DropList() { manager.ResetPrintList(); }
  } dropList{manager_};
  auto motifs = std::make_unique<CXmlProject>(&cards);
  CXmlPage* motif = motifs->GetPage(0);
  ASSERT_NE(motif, nullptr);
  manager_.NewMotifPages();
  ASSERT_TRUE(manager_.AddToPrintList(motif, std::move(motifs)));
  ASSERT_TRUE(manager_.AddToPrintList(nullptr));
  const std::vector<CXmlPage*> collected{motif, motif};

  CPrintCalWSheet& sheet = Open();
  Press(ID_WIZNEXT);
  Page2().OnUseAll();
  messages_.QueueAnswer(kv::IDNO);
  Press(ID_WIZNEXT);
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{kv::LoadString(kIdsPrintListOtherFormat)});
  EXPECT_EQ(manager_.GetPrintList(), collected);
  EXPECT_EQ(sheet.GetActivePage(), &Page2());
  EXPECT_TRUE(Page2().IsWindowVisible());
  EXPECT_FALSE(Page3().IsWindowVisible());
  EXPECT_NE(sheet.GetWizardButtons() & PSWIZB_NEXT, 0u);

  messages_.Clear();
  messages_.QueueAnswer(kv::IDYES);
  Press(ID_WIZNEXT);
  EXPECT_EQ(messages_.Texts().size(), 1u);
  ASSERT_EQ(sheet.GetActivePage(), &Page3());
  ASSERT_EQ(manager_.GetPrintListCount(), 13);
  EXPECT_EQ(manager_.GetPrintList()[0], Page3().GetPrintCopy()->GetPage(0));

  // The wizard's own list goes without a question when a photo changes the calendar.
  messages_.Clear();
  Press(ID_WIZBACK);
  ShowPage(1);
  const std::optional<CPoint> point = PlaceholderPoint();
  ASSERT_TRUE(point);
  Page2().OnDrop(*point, {Photo(5)});
  Press(ID_WIZNEXT);
  EXPECT_EQ(sheet.GetActivePage(), &Page3());
  EXPECT_EQ(manager_.GetPrintListCount(), 13);
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

// Paper of another product: two producers, one format of ten positions, two-sided sheets.
constexpr char kCardFormats[] =
    "Karten;Standard;VK-100;A4;Hoch;2;5;0.95;1;1;0.2;8.5;5.4;0;0;Rechteck;Nein;;A4;Visitenkarten 10 pro Bogen;\r\n"
    "Karten;Standard;VK-1;A6;Hoch;1;1;0;0;0;0;8.5;5.4;0;0;Rechteck;Nein;;A6;Eine Karte auf A6;\r\n"
    "Karten;Zweckform;C 32011;A4;Hoch;2;5;1.35;1.5;0;0;8.5;5.4;0;0;Rechteck;Nein;;A4;Visitenkarten Zweckform;\r\n";

TEST_F(PrintWizardTest, OneTwoSidedCardOffersItsSidesAndOnlyAllPages) {
  CPrjType cards;
  cards.SetId(77);
  CKVCategory category("Karten");
  category.SetId(5);
  category.SetPrjType(&cards);
  category.SetSize(CSize(850, 540));
  category.SetVerso(true);
  CKVCategory::CUnit unit;
  unit.SetId(100);
  unit.SetVerso(true);
  category.AddUnit(unit);
  CPrintCalWSheet& sheet = Open();
  // The print file as the user's own copy of product data.
  category.SetPrintFilePath("\\Karten\\Druckformate.txt");
  kv::test::WriteFile(kv::DataFileForWriting(category.GetPrintFilePath()), kCardFormats);
  // The stored choice names a producer that is gone: the first one is taken.
  auto stored = std::make_unique<CPrintSettings>();
  stored->SetProjectTypeId(77);
  stored->SetCategoryId(5);
  stored->SetProducer("Verschwunden");
  stored->SetFormat("Visitenkarten Zweckform");
  manager_.GetPrintSettingsList().Add(std::move(stored));
  manager_.m_nLastFirst = 7;

  sheet.SetProject(std::make_unique<CXmlProject>(&category));
  sheet.SetActivePage(2);
  kv::uitest::Pump();
  CPrintCalWPage3& page = Page3();
  ASSERT_EQ(sheet.GetActivePage(), &page);
  auto* producers = static_cast<CComboBox*>(Item(page, IDC_PCW_PRODUCERS));
  EXPECT_EQ(producers->GetCurSel(), 0);
  EXPECT_EQ(producers->GetLBText(0), "Standard");
  const _tPRINT_INFO* job = sheet.GetPrintInfo();
  ASSERT_NE(job->pPageType, nullptr);
  EXPECT_EQ(job->pPageType->m_strDescription, "Eine Karte auf A6");
  // One page: "All Pages" only.
  EXPECT_EQ(page.IsDlgButtonChecked(int(IDC_PCW_ALL_PAGES)), BST_CHECKED);
  EXPECT_FALSE(Item(page, IDC_PCW_CURRENT_PAGE)->IsWindowEnabled());
  EXPECT_FALSE(Item(page, IDC_PCW_PAGE_RANGE)->IsWindowEnabled());
  EXPECT_FALSE(Item(page, IDC_PCW_RANGE_TEXT)->IsWindowEnabled());
  // Two sides: both go to print unless the user picks one.
  ASSERT_TRUE(Item(page, IDC_PCW_SIDES)->IsWindowVisible());
  EXPECT_TRUE(Item(page, IDC_PCW_SIDES_LABEL)->IsWindowVisible());
  EXPECT_EQ(job->nSides, 3);
  auto* sides = static_cast<CComboBox*>(Item(page, IDC_PCW_SIDES));
  EXPECT_EQ(sides->GetLBText(1), "nur Vorderseite");
  sides->SetCurSel(1);
  page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PCW_SIDES, CBN_SELCHANGE), LPARAM(sides->GetSafeHwnd()));
  EXPECT_EQ(job->nSides, 1);
  sides->SetCurSel(2);
  page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PCW_SIDES, CBN_SELCHANGE), LPARAM(sides->GetSafeHwnd()));
  EXPECT_EQ(job->nSides, 2);

  // Ten positions take the first position 7; one position lowers it to 1.
  page.SelectPaperFormat(1);
  EXPECT_EQ(job->pPageType->m_strDescription, "Visitenkarten 10 pro Bogen");
  page.SetDlgItemInt(int(IDC_PCW_FIRST), 7, FALSE);
  page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PCW_MIRROR, BN_CLICKED), 0);
  EXPECT_EQ(job->nFirst, 7);
  page.SelectPaperFormat(0);
  EXPECT_EQ(job->nFirst, 1);
}

// The whole way as the program's command takes it, up to the print page, then "Abbrechen":
// the design's file and the project open in the editor stay as they were, the editor's
// undo history too, nothing is printed, and the next wizard starts in the photo folder.
TEST_F(PrintWizardTest, TheWizardLeavesTheDesignAndTheEditorsProjectAlone) {
  CKVCategory* category = nullptr;
  for (CKVCategory* c : type_->GetCategories(true))
    if (!category && c->FindAlbumByName("Fotokalender")) category = c;
  ASSERT_NE(category, nullptr);
  // The editor holds a wall calendar of its own, saved, with its undo history.
  CPavrinoApp app;
  UndoRedo::CManager undo;
  app.SetCurrentProject(new CXmlProject(category));
  auto* editorProject = dynamic_cast<CXmlProject*>(app.GetCurrentProject());
  ASSERT_TRUE(editorProject->SaveAs((dir_ / "editor-before.kkp").string(), false, false));
  const unsigned undoCount = undo.GetUndoCount();
  std::string designFile, designBytes;
  int listed = 0;
  kv::uitest::WhenModal([&] {
    auto* sheet = dynamic_cast<CPrintCalWSheet*>(CWnd::GetActiveWindow());
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetProject(), nullptr);
    designFile = sheet->GetProject()->GetPathName();
    designBytes = kv::test::ReadFile(designFile);
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED), 0);
    kv::uitest::Pump();
    sheet->GetPage2().OnUseAll();
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED), 0);
    kv::uitest::Pump();
    listed = manager_.GetPrintListCount();
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_EQ(PrintWithCalendarWizard(nullptr, type_), IDCANCEL);
  EXPECT_EQ(listed, 13);
  EXPECT_TRUE(shell_.opened.empty());
  ASSERT_FALSE(designFile.empty());
  EXPECT_EQ(kv::test::ReadFile(designFile), designBytes);
  EXPECT_EQ(app.GetCurrentProject(), editorProject);
  ASSERT_TRUE(editorProject->SaveAs((dir_ / "editor-after.kkp").string(), false, false));
  // The archive's entries, not their times of writing.
  const auto entries = [this](const char* name) {
    return kv::test::RunCommand("unzip -p " + kv::test::Quote(dir_ / name) + " 2>&1");
  };
  EXPECT_FALSE(entries("editor-before.kkp").empty());
  EXPECT_EQ(entries("editor-after.kkp"), entries("editor-before.kkp"));
  EXPECT_EQ(undo.GetUndoCount(), undoCount);
  EXPECT_EQ(kv::SettingsStore::Instance().GetProfileString("Settings", "pwc_last_folder", ""), photos_.string());
}

const char* const kMonthNames[12] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// The print button of page 3's preview on an installed printer: the wizard closes and every
// sheet of the calendar reaches the printer queue as a print job of its own named after the
// design, cover first, each month with its name and its grid of days below the photo.
TEST_F(PrintWizardTest, ThePreviewsPrintButtonSendsEverySheetToTheQueueAsAJobOfItsOwn) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  if (!kv::test::HaveCommand("ipptool")) GTEST_SKIP() << "ipptool is not installed (tools/setup.sh installs it)";
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  const int queueIndex = LoadPrintersAtALowResolution(kv::test::kQueue);
  ASSERT_GE(queueIndex, 0);
  int listed = 0;
  std::string printer, design;
  kv::uitest::WhenModal([&] {
    auto* sheet = dynamic_cast<CPrintCalWSheet*>(CWnd::GetActiveWindow());
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->GetProject(), nullptr);
    design = sheet->GetProject()->GetTitle();
    CPrintCalWPage3& page = ToThePrintStep(*sheet);
    page.SelectPrinter(queueIndex);
    listed = manager_.GetPrintListCount();
    if (const CPrinterObject* target = sheet->GetPrintInfo()->pPrinter) printer = target->GetPrinterName();
    ASSERT_NE(page.GetPreviewFrame(), nullptr);
    page.GetPreviewFrame()->SendMessage(WM_COMMAND, ID_PREVIEW_PRINT, 0);
  });
  const int result = PrintWithCalendarWizard(nullptr, type_);
  EXPECT_EQ(listed, 13);
  EXPECT_EQ(printer, kv::test::kQueue);
  ASSERT_EQ(result, IDOK) << (messages_.Messages().empty() ? std::string() : messages_.Texts()[0]);
  const std::string waited = queue.WaitForJob();
  ASSERT_TRUE(waited.empty()) << waited;
  const std::string done = kv::test::RunCommand(std::string("lpstat -W completed -o ") + kv::test::kQueue + " 2>&1");
  EXPECT_EQ(std::count(done.begin(), done.end(), '\n'), 13) << done;
  EXPECT_EQ(design, "Wandkalender Klassisch");
  EXPECT_EQ(kv::test::CompletedJobNames(dir_.Path()), std::vector<std::string>(13, design)) << done;
  // The scheduler keeps each job's document, in the order sent: one A4 page each, the
  // cover without a photo, then month k with photo k.
  const std::vector<fs::path> documents = kv::test::SpooledDocuments(queue.root.path);
  ASSERT_EQ(documents.size(), 13u);
  fs::create_directories(kv::uitest::ArtefactFolder());
  for (size_t k = 0; k < documents.size(); ++k) {
    const std::string info = kv::test::Tool("pdfinfo " + kv::test::Quote(documents[k]));
    EXPECT_EQ(kv::test::PdfInfoField(info, "Pages"), "1") << documents[k] << info;
    EXPECT_NE(kv::test::PdfInfoField(info, "Page size").find("(A4)"), std::string::npos) << info;
    EXPECT_EQ(kv::test::PdfInfoField(info, "Title"), design) << info;
    const fs::path stem = kv::uitest::ArtefactFolder() / ("PrintWizardQueue-" + std::to_string(k));
    kv::test::Tool("pdftoppm -r 20 -png -singlefile " + kv::test::Quote(documents[k]) + " " + kv::test::Quote(stem));
    const QImage image(QString::fromStdString(stem.string() + ".png"));
    ASSERT_FALSE(image.isNull()) << documents[k];
    // The photo frame's middle.
    const QColor middle = image.pixelColor(image.width() / 2, int(image.height() * 80.0 / 297.0));
    if (k == 0) {
      EXPECT_FALSE(Near(middle, PhotoColour(1))) << "the cover shows photo 1";
      continue;
    }
    EXPECT_TRUE(Near(middle, PhotoColour(int(k)))) << "sheet " << k << " shows " << middle.name().toStdString();
    // Below the photo the month's name and its grid of days.
    const std::string text = kv::test::Tool("pdftotext -layout " + kv::test::Quote(documents[k]) + " -");
    EXPECT_NE(text.find(kMonthNames[k - 1]), std::string::npos) << "sheet " << k << " without its month's name:\n" << text;
    for (const char* day : {"1", "14", "28"})
      EXPECT_TRUE(std::regex_search(text, std::regex(std::string("(^|\\s)") + day + "(\\s|$)")))
          << "sheet " << k << " without day " << day << ":\n" << text;
  }
  EXPECT_TRUE(messages_.Messages().empty()) << messages_.Texts()[0];
}

// A printer that cannot print to the edge: "Drucken" of the wizard first names what the
// calendar's page would lose in the printer's margin, as "Drucken" of the editor asks; on
// "Nein" the wizard stays on its print page and nothing is printed, on "Ja" the page prints.
TEST_F(PrintWizardTest, APrinterWithAMarginIsAskedAboutBeforeTheWizardPrints) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  ASSERT_TRUE(queue.scheduler.AddQueue(kv::test::kMarginQueue, kv::test::NameMargins));
  const int marginQueue = LoadPrintersAtALowResolution(kv::test::kMarginQueue);
  ASSERT_GE(marginQueue, 0);
  const fs::path job = queue.scheduler.JobOf(kv::test::kMarginQueue);
  const std::string question = kv::LoadString(kIdsObjectsInUnprintableMargin);
  const std::string asked = question.substr(0, question.find("%s"));
  messages_.QueueAnswer(kv::IDNO);
  messages_.QueueAnswer(kv::IDYES);
  std::vector<std::string> afterNo;
  bool stayed = false, printedOnNo = true;
  kv::uitest::WhenModal([&] {
    auto* sheet = dynamic_cast<CPrintCalWSheet*>(CWnd::GetActiveWindow());
    ASSERT_NE(sheet, nullptr);
    CPrintCalWPage3& page = ToThePrintStep(*sheet);
    page.SelectPrinter(marginQueue);
    // The cover alone.
    page.CheckRadioButton(int(IDC_PCW_ALL_PAGES), int(IDC_PCW_PAGE_RANGE), int(IDC_PCW_PAGE_RANGE));
    page.SetDlgItemText(int(IDC_PCW_RANGE_TEXT), "1");
    page.OnPageRange();
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0);
    kv::uitest::Pump();
    afterNo = messages_.Texts();
    stayed = sheet->GetSafeHwnd() && sheet->IsWindowVisible() && sheet->GetActivePage() == &page;
    printedOnNo = fs::exists(job);
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0);
  });
  const int result = PrintWithCalendarWizard(nullptr, type_);
  ASSERT_EQ(afterNo.size(), 1u) << (afterNo.empty() ? std::string("no question") : afterNo.back());
  EXPECT_EQ(afterNo[0].rfind(asked + "- ", 0), 0u) << afterNo[0];
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(printedOnNo);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(messages_.Texts().size(), 2u);
  EXPECT_TRUE(kv::test::WaitForWholePdf(job)) << kv::test::ReadFile(queue.root.path / "log/error_log");
  EXPECT_EQ(kv::test::PdfInfoField(kv::test::Tool("pdfinfo " + kv::test::Quote(job)), "Pages"), "1");
}

}  // namespace
