// Picture editing in the main window made from the shipped skin: a photo of a card is
// taken into the photo editor, brightened with our effect plug-in, committed, and put
// back into the card as one undo step that survives saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "albums/ImageItems.h"
#include "document/XmlSheet.h"
#include "foundation/EffMgr.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/PictureOperation.h"
#include "photo/EffTools.h"
#include "photo/PictureProject.h"
#include "photo/PictureView.h"
#include "platform/MessageBox.h"
#include "shell/CategWnd.h"
#include "shell/DrawToolWnd.h"
#include "shell/EditPictureGroupWnd.h"
#include "shell/EditTplProjGroupWnd.h"
#include "shell/PictureOpHistoryDlg.h"
#include "shell/ResourceAlbumImport.h"
#include "shell/TemplatesView.h"
#include "tests/shell/MainWndFixture.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLSliderWnd.h"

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
    effects_.LoadPlugins(KV_BIN_DIR);
  }
  CEditPictureGroupWnd* Pane() const { return dynamic_cast<CEditPictureGroupWnd*>(main_->GetEditPictureGroupWnd()); }
  static CTemplatesView* View() { return CEditTplProjGroupWnd::GetCurrent()->GetTemplatesView(); }

  CEffMgr effects_;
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
  const fs::path saved = dir_ / "Foto-Karte.kdp";
  ASSERT_TRUE(Current()->SaveAs(saved.string(), false, false));
  std::unique_ptr<CXmlProject> reopened = CPavrinoApp::LoadProjectFile(saved.string());
  ASSERT_NE(reopened, nullptr);
  CDrawPicture* again = nullptr;
  for (const auto& object : reopened->GetCurrentSheet()->GetObjectList())
    if (auto* p = dynamic_cast<CDrawPicture*>(object.get()); p && !p->GetOperations().empty()) again = p;
  ASSERT_NE(again, nullptr);
  EXPECT_NEAR(Brightness(again->GetDisplayedImage()), edited, 6);
}

// The buttons of the tool window choose the photo tools in picture editing only; the
// window shows the current tool, the region's shape and the paint colour.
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
  const struct {
    UINT command;
    int tool;
  } buttons[] = {{5512, CEffTool::kZoom},       {5513, CEffTool::kCloneStamp}, {5514, CEffTool::kPencil},
                 {5516, CEffTool::kEyeDropper}, {5517, CEffTool::kHand},       {5518, CEffTool::kFill},
                 {5511, CEffTool::kSelect}};
  for (const auto& button : buttons) {
    Command(button.command);
    EXPECT_EQ(GetCurrentEffTool(), button.tool) << button.command;
  }
  EXPECT_TRUE(checked(5511));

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
