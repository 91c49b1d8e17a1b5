// The thumbnail size and spacing previews, the picture preview static and the cell
// editor held at its column.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/DIBStatic1.h"
#include "ui/StaticThmbSize.h"
#include "ui/SubEdit.h"

namespace {

using namespace kv::uitest;
using kv::test::RecordingParent;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The smallest rectangle around the pixels of `pic` inside `area` (all of it when
// empty) that are not `background`.
CRect PreviewInkBox(const Picture& pic, COLORREF background, CRect area = CRect()) {
  if (area.IsRectEmpty()) area = CRect(0, 0, pic.width, pic.height);
  // Starts inside out, with left and top at their largest and right and bottom at 0, so the first
  // differing pixel sets all four sides. Right and bottom are exclusive, hence the + 1 below.
  CRect box(pic.width, pic.height, 0, 0);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (pic.At(x, y) != background) {
        box.left = std::min<int>(box.left, x);
        box.top = std::min<int>(box.top, y);
        box.right = std::max<int>(box.right, x + 1);
        box.bottom = std::max<int>(box.bottom, y + 1);
      }
  // If nothing was found the box is still inside out; it is returned as the zero rectangle, which
  // callers can compare with CRect().
  return box.IsRectEmpty() ? CRect() : box;
}

class PreviewControlsTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    MakeParent(parent);
  }
  // Invalidates the whole control and paints it at once, so the picture reflects the values set
  // just before.
  Picture Shown(CWnd* wnd) {
    wnd->Invalidate();
    wnd->UpdateWindow();
    return GrabPixels(wnd);
  }
  RecordingParent parent;
};

TEST_F(PreviewControlsTest, SizePreviewGrowsFromASmallestBoxToTheWholeControl) {
  CStaticThmbSize preview;
  // The client area is 120 wide and 100 high, and the expected rectangles below follow from these
  // numbers.
  ASSERT_TRUE(preview.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 130, 110), &parent, 6017));
  EXPECT_EQ(PreviewInkBox(Shown(&preview), kWhite), CRect()) << "maxima 0: only white";
  ASSERT_TRUE(preview.LoadPattern());
  preview.SetHorzMax(68);
  preview.SetVertMax(68);
  preview.SetHorzValue(-5);  // stored as 0
  preview.SetVertValue(0);
  Picture pic = Shown(&preview);
  // At value 0 the box is 32 x 32 and centred: (120 - 32) / 2 = 44 from the left and (100 - 32) /
  // 2 = 34 from the top.
  EXPECT_EQ(PreviewInkBox(pic, kWhite), CRect(44, 34, 76, 66));
  const COLORREF sky = pic.At(44, 34);  // the sample's sky, stretched
  EXPECT_GT(GetBValue(sky), 200);
  EXPECT_LT(GetRValue(sky), 80);

  preview.SetHorzValue(68);
  preview.SetVertValue(68);
  EXPECT_EQ(PreviewInkBox(Shown(&preview), kWhite), CRect(0, 0, 120, 100));
  // Half of the maximum 68 gives half of the 88 pixels to grow: 32 + 44 = 76 wide, from 22 to 98.
  // The height stays full, as the two directions are independent.
  preview.SetHorzValue(34);
  EXPECT_EQ(PreviewInkBox(Shown(&preview), kWhite), CRect(22, 0, 98, 100)) << "width 32 + round(88 / 2)";
}

TEST_F(PreviewControlsTest, SpacingPreviewSeparatesFourSquares) {
  CStaticThmbSize preview;
  ASSERT_TRUE(preview.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 130, 110), &parent, 6016));
  // In this mode the values set the gaps between four squares of 32 x 32 and not the size of one
  // box.
  preview.SetMode(2);
  preview.SetHorzMax(30);
  preview.SetVertMax(30);
  // Without the sample the squares are black.
  Picture pic = Shown(&preview);
  // Without gaps the four squares form a block of 64 x 64, centred with 28 pixels at each side and
  // 18 above and below.
  EXPECT_EQ(PreviewInkBox(pic, kWhite), CRect(28, 18, 92, 82));
  for (int x = 28; x < 92; ++x) ASSERT_EQ(pic.At(x, 50), RGB(0, 0, 0)) << "squares touch at gap 0, x " << x;

  preview.LoadPattern();
  preview.SetHorzValue(30);
  preview.SetVertValue(30);
  pic = Shown(&preview);
  // At the maximum the squares keep 10 pixels from each edge. Across, they cover 10 to 42 and 78
  // to 110, a gap of 120 - 84 = 36; down, 10 to 42 and 58 to 90, a gap of 16. The 84 is two
  // squares of 32 and two edges of 10.
  EXPECT_EQ(PreviewInkBox(pic, kWhite), CRect(10, 10, 110, 90));
  // Gaps of client width - 84 and client height - 84.
  for (int x = 42; x < 78; ++x) EXPECT_EQ(pic.At(x, 20), kWhite) << x;
  for (int y = 42; y < 58; ++y) EXPECT_EQ(pic.At(20, y), kWhite) << y;
  // The first column and the first row of the far squares, so the gaps end exactly where expected.
  EXPECT_NE(pic.At(78, 20), kWhite);
  EXPECT_NE(pic.At(20, 58), kWhite);
}

class PicturePreviewTest : public PreviewControlsTest {
 protected:
  void SetUp() override {
    PreviewControlsTest::SetUp();
    // The plug-ins are loaded before a test writes or reads a picture through the host.
    host.LoadPlugins(kv::test::BinDir());
    folder = kv::test::SandboxRoot() / "dibstatic";
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    PreviewControlsTest::TearDown();
  }
  // Writes a one-coloured picture into the test folder and returns its path. The path is returned
  // even when saving fails; the failure is recorded here, and loading the file then fails in the
  // test.
  std::string WritePicture(const std::string& name, int w, int h, COLORREF color) {
    auto pic = CPictureInfo::CreateFilled(CSize(w, h), color, 24);
    const std::string path = (folder / name).string();
    EXPECT_EQ(host.SaveFile(pic.get(), path, 24, 0), 1);
    return path;
  }
  CExtMgr host;  // the program's plug-in host while it lives
  std::filesystem::path folder;
};

TEST_F(PicturePreviewTest, SmallPicturesStayUnscaledLargeOnesFitAndUnreadableFilesShowACross) {
  CDIBStatic1 preview;
  // Inside its one-pixel frame the area is 100 wide and 150 high.
  ASSERT_TRUE(preview.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 112, 162), &parent, 105));

  ASSERT_TRUE(preview.LoadPicture(WritePicture("small.bmp", 40, 20, RGB(200, 0, 0))));
  // Leaves out the frame, whose pixels would otherwise count as part of the picture.
  const CRect area(1, 1, 101, 151);
  Picture pic = Shown(&preview);
  // The picture keeps its 40 x 20 and is centred: (100 - 40) / 2 = 30 and (150 - 20) / 2 = 65,
  // each counted from the frame.
  EXPECT_EQ(PreviewInkBox(pic, kWhite, area), CRect(1 + 30, 1 + 65, 1 + 70, 1 + 85));
  EXPECT_EQ(pic.At(50, 75), RGB(200, 0, 0));

  ASSERT_TRUE(preview.LoadPicture(WritePicture("wide.bmp", 400, 100, RGB(0, 0, 200))));
  // The 125 free rows cannot be split evenly; the half is rounded down, leaving 62 above and 63
  // below. The tall picture does the same across, with 37 columns at the left.
  pic = Shown(&preview);
  // Width 100, height 100 * 100 / 400 = 25, centred vertically.
  EXPECT_EQ(PreviewInkBox(pic, kWhite, area), CRect(1, 1 + 62, 101, 1 + 62 + 25));

  ASSERT_TRUE(preview.LoadPicture(WritePicture("tall.bmp", 100, 600, RGB(0, 150, 0))));
  // Height 150, width 100 * 150 / 600 = 25, centred horizontally.
  EXPECT_EQ(PreviewInkBox(Shown(&preview), kWhite, area), CRect(1 + 37, 1, 1 + 37 + 25, 151));

  const std::string damaged = (folder / "damaged.bmp").string();
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is loaded. It begins like a bitmap, but no valid header follows.
  std::ofstream(damaged) << "BM not really a picture";
  EXPECT_FALSE(preview.LoadPicture(damaged));
  // A failed load also drops the picture shown before, so the control does not go on showing the
  // wrong file.
  EXPECT_EQ(preview.GetPicture(), nullptr);
  pic = Shown(&preview);
  int onDiagonals = 0;
  // Allows one row above and below, since line drawing may round differently from the integer
  // division used here.
  const auto inkNear = [&](int x, int y) {
    return pic.At(x, y - 1) != kWhite || pic.At(x, y) != kWhite || pic.At(x, y + 1) != kWhite;
  };
  // The ends are left out, which gives 96 columns for each of the two diagonals. At i = 50 both
  // are expected at (51, 76), the centre of the cross.
  for (int i = 2; i < 98; ++i) {
    onDiagonals += inkNear(1 + i, 1 + i * 150 / 100);
    onDiagonals += inkNear(101 - i, 1 + i * 150 / 100);
  }
  EXPECT_EQ(onDiagonals, 2 * 96);
  SavePicture(&preview, "dibstatic_cross");
  // A point between the diagonals must stay white, otherwise a control filled with black would
  // pass the count above.
  EXPECT_EQ(pic.At(50, 20), kWhite);
  EXPECT_FALSE(preview.LoadPicture((folder / "missing.png").string()));
}

// A parent that attaches the list's label editor to its cell editor, as the clue list
// does, holding it at x 30; column 0 refused when `refuse` is set.
class CellEditParent : public RecordingParent {
 public:
  CSubEdit cellEdit;
  bool refuse = false;
  std::string ended;
  bool cancelled = false;

 protected:
  // Handles the start and the end of label editing and leaves other notifications to the base
  // class. A start is either refused or attaches cellEdit to the list's editor; the end detaches
  // it, so the same object can serve the next edit.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
    if (info->hdr.code == LVN_BEGINLABELEDIT) {
      if (refuse) {
        *result = TRUE;
        // TRUE in the result refuses the edit, while the returned TRUE only says that the
        // notification was handled.
        return TRUE;
      }
      auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(info->hdr.hwndFrom));
      // The list has already created its edit control when it sends this notification, so there is
      // a window to attach to.
      EXPECT_TRUE(cellEdit.SubclassWindow(list->GetEditControl()->GetSafeHwnd()));
      // Set during the notification, so the column is known before EditLabel returns and the test
      // looks at the position.
      cellEdit.m_x = 30;
      *result = FALSE;
      return TRUE;
    }
    if (info->hdr.code == LVN_ENDLABELEDIT) {
      // A null text means that the edit was cancelled; it must be checked before the text is
      // copied.
      cancelled = info->item.pszText == nullptr;
      if (!cancelled) ended = info->item.pszText;
      cellEdit.UnsubclassWindow();
      *result = TRUE;
      return TRUE;
    }
    return RecordingParent::OnNotify(wParam, lParam, result);
  }
};

TEST_F(PreviewControlsTest, CellEditorStaysAtItsColumnWhileYAndSizeFollowTheList) {
  CellEditParent owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Liste", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 280, 180), &owner, 7));
  list.InsertColumn(0, "Nr", LVCFMT_LEFT, 40);
  list.InsertColumn(1, "Hinweis", LVCFMT_LEFT, 200);
  list.InsertItem(0, "eins");
  list.InsertItem(1, "zwei");

  CEdit* editor = list.EditLabel(1);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(list.GetEditControl(), editor);
  // After the attachment the window handle belongs to cellEdit, so the list's look-up returns that
  // very object.
  EXPECT_EQ(editor, &owner.cellEdit);
  CRect r;
  editor->GetWindowRect(&r);
  list.ScreenToClient(&r);
  EXPECT_EQ(r.left, 30) << "placed at the cell, not the label";
  EXPECT_EQ(editor->GetWindowText(), "zwei");

  // The requested x of 5 is replaced by 30, while y, width and height are kept: right is 30 + 120
  // = 150 and bottom 40 + 22 = 62.
  editor->MoveWindow(5, 40, 120, 22);
  editor->GetWindowRect(&r);
  list.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(30, 40, 150, 62));

  editor->SetWindowText("drei");
  // Return ends the edit; the parent accepts it, so the list takes over the new text.
  KeyDown(VK_RETURN);
  Pump();
  EXPECT_EQ(owner.ended, "drei");
  EXPECT_EQ(list.GetEditControl(), nullptr);
  EXPECT_EQ(list.GetItemText(1, 0), "drei");

  owner.refuse = true;
  // A refused edit returns null and leaves no edit control behind.
  EXPECT_EQ(list.EditLabel(0), nullptr);
  EXPECT_EQ(list.GetEditControl(), nullptr);

  owner.refuse = false;
  // The second edit succeeds only if cellEdit was properly detached after the first.
  ASSERT_NE(list.EditLabel(0), nullptr);
  KeyDown(VK_ESCAPE);
  Pump();
  EXPECT_TRUE(owner.cancelled);
  // The cancelled edit leaves the old text, although the parent answers TRUE for it as well.
  EXPECT_EQ(list.GetItemText(0, 0), "eins");
}

}  // namespace
