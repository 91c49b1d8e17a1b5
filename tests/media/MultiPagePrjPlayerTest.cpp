#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "foundation/Helpers.h"
#include "document/BaseProject.h"
#include "document/XmlSheet.h"
#include "media/MultiPagePrjPlayer.h"
#include "pageobjects/DrawRect.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tests/media/MediaTestSupport.h"

using kv::test::SidesBook;

namespace {

constexpr COLORREF kBackground = RGB(0, 160, 0);
constexpr CSize kView(1340, 1000);

// A memory picture of the view that the player draws into.
struct Canvas {
  Canvas() {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, kView.cx, kView.cy);
    old = dc.SelectObject(&bitmap);
  }
  ~Canvas() { dc.SelectObject(old); }
  void Paint(CMultiPagePrjPlayer& player) {
    dc.FillSolidRect(0, 0, kView.cx, kView.cy, kBackground);
    const CRect view(0, 0, kView.cx, kView.cy);
    player.Draw(&dc, view, view);
  }
  bool IsBackground(int x, int y) const { return dc.GetPixel(x, y) == kBackground; }
  // The view's pixels, top row first.
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> pixels;
    return ReadPixels(pixels) ? pixels : std::vector<uint32_t>();
  }
  // The same into `pixels`, whose memory serves again frame after frame.
  bool ReadPixels(std::vector<uint32_t>& pixels) const {
    pixels.resize(size_t(kView.cx) * kView.cy);
    BITMAPINFOHEADER format{};
    format.biSize = sizeof format;
    format.biWidth = kView.cx;
    format.biHeight = -kView.cy;
    format.biPlanes = 1;
    format.biBitCount = 32;
    format.biCompression = BI_RGB;
    return bitmap.GetDIBits(0, kView.cy, pixels.data(), format) == kView.cy;
  }
  // A fingerprint of the pixels of `part` of the view (all of it by default): of its rows
  // one after the other, which for whole rows lie so already.
  size_t Fingerprint(const CRect& part = CRect(CPoint(0, 0), kView)) const {
    if (!ReadPixels(pixels_)) return 0;
    const auto bytesAt = [this](int x, int y) { return reinterpret_cast<const char*>(&pixels_[size_t(y) * kView.cx + x]); };
    const size_t rowBytes = size_t(part.Width()) * sizeof(uint32_t);
    if (part.Width() == kView.cx) return std::hash<std::string_view>()(std::string_view(bytesAt(0, part.top), rowBytes * size_t(part.Height())));
    std::string rows;
    rows.reserve(rowBytes * size_t(part.Height()));
    for (int y = part.top; y < part.bottom; ++y) rows.append(bytesAt(part.left, y), rowBytes);
    return std::hash<std::string_view>()(rows);
  }
  // The first row from the top of column x that is not background; -1 for none.
  int TopOf(int x) const {
    for (int y = 0; y < kView.cy; ++y)
      if (!IsBackground(x, y)) return y;
    return -1;
  }
  int CountNonBackground() const {
    int count = 0;
    for (int y = 0; y < kView.cy; y += 4)
      for (int x = 0; x < kView.cx; x += 4) count += IsBackground(x, y) ? 0 : 1;
    return count;
  }
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  mutable std::vector<uint32_t> pixels_;
};

// Gives each side its own background and a mark near its top left corner, so that a
// side drawn in the wrong place, or mirrored, shows.
void ColourSides(CBaseProject& project) {
  for (int i = 0; i < project.GetSheetCount(); ++i) {
    CXmlSheet* sheet = project.GetSheet(i);
    sheet->SetBackgroundColor(RGB(40 + 17 * i, 200 - 13 * i, 90 + 11 * i));
    auto mark = std::make_unique<CDrawRect>(CRect(100, 100, 500, 300 + 40 * i));
    mark->SetFillColor(RGB(250 - 19 * i, 30 + 9 * i, 120));
    sheet->AddObject(std::move(mark), true);
  }
}

struct PlayerOn {
  explicit PlayerOn(CBaseProject* project) {
    player.SetProject(project);
    player.SetSize(kView);
    player.SetBackgroundColor(kBackground);
    player.SetFramePacing(0);
  }
  CMultiPagePrjPlayer player;
};

}  // namespace

TEST(MultiPagePrjPlayer, WithoutSidesOrWithOneNothingMoreIsShown) {
  SidesBook none(0);
  PlayerOn empty(&none.project);
  EXPECT_TRUE(empty.player.GoToFirst());
  EXPECT_TRUE(empty.player.GoToLast());
  EXPECT_FALSE(empty.player.GoToNext());
  EXPECT_EQ(empty.player.GetCurrentIndex(), 0);
  Canvas canvas;
  canvas.Paint(empty.player);
  EXPECT_EQ(canvas.CountNonBackground(), 0);

  SidesBook one(1);
  PlayerOn single(&one.project);
  EXPECT_FALSE(single.player.GoToNext());
  canvas.Paint(single.player);
  const CRect right = single.player.GetSheetScreenRect(0, CRect(CPoint(0, 0), kView));
  EXPECT_FALSE(canvas.IsBackground(right.left, right.top));
  // No stack beside the cover, nothing on the left.
  EXPECT_TRUE(canvas.IsBackground(right.right + 1, right.bottom + 1));
  EXPECT_TRUE(canvas.IsBackground(right.left - 5, right.top + 5));

  CMultiPagePrjPlayer alone;
  EXPECT_FALSE(alone.GoToFirst());
  EXPECT_FALSE(alone.GoToNext());
  EXPECT_EQ(alone.HitTestPage(CPoint(100, 100)), nullptr);
}

TEST(MultiPagePrjPlayer, SpreadsKeepTheirParity) {
  SidesBook six(6);
  PlayerOn on(&six.project);
  int index = 3;
  EXPECT_TRUE(on.player.GoToSheet(index));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(on.player.GetCurrentIndex(), 4);
  int beyond = 7;
  EXPECT_FALSE(on.player.GoToSheet(beyond));
  EXPECT_EQ(on.player.GetCurrentIndex(), 4);
  EXPECT_TRUE(on.player.GoToLast());
  EXPECT_EQ(on.player.GetCurrentIndex(), 6);
  EXPECT_FALSE(on.player.GoToNext());

  // An odd count ends on the spread of its last two sides, never on an odd index.
  SidesBook five(5);
  PlayerOn odd(&five.project);
  EXPECT_TRUE(odd.player.GoToLast());
  EXPECT_EQ(odd.player.GetCurrentIndex(), 4);
  EXPECT_FALSE(odd.player.GoToNext());
  EXPECT_TRUE(odd.player.GoToPrevious());
  EXPECT_EQ(odd.player.GetCurrentIndex(), 2);
}

TEST(MultiPagePrjPlayer, StackEdgesShowBesideThePages) {
  SidesBook six(6);
  PlayerOn on(&six.project);
  int index = 2;
  on.player.GoToSheet(index);
  Canvas canvas;
  canvas.Paint(on.player);
  const CRect view(CPoint(0, 0), kView);
  const CRect right = on.player.GetSheetScreenRect(2, view), left = on.player.GetSheetScreenRect(1, view);
  EXPECT_EQ(on.player.GetStackDepth(2), 2);
  EXPECT_EQ(on.player.GetStackDepth(1), 0);
  // One edge 2 pixels out: its outline right of and below the page, nothing further out.
  EXPECT_FALSE(canvas.IsBackground(right.right + 1, right.top + 50));
  EXPECT_FALSE(canvas.IsBackground(right.left + 50, right.bottom + 1));
  EXPECT_TRUE(canvas.IsBackground(right.right + 3, right.top + 50));
  EXPECT_TRUE(canvas.IsBackground(left.left - 2, left.top + 50));
  EXPECT_EQ(on.player.HitTestPage(left.CenterPoint()), six.project.GetSheet(1));
  EXPECT_EQ(on.player.HitTestPage(right.CenterPoint()), six.project.GetSheet(2));
  EXPECT_EQ(on.player.HitTestPage(CPoint(2, 2)), nullptr);

  // On the cover the empty left half picks nothing.
  int cover = 0;
  on.player.GoToSheet(cover);
  EXPECT_EQ(on.player.HitTestPage(left.CenterPoint()), nullptr);
}

// Deep stacks on both sides look as their edges drawn whole, the farthest first, look
// around the pages.
TEST(MultiPagePrjPlayer, DeepStacksLookAsTheirWholeEdges) {
  SidesBook book(24);
  PlayerOn on(&book.project);
  int index = 10;
  on.player.GoToSheet(index);
  ASSERT_EQ(on.player.GetStackDepth(10), 5);
  ASSERT_EQ(on.player.GetStackDepth(9), 4);
  Canvas drawn, whole;
  drawn.Paint(on.player);
  const CRect view(CPoint(0, 0), kView);
  whole.dc.FillSolidRect(&view, kBackground);
  const CRect pages[] = {on.player.GetSheetScreenRect(9, view), on.player.GetSheetScreenRect(10, view)};
  for (const CRect& page : pages) {
    const bool right = &page == &pages[1];
    const int depth = right ? 5 : 4;
    for (int j = 1; j < depth; ++j) {
      const int offset = 2 * (depth - j);
      CRect edge = page;
      edge.OffsetRect(right ? offset : -offset, offset);
      whole.dc.Rectangle(&edge);
    }
  }
  const std::vector<uint32_t> a = drawn.Pixels(), b = whole.Pixels();
  ASSERT_EQ(a.size(), b.size());
  int differing = 0, edgePixels = 0;
  for (int y = 0; y < kView.cy; ++y)
    for (int x = 0; x < kView.cx; ++x) {
      if (pages[0].PtInRect(CPoint(x, y)) || pages[1].PtInRect(CPoint(x, y))) continue;
      const size_t at = size_t(y) * kView.cx + x;
      differing += a[at] != b[at] ? 1 : 0;
      edgePixels += b[at] != b[0] ? 1 : 0;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(edgePixels, 0);
}

TEST(MultiPagePrjPlayer, TheLeafCurlsAlongTheLiftCurves) {
  SidesBook ten(10);
  PlayerOn on(&ten.project);
  const CRect view(CPoint(0, 0), kView);
  const CRect right = on.player.GetSheetScreenRect(0, view);
  const int w = right.Width();
  ASSERT_GT(w / 4, 140);
  Canvas canvas;
  std::vector<int> order;
  on.player.SetFrameObserver([&](int frame) {
    order.push_back(frame);
    canvas.Paint(on.player);
    if (frame == 0 || frame == 4) {
      // Flat and full width: nothing above the pages.
      for (int x = 0; x < kView.cx; x += 7) EXPECT_TRUE(canvas.IsBackground(x, right.top - 1)) << frame << " " << x;
      const int inside = frame == 0 ? right.right - 2 : on.player.GetSheetScreenRect(1, view).left + 2;
      EXPECT_EQ(canvas.TopOf(inside), right.top) << frame;
    }
    if (frame == 3) {
      int highest = 0;
      for (int x = 0; x < (w + 2) / 4; ++x) {
        const int lift = int(std::lround(PageLiftStrong(x)));
        ASSERT_EQ(canvas.TopOf(right.left + x), right.top - std::max(0, lift)) << x;
        highest = std::max(highest, lift);
      }
      // The steepest curve peaks at about 118.5 pixels.
      EXPECT_GE(highest, 118);
      EXPECT_LE(highest, 119);
      // Beyond the quarter-width leaf nothing rises.
      EXPECT_EQ(canvas.TopOf(right.left + (w + 2) / 4 + 3), right.top);
    }
  });
  EXPECT_TRUE(on.player.GoToNext());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 7, 6, 5, 4}));
  EXPECT_EQ(on.player.GetCurrentIndex(), 2);
  EXPECT_TRUE(on.player.IsIdle());
}

TEST(MultiPagePrjPlayer, PassingSeveralSpreadsShowsTheirLeafEdges) {
  SidesBook ten(10);
  const CRect view(CPoint(0, 0), kView);
  // The edges of passed leaves stand out right of the leaf at frame 0 of a backward turn.
  const auto edgeColumns = [&](bool far) {
    PlayerOn on(&ten.project);
    int last = 10;
    on.player.GoToSheet(last);
    const CRect page = on.player.GetSheetScreenRect(0, view);
    Canvas canvas;
    int edges = 0;
    on.player.SetFrameObserver([&](int frame) {
      if (frame != 0) return;
      canvas.Paint(on.player);
      for (int x = page.right; x < page.right + 12; ++x) edges += canvas.dc.GetPixel(x, page.CenterPoint().y) == 0 ? 1 : 0;
    });
    EXPECT_TRUE(far ? on.player.GoToFirst() : on.player.GoToPrevious());
    return edges;
  };
  EXPECT_EQ(edgeColumns(true), 4);
  EXPECT_EQ(edgeColumns(false), 0);
}

// The pictures made ready before a turn serve it as they are: with them or without, a
// turn of one spread and one past many draw the same frames. After a turn the pictures
// of the next one are drawn again; a new view size wants new bitmaps.
TEST(MultiPagePrjPlayer, PicturesMadeReadyBeforeATurnServeItAsTheyAre) {
  SidesBook book(24);
  ColourSides(book.project);
  const auto framesOf = [&](bool prepared, bool far) {
    PlayerOn on(&book.project);
    int start = far ? 22 : 0;
    on.player.GoToSheet(start);
    EXPECT_FALSE(on.player.ArePicturesReady());
    if (prepared) {
      EXPECT_TRUE(on.player.PreparePictures());
      EXPECT_TRUE(on.player.ArePicturesReady());
    }
    Canvas canvas;
    std::vector<size_t> frames;
    on.player.SetFrameObserver([&](int) {
      canvas.Paint(on.player);
      frames.push_back(canvas.Fingerprint());
    });
    EXPECT_TRUE(far ? on.player.GoToFirst() : on.player.GoToNext());
    if (prepared) {
      EXPECT_FALSE(on.player.ArePicturesReady());
      EXPECT_TRUE(on.player.PreparePictures());
      EXPECT_TRUE(on.player.ArePicturesReady());
      on.player.SetSize(CSize(kView.cx / 2, kView.cy));
      EXPECT_FALSE(on.player.ArePicturesReady());
    }
    return frames;
  };
  for (const bool far : {false, true}) {
    const std::vector<size_t> made = framesOf(false, far);
    ASSERT_EQ(made.size(), 8u);
    EXPECT_EQ(made, framesOf(true, far)) << (far ? "from side 22 back to the cover" : "one spread");
  }
}

// The flat leaf of frames 0 and 4 shows its side as the still spread shows it, the right
// way round: the face the leaf starts with as the spread before the turn, the face it
// ends with as the spread after it.
TEST(MultiPagePrjPlayer, AFlatLeafShowsItsSideAsTheStillSpreadShowsIt) {
  SidesBook book(8);
  ColourSides(book.project);
  const CRect view(CPoint(0, 0), kView);
  for (const bool forward : {true, false}) {
    PlayerOn on(&book.project);
    int start = forward ? 2 : 4;
    on.player.GoToSheet(start);
    Canvas before, after, front, back;
    before.Paint(on.player);
    on.player.SetFrameObserver([&](int frame) {
      if (frame == 0) front.Paint(on.player);
      if (frame == 4) back.Paint(on.player);
    });
    ASSERT_TRUE(forward ? on.player.GoToNext() : on.player.GoToPrevious());
    after.Paint(on.player);
    const CRect right = on.player.GetSheetScreenRect(0, view), left = on.player.GetSheetScreenRect(1, view);
    const Canvas& first = forward ? before : after;
    const Canvas& last = forward ? after : before;
    EXPECT_EQ(front.Fingerprint(right), first.Fingerprint(right)) << forward;
    EXPECT_EQ(back.Fingerprint(left), last.Fingerprint(left)) << forward;
    EXPECT_NE(first.Fingerprint(right), last.Fingerprint(right));
  }
}

// A view that repaints only what each frame changed, on a player whose pictures are made
// ready between the turns, shows after every frame what a whole paint of a player without
// kept pictures shows: forward, back, and past many spreads either way.
TEST(MultiPagePrjPlayer, RepaintingWhatAFrameChangedShowsTheWholeFrame) {
  SidesBook book(12);
  ColourSides(book.project);
  PlayerOn whole(&book.project), parts(&book.project);
  Canvas wholeCanvas, partsCanvas;
  const CRect view(CPoint(0, 0), kView);
  partsCanvas.dc.FillSolidRect(&view, RGB(255, 0, 255));
  parts.player.Paint(&partsCanvas.dc, view, view, kBackground);
  std::vector<size_t> expected;
  whole.player.SetFrameObserver([&](int) {
    wholeCanvas.Paint(whole.player);
    expected.push_back(wholeCanvas.Fingerprint());
  });
  int mismatches = 0, smaller = 0, frames = 0;
  parts.player.SetFrameObserver([&](int frame) {
    const CRect changed = parts.player.GetFrameRect();
    if (changed.Width() * changed.Height() < kView.cx * kView.cy) ++smaller;
    parts.player.Paint(&partsCanvas.dc, view, changed, kBackground);
    ASSERT_LT(size_t(frames), expected.size());
    if (partsCanvas.Fingerprint() != expected[frames]) ADD_FAILURE() << "frame " << frame << ", turn to " << parts.player.GetTargetIndex() << (++mismatches, "");
    ++frames;
  });
  using Step = bool (CMultiPagePrjPlayer::*)();
  for (const Step step : {&CMultiPagePrjPlayer::GoToNext, &CMultiPagePrjPlayer::GoToNext,
                          &CMultiPagePrjPlayer::GoToPrevious, &CMultiPagePrjPlayer::GoToLast,
                          &CMultiPagePrjPlayer::GoToPrevious, &CMultiPagePrjPlayer::GoToFirst,
                          &CMultiPagePrjPlayer::GoToNext}) {
    expected.clear();
    frames = 0;
    ASSERT_TRUE((whole.player.*step)());
    // The view makes the next turn's pictures ready while the still spread shows.
    parts.player.Paint(&partsCanvas.dc, view, view, kBackground);
    if (!parts.player.ArePicturesReady()) EXPECT_TRUE(parts.player.PreparePictures());
    ASSERT_TRUE((parts.player.*step)());
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(parts.player.GetCurrentIndex(), whole.player.GetCurrentIndex());
  }
  EXPECT_EQ(mismatches, 0);
  // Seven of a turn's eight frames repaint less than the whole view.
  EXPECT_EQ(smaller, 7 * 7);
}

TEST(MultiPagePrjPlayer, AnEmptyFirstPageDrawsNothingAndDoesNotTurn) {
  SidesBook damaged(4, CSize(0, 0));
  PlayerOn on(&damaged.project);
  EXPECT_EQ(on.player.GetScale(CRect(CPoint(0, 0), kView)), 0);
  Canvas canvas;
  canvas.Paint(on.player);
  EXPECT_EQ(canvas.CountNonBackground(), 0);
  EXPECT_FALSE(on.player.GoToNext());
  EXPECT_EQ(on.player.GetCurrentIndex(), 0);
  EXPECT_TRUE(on.player.IsIdle());
  EXPECT_EQ(on.player.HitTestPage(CPoint(600, 500)), nullptr);
  EXPECT_FALSE(on.player.PreparePictures());
  EXPECT_FALSE(on.player.ArePicturesReady());
}

namespace {

// The view's part: timer 1 drives the show.
class ShowWnd : public CWnd {
 public:
  explicit ShowWnd(CMultiPagePrjPlayer& player) : player_(player) {}
  void OnTimer(UINT_PTR id) override {
    if (id == CMultiPagePrjPlayer::kShowTimer) player_.OnShowTimer();
  }

 private:
  CMultiPagePrjPlayer& player_;
};

}  // namespace

TEST(MultiPagePrjPlayer, AShowWithoutPausesRunsToTheEndAndBackToTheCover) {
  SidesBook six(6);
  PlayerOn on(&six.project);
  ShowWnd wnd(on.player);
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
  EXPECT_FALSE(on.player.StartTimer(0));  // no window yet
  CMultiPagePrjPlayer::SetWindow(&wnd);
  std::vector<int> spreads;
  on.player.SetFrameObserver([&](int frame) {
    const int target = on.player.GetTargetIndex(), current = on.player.GetCurrentIndex();
    if ((target > current && frame == 4) || (target < current && frame == 0)) spreads.push_back(target);
  });
  EXPECT_TRUE(on.player.StartTimer(0));
  EXPECT_TRUE(on.player.IsPlaying());
  EXPECT_FALSE(on.player.StartTimer(0));
  EXPECT_TRUE(kv::uitest::WaitFor([&] { return !on.player.IsPlaying(); }));
  EXPECT_EQ(on.player.GetCurrentIndex(), 0);
  // Forward turns end on frame 4, the way back to the cover on frame 0.
  EXPECT_EQ(spreads, (std::vector<int>{2, 4, 6, 0}));
  CMultiPagePrjPlayer::SetWindow(nullptr);
  wnd.DestroyWindow();
}
