// Image lists: strips cut into images with their transparent parts, drawn on device
// contexts and shown beside the items of tree and list views.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include "platform/DibFormat.h"
#include "platform/Paths.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace kv::uitest;

// Checks image lists pixel by pixel: Strip builds a bitmap in memory, a list cuts it up, and
// DrawnPixels or a grab of a real control shows what came out. The colours differ from each other
// and from the white ground, so a single pixel tells which image or background was painted.
// ViewImagesTest gives the view tests a visible parent and a list with red at index 0 and blue at
// index 1. The last test walks one drag through its order, BeginDrag, DragEnter, DragMove,
// DragLeave, EndDrag, where the calls after BeginDrag are static and act on the one running drag.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kGreen = RGB(0, 160, 0);

// A strip of 16 × 16 images: each a solid colour with its top-left 4 × 4 corner magenta.
std::unique_ptr<CBitmap> Strip(const std::vector<COLORREF>& colours) {
  const int w = 16 * int(colours.size()), h = 16;
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // x % 16 repeats the corner in each image and x / 16 picks its colour: x = 18, y = 0 is
      // column 2 of image 1 and so magenta, x = 22 is column 6 and takes colours[1].
      const COLORREF c = (x % 16 < 4 && y < 4) ? kMagenta : colours[size_t(x / 16)];
      // A COLORREF keeps red in its lowest byte, a 32-bit DIB pixel keeps blue there, so the
      // channels are swapped: kRed, 0x0000C8, becomes 0xC80000.
      px[size_t(y) * w + x] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
  BITMAPINFO bi{};
  // The negative height makes the rows run from the top down, as px is filled. With a positive one
  // the magenta corner would end up at the bottom left.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  auto bmp = std::make_unique<CBitmap>();
  EXPECT_TRUE(bmp->CreateFromDib(&bi, px.data()));
  return bmp;
}

// Draws one image on a 20 × 20 white memory bitmap and answers two pixels: the
// corner (transparent part) and the middle.
std::pair<COLORREF, COLORREF> DrawnPixels(const CImageList& list, int image, UINT style) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap target;
  target.CreateBitmap(20, 20);
  CBitmap* old = dc.SelectObject(&target);
  dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
  EXPECT_TRUE(list.Draw(&dc, image, CPoint(2, 2), style));
  // The image starts at (2, 2), so (3, 3) is its own pixel (1, 1), inside the 4 × 4 corner, and
  // (12, 12) is its pixel (10, 10), well outside it.
  const std::pair<COLORREF, COLORREF> r{dc.GetPixel(3, 3), dc.GetPixel(12, 12)};
  // target is destroyed before dc, being declared after it, so it has to be selected out first: a
  // bitmap must not be deleted while a device context holds it.
  dc.SelectObject(old);
  return r;
}

// Compares exactly, so a blended or smoothed shade of the colour does not count; one pure pixel is
// enough.
bool HasColour(const Picture& p, COLORREF c) {
  for (COLORREF px : p.pixels)
    if (px == c) return true;
  return false;
}

TEST(ImageListTest, StripsAreCutIntoImagesWhoseMaskColourIsTransparent) {
  kv::EnsureUiApplication();
  CImageList list;
  ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1));
  auto strip = Strip({kRed, kBlue});
  // Add answers the index of the first image it made. The 32-pixel strip gives images 0 and 1, so
  // the green one added next gets 2.
  EXPECT_EQ(list.Add(strip.get(), kMagenta), 0);
  EXPECT_EQ(list.GetImageCount(), 2);
  EXPECT_EQ(list.Add(Strip({kGreen}).get(), kMagenta), 2);
  IMAGEINFO info;
  ASSERT_TRUE(list.GetImageInfo(1, &info));
  EXPECT_EQ(CRect(info.rcImage), CRect(16, 0, 32, 16));

  EXPECT_EQ(DrawnPixels(list, 0, ILD_NORMAL), std::make_pair(RGB(255, 255, 255), kRed));
  EXPECT_EQ(DrawnPixels(list, 1, ILD_TRANSPARENT).second, kBlue);
  // Selected: half the highlight colour.
  const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  // Each channel is the mean of image and highlight, rounded down. kRed has no green or blue, so
  // there only half the highlight is left: a highlight of (0, 120, 215) gives (100, 60, 107).
  const COLORREF blended = RGB((200 + GetRValue(hi)) / 2, GetGValue(hi) / 2, GetBValue(hi) / 2);
  EXPECT_EQ(DrawnPixels(list, 0, ILD_SELECTED).second, blended);
  // A background colour fills the transparent parts unless drawn transparent.
  list.SetBkColor(RGB(1, 2, 3));
  EXPECT_EQ(DrawnPixels(list, 0, ILD_NORMAL).first, RGB(1, 2, 3));
  EXPECT_EQ(DrawnPixels(list, 0, ILD_TRANSPARENT).first, RGB(255, 255, 255));
  // Takes the background away again, so that later draws leave the transparent parts alone.
  list.SetBkColor(CLR_NONE);
  // An overlay lies over the image where it is not transparent.
  ASSERT_TRUE(list.SetOverlayImage(2, 1));
  // Overlays are numbered from 1 and travel in the style bits: image 2 was registered as overlay
  // 1, and its green middle covers the red of image 0.
  EXPECT_EQ(DrawnPixels(list, 0, ILD_NORMAL | INDEXTOOVERLAYMASK(1)).second, kGreen);

  // Removing an image moves the later ones down by one, so blue is now image 0 and green image 1.
  EXPECT_TRUE(list.Remove(0));
  EXPECT_EQ(DrawnPixels(list, 0, ILD_NORMAL).second, kBlue);
  EXPECT_TRUE(list.Replace(0, Strip({kRed}).get(), nullptr));
  EXPECT_EQ(list.GetImageCount(), 2);
  // The index -1 stands for all images, not for a failed lookup.
  EXPECT_TRUE(list.Remove(-1));
  EXPECT_EQ(list.GetImageCount(), 0);
}

TEST(ImageListTest, ListWithoutMaskIsOpaqueAndResourcesLoad) {
  kv::EnsureUiApplication();
  CImageList opaque;
  ASSERT_TRUE(opaque.Create(16, 16, ILC_COLOR24, 0, 1));
  // Without ILC_MASK the list has no place for transparency, so the mask colour given here has no
  // effect and the corner is drawn magenta.
  opaque.Add(Strip({kRed}).get(), kMagenta);
  EXPECT_EQ(DrawnPixels(opaque, 0, ILD_TRANSPARENT).first, kMagenta);

  const std::filesystem::path programFolder = kv::ProgramFolder();
  kv::SetProgramFolder(kv::test::BinDir());  // the staged data
  CImageList fromResource;
  const BOOL loaded = fromResource.Create(739u, 13, 1, kMagenta);
  // The program folder is shared by the whole process. It is put back before the ASSERT, which
  // would leave the test at once and let later tests run with the wrong folder.
  kv::SetProgramFolder(programFolder);
  ASSERT_TRUE(loaded) << "the check-box strip";
  EXPECT_EQ(fromResource.GetImageCount(), 6);
  EXPECT_EQ(fromResource.GetImageSize(), CSize(13, 13));
  CImageList missing;
  EXPECT_FALSE(missing.Create("gibt_es_nicht", 16, 1, kMagenta));
  EXPECT_EQ(CImageList::FromHandle(missing.GetSafeHandle()), nullptr);
}

// The views hand back the address of images itself, so the list must outlive them. It does: the
// controls are locals of the test bodies and go before the fixture's members.
class ViewImagesTest : public testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1));
    images.Add(Strip({kRed, kBlue}).get(), kMagenta);
  }
  CWnd parent;
  CImageList images;
};

TEST_F(ViewImagesTest, TreeShowsTheImageAndTheSelectedImageOfItsItems) {
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(10, 10, 210, 210),
                          &parent, 1));
  EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), nullptr);
  EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &images);
  // The two numbers are the image shown normally and the one shown while the item is selected.
  HTREEITEM folder = tree.InsertItem("Ordner", 0, 1);
  HTREEITEM other = tree.InsertItem("Anderer");
  int image = -1, selected = -1;
  ASSERT_TRUE(tree.GetItemImage(folder, image, selected));
  EXPECT_EQ(std::make_pair(image, selected), std::make_pair(0, 1));
  // Selecting the other item keeps folder on its normal image, so blue must not appear anywhere.
  tree.SelectItem(other);
  Pump();
  Picture p = Grab(&tree);
  EXPECT_TRUE(HasColour(p, kRed));
  EXPECT_FALSE(HasColour(p, kBlue)) << "no item selected shows image 1";
  tree.SelectItem(folder);
  Pump();
  p = Grab(&tree);
  EXPECT_TRUE(HasColour(p, kBlue)) << "the selected folder shows its selected image";
  SavePng(p, ArtefactFolder() / "treeview_images.png");

  // The drop highlight is a mark of its own beside the selection, which was last set to folder;
  // null takes it off.
  EXPECT_TRUE(tree.SelectDropTarget(other));
  EXPECT_EQ(tree.GetDropHilightItem(), other);
  EXPECT_NE(tree.GetItemState(other, TVIS_DROPHILITED), 0u);
  tree.SelectDropTarget(nullptr);
  EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
  tree.DeleteAllItems();
  tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST_F(ViewImagesTest, IconViewShowsTheNormalImagesOnItsGrid) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON, CRect(10, 10, 310, 210), &parent, 2));
  list.SetImageList(&images, LVSIL_NORMAL);
  EXPECT_EQ(list.GetImageList(LVSIL_NORMAL), &images);
  EXPECT_EQ(list.GetImageList(LVSIL_SMALL), nullptr);
  list.SetIconSpacing(60, 50);
  list.InsertItem(0, "Rot", 0);
  list.InsertItem(1, "Blau", 1);
  // Asks for the image of item 1 only. iImage starts at 0, so the 1 expected below must have been
  // filled in by GetItem.
  LVITEM item{LVIF_IMAGE, 1, 0, 0, 0, nullptr, 0, 0, 0, 0};
  ASSERT_TRUE(list.GetItem(&item));
  EXPECT_EQ(item.iImage, 1);
  Pump();
  const Picture p = Grab(&list);
  EXPECT_TRUE(HasColour(p, kRed));
  EXPECT_TRUE(HasColour(p, kBlue));
  CRect first, second;
  list.GetItemRect(0, &first, LVIR_BOUNDS);
  list.GetItemRect(1, &second, LVIR_BOUNDS);
  // Centres are compared, not left edges, so items of different widths still lie 60 apart; the 1
  // allows for halves rounded away.
  EXPECT_NEAR(second.CenterPoint().x - first.CenterPoint().x, 60, 1) << "the grid's spacing";
  SavePng(p, ArtefactFolder() / "listview_icons.png");

  list.SetItemState(1, LVIS_DROPHILITED, LVIS_DROPHILITED);
  EXPECT_EQ(list.GetItemState(1, LVIS_DROPHILITED), LVIS_DROPHILITED);
  // The last argument is the mask of bits to change: state 0 under this mask clears the drop
  // highlight and leaves other states alone.
  list.SetItemState(1, 0, LVIS_DROPHILITED);
  EXPECT_EQ(list.GetItemState(1, LVIS_DROPHILITED), 0u);
}

TEST_F(ViewImagesTest, ADraggedItemsPictureFollowsThePointUntilTheDragEnds) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_ICON, CRect(10, 10, 310, 210), &parent, 2));
  list.SetImageList(&images, LVSIL_NORMAL);
  list.SetIconSpacing(60, 50);
  list.InsertItem(0, "Rot", 0);
  list.InsertItem(1, "Blau", 1);
  list.InsertItem(2, "Ohne", -1);
  Pump();
  EXPECT_EQ(list.CreateDragImage(2, nullptr), nullptr) << "an item without a picture";
  EXPECT_EQ(list.CreateDragImage(5, nullptr), nullptr);
  POINT upLeft{-1, -1};
  // The caller owns the list that CreateDragImage returns, hence the unique_ptr.
  std::unique_ptr<CImageList> drag(list.CreateDragImage(1, &upLeft));
  ASSERT_NE(drag, nullptr);
  CRect icon;
  list.GetItemRect(1, &icon, LVIR_ICON);
  EXPECT_EQ(CPoint(upLeft), icon.TopLeft());
  ASSERT_EQ(drag->GetImageCount(), 1);
  std::vector<uint32_t> dragged, original;
  std::vector<uint8_t> draggedSee, originalSee;
  ASSERT_TRUE(drag->GetPixels(0, &dragged, &draggedSee));
  ASSERT_TRUE(images.GetPixels(1, &original, &originalSee));
  EXPECT_EQ(draggedSee, originalSee);
  // Colours are compared only where the pixel is opaque (flag 0); what lies under a transparent
  // pixel does not matter.
  for (size_t i = 0; i < original.size(); ++i)
    if (!originalSee[i]) ASSERT_EQ(dragged[i], original[i]) << i;

  // The drag list holds image 0 only, so index 3 is refused and no drag window comes into being.
  EXPECT_FALSE(drag->BeginDrag(3, CPoint(8, 8)));
  EXPECT_EQ(CImageList::GetDragWindow(), nullptr);
  ASSERT_TRUE(drag->BeginDrag(0, CPoint(8, 8)));
  QWidget* window = CImageList::GetDragWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible()) << "shown only from DragEnter";
  ASSERT_TRUE(CImageList::DragEnter(&list, CPoint(50, 40)));
  EXPECT_TRUE(window->isVisible());
  const CPoint at = ToScreen(&list, CPoint(50, 40));
  EXPECT_EQ(window->geometry(), QRect(at.x - 8, at.y - 8, 16, 16)) << "the hot spot lies on the point";
  const QImage shown = window->grab().toImage();
  EXPECT_EQ(shown.pixelColor(12, 12), QColor(0, 0, 200)) << "the blue picture";
  EXPECT_EQ(shown.pixelColor(1, 1).alpha(), 0) << "its magenta corner is see-through";
  ASSERT_TRUE(CImageList::DragMove(CPoint(70, 60)));
  // The point moved by (20, 20) from (50, 40) and the hot spot still takes off 8, which gives at +
  // 12.
  EXPECT_EQ(window->pos(), QPoint(at.x + 12, at.y + 12));
  // Hides the picture without ending the drag, so the same window can be shown again.
  CImageList::DragShowNolock(FALSE);
  EXPECT_FALSE(window->isVisible());
  CImageList::DragShowNolock(TRUE);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(CImageList::DragLeave(&list));
  EXPECT_FALSE(window->isVisible());
  // DragLeave has only hidden the window; EndDrag gives it up, so the window pointer must not be
  // used from here on.
  CImageList::EndDrag();
  EXPECT_EQ(CImageList::GetDragWindow(), nullptr);
  EXPECT_FALSE(CImageList::DragMove(CPoint(0, 0))) << "no drag any more";
}

}  // namespace
