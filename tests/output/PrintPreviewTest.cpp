// The print preview as a host dialog embeds it: the frame with its toolbar, zoom box,
// rulers and status bar, the view that centres the rendered printer page on grey and
// draws the printable area, and the page and side navigation of the document. The
// pictures of the frame are kept for people to look at.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <memory>

#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"
#include "output/print/CardPrinting.h"
#include "output/print/KVPreviewView.h"
#include "output/print/PrintPreviewDocument.h"
#include "output/print/PrintPreviewWndFrame.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawRect.h"
#include "platform/MessageBox.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/PaintTarget.h"
#include "platform/ui/Button.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/UiTest.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/output/CardTestSupport.h"
#include "tests/output/PrintTestSupport.h"
#include "tests/output/PrivateScheduler.h"
#include "ui/XMLRulerWnd.h"

namespace {

constexpr COLORREF kPreviewCardColor = RGB(30, 90, 200);
constexpr COLORREF kPreviewMarkColor = RGB(230, 40, 30);

// A printer whose paper has unprintable margins: 5 mm left, top and bottom, 10 mm right,
// at 127 dots per inch (half a pixel per tenth of a millimetre).
class MarginDevice : public kv::MemoryTarget {
 public:
  MarginDevice() : kv::MemoryTarget(127, 127) {}
  int GetDeviceCaps(int index) const override {
    switch (index) {
      case PHYSICALOFFSETX:
      case PHYSICALOFFSETY: return 25;
      case HORZRES: return SizePx().cx - 25 - 50;
      case VERTRES: return SizePx().cy - 25 - 25;
      default: return kv::MemoryTarget::GetDeviceCaps(index);
    }
  }
};

class MarginPdfTarget : public CPrinterPDF {
 public:
  MarginPdfTarget() {
    dc_.AttachTarget(std::make_unique<MarginDevice>());
    page_.CreateBitmap(1050, 1485);
    dc_.SelectObject(&page_);
  }
  CDC* GetDC() override { return &dc_; }

 private:
  CDC dc_;
  CBitmap page_;
};

// Card printing for an occasion nobody takes part in.
class NobodyComes : public CCardPrinting {
 public:
  using CCardPrinting::CCardPrinting;
  const ParticipantList* LoadParticipants() override { return &nobody_; }

 private:
  ParticipantList nobody_;
};

// The dialog around the preview: notes the print command and the full-view request.
class PreviewHost : public CWnd {
 public:
  int fullViewRequests = 0;
  int printRequests = 0;
  LPARAM printFrom = 0;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == kPreviewFullViewMsg) {
      ++fullViewRequests;
      *result = 0;
      return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
      ++printRequests;
      printFrom = lParam;
      *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

class PrintPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_.SetJobParts(std::make_unique<CCardPrinting>(manager_));
    ASSERT_TRUE(pdf_.Initialize(""));
    kv::test::BusinessCards(paper_);
    UseProject(project_);
    job_.pPageType = &paper_;
    job_.nFirst = 1;
    job_.nLast = 10;
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "Drucken", WS_POPUP | WS_VISIBLE, CRect(0, 0, 482, 520), nullptr, 0));
    ASSERT_TRUE(ok_.Create("Drucken", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(380, 470, 470, 500), &host_, IDOK));
    frame_ = EmbedPrintPreview(&host_, CRect(18, 48, 464, 408), &jobRef_, &targetRef_);
    ASSERT_NE(frame_, nullptr);
    document_ = frame_->GetPreviewDocument();
    view_ = frame_->GetPreviewView();
    ASSERT_NE(document_, nullptr);
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override { host_.DestroyWindow(); }

  void UseProject(CXmlProject& project) {
    CXmlPage* page = project.GetPage(0);
    for (int i = 0; i < page->GetSheetCount(); ++i) page->GetSheet(i)->SetBackgroundColor(kPreviewCardColor);
    job_.pSheet = page;
  }
  void Command(UINT id) { frame_->SendMessage(WM_COMMAND, id, 0); }
  // Chooses an entry of the zoom box as the user does.
  void ChooseZoom(const std::string& text) {
    CComboBox& zoom = frame_->GetToolBar().GetZoomBox();
    const int index = zoom.FindStringExact(-1, text);
    ASSERT_GE(index, 0) << text;
    zoom.SetCurSel(index);
    frame_->GetToolBar().SendMessage(WM_COMMAND, MAKEWPARAM(ID_PREVIEW_ZOOMBOX, CBN_SELCHANGE), LPARAM(zoom.GetSafeHwnd()));
  }
  CRect ViewRectInFrame() const {
    CRect rect;
    view_->GetWindowRect(&rect);
    frame_->ScreenToClient(&rect);
    return rect;
  }
  int ScreenDpi() const {
    CClientDC dc(view_);
    return dc.GetDeviceCaps(LOGPIXELSX);
  }
  void Keep(const std::string& name) {
    kv::uitest::Pump();
    kv::uitest::SavePng(kv::uitest::Grab(&host_), kv::uitest::ArtefactFolder() / name);
  }

  kv::MessageRecorder messages_;
  CPrintManager manager_;
  kv::test::SizedCategory category_{CSize(850, 540), false};
  CXmlProject project_{&category_};
  CPrinterPageType paper_;
  CPrinterPDF pdf_;
  _tPRINT_INFO job_;
  _tPRINT_INFO* jobRef_ = &job_;
  CPrinterObject* targetRef_ = &pdf_;
  PreviewHost host_;
  CButton ok_;
  CPrintPreviewWndFrame* frame_ = nullptr;
  CPrintPreviewDocument* document_ = nullptr;
  CKVPreviewView* view_ = nullptr;
};

TEST_F(PrintPreviewTest, EmbeddedFrameShowsThePaperCentredAtTheBestViewWithItsToolbar) {
  // The toolbar as the host finds it.
  CPreviewToolBar& bar = frame_->GetToolBar();
  const UINT buttons[] = {ID_PREVIEW_PRINT, ID_PREVIEW_PRINTAREA, ID_PREVIEW_RULER, 0, 0, 0, ID_PREVIEW_FIRST,
                          ID_PREVIEW_PREV, ID_PREVIEW_NEXT, ID_PREVIEW_LAST, 0, ID_PREVIEW_SIDE, ID_PREVIEW_FULLVIEW};
  ASSERT_EQ(bar.GetButtonCount(), int(std::size(buttons)));
  for (int i = 0; i < bar.GetButtonCount(); ++i) EXPECT_EQ(bar.GetItemID(i), buttons[i]) << i;
  EXPECT_EQ(bar.GetButtonText(12), "Vollbild-Anzeige");
  CComboBox& zoom = bar.GetZoomBox();
  std::vector<std::string> entries;
  for (int i = 0; i < zoom.GetCount(); ++i) entries.push_back(zoom.GetLBText(i));
  EXPECT_EQ(entries, (std::vector<std::string>{"Beste Ansicht", "Aktuelle Ansicht", "10%", "20%", "30%", "40%", "50%",
                                               "60%", "70%", "80%", "90%", "100%", "150%", "200%", "250%", "300%",
                                               "450%", "500%"}));
  EXPECT_EQ(zoom.GetItemData(0), 65522u);
  EXPECT_EQ(zoom.GetItemData(1), 65523u);
  EXPECT_EQ(zoom.GetItemData(17), 500u);
  EXPECT_EQ(zoom.GetCurSel(), 0);

  // The best view: the whole paper within the view, 25 and 20 pixels kept free at least.
  document_->Refresh();
  const CSize bitmap = document_->GetBitmapSize();
  CRect client;
  view_->GetClientRect(&client);
  const int dpi = ScreenDpi();
  const double f = std::min(double(client.Width() - 50) / MulDiv(2100, dpi, 254),
                            double(client.Height() - 40) / MulDiv(2970, dpi, 254));
  EXPECT_EQ(document_->GetZoom(), MulDiv(int(f * 100), dpi, 254));
  EXPECT_LE(bitmap.cy, client.Height() - 40);
  EXPECT_EQ(bitmap.cx, MulDiv(document_->GetZoom(), 2100, 100));
  const CRect margins = view_->GetMargins();
  EXPECT_EQ(margins.left, (client.Width() - bitmap.cx) / 2);
  EXPECT_EQ(margins.top, (client.Height() - bitmap.cy) / 2);

  // Grey around the paper, the cards on it.
  kv::uitest::Pump();
  const kv::uitest::Picture picture = kv::uitest::Grab(view_);
  ASSERT_TRUE(picture.Valid());
  EXPECT_EQ(picture.At(2, 2), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(picture.At(margins.left + 1, margins.top + 1), RGB(255, 255, 255));
  const int cardX = margins.left + MulDiv(100 + 425, bitmap.cx, 2100);
  const int cardY = margins.top + MulDiv(95 + 270, bitmap.cy, 2970);
  EXPECT_EQ(picture.At(cardX, cardY), kPreviewCardColor);
  Keep("PrintPreviewFrame.png");
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(PrintPreviewTest, ZoomBoxChoosesTheRealSizeOrAStretchedPage) {
  const int dpi = ScreenDpi();
  ChooseZoom("Aktuelle Ansicht");
  EXPECT_EQ(document_->GetZoom(), MulDiv(100, dpi, 254));  // 38 on a 96-pixel-per-inch screen
  EXPECT_EQ(document_->GetBitmapSize().cx, MulDiv(document_->GetZoom(), 2100, 100));
  EXPECT_EQ(view_->GetViewZoom(), 100);

  // Above 100 the page is rendered at one pixel per tenth of a millimetre and stretched.
  ChooseZoom("500%");
  EXPECT_EQ(document_->GetZoom(), MulDiv(500, dpi, 254));  // 189 on such a screen
  EXPECT_EQ(document_->GetBitmapSize(), CSize(2100, 2970));
  EXPECT_EQ(view_->GetViewZoom(), document_->GetZoom());
  // Far larger than the window: 25 and 20 pixels beside the paper, and it scrolls.
  EXPECT_EQ(view_->GetMargins(), CRect(25, 20, 25, 20));
  EXPECT_GT(view_->GetScrollLimit(SB_VERT), 0);

  // Codes that give no zoom change nothing.
  const int before = document_->GetZoom();
  EXPECT_EQ(frame_->SendMessage(kPreviewZoomMsg, 1, 0), -1);
  EXPECT_EQ(frame_->SendMessage(kPreviewZoomMsg, 1, 1), -1);  // 1 % is no pixel per 100 tenths
  EXPECT_EQ(document_->GetZoom(), before);
}

TEST_F(PrintPreviewTest, PageButtonsFollowThePageCountAndShowThePageAsked) {
  CPreviewToolBar& bar = frame_->GetToolBar();
  const auto enabled = [&](std::initializer_list<UINT> ids) {
    bar.UpdateButtons(view_);
    std::vector<bool> states;
    for (UINT id : ids) states.push_back(bar.IsButtonEnabled(id));
    return states;
  };
  const std::initializer_list<UINT> pages = {ID_PREVIEW_FIRST, ID_PREVIEW_PREV, ID_PREVIEW_NEXT, ID_PREVIEW_LAST};
  // One printer page: nowhere to go.
  EXPECT_EQ(document_->GetPageCount(), 1);
  EXPECT_EQ(enabled(pages), (std::vector<bool>{false, false, false, false}));

  // Numbered cards fill consecutive printer pages from the first position on.
  project_.GetPage(0)->GetSheet(0)->AddObject(std::make_unique<CDrawCounter>(CRect(100, 100, 300, 200)), false);
  struct Case {
    int first, cards, pages;
  };
  for (const Case& c : {Case{3, 5, 1}, Case{8, 5, 2}, Case{1, 25, 3}}) {
    job_.nFirst = c.first;
    job_.nLast = c.first + c.cards - 1;
    EXPECT_EQ(document_->GetPageCount(), c.pages) << c.first << " " << c.cards;
  }
  EXPECT_EQ(enabled(pages), (std::vector<bool>{false, false, true, true}));
  Command(ID_PREVIEW_NEXT);
  EXPECT_EQ(document_->GetPage(), 1);
  EXPECT_EQ(frame_->GetStatusBar().GetPaneText(1), "Seite 2 / 3");
  EXPECT_EQ(enabled(pages), (std::vector<bool>{true, true, true, true}));
  Command(ID_PREVIEW_LAST);
  EXPECT_EQ(frame_->GetStatusBar().GetPaneText(1), "Seite 3 / 3");
  EXPECT_EQ(enabled(pages), (std::vector<bool>{true, true, false, false}));
  // The page asked for shows also when there is no such page to go to.
  document_->SetPage(7);
  EXPECT_EQ(document_->GetPage(), 2);
  Command(ID_PREVIEW_FIRST);
  EXPECT_EQ(document_->GetPage(), 0);
  EXPECT_EQ(frame_->GetStatusBar().GetPaneText(1), "Seite 1 / 3");

  // Serial print: one page without an occasion, none when nobody takes part, and then
  // the buttons change nothing.
  job_.dwFlags = kPrintJobSerial;
  EXPECT_EQ(document_->GetPageCount(), 1);
  manager_.SetJobParts(std::make_unique<NobodyComes>(manager_));
  EXPECT_EQ(document_->GetPageCount(), 0);
  EXPECT_EQ(enabled(pages), (std::vector<bool>{false, false, false, false}));
  Command(ID_PREVIEW_LAST);
  EXPECT_EQ(document_->GetPage(), 0);
  EXPECT_EQ(frame_->GetStatusBar().GetPaneText(1), "Seite 0 / 0");
}

TEST_F(PrintPreviewTest, FrontBackButtonNeedsTwoSidesAndIsCheckedOnTheBack) {
  CPreviewToolBar& bar = frame_->GetToolBar();
  bar.UpdateButtons(view_);
  EXPECT_FALSE(bar.IsButtonEnabled(ID_PREVIEW_SIDE));
  Command(ID_PREVIEW_SIDE);
  EXPECT_EQ(document_->GetSide(), 0);

  kv::test::SizedCategory twoSided{CSize(850, 540), true};
  CXmlProject project{&twoSided};
  UseProject(project);
  auto mark = std::make_unique<CDrawRect>(CRect(0, 0, 300, 200));
  mark->SetFill(true);
  mark->SetFillColor(kPreviewMarkColor);
  project.GetPage(0)->GetSheet(1)->AddObject(std::move(mark), false);
  frame_->RefreshPreview();
  bar.UpdateButtons(view_);
  EXPECT_TRUE(bar.IsButtonEnabled(ID_PREVIEW_SIDE));
  EXPECT_FALSE(bar.IsButtonChecked(ID_PREVIEW_SIDE));
  Command(ID_PREVIEW_SIDE);
  EXPECT_EQ(document_->GetSide(), 1);
  EXPECT_TRUE(bar.IsButtonChecked(ID_PREVIEW_SIDE));
  // The back's mark in the first card's top-left corner.
  const CSize bitmap = document_->GetBitmapSize();
  CDC* page = document_->GetBitmapDC();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPixel(MulDiv(100 + 40, bitmap.cx, 2100), MulDiv(95 + 40, bitmap.cy, 2970)), kPreviewMarkColor);
  Command(ID_PREVIEW_SIDE);
  EXPECT_EQ(document_->GetSide(), 0);
  job_.pSheet = project_.GetPage(0);
}

TEST_F(PrintPreviewTest, RulersTakeAStripAboveAndBesideTheViewAndGiveItBack) {
  const CRect without = ViewRectInFrame();
  CPreviewRulerWnd* horizontal = frame_->GetRuler(false);
  CPreviewRulerWnd* vertical = frame_->GetRuler(true);
  ASSERT_NE(horizontal, nullptr);
  ASSERT_NE(vertical, nullptr);
  EXPECT_FALSE(horizontal->IsWindowVisible());
  Command(ID_PREVIEW_RULER);
  EXPECT_TRUE(document_->IsShowRulers());
  EXPECT_TRUE(horizontal->IsWindowVisible());
  EXPECT_TRUE(vertical->IsWindowVisible());
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  const CRect with = ViewRectInFrame();
  EXPECT_EQ(with, CRect(without.left + cx, without.top + cy, without.right, without.bottom));
  // The rulers count from the paper's edge in the view's pixels per tenth of a millimetre.
  document_->Refresh();
  EXPECT_EQ(horizontal->GetZeroPosition(), view_->GetMargins().left);
  EXPECT_EQ(vertical->GetZeroPosition(), view_->GetMargins().top);
  EXPECT_DOUBLE_EQ(horizontal->GetUnitScale(), document_->GetZoom() / 100.0);
  EXPECT_EQ(horizontal->GetTickStep(), std::max(1, int(25 / (document_->GetZoom() / 100.0))));
  kv::uitest::MouseMove(kv::uitest::ToScreen(view_, CPoint(120, 90)));
  kv::uitest::Pump();
  EXPECT_EQ(horizontal->GetMarker(), 120);
  EXPECT_EQ(vertical->GetMarker(), 90);
  EXPECT_NE(frame_->GetStatusBar().GetPaneText(2).find(" mm"), std::string::npos);
  Keep("PrintPreviewRulers.png");

  Command(ID_PREVIEW_RULER);
  EXPECT_FALSE(horizontal->IsWindowVisible());
  EXPECT_EQ(ViewRectInFrame(), without);
}

// A printer whose driver names 5 mm on every side of an A4 sheet (14.17 points).
void NameFiveMillimetres(std::string& ppd) {
  kv::test::ReplaceDescriptionLine(ppd, "*ImageableArea A4/A4:", "*ImageableArea A4/A4: \"14.17 14.17 580.83 827.83\"");
  kv::test::ReplaceDescriptionLine(ppd, "*HWMargins:", "*HWMargins: 14.17 14.17 14.17 14.17");
}

// The overlay names the margins the printer's driver names, in millimetres on all four
// sides alike, and not what whole device pixels at its resolution come to.
TEST_F(PrintPreviewTest, PrintAreaNamesThePrintersOwnMarginsInMillimetres) {
  if (!kv::test::HaveScheduler()) GTEST_SKIP() << kv::test::kNoSchedulerReason;
  kv::test::TestQueue queue;
  ASSERT_TRUE(queue.failure.empty()) << queue.failure;
  constexpr char kFiveMillimetres[] = "KvTestFuenfMm";
  ASSERT_TRUE(queue.scheduler.AddQueue(kFiveMillimetres, NameFiveMillimetres));
  ASSERT_EQ(manager_.LoadPrinters(true), 0);
  CPrinterObject* printer = nullptr;
  for (int i = 0; i < manager_.GetPrinterList().GetCount(); ++i)
    if (manager_.GetPrinterList().GetAt(i)->GetPrinterName() == kFiveMillimetres) printer = manager_.GetPrinterList().GetAt(i);
  ASSERT_NE(printer, nullptr);
  ASSERT_TRUE(CreatePrinterDC(printer, &job_));
  targetRef_ = printer;
  document_->Refresh();
  const std::string five = std::string("5") + std::localeconv()->decimal_point + "00";
  EXPECT_EQ(view_->MarginLabels(), (std::array<std::string, 4>{five + " mm", five + "\nmm", five + " mm", five + "\nmm"}));
  job_.pPrinter = nullptr;
  targetRef_ = &pdf_;
}

TEST_F(PrintPreviewTest, PrintAreaShowsThePrintersMarginsOnThePaper) {
  MarginPdfTarget printer;
  job_.pPrinter = &printer;
  targetRef_ = &printer;
  document_->Refresh();
  EXPECT_FLOAT_EQ(document_->GetMarginLeft(), 5.0f);
  EXPECT_FLOAT_EQ(document_->GetMarginTop(), 5.0f);
  EXPECT_FLOAT_EQ(document_->GetMarginRight(), 10.0f);
  EXPECT_FLOAT_EQ(document_->GetMarginBottom(), 5.0f);
  const int zoom = document_->GetZoom();
  EXPECT_EQ(document_->GetPrintableRect(),
            CRect(MulDiv(zoom, 50, 100), MulDiv(zoom, 50, 100), MulDiv(zoom, 2000, 100), MulDiv(zoom, 2920, 100)));

  // The overlay's dotted lines run across the whole view at the printable edges.
  CPreviewToolBar& bar = frame_->GetToolBar();
  kv::uitest::Pump();
  const kv::uitest::Picture before = kv::uitest::Grab(view_);
  Command(ID_PREVIEW_PRINTAREA);
  EXPECT_TRUE(document_->IsShowPrintArea());
  EXPECT_TRUE(bar.IsButtonChecked(ID_PREVIEW_PRINTAREA));
  kv::uitest::Pump();
  const kv::uitest::Picture after = kv::uitest::Grab(view_);
  ASSERT_TRUE(after.Valid());
  const int lineX = view_->GetMargins().left + document_->GetPrintableRect().left;
  int changed = 0;
  for (int y = 0; y < 10; ++y) changed += after.At(lineX, y) != before.At(lineX, y);
  EXPECT_GE(changed, 3);  // dotted, in the grey above the paper
  EXPECT_EQ(after.At(lineX + 3, 5), before.At(lineX + 3, 5));
  Keep("PrintPreviewPrintArea.png");
  Command(ID_PREVIEW_PRINTAREA);
  EXPECT_FALSE(document_->IsShowPrintArea());
  job_.pPrinter = nullptr;
  targetRef_ = &pdf_;
  document_->FreeBitmap();
}

TEST_F(PrintPreviewTest, PaperTurnedForLandscapeAndGreyForTheGreyscaleJob) {
  paper_.m_strOrientation = "Quer";
  paper_.m_nRows = paper_.m_nColumns = 1;
  job_.dwFlags = kPrintJobGrayscale;
  job_.nLast = 1;
  document_->SetZoom(10);
  ASSERT_TRUE(document_->RenderPage());
  EXPECT_EQ(document_->GetPaperSize(), CSize(2970, 2100));
  EXPECT_EQ(document_->GetBitmapSize(), CSize(297, 210));
  CDC* page = document_->GetBitmapDC();
  const COLORREF card = page->GetPixel(10 + 42, 10 + 27);
  EXPECT_NE(card, RGB(255, 255, 255));
  EXPECT_EQ(GetRValue(card), GetGValue(card));
  EXPECT_EQ(GetGValue(card), GetBValue(card));
}

TEST_F(PrintPreviewTest, MirrorAndTurnFlipThePictureOnly) {
  // One card on A6 with a mark in its top-left corner.
  paper_.m_strPaperFormat = "A6";
  paper_.m_nRows = paper_.m_nColumns = 1;
  paper_.m_fLeftMargin = 0.5f;
  paper_.m_fTopMargin = 0.95f;
  job_.nLast = 1;
  auto mark = std::make_unique<CDrawRect>(CRect(0, 0, 300, 200));
  mark->SetFill(true);
  mark->SetFillColor(kPreviewMarkColor);
  project_.GetPage(0)->GetSheet(0)->AddObject(std::move(mark), false);
  struct Case {
    uint32_t flags;
    bool right, bottom;
  };
  for (const Case& c : {Case{0, false, false}, Case{kPrintJobMirror, true, false}, Case{kPrintJobTurn, true, true},
                        Case{kPrintJobMirror | kPrintJobTurn, false, true}}) {
    SCOPED_TRACE(c.flags);
    job_.dwFlags = c.flags;
    frame_->SendMessage(kPreviewZoomMsg, 1, kPreviewZoomBest);
    kv::uitest::Pump();
    const kv::uitest::Picture shown = kv::uitest::GrabPixels(view_);
    const CRect margins = view_->GetMargins();
    const CSize bitmap = document_->GetBitmapSize();
    // Where the card's marked corner shows: the paper is flipped as a whole.
    const auto at = [&](int x, int y, bool flipX, bool flipY) {
      const int px = flipX ? 1050 - x : x, py = flipY ? 1480 - y : y;
      return shown.At(margins.left + MulDiv(px, bitmap.cx, 1050), margins.top + MulDiv(py, bitmap.cy, 1480));
    };
    EXPECT_EQ(at(50 + 40, 95 + 40, c.right, c.bottom), kPreviewMarkColor);
    EXPECT_EQ(at(50 + 850 - 40, 95 + 540 - 40, c.right, c.bottom), kPreviewCardColor);
  }
}

TEST_F(PrintPreviewTest, PrintAndFullViewButtonsAskTheHost) {
  CPreviewToolBar& bar = frame_->GetToolBar();
  const auto press = [&](UINT id) {
    CRect rect;
    bar.GetItemRect(bar.CommandToIndex(id), &rect);
    kv::uitest::Click(&bar, rect.CenterPoint());
    kv::uitest::Pump();
  };
  press(ID_PREVIEW_FULLVIEW);
  EXPECT_EQ(host_.fullViewRequests, 1);
  press(ID_PREVIEW_PRINT);
  EXPECT_EQ(host_.printRequests, 1);
  EXPECT_EQ(HWND(host_.printFrom), ok_.GetSafeHwnd());
  // The host moves the preview to its other tab's rectangle and asks for the best view.
  frame_->MoveWindow(18, 48, 446, 452);
  EXPECT_EQ(frame_->SendMessage(kPreviewZoomMsg, 1, kPreviewZoomBest), 0);
  EXPECT_EQ(ViewRectInFrame().Height(), 452 - bar.GetBarHeight() - frame_->GetStatusBar().GetBarHeight());
  Keep("PrintPreviewTall.png");
}

TEST_F(PrintPreviewTest, WithoutATargetTheUserIsToldAndTheViewStaysGrey) {
  targetRef_ = nullptr;
  frame_->RefreshPreview();
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_NE(messages_.Messages()[0].text.find("Papierformat"), std::string::npos);
  EXPECT_EQ(document_->GetBitmapDC(), nullptr);
  kv::uitest::Pump();
  const kv::uitest::Picture shown = kv::uitest::Grab(view_);
  EXPECT_EQ(shown.At(shown.width / 2, shown.height / 2), GetSysColor(COLOR_BTNSHADOW));
}

}  // namespace
