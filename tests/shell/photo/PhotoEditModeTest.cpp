// Picture editing in the main window made from the shipped skin: a photo of a card is
// taken into the photo editor, brightened with our effect plug-in, committed, and put
// back into the card as one undo step that survives saving.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>

#include "albums/ImageItems.h"
#include "document/XmlSheet.h"
#include "foundation/EffMgr.h"
#include "foundation/Log.h"
#include "foundation/PictureBlocks.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/PictureOperation.h"
#include "photo/EffTools.h"
#include "photo/PhotoEditHost.h"
#include "photo/PictureProject.h"
#include "photo/PictureView.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/CmdUI.h"
#include "shell/app/CommandButtons.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/CategWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/panes/ResourceAlbumImport.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "shell/photo/PictureEffWnd.h"
#include "shell/photo/PictureOpHistoryDlg.h"
#include "tests/shell/support/MainWndFixture.h"
#include "tests/support/TestPaths.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLSliderWnd.h"
#include "ui/XMLToolbar.h"

namespace {
namespace fs = std::filesystem;

int Brightness(const CPictureInfo* picture) {
  if (!picture) return -1;
  const COLORREF c = picture->GetPixel(CPoint(picture->GetWidth() / 2, std::abs(picture->GetHeight()) / 2));
  return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

class PhotoEditModeTest : public kv::test::MainWndFixture {
 protected:
  void SetUp() override {
    MainWndFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    LoadPicturePlugins();
    effects_.LoadPlugins(kv::test::BinDir());
  }
  void TearDown() override {
    reopened_.reset();
    MainWndFixture::TearDown();
  }
  CEditPictureGroupWnd* Pane() const { return dynamic_cast<CEditPictureGroupWnd*>(main_->GetEditPictureGroupWnd()); }
  static CTemplatesView* View() { return CEditTplProjGroupWnd::GetCurrent()->GetTemplatesView(); }

  // Chooses the effect in the effect list of picture editing; false when it is not listed.
  bool ChooseEffect(const std::string& name) {
    CCategWnd* list = Pane() ? Pane()->GetCategWnd() : nullptr;
    CXMLListCtrl* effects = list ? list->GetTypeListBox() : nullptr;
    if (!effects) return false;
    for (int i = 0; i < effects->GetItemCount(); ++i)
      if (effects->GetItemText(i, 0) == name) {
        effects->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        kv::PumpUiEvents();
        return true;
      }
    return false;
  }
  CEffect* PendingEffect() const {
    auto* operation = Pane() ? dynamic_cast<CPictureOperationEffect*>(Pane()->GetCurrentOperation()) : nullptr;
    return operation ? operation->GetEffect() : nullptr;
  }
  static void Click(CWnd* wnd) {
    wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    wnd->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    kv::PumpUiEvents();
  }

  // The project saved under `name` in the test's folder and read again: its photo with
  // operations, null when there is none.
  CDrawPicture* SavedAndReopened(const std::string& name) {
    const fs::path saved = dir_ / name;
    if (!Current()->SaveAs(saved.string(), false, false)) return nullptr;
    reopened_ = CPavrinoApp::LoadProjectFile(saved.string());
    if (!reopened_) return nullptr;
    for (const auto& object : reopened_->GetCurrentSheet()->GetObjectList())
      if (auto* p = dynamic_cast<CDrawPicture*>(object.get()); p && !p->GetOperations().empty()) return p;
    return nullptr;
  }

  CEffMgr effects_;
  std::unique_ptr<CXmlProject> reopened_;
};

TEST_F(PhotoEditModeTest, ABrightenedPhotoGoesBackAsOneUndoStepAndSurvivesSaving) {
  kv::MessageRecorder messages;
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  const int unedited = Brightness(picture->GetDisplayedImage());

  // Nothing selected: the message, no mode change.
  View()->DeselectAll(true);
  Command(2031);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "Kein Foto gewählt! Bitte wählen Sie zuvor ein Foto aus.");
  messages.Clear();

  View()->SelectDrawObj(picture, false);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  CEditPictureGroupWnd* pane = Pane();
  ASSERT_NE(pane, nullptr);
  CPictureProject* photo = app_.GetPictureProject();
  ASSERT_NE(photo, nullptr);
  ASSERT_NE(pane->GetPictureView(), nullptr);
  EXPECT_GE(pane->GetPictureView()->GetZoom(), 10);

  // "Helligkeit" chosen in the effect list, the slider moved: the preview is brighter.
  CCategWnd* list = pane->GetCategWnd();
  ASSERT_NE(list, nullptr);
  CXMLListCtrl* effects = list->GetTypeListBox();
  int row = -1;
  for (int i = 0; i < effects->GetItemCount(); ++i)
    if (effects->GetItemText(i, 0) == "Helligkeit") row = i;
  ASSERT_GE(row, 0) << "no effects listed";
  effects->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  kv::PumpUiEvents();
  CXMLSliderWnd* slider = pane->GetStrengthSlider();
  ASSERT_NE(slider, nullptr);
  main_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 60), LPARAM(slider->GetSafeHwnd()));
  kv::PumpUiEvents();
  EXPECT_EQ(pane->GetEffectStrength(), 60);
  const int preview = Brightness(photo->GetCurrentPicture());
  EXPECT_GT(preview, unedited + 30);

  // "Übernehmen": the history lists both steps.
  list->SendMessage(WM_COMMAND, MAKEWPARAM(CCategWnd::kCmdApplyEffect, BN_CLICKED), 0);
  kv::PumpUiEvents();
  EXPECT_TRUE(pane->IsCommitted());
  ASSERT_EQ(photo->GetOperations().size(), 2u);
  ASSERT_NE(pane->GetHistoryDlg(), nullptr);
  CHistoryListBox& steps = pane->GetHistoryDlg()->GetList();
  ASSERT_EQ(steps.GetCount(), 2);
  EXPECT_EQ(CHistoryListBox::OperationName(*static_cast<CPictureOperation*>(steps.GetItemDataPtr(1))), "Helligkeit");
  EXPECT_EQ(steps.GetCurSel(), 1);
  // A step chosen in the history brings its picture back, the last one the brighter.
  for (int step : {0, 1}) {
    steps.SetCurSel(step);
    pane->GetHistoryDlg()->OnSelChangeList();
    EXPECT_EQ(photo->GetCurrentStep(), step);
    EXPECT_NEAR(Brightness(photo->GetCurrentPicture()), step == 0 ? unedited : preview, 6) << step;
  }

  // Back: Cancel stays, Yes puts the photo back.
  messages.QueueAnswer(IDCANCEL);
  Command(CMainWnd::kNavProject);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0],
            "Das Bild wurde verändert. Soll es das in Ihrer geöffneten Vorlage enthaltene Bild ersetzen?");
  messages.QueueAnswer(IDYES);
  Command(CMainWnd::kNavProject);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  EXPECT_TRUE(Current()->IsModified());
  ASSERT_EQ(picture->GetOperations().size(), 1u);
  EXPECT_EQ(picture->GetOperations()[0]->GetName(), "Helligkeit");
  // Nothing of the editor stays behind: no project, no full photo with the operations.
  EXPECT_EQ(app_.GetPictureProject(), nullptr);
  EXPECT_EQ(picture->GetOperations()[0]->GetPicture(), nullptr);
  // Applied once: as bright as the preview was, not brighter.
  const int edited = Brightness(picture->GetDisplayedImage());
  EXPECT_NEAR(edited, preview, 6);

  // One undo step.
  Command(2004);
  EXPECT_TRUE(picture->GetOperations().empty());
  EXPECT_NEAR(Brightness(picture->GetDisplayedImage()), unedited, 6);
  Command(2005);
  ASSERT_EQ(picture->GetOperations().size(), 1u);

  // Entering again starts from what the card shows; leaving without a commit asks nothing.
  messages.Clear();
  View()->SelectDrawObj(picture, false);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  photo = app_.GetPictureProject();
  ASSERT_EQ(photo->GetOperations().size(), 2u);
  EXPECT_EQ(photo->GetCurrentStep(), 1);
  EXPECT_GT(Brightness(photo->GetOriginalPicture()), unedited + 30);
  Command(2031);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  EXPECT_TRUE(messages.Texts().empty());

  // Saved and read again, the card shows the brightened photo.
  CDrawPicture* again = SavedAndReopened("Foto-Karte.kdp");
  ASSERT_NE(again, nullptr);
  EXPECT_NEAR(Brightness(again->GetDisplayedImage()), edited, 6);
}

// How far the pixel leans to red rather than blue.
int Redness(const CPictureInfo* picture, CPoint at) {
  if (!picture) return -1000;
  const COLORREF c = picture->GetPixel(at);
  return int(GetRValue(c)) - int(GetBValue(c));
}

// Pencil strokes are a step of the photo's history: an effect chosen after them works on
// the painted photo, and leaving puts them on the card as one undo step that is saved.
TEST_F(PhotoEditModeTest, PaintedStrokesGoOntoTheCardAsOneUndoStepAndAreSaved) {
  kv::MessageRecorder messages;
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  const CPoint middle(200, 150);
  const int unedited = Redness(picture->GetDisplayedImage(), middle);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  CEditPictureGroupWnd* pane = Pane();
  CPictureProject* photo = app_.GetPictureProject();
  ASSERT_NE(photo, nullptr);
  CPictureView* view = pane->GetPictureView();
  ASSERT_NE(view, nullptr);
  // A blue line across the middle of the (reddish) photo.
  auto paintLine = [&] {
    SetEffPaintColor(RGB(0, 0, 255));
    Command(5514);
    CEffTool* pencil = FindEffTool(CEffTool::kPencil);
    pencil->OnLButtonDown(view, MK_LBUTTON, view->PictureToView(CPoint(0, 150)));
    for (int x = 0; x < 400; x += 4) pencil->OnMouseMove(view, MK_LBUTTON, view->PictureToView(CPoint(x, 150)));
    pencil->OnLButtonUp(view, 0, view->PictureToView(CPoint(399, 150)));
    SetEffPaintColor(0);
  };
  paintLine();
  EXPECT_LT(Redness(photo->GetCurrentPicture(), middle), unedited - 30);

  // The effect's strength moved now previews on the painted photo; "Übernehmen" records
  // the effect after the strokes.
  ASSERT_TRUE(ChooseEffect("Helligkeit"));
  main_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 20), LPARAM(pane->GetStrengthSlider()->GetSafeHwnd()));
  kv::PumpUiEvents();
  EXPECT_LT(Redness(photo->GetCurrentPicture(), middle), unedited - 30) << "the preview dropped the stroke";
  ASSERT_EQ(photo->GetOperations().size(), 2u);
  EXPECT_EQ(photo->GetOperationAt(1)->GetName(), "Stift");
  ASSERT_EQ(pane->GetHistoryDlg()->GetList().GetCount(), 2);
  Pane()->GetCategWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(CCategWnd::kCmdApplyEffect, BN_CLICKED), 0);
  kv::PumpUiEvents();
  ASSERT_EQ(photo->GetOperations().size(), 3u);
  EXPECT_EQ(photo->GetOperationAt(2)->GetName(), "Helligkeit");

  messages.QueueAnswer(IDYES);
  Command(CMainWnd::kNavProject);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  ASSERT_EQ(picture->GetOperations().size(), 2u);
  EXPECT_LT(Redness(picture->GetDisplayedImage(), middle), unedited - 30) << "the card lost the stroke";
  Command(2004);
  EXPECT_TRUE(picture->GetOperations().empty());
  EXPECT_NEAR(Redness(picture->GetDisplayedImage(), middle), unedited, 3);
  Command(2005);

  // Painted and left without "Übernehmen": asked, and on Yes on the card too.
  View()->SelectDrawObj(picture, false);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  view = Pane()->GetPictureView();
  paintLine();
  messages.Clear();
  messages.QueueAnswer(IDYES);
  Command(CMainWnd::kNavProject);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  EXPECT_EQ(messages.Texts().size(), 1u);
  ASSERT_EQ(picture->GetOperations().size(), 3u);

  // Saved and read again, the card shows the strokes.
  CDrawPicture* again = SavedAndReopened("Gemalte-Karte.kdp");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->GetOperations().size(), 3u);
  EXPECT_EQ(again->GetOperations()[0]->GetTypeName(), "paint");
  EXPECT_LT(Redness(again->GetDisplayedImage(), middle), unedited - 30);
}

// A double click on a photo (the drawing tools call the object's properties) opens it in
// picture editing, as "Foto-Effekte" does; its way back leads to project editing.
TEST_F(PhotoEditModeTest, ADoubleClickOnAPhotoOpensItInPictureEditing) {
  kv::MessageRecorder messages;
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  View()->OnObjectProperties();
  kv::PumpUiEvents();
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  ASSERT_NE(Pane(), nullptr);
  EXPECT_EQ(Pane()->GetEditedObject(), picture);
  ASSERT_NE(app_.GetPictureProject(), nullptr);
  EXPECT_NE(app_.GetPictureProject()->GetCurrentPicture(), nullptr);
  EXPECT_TRUE(messages.Texts().empty());
  Command(2031);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
}

// "Speichern als..." of picture editing into a folder that is not there says so in
// German and leaves the photo open as it was; into a folder that is there it writes the
// file without a word.
TEST_F(PhotoEditModeTest, AFailedPictureSaveIsToldAndThePictureStaysOpen) {
  kv::MessageRecorder messages;
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  CPictureProject* photo = app_.GetPictureProject();
  ASSERT_NE(photo, nullptr);
  const int shown = Brightness(photo->GetCurrentPicture());
  const size_t steps = photo->GetOperations().size();

  const fs::path missing = dir_ / "fehlt" / "foto.png";
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, missing.string()); });
  Command(3003);
  kv::uitest::DropModalActions();
  ASSERT_EQ(messages.Texts().size(), 1u);
  const std::string told = messages.Texts()[0];
  EXPECT_EQ(told.rfind("Das Bild konnte nicht gespeichert werden:\n", 0), 0u) << told;
  EXPECT_NE(told.find("fehlt/foto.png"), std::string::npos) << told;
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  ASSERT_EQ(app_.GetPictureProject(), photo);
  EXPECT_EQ(photo->GetOperations().size(), steps);
  EXPECT_EQ(Brightness(photo->GetCurrentPicture()), shown);

  messages.Clear();
  const fs::path written = dir_ / "foto.png";
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, written.string()); });
  Command(3003);
  kv::uitest::DropModalActions();
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_TRUE(fs::exists(written));
}

// Grid and rulers of picture editing: the toolbar's buttons and the menu rows (the same
// commands) show enabled, switch the picture view's grid and rulers and show them checked.
TEST_F(PhotoEditModeTest, GridAndRulersSwitchThePictureViewFromTheToolbarAndTheMenu) {
  struct RowState : CCmdUI {
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetCheck(int check) override { checked = check; }
    void SetText(const char*) override {}
    bool enabled = false;
    int checked = -1;
  };
  auto row = [this](UINT id) {
    RowState state;
    state.m_nID = id;
    state.DoUpdate(main_, TRUE);
    return std::pair{state.enabled, state.checked};
  };
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  const bool projectGrid = intf_->GetEditProjModuleSettings()->IsGridVisible();
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  CPictureView* view = Pane()->GetPictureView();
  ASSERT_NE(view, nullptr);
  CXMLToolbar* toolbar = Pane()->GetMainToolbar();
  ASSERT_NE(toolbar, nullptr);
  for (UINT id : {782u, 783u}) {
    SCOPED_TRACE(id);
    auto shown = [&] { return id == 782 ? view->IsGridShown() : view->AreRulersShown(); };
    ASSERT_FALSE(shown());
    EXPECT_EQ(row(id), std::pair(true, 0));
    EXPECT_TRUE(kv::shell::IsCommandEnabled(*main_, id));
    CWnd* button = toolbar->FindChildById(int(id));
    ASSERT_NE(button, nullptr);
    toolbar->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button->GetSafeHwnd()));
    kv::PumpUiEvents();
    EXPECT_TRUE(shown()) << "the toolbar button";
    EXPECT_EQ(row(id), std::pair(true, 1));
    Command(id);
    EXPECT_FALSE(shown()) << "the menu row";
  }
  EXPECT_EQ(intf_->GetEditProjModuleSettings()->IsGridVisible(), projectGrid) << "project editing's grid stays";
}

// The buttons of the tool window choose the photo tools in picture editing only; the
// window shows the current tool, the region's shape and the paint colour.
// Picture editing opens its tool window and "Historie" beside the work: neither covers the
// photo where the view shows it, nor the effect list.
// In the window as it starts and in restored ones moved right and down (one reaching past
// the screen's edge): the tool window and "Historie" stay inside the main window, off the
// photo and off the effect list.
TEST_F(PhotoEditModeTest, TheToolWindowAndTheHistoryLeaveThePhotoAndTheEffectListFree) {
  // A photo of a camera's 4:3, which at best view leaves margins narrower than the tools.
  const fs::path camera = dir_ / "kamera.png";
  QImage pixels(1600, 1200, QImage::Format_RGB32);
  pixels.fill(qRgb(70, 120, 160));
  ASSERT_TRUE(pixels.save(QString::fromStdString(camera.string())));
  for (const CRect& window : {CRect(0, 0, 1024, 768), CRect(250, 100, 1050, 700), CRect(267, 120, 1333, 887)}) {
    main_->SetWindowPos(nullptr, window.left, window.top, window.Width(), window.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_NE(CardWithPhoto(camera), nullptr);
    Command(2031);
    ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
    CEditPictureGroupWnd* pane = Pane();
    ASSERT_NE(pane, nullptr);
    CPictureView* view = pane->GetPictureView();
    CCategWnd* list = pane->GetCategWnd();
    ASSERT_TRUE(view && list && list->GetTypeListBox());
    const CPictureInfo* picture = kv::photo::CurrentPictureProject()->GetCurrentPicture();
    ASSERT_NE(picture, nullptr);
    CRect client;
    view->GetClientRect(&client);
    const CRect placed = view->PictureRectToView(CRect(0, 0, picture->GetWidth(), std::abs(picture->GetHeight())));
    const CPoint from = view->ViewToClient(placed.TopLeft()), to = view->ViewToClient(placed.BottomRight());
    CRect photo(from.x, from.y, to.x, to.y);
    ASSERT_TRUE(photo.IntersectRect(photo, client));
    view->ClientToScreen(&photo);
    CRect effects, mainRect;
    list->GetTypeListBox()->GetWindowRect(&effects);
    main_->GetWindowRect(&mainRect);
    CWnd* tools[] = {pane->GetDrawToolWnd(), pane->GetHistoryDlg()};
    for (CWnd* tool : tools) {
      const std::string name = std::string(tool == tools[0] ? "the tool window" : "Historie") + " in the window at " +
                               std::to_string(window.left) + "," + std::to_string(window.top);
      ASSERT_TRUE(tool && tool->IsWindowVisible()) << name;
      CRect rect, both;
      tool->GetWindowRect(&rect);
      EXPECT_FALSE(both.IntersectRect(rect, photo)) << name << " on the photo";
      EXPECT_FALSE(both.IntersectRect(rect, effects)) << name << " on the effect list";
      EXPECT_TRUE(both.IntersectRect(rect, mainRect) && both == rect) << name << " outside the main window";
    }
    Command(CMainWnd::kNavProject);
    ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  }
}

TEST_F(PhotoEditModeTest, TheToolWindowChoosesThePhotoToolsAndShowsTheCurrentOne) {
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  Command(5514);
  EXPECT_EQ(GetCurrentEffTool(), CEffTool::kSelect) << "project editing has no photo tools";

  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  CEditPictureGroupWnd* pane = Pane();
  ASSERT_NE(pane, nullptr);
  CDrawToolPictureWnd* tools = pane->GetDrawToolWnd();
  ASSERT_NE(tools, nullptr) << "picture editing opens its tool window";
  // The history opens where the tool window leaves it in sight.
  ASSERT_NE(pane->GetHistoryDlg(), nullptr);
  CRect toolsRect, historyRect, overlap;
  tools->GetWindowRect(&toolsRect);
  pane->GetHistoryDlg()->GetWindowRect(&historyRect);
  EXPECT_FALSE(overlap.IntersectRect(toolsRect, historyRect))
      << "tools " << toolsRect.left << "," << toolsRect.top << " " << toolsRect.Width() << "x" << toolsRect.Height()
      << ", history " << historyRect.left << "," << historyRect.top;
  auto checked = [&](int id) {
    auto* radio = dynamic_cast<CXMLRadioButton*>(tools->FindChildById(id));
    return radio && radio->GetCheck() != 0;
  };

  // The region's shapes: whole picture, rectangle, ellipse.
  for (int shape = 0; shape < 3; ++shape) {
    Command(UINT(5501 + shape));
    EXPECT_EQ(GetCurrentEffTool(), CEffTool::kRegion);
    EXPECT_EQ(GetSelRgnTool()->GetMode(), shape);
    EXPECT_TRUE(checked(5501 + shape)) << shape;
  }
  // Each tool shows its own cursor (0: one of the standard cursors or a named one).
  const struct {
    UINT command;
    int tool;
    unsigned cursor;
  } buttons[] = {{5512, CEffTool::kZoom, 0},         {5513, CEffTool::kCloneStamp, 803}, {5514, CEffTool::kPencil, 804},
                 {5516, CEffTool::kEyeDropper, 655}, {5517, CEffTool::kHand, 1001},      {5518, CEffTool::kFill, 653},
                 {5511, CEffTool::kSelect, 0}};
  for (const auto& button : buttons) {
    Command(button.command);
    EXPECT_EQ(GetCurrentEffTool(), button.tool) << button.command;
    if (button.cursor == 0) continue;
    ASSERT_NE(kv::LoadCursorResource(button.cursor), HCURSOR{}) << "cursor " << button.cursor << " is not staged";
    EXPECT_EQ(kv::uitest::ShownCursor(), kv::LoadCursorResource(button.cursor)) << button.command;
  }
  EXPECT_TRUE(checked(5511));
  // The stamp's first click sets its source and its cursor says so.
  Command(5513);
  CEffTool* stamp = FindEffTool(CEffTool::kCloneStamp);
  stamp->OnLButtonDown(pane->GetPictureView(), MK_LBUTTON, CPoint(120, 120));
  stamp->OnMouseMove(pane->GetPictureView(), 0, CPoint(125, 120));
  EXPECT_EQ(kv::uitest::ShownCursor(), kv::LoadCursorResource(1010u));
  stamp->OnLButtonDown(pane->GetPictureView(), MK_LBUTTON, CPoint(130, 120));
  stamp->OnLButtonUp(pane->GetPictureView(), 0, CPoint(130, 120));
  Command(5511);

  // The crop makes the region a rectangle and a crop the operation to preview and commit.
  GetSelRgnTool()->SetMode(0);
  Command(5519);
  EXPECT_EQ(GetCurrentEffTool(), CEffTool::kCrop);
  EXPECT_EQ(GetSelRgnTool()->GetMode(), 1);
  EXPECT_NE(dynamic_cast<CPictureOperationCrop*>(pane->GetCurrentOperation()), nullptr);

  // The colour button shows the paint colour the dropper or the colour dialog set.
  SetEffPaintColor(RGB(200, 10, 20));
  pane->UpdateDrawToolWnd();
  auto* colour = dynamic_cast<CXMLColorBitmapButton*>(tools->FindChildById(5515));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->GetColor(), RGB(200, 10, 20));

  SetEffPaintColor(0);
  Command(5511);
  GetSelRgnTool()->SetMode(0);
}

// Closing the program from picture editing offers the edits to the project first and
// then the project for saving; Cancel at either keeps the window.
TEST_F(PhotoEditModeTest, ClosingFromPictureEditingAsksForThePhotoThenForTheProject) {
  kv::MessageRecorder messages;
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  ASSERT_NE(Pane(), nullptr);
  Pane()->SetCommitted(true);
  Current()->SetModified(true);
  const std::string photoQuestion =
      "Das Bild wurde verändert. Soll es das in Ihrer geöffneten Vorlage enthaltene Bild ersetzen?";
  messages.QueueAnswer(IDCANCEL);
  main_->SendMessage(WM_CLOSE);
  kv::PumpUiEvents();
  ASSERT_TRUE(IsWindow(hwnd_));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{photoQuestion});
  // No for the photo, Cancel for the project: still open, the photo not asked again.
  messages.Clear();
  messages.QueueAnswer(IDNO);
  messages.QueueAnswer(IDCANCEL);
  main_->SendMessage(WM_CLOSE);
  kv::PumpUiEvents();
  ASSERT_TRUE(IsWindow(hwnd_));
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[0], photoQuestion);
  EXPECT_NE(messages.Texts()[1].find("Sie beenden nun das Programm"), std::string::npos);
  messages.Clear();
  messages.QueueAnswer(IDCANCEL);
  main_->SendMessage(WM_CLOSE);
  kv::PumpUiEvents();
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("Sie beenden nun das Programm"), std::string::npos);
  EXPECT_EQ(Mode(), APPMODE_EDIT_PICTURE);
}

}  // namespace

// ---- the effect strip -------------------------------------------------------------------

// How often the log tells a preview computed at the photo's full size.
size_t FullSizePreviews(const fs::path& log) {
  return kv::test::CountOf(kv::test::ReadFile(log), "computed at full size");
}

// Opening picture editing computes the first effect's preview once; each "Übernehmen" after
// the first computes the pending effect once more, into a block kept for it: the photo the
// step before let go, or for the second the preview that "Sepia" replaced (the first step
// lets no photo go: the one it replaces is the start picture, which the history's first
// step holds), so that no step's photo is written into fresh memory.
TEST_F(PhotoEditModeTest, OpeningPreviewsTheFirstEffectOnceAndEachStepKeepsABlockForTheNext) {
  kv::MessageRecorder messages;
  // Large enough that its blocks are kept as spares.
  const fs::path file = dir_ / "grosses_foto.png";
  {
    QImage photo(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
      for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    ASSERT_TRUE(photo.save(QString::fromStdString(file.string())));
  }
  CDrawPicture* picture = CardWithPhoto(file.string());
  ASSERT_NE(picture, nullptr);
  const fs::path programFolder = kv::ProgramFolder();
  kv::SetProgramFolder(dir_.Path());
  kv::ResetLogForTesting();
  kv::SetLogCommandLine({"kolvane", "-log"});
  struct LogOff {
    fs::path folder;
    ~LogOff() {
      kv::ResetLogForTesting();
      kv::SetProgramFolder(folder);
    }
  } logOff{programFolder};
  const fs::path log = kv::LogFilePath();

  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  EXPECT_EQ(FullSizePreviews(log), 1u) << kv::test::ReadFile(log);
  CPictureProject* photo = app_.GetPictureProject();
  ASSERT_NE(photo, nullptr);
  const void* openingPreview = photo->GetCurrentPicture()->GetInfoHeader();
  ASSERT_TRUE(ChooseEffect("Sepia"));
  const size_t photoBytes = size_t(photo->GetOriginalPicture()->GetSize());
  EXPECT_EQ(kv::SparePictureBytes(), photoBytes) << "the replaced preview's block went back";
  CCategWnd* list = Pane()->GetCategWnd();
  for (int take = 0; take < 3; ++take) {
    const size_t before = FullSizePreviews(log);
    list->SendMessage(WM_COMMAND, MAKEWPARAM(CCategWnd::kCmdApplyEffect, BN_CLICKED), 0);
    kv::PumpUiEvents();
    // The first takes the preview on screen; the later ones compute it on the step before.
    EXPECT_EQ(FullSizePreviews(log) - before, take == 0 ? 0u : 1u) << take;
    EXPECT_EQ(kv::SparePictureBytes(), photoBytes) << "take " << take << ": the replaced photo's block went back";
    if (take == 1)
      EXPECT_EQ(photo->GetOriginalPicture()->GetInfoHeader(), openingPreview)
          << "the second step's photo was not computed into the kept block";
  }
  EXPECT_EQ(photo->GetOperations().size(), 4u);
  // Leaving gives the spare back.
  messages.QueueAnswer(IDNO);
  Command(CMainWnd::kNavProject);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PROJECT);
  EXPECT_EQ(kv::SparePictureBytes(), 0u);
}

TEST(EffectStripSteps, TenStrengthsSpanTheRangeInWholeNumbers) {
  EXPECT_EQ(CPictureEffContainerWnd::StrengthSteps(0, 100), (std::vector<int>{0, 11, 22, 33, 44, 55, 66, 77, 88, 100}));
  EXPECT_EQ(CPictureEffContainerWnd::StrengthSteps(-50, 50),
            (std::vector<int>{-50, -39, -28, -17, -6, 5, 16, 27, 38, 50}));
}

// Choosing an effect fills the strip with its ten strengths from dark to bright; a click
// on a tile previews that strength on the photo and moves the slider, and the pending
// effect is not left at the strip's last strength.
TEST_F(PhotoEditModeTest, TheEffectStripShowsTenStrengthsAndAClickPreviewsOne) {
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  CEditPictureGroupWnd* pane = Pane();
  ASSERT_NE(pane, nullptr);
  CPictureEffFrameWnd* strip = pane->GetEffectFrame();
  ASSERT_NE(strip, nullptr) << "the skin's picture editing has no effect strip";
  CPictureEffContainerWnd* tiles = strip->GetContainer();
  ASSERT_NE(tiles, nullptr);
  CPictureProject* photo = app_.GetPictureProject();
  const int unedited = Brightness(photo->GetOriginalPicture());

  ASSERT_TRUE(ChooseEffect("Helligkeit"));
  CEffect* pending = PendingEffect();
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(strip->GetEffect(), pending) << "the strip shows the effect that is previewed and committed";
  const int strength = pending->GetParamValue(0);
  const EffectParam* range = pending->GetParam(0);
  ASSERT_TRUE(range && range->m_values.size() == 2);
  const std::vector<int> steps = CPictureEffContainerWnd::StrengthSteps(range->m_values[0], range->m_values[1]);
  ASSERT_EQ(tiles->GetTiles().size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    CPictureEffectWnd* tile = tiles->GetTiles()[i];
    EXPECT_EQ(tile->GetDlgCtrlID(), int(1000 + i));
    EXPECT_EQ(int(tile->GetValue()), steps[i]);
    ASSERT_NE(tile->GetPicture(), nullptr) << i;
    EXPECT_EQ(tile->GetPicture()->GetWidth(), 100);
    EXPECT_FALSE(tile->IsSelected());
  }
  EXPECT_LT(Brightness(tiles->GetTiles()[0]->GetPicture()) + 60, Brightness(tiles->GetTiles()[9]->GetPicture()));
  EXPECT_EQ(pending->GetParamValue(0), strength) << "the previews changed the pending effect";
  // The skin's strip holds all ten on one page: no page button is offered.
  for (int id = 3001; id <= 3004; ++id) EXPECT_FALSE(strip->FindChildById(id)->IsWindowEnabled()) << id;

  Click(tiles->GetTiles()[9]);
  EXPECT_TRUE(tiles->GetTiles()[9]->IsSelected());
  EXPECT_EQ(tiles->GetSelectedTile(), tiles->GetTiles()[9]);
  EXPECT_EQ(pane->GetEffectStrength(), steps[9]);
  EXPECT_EQ(pane->GetStrengthSlider()->GetPos(), steps[9]);
  EXPECT_GT(Brightness(photo->GetCurrentPicture()), unedited + 100);
  Click(tiles->GetTiles()[2]);
  EXPECT_FALSE(tiles->GetTiles()[9]->IsSelected());
  EXPECT_EQ(pane->GetEffectStrength(), steps[2]);

  // A key typed on a tile reaches the current photo tool: the space bar scrolls.
  Command(5511);
  tiles->GetTiles()[0]->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(GetCurrentEffTool(), CEffTool::kScroll);
  tiles->GetTiles()[0]->SendMessage(WM_KEYUP, VK_SPACE, 0);
  pane->GetPictureView()->SendMessage(WM_KEYUP, VK_SPACE, 0);
  Command(5511);

  // Another operation empties the strip rather than leave it pointing at a gone effect.
  Command(5519);
  EXPECT_EQ(strip->GetEffect(), nullptr);
  EXPECT_TRUE(tiles->GetTiles().empty());
  Command(5511);
}

// The red-eye effect offers five eye colours, the first chosen at once; the colour of the
// chosen tile is what "Übernehmen" puts into the photo's history.
TEST_F(PhotoEditModeTest, TheRedEyeStripChoosesTheEyeColourThatIsCommitted) {
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  CPictureEffFrameWnd* strip = Pane()->GetEffectFrame();
  ASSERT_NE(strip, nullptr);
  CPictureEffContainerWnd* tiles = strip->GetContainer();
  ASSERT_TRUE(ChooseEffect("Rote Augen entfernen"));
  ASSERT_EQ(tiles->GetTiles().size(), 5u);
  const std::vector<COLORREF>& colours = CPictureEffContainerWnd::EyeColors();
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(tiles->GetTiles()[i]->GetDlgCtrlID(), int(1001 + i));
    EXPECT_EQ(COLORREF(tiles->GetTiles()[i]->GetValue()), colours[i]);
    ASSERT_NE(tiles->GetTiles()[i]->GetPicture(), nullptr);
    EXPECT_TRUE(tiles->GetTiles()[i]->GetPicture()->IsValid()) << "eye picture " << i << " missing";
  }
  EXPECT_TRUE(tiles->GetTiles()[0]->IsSelected());
  ASSERT_NE(PendingEffect(), nullptr);
  EXPECT_EQ(COLORREF(PendingEffect()->GetParamValue(1)), RGB(67, 123, 138));

  Click(tiles->GetTiles()[3]);
  EXPECT_EQ(COLORREF(PendingEffect()->GetParamValue(1)), RGB(89, 148, 92));
  Pane()->GetCategWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(CCategWnd::kCmdApplyEffect, BN_CLICKED), 0);
  kv::PumpUiEvents();
  const auto& steps = app_.GetPictureProject()->GetOperations();
  ASSERT_EQ(steps.size(), 2u);
  auto* committed = dynamic_cast<CPictureOperationEffect*>(steps[1].get());
  ASSERT_TRUE(committed && committed->GetEffect());
  EXPECT_EQ(COLORREF(committed->GetEffect()->GetParamValue(1)), RGB(89, 148, 92));
}

// The red-eye effect borrows the region as an ellipse. What the user selects after it is
// what the next effect works on: the whole photo chosen, sepia colours all of it. Without
// a choice the rectangle from before comes back, inside the photo. A crop frame dragged
// beyond the photo crops what of the photo lies in it.
TEST_F(PhotoEditModeTest, AfterTheRedEyeTheNextEffectWorksOnWhatTheUserSelected) {
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  CPictureProject* photo = app_.GetPictureProject();
  ASSERT_NE(photo, nullptr);
  const int width = photo->GetOriginalPicture()->GetWidth();
  const int height = std::abs(photo->GetOriginalPicture()->GetHeight());
  ASSERT_GT(width, 8);
  ASSERT_GT(height, 8);
  // How many of a grid of points in `area` the preview changed.
  const auto changed = [&](const CRect& area) {
    int count = 0;
    for (int y = area.top; y < area.bottom; y += std::max(1, area.Height() / 8))
      for (int x = area.left; x < area.right; x += std::max(1, area.Width() / 8))
        count += photo->GetCurrentPicture()->GetPixel(CPoint(x, y)) != photo->GetOriginalPicture()->GetPixel(CPoint(x, y));
    return count;
  };
  const CRect topLeft(0, 0, width / 2, height / 2);
  CSelRgnTool* region = GetSelRgnTool();
  // A rectangle of the lower right quarter reaching far beyond the photo.
  const auto selectQuarter = [&] {
    Command(5502);
    region->SetSelectionRect(CRect(width / 2, height / 2, width * 3, height * 3));
  };

  selectQuarter();
  ASSERT_TRUE(ChooseEffect("Rote Augen entfernen"));
  EXPECT_EQ(region->GetMode(), 2);
  Command(5501);
  ASSERT_TRUE(ChooseEffect("Sepia"));
  EXPECT_EQ(region->GetMode(), 0);
  EXPECT_GT(changed(topLeft), 40) << "sepia went onto the old rectangle";

  selectQuarter();
  ASSERT_TRUE(ChooseEffect("Rote Augen entfernen"));
  ASSERT_TRUE(ChooseEffect("Sepia"));
  EXPECT_EQ(region->GetMode(), 1);
  EXPECT_EQ(region->GetSelectionRect(), CRect(width / 2, height / 2, width, height));
  EXPECT_EQ(changed(topLeft), 0);

  Command(5519);
  region->SetSelectionRect(CRect(-1880, 2, width / 2, height * 2));
  Pane()->GetCategWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(CCategWnd::kCmdApplyEffect, BN_CLICKED), 0);
  kv::PumpUiEvents();
  ASSERT_EQ(photo->GetOperations().size(), 2u);
  const CPictureInfo* cropped = photo->GetCurrentPicture();
  ASSERT_NE(cropped, nullptr);
  EXPECT_EQ(cropped->GetWidth(), width / 2);
  EXPECT_EQ(std::abs(cropped->GetHeight()), height - 2);
  Command(5511);
  region->SetMode(0);
}

// A row 300 pixels wide holds four tiles centred with 16 pixels on the left; ten tiles
// page 1-4, 5-8, 9-10, five tiles' last page starts at 5. A row narrower than a tile
// still pages one at a time.
TEST_F(PhotoEditModeTest, TheEffectStripPagesItsTiles) {
  CDrawPicture* picture = CardWithPhoto();
  ASSERT_NE(picture, nullptr);
  Command(2031);
  ASSERT_EQ(Mode(), APPMODE_EDIT_PICTURE);
  CPictureEffFrameWnd* strip = Pane()->GetEffectFrame();
  ASSERT_NE(strip, nullptr);
  CPictureProject* photo = app_.GetPictureProject();
  std::unique_ptr<CEffect> brightness = effects_.FindEffect("Helligkeit");
  std::unique_ptr<CEffect> redEye = effects_.FindEffect("rote augen ENTFERNEN");
  ASSERT_TRUE(brightness && redEye);

  auto* row = new CPictureEffContainerWnd;
  ASSERT_TRUE(row->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 74), strip, 4711));
  EXPECT_EQ(row->GetTilesPerPage(), 4);
  EXPECT_EQ(row->GetLeftOffset(), 16);
  row->Fill(brightness.get(), photo->GetOriginalPicture());
  ASSERT_EQ(row->GetTiles().size(), 10u);
  EXPECT_EQ(row->FirstPage(), 12u);
  CRect first;
  row->GetTiles()[0]->GetWindowRect(&first);
  row->ScreenToClient(&first);
  EXPECT_EQ(first, CRect(16, 5, 79, 68));
  EXPECT_EQ(row->PreviousPage(), 0u);
  EXPECT_EQ(row->NextPage(), 15u);
  EXPECT_EQ(row->GetFirstVisible(), 5);
  EXPECT_EQ(row->LastPage(), 3u);
  EXPECT_EQ(row->GetFirstVisible(), 9);
  EXPECT_EQ(row->NextPage(), 0u);
  EXPECT_EQ(row->PreviousPage(), 15u);

  // The red-eye effect, named in another letter case: five tiles, the last page at 5.
  row->Fill(redEye.get(), photo->GetOriginalPicture());
  ASSERT_EQ(row->GetTiles().size(), 5u);
  EXPECT_EQ(row->LastPage(), 3u);
  EXPECT_EQ(row->GetFirstVisible(), 5);
  row->DestroyWindow();

  // A large photo is sampled, not filtered whole: the preview keeps its top and bottom.
  auto large = CPictureInfo::CreateFilled(CSize(1600, 1200), RGB(220, 20, 20), 24);
  ASSERT_NE(large, nullptr);
  large->TintRect(CRect(0, 600, 1600, 1200), RGB(20, 20, 220), 0);
  std::unique_ptr<CEffect> gray = effects_.FindEffect("Graustufen");
  ASSERT_NE(gray, nullptr);
  row = new CPictureEffContainerWnd;
  ASSERT_TRUE(row->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 74), strip, 4713));
  row->Fill(gray.get(), large.get());
  ASSERT_EQ(row->GetTiles().size(), 10u);
  const CPictureInfo* unchanged = row->GetTiles()[0]->GetPicture();
  ASSERT_NE(unchanged, nullptr);
  EXPECT_EQ(unchanged->GetWidth(), 100);
  EXPECT_EQ(unchanged->GetPixel(CPoint(50, 10)), RGB(220, 20, 20));
  EXPECT_EQ(unchanged->GetPixel(CPoint(50, 90)), RGB(20, 20, 220));
  row->DestroyWindow();

  auto* narrow = new CPictureEffContainerWnd;
  ASSERT_TRUE(narrow->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 74), strip, 4712));
  narrow->Fill(brightness.get(), photo->GetOriginalPicture());
  EXPECT_EQ(narrow->GetTilesPerPage(), 1);
  EXPECT_EQ(narrow->LastPage(), 3u);
  EXPECT_EQ(narrow->GetFirstVisible(), 10);
  narrow->DestroyWindow();
}
