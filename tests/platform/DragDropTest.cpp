// Drag and drop inside the program (a source following the mouse to a registered
// target) and drops from outside (files from a file manager).
#include <gtest/gtest.h>

#include "platform/ui/Clipboard.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/UiTest.h"

namespace {

using namespace kv::uitest;

// A target that records what it hears and accepts text over the window's right half.
class RecordingTarget : public COleDropTarget {
 public:
  std::vector<std::string> heard;
  // Positions as the callbacks receive them, in client coordinates of the registered window.
  // OnDrop adds its own, so after a drop the last entry is the drop point.
  std::vector<CPoint> points;
  std::string droppedText, droppedBlock;
  std::vector<std::string> droppedFiles;
  DROPEFFECT offer = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  // Zero means no private format is looked for; a test sets it before the drag to have OnDrop copy
  // that block.
  UINT blockFormat = 0;

  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint p) override {
    heard.push_back("enter");
    return Answer(wnd, data, p);
  }
  DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint p) override {
    heard.push_back("over");
    return Answer(wnd, data, p);
  }
  void OnDragLeave(CWnd*) override { heard.push_back("leave"); }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint p) override {
    heard.push_back("drop");
    points.push_back(p);
    droppedText = data->GetText();
    droppedFiles = data->GetFileNames();
    if (blockFormat && data->IsDataAvailable(blockFormat))
      droppedBlock = std::string(data->GetGlobalData(blockFormat).View());
    return TRUE;
  }

 private:
  // Shared by enter and over, so both give the same answer for the same point. Data with neither
  // text nor files is refused at any position. The 200 wide site accepts from x = 100: client x 20
  // gets DROPEFFECT_NONE, 180 gets the offer.
  DROPEFFECT Answer(CWnd* wnd, COleDataObject* data, CPoint p) {
    points.push_back(p);
    CRect r;
    wnd->GetClientRect(&r);
    if (!data->IsDataAvailable(CF_TEXT) && !data->IsDataAvailable(CF_HDROP)) return DROPEFFECT_NONE;
    return p.x >= r.Width() / 2 ? offer : DROPEFFECT_NONE;
  }
};

class DragDropTest : public testing::Test {
 protected:
  // The site's client area starts at screen x 200, so screen (380, 30) is client (180, 30). The
  // child covers screen x 350 up to but not including 390, which is why (380, 30) hits it and
  // (390, 20) hits the site itself. The child gets no target of its own.
  void SetUp() override {
    kv::EnsureUiApplication();
    ASSERT_TRUE(source.CreateEx(0, nullptr, "Quelle", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(site.CreateEx(0, nullptr, "Ziel", WS_POPUP | WS_VISIBLE, CRect(200, 0, 400, 100), nullptr, 0));
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(150, 10, 190, 50), &site, 5));
    ASSERT_TRUE(target.Register(&site));
  }
  // Members are destroyed in reverse order: the target goes before the windows, and the child
  // before its parent.
  CWnd source, site, child;
  RecordingTarget target;
};

TEST_F(DragDropTest, DragInsideTheProgramReachesTheTargetUnderTheMouse) {
  const UINT format = RegisterClipboardFormat("Kolvane Seitenobjekt");
  target.blockFormat = format;
  COleDataSource data;
  data.CacheText("Hallo");
  data.CacheGlobalData(format, kv::GlobalMemory::CopyOf(std::string_view("\x01\x02objekt", 8)));
  MouseMove(CPoint(20, 20));
  MouseDown(CPoint(20, 20));
  std::vector<HCURSOR> cursors;
  // The steps must be handed over before DoDragDrop, which does not return until the drag ends;
  // they run while it is waiting for input.
  WhenModal([&] {
    MouseMove(CPoint(220, 20), kLeft);  // left half of the target: refused
    cursors.push_back(ShownCursor());
    MouseMove(CPoint(380, 30), kLeft);  // the child of the target's window: its parent's target
    cursors.push_back(ShownCursor());
    MouseUp(CPoint(380, 30));
  });
  EXPECT_EQ(data.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_COPY);
  // The first move enters, the second gives an over, and the release asks once more before the
  // drop. The child causes no leave, since it belongs to the same target.
  EXPECT_EQ(target.heard, (std::vector<std::string>{"enter", "over", "over", "drop"}));
  EXPECT_EQ(target.points.back(), CPoint(180, 30)) << "client points of the registered window";
  EXPECT_EQ(target.droppedText, "Hallo");
  EXPECT_EQ(target.droppedBlock, std::string("\x01\x02objekt", 8));
  EXPECT_EQ(cursors, (std::vector<HCURSOR>{IDC_NO, IDC_ARROW}));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(DragDropTest, ReleaseOverARefusingPlaceOrEscapeDropsNothing) {
  COleDataSource data;
  data.CacheText("Hallo");
  MouseMove(CPoint(20, 20));
  MouseDown(CPoint(20, 20));
  WhenModal([&] {
    MouseMove(CPoint(220, 20), kLeft);
    MouseUp(CPoint(220, 20));
  });
  EXPECT_EQ(data.DoDragDrop(), DROPEFFECT_NONE);
  // The release asks again, is refused at client x 20, and so ends in a leave instead of a drop.
  EXPECT_EQ(target.heard, (std::vector<std::string>{"enter", "over", "leave"}));

  target.heard.clear();
  MouseMove(CPoint(20, 20));
  MouseDown(CPoint(20, 20));
  WhenModal([&] {
    MouseMove(CPoint(390, 20), kLeft);
    Key(VK_ESCAPE);
  });
  EXPECT_EQ(data.DoDragDrop(), DROPEFFECT_NONE);
  // Escape leaves at once, without the further over that a release brings, even though client x
  // 190 would accept.
  EXPECT_EQ(target.heard, (std::vector<std::string>{"enter", "leave"}));
  // Escape ended the drag with the button still down, so the release is sent afterwards.
  MouseUp(CPoint(390, 20));
}

TEST_F(DragDropTest, TheKeysChooseAmongTheOfferedEffects) {
  COleDataSource data;
  data.CacheText("x");
  MouseMove(CPoint(20, 20));
  MouseDown(CPoint(20, 20));
  WhenModal([&] {
    MouseMove(CPoint(390, 20), kLeft);
    MouseUp(CPoint(390, 20));
  });
  EXPECT_EQ(data.DoDragDrop(), DROPEFFECT_MOVE) << "move before copy";
  MouseMove(CPoint(20, 20));
  // Ctrl is held from the press through the release, so the effect is the same whenever the keys
  // are read.
  MouseDown(CPoint(20, 20), kLeft, kCtrl);
  WhenModal([&] {
    MouseMove(CPoint(390, 20), kLeft, kCtrl);
    MouseUp(CPoint(390, 20), kLeft, kCtrl);
  });
  EXPECT_EQ(data.DoDragDrop(), DROPEFFECT_COPY) << "Ctrl copies";
}

TEST_F(DragDropTest, FilesFromOutsideArriveAsFileNames) {
  // These points are client points of the site, unlike the screen points of the mouse calls: 10
  // lies below the limit of 100, 150 above it.
  EXPECT_FALSE(DropFiles(&site, CPoint(10, 10), {"/tmp/a.jpg"})) << "refused on the left half";
  EXPECT_TRUE(DropFiles(&site, CPoint(150, 10), {"/tmp/a.jpg", "/tmp/b c.png"}));
  EXPECT_EQ(target.droppedFiles, (std::vector<std::string>{"/tmp/a.jpg", "/tmp/b c.png"}));
  EXPECT_EQ(target.heard.back(), "drop");
  target.Revoke();
  EXPECT_FALSE(DropFiles(&site, CPoint(150, 10), {"/tmp/a.jpg"})) << "no target after Revoke";
  // Revoke has freed the window, so a second target can take it; while that one is registered, the
  // first cannot come back.
  COleDropTarget second;
  EXPECT_TRUE(second.Register(&site));
  EXPECT_FALSE(target.Register(&site)) << "one target per window";
}

}  // namespace
