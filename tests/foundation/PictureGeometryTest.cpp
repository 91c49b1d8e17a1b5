// Cutting out, turning and mirroring pictures.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>

#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "tests/foundation/PictureTestSupport.h"

namespace {

using kv::test::Index8;
using kv::test::MakeDib;
using kv::test::MakePicture24;

// Turns, mirrors and cuts out small pictures and compares each result with its source pixel by
// pixel, then checks how row work is shared between threads. Red here depends on x alone and green
// on y alone, so in the small pictures used every position has its own colour and a misplaced
// pixel shows. Where table indices or packed bits matter rather than colours, raw values are
// written and read by coordinates counted from the top. The thread tests narrow the calling
// thread's core mask and must put it back, as later tests run on the same thread.
COLORREF GeometryPattern(int x, int y) { return RGB(x * 17 + 1, y * 29 + 2, (x * y) % 251); }

// Raw value of any depth at (x, y) from the top.
uint32_t RawAt(const CPictureInfo& p, int x, int y) {
  // Rows are stored bottom-up: in a picture 4 rows high, y = 0 is stored row 3. The height must be
  // positive, so top-down pictures can't be read this way.
  const uint8_t* row = p.GetBits() + size_t(p.GetHeight() - 1 - y) * p.GetBytesPerLine();
  switch (p.GetBitCount()) {
    // The leftmost pixel is the highest bit: x = 9 is bit 6 of byte 1.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    case 8: return row[x];
    case 16: return row[2 * x] | row[2 * x + 1] << 8;
    case 24: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    // The top byte is widened first, because shifting it by 24 as a signed int could run into the
    // sign bit.
    default: return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | uint32_t(row[4 * x + 3]) << 24;
  }
}

void SetRaw(CPictureInfo& p, int x, int y, uint32_t v) {
  uint8_t* row = p.GetBits() + size_t(p.GetHeight() - 1 - y) * p.GetBytesPerLine();
  switch (p.GetBitCount()) {
    // Clears the pixel's bit before setting it, so the seven neighbours in the byte stay as they
    // were.
    case 1: row[x / 8] = uint8_t((row[x / 8] & ~(0x80 >> x % 8)) | ((v & 1) << (7 - x % 8))); break;
    case 4: row[x / 2] = uint8_t(x % 2 ? (row[x / 2] & 0xF0) | (v & 15) : (row[x / 2] & 0x0F) | (v & 15) << 4); break;
    case 8: row[x] = uint8_t(v); break;
    case 16: row[2 * x] = uint8_t(v); row[2 * x + 1] = uint8_t(v >> 8); break;
    case 24: for (int k = 0; k < 3; ++k) row[3 * x + k] = uint8_t(v >> 8 * k); break;
    default: for (int k = 0; k < 4; ++k) row[4 * x + k] = uint8_t(v >> 8 * k); break;
  }
}

TEST(PictureGeometry, CropNormalisesAndClamps) {
  auto p = MakePicture24(8, 6, GeometryPattern);
  auto a = p->Crop(CRect(2, 1, 6, 4));
  // The same rectangle with its corners swapped must give the same cut-out.
  auto b = p->Crop(CRect(6, 4, 2, 1));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->IsEqual(*b));
  EXPECT_EQ(a->GetWidth(), 4);
  EXPECT_EQ(a->GetHeight(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(a->GetPixel(CPoint(x, y)), GeometryPattern(x + 2, y + 1));

  // Clamped to x 0..8 and y 4..6, which leaves 8 by 2 pixels starting at source pixel (0, 4).
  auto clipped = p->Crop(CRect(-3, 4, 100, 100));
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(clipped->GetWidth(), 8);
  EXPECT_EQ(clipped->GetHeight(), 2);
  EXPECT_EQ(clipped->GetPixel(CPoint(0, 0)), GeometryPattern(0, 4));

  auto top = p->Crop(CRect(0, 0, 8, 1));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(top->GetPixel(CPoint(x, 0)), GeometryPattern(x, 0));
  // The new header is the fresh 24-bit form.
  EXPECT_EQ(top->GetInfoHeader()->biSizeImage, 24u);
  // A 40-byte header without a table, then one row of 8 * 3 = 24 bytes, already a multiple of 4.
  EXPECT_EQ(top->GetSize(), 40 + 24);
}

TEST(PictureGeometry, CropOutsideDepthsAndTopDown) {
  auto p = MakePicture24(8, 6, GeometryPattern);
  EXPECT_EQ(p->Crop(CRect(20, 20, 30, 30)), nullptr);  // misses the picture: null, no negative size
  EXPECT_EQ(p->Crop(CRect(-10, 0, -2, 4)), nullptr);
  // Lies inside the picture but has no width, which also gives null.
  EXPECT_EQ(p->Crop(CRect(3, 3, 3, 5)), nullptr);
  EXPECT_EQ(CPictureInfo().Crop(CRect(0, 0, 1, 1)), nullptr);

  // A 16-bit source gives an object that isn't valid, not null, so a caller has to check both.
  auto p16 = MakeDib(4, 4, 16);
  auto c16 = p16->Crop(CRect(0, 0, 2, 2));
  ASSERT_NE(c16, nullptr);
  EXPECT_FALSE(c16->IsValid());

  auto p8 = MakeDib(5, 4, 8, kv::test::GreyRamp());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) Index8(*p8, x, y) = uint8_t(10 * y + x);
  // Columns 1 to 3 of rows 2 and 3. The 3-byte rows are padded to 4, hence 8 bytes of image; the
  // first pixel is 10 * 2 + 1 = 21 and the last 10 * 3 + 3 = 33.
  auto c8 = p8->Crop(CRect(1, 2, 4, 4));
  ASSERT_NE(c8, nullptr);
  EXPECT_EQ(c8->GetBitCount(), 8);
  EXPECT_EQ(c8->GetWidth(), 3);
  EXPECT_EQ(c8->GetInfoHeader()->biSizeImage, 8u);
  EXPECT_EQ(Index8(*c8, 0, 0), 21);
  EXPECT_EQ(Index8(*c8, 2, 1), 33);

  // A top-down source gives the same cut-out as its bottom-up form.
  auto td = MakeDib(8, -6, 24);
  // Writes row y at stored row y, without the reversal RawAt and SetRaw make, because a negative
  // height means the top row comes first.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* px = td->GetBits() + size_t(y) * td->GetBytesPerLine() + 3 * x;
      // Pixels are stored blue, green, red.
      px[0] = GetBValue(GeometryPattern(x, y));
      px[1] = GetGValue(GeometryPattern(x, y));
      px[2] = GetRValue(GeometryPattern(x, y));
    }
  EXPECT_TRUE(td->Crop(CRect(2, 1, 6, 4))->IsEqual(*p->Crop(CRect(2, 1, 6, 4))));
}

TEST(PictureGeometry, RotateByZeroAndRightAngles) {
  auto p = MakePicture24(5, 3, GeometryPattern);
  auto same = p->Rotate(0, 0xFFFFFF);
  ASSERT_NE(same, nullptr);
  EXPECT_TRUE(same->IsEqual(*p));

  // Counter-clockwise as seen: the top-right corner comes to the top-left.
  auto quarter = p->Rotate(900, 0xFFFFFF);
  ASSERT_NE(quarter, nullptr);
  ASSERT_EQ(quarter->GetWidth(), 3);
  ASSERT_EQ(quarter->GetHeight(), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(quarter->GetPixel(CPoint(x, y)), GeometryPattern(4 - y, x)) << x << "," << y;

  auto half = p->Rotate(1800, 0xFFFFFF);
  ASSERT_EQ(half->GetWidth(), 5);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(half->GetPixel(CPoint(x, y)), GeometryPattern(4 - x, 2 - y));
}

TEST(PictureGeometry, RotateEveryDepthByRightAngle) {
  const struct {
    int bits;
    std::vector<RGBQUAD> table;
    // Keeps test values within the pixel depth. At 16 bits the mask leaves out the top bit, which
    // 5-5-5 colours don't use.
    uint32_t mask;
  } depths[] = {{1, std::vector<RGBQUAD>(2), 1}, {4, std::vector<RGBQUAD>(16), 15}, {8, std::vector<RGBQUAD>(256), 255},
                {16, {}, 0x7FFF}, {24, {}, 0xFFFFFF}, {32, {}, 0xFFFFFFFF}};
  for (const auto& d : depths) {
    // With 7 pixels a row, the 1-bit and 4-bit rows end in a partly used byte, which a turn
    // working on whole bytes would get wrong.
    auto p = MakeDib(7, 4, d.bits, d.table);
    // The unsigned product wraps, which is harmless. The multiplier is odd, so at one bit the
    // values form a checkerboard.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) SetRaw(*p, x, y, (uint32_t(x * 7 + y * 3) * 2654435761u) & d.mask);
    auto r = p->Rotate(900, 0);
    ASSERT_NE(r, nullptr) << d.bits;
    EXPECT_EQ(r->GetBitCount(), d.bits);
    ASSERT_EQ(r->GetWidth(), 4);
    ASSERT_EQ(r->GetHeight(), 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 4; ++x) ASSERT_EQ(RawAt(*r, x, y), RawAt(*p, 6 - y, x)) << d.bits << " at " << x << "," << y;
  }
}

TEST(PictureGeometry, RotateBy45GrowsAndFillsCorners) {
  auto p = MakePicture24(100, 100, [](int, int) { return RGB(10, 20, 30); });
  auto r = p->Rotate(450, RGB(255, 0, 0));
  ASSERT_NE(r, nullptr);
  // The diagonal of the square is about 141.4. Width and height differ by one here, so the far
  // corner is (139, 140).
  EXPECT_EQ(r->GetWidth(), 140);
  EXPECT_EQ(r->GetHeight(), 141);
  EXPECT_EQ(r->GetPixel(CPoint(0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(r->GetPixel(CPoint(139, 0)), RGB(255, 0, 0));
  EXPECT_EQ(r->GetPixel(CPoint(0, 140)), RGB(255, 0, 0));
  EXPECT_EQ(r->GetPixel(CPoint(139, 140)), RGB(255, 0, 0));
  EXPECT_EQ(r->GetPixel(CPoint(70, 70)), RGB(10, 20, 30));
  EXPECT_EQ(r->GetInfoHeader()->biSizeImage, uint32_t(r->GetBytesPerLine() * 141));

  EXPECT_EQ(MakeDib(4, -4, 24)->Rotate(450, 0), nullptr);  // top-down rows are not turned
  EXPECT_EQ(CPictureInfo().Rotate(450, 0), nullptr);
}

TEST(PictureGeometry, RotateFillOfIndexedAndSixteenBitPictures) {
  // Entries are in blue, green, red order: entry 1 is red and entry 3 is green.
  std::vector<RGBQUAD> table = {{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}, {0, 255, 0, 0}};
  auto p8 = MakeDib(10, 10, 8, table);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) Index8(*p8, x, y) = 3;
  EXPECT_EQ(RawAt(*p8->Rotate(450, RGB(255, 0, 0)), 0, 0), 1u);   // red is entry 1
  EXPECT_EQ(RawAt(*p8->Rotate(450, RGB(1, 2, 3)), 0, 0), 0u);     // not in the table: entry 0
  // The turned picture is about 14 pixels across, so (7, 7) lies near its middle and keeps the
  // source index.
  EXPECT_EQ(RawAt(*p8->Rotate(450, RGB(1, 2, 3)), 7, 7), 3u);

  auto p1 = MakeDib(10, 10, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
  EXPECT_EQ(RawAt(*p1->Rotate(450, 0xFFFFFF), 0, 0), 1u);
  // One step off white already falls back to entry 0: the fill is matched exactly, not to the
  // nearest entry.
  EXPECT_EQ(RawAt(*p1->Rotate(450, 0xFFFFFE), 0, 0), 0u);

  auto p555 = MakeDib(10, 10, 16);
  // Five bits a channel: 255 >> 3 = 31, 128 >> 3 = 16, 8 >> 3 = 1.
  EXPECT_EQ(RawAt(*p555->Rotate(450, RGB(255, 128, 8)), 0, 0), (31u << 10) | (16u << 5) | 1u);
  // Here the masks give green six bits, so 128 becomes 128 >> 2 = 32. The fill has to follow the
  // picture's masks, not just its depth.
  auto p565 = MakeDib(10, 10, 16, {}, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F});
  EXPECT_EQ(RawAt(*p565->Rotate(450, RGB(255, 128, 8)), 0, 0), (31u << 11) | (32u << 5) | 1u);
}

TEST(PictureGeometry, RotateWithMask) {
  auto p = MakePicture24(100, 100, [](int, int) { return RGB(10, 20, 30); });
  CTransPicture t;
  t.m_pImage = p->Clone();  // replaced
  p->RotateWithMask(450, &t);
  ASSERT_NE(t.m_pImage, nullptr);
  ASSERT_NE(t.m_pMask, nullptr);
  const CPictureInfo& mask = *t.m_pMask;
  EXPECT_EQ(mask.GetBitCount(), 1);
  EXPECT_EQ(mask.GetWidth(), 140);
  EXPECT_EQ(mask.GetHeight(), 141);
  // The header takes 40 bytes and the two table entries 8. A row of 140 bits needs 18 bytes,
  // padded to 20.
  EXPECT_EQ(mask.GetSize(), 48 + 20 * 141);
  EXPECT_EQ(mask.GetInfoHeader()->biSizeImage, 20u * 141);
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(mask.GetInfoHeader()) + 40);
  // The table runs from white to black, so a raw 1 means black, the reverse of the one-bit
  // pictures built above.
  EXPECT_EQ(table[0].rgbRed, 255);
  EXPECT_EQ(table[1].rgbRed, 0);
  EXPECT_EQ(RawAt(mask, 0, 0), 1u);     // corner: black, transparent
  EXPECT_EQ(RawAt(mask, 70, 70), 0u);   // the turned square: white, opaque
  EXPECT_EQ(RawAt(mask, 139, 140), 1u);
  EXPECT_EQ(t.m_pImage->GetPixel(CPoint(0, 0)), 0xFFFFFFu);
  EXPECT_EQ(t.m_pImage->GetPixel(CPoint(70, 70)), RGB(10, 20, 30));
  // Mask and image agree everywhere.
  for (int y = 0; y < 141; y += 7)
    for (int x = 0; x < 140; x += 3)
      EXPECT_EQ(RawAt(mask, x, y) == 0, t.m_pImage->GetPixel(CPoint(x, y)) == RGB(10, 20, 30));

  // Starts with a mask already in place, to show that the call replaces it.
  auto masked = std::make_unique<CPictureInfo>();
  std::unique_ptr<CPictureInfo> maskOut = std::move(masked);
  auto image = p->RotateMasked(450, &maskOut);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(maskOut, nullptr);
  EXPECT_TRUE(image->IsEqual(*t.m_pImage));
  EXPECT_TRUE(maskOut->IsEqual(*t.m_pMask));

  CTransPicture empty;
  CPictureInfo().RotateWithMask(450, &empty);
  EXPECT_EQ(empty.m_pImage, nullptr);
}

TEST(PictureGeometry, FlipToTwentyFourBits) {
  auto p = MakePicture24(6, 4, [](int x, int) { return x < 3 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
  auto lr = p->Flip(1);
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->GetPixel(CPoint(5, 2)), RGB(255, 0, 0));
  EXPECT_EQ(lr->GetPixel(CPoint(0, 2)), RGB(0, 0, 255));

  auto q = MakePicture24(6, 4, GeometryPattern);
  // Mode 2 here is a half turn: (0, 0) goes to (5, 3). In FlipIndexed mode 2 swaps top and bottom
  // only, so the two numberings can't be interchanged.
  auto turned = q->Flip(2);
  EXPECT_EQ(turned->GetPixel(CPoint(5, 3)), GeometryPattern(0, 0));
  auto tb = q->FlipVertical();
  EXPECT_EQ(tb->GetPixel(CPoint(1, 3)), GeometryPattern(1, 0));
  EXPECT_EQ(tb->GetPixel(CPoint(1, 0)), GeometryPattern(1, 3));

  // Other depths come back as 24-bit pictures of their colours.
  auto p8 = MakeDib(3, 2, 8, {{0, 0, 0, 0}, {10, 20, 30, 0}});
  Index8(*p8, 0, 0) = 1;
  auto f8 = p8->Flip(1);
  EXPECT_EQ(f8->GetBitCount(), 24);
  EXPECT_EQ(f8->GetPixel(CPoint(2, 0)), RGB(30, 20, 10));
  EXPECT_EQ(CPictureInfo().Flip(1), nullptr);
}

TEST(PictureGeometry, FlipIndexed) {
  auto p1 = MakeDib(10, 2, 1, {{0, 0, 0, 0}, {255, 255, 255, 0}});
  // Pixel 0 moves to pixel 9, bit 6 of byte 1. Reversing the two bytes alone would leave it in the
  // last padding bit, so the row must also shift by 6.
  SetRaw(*p1, 0, 0, 1);
  auto m = p1->FlipIndexed(1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetBitCount(), 1);
  EXPECT_EQ(RawAt(*m, 9, 0), 1u);
  EXPECT_EQ(RawAt(*m, 0, 0), 0u);
  const uint8_t* row = m->GetBits() + m->GetBytesPerLine();  // the top row as seen
  EXPECT_EQ(row[1] & 0x3F, 0);  // padding bits stay 0
  EXPECT_EQ(row[2], 0);

  auto p8 = MakeDib(3, 2, 8, kv::test::GreyRamp());
  Index8(*p8, 0, 0) = 7;
  Index8(*p8, 2, 1) = 9;
  auto lr = p8->FlipIndexed(1);
  EXPECT_EQ(Index8(*lr, 2, 0), 7);
  // Columns stay in place: index 7 goes from (0, 0) to (0, 1), and 9 from (2, 1) to (2, 0).
  auto tb = p8->FlipIndexed(2);
  EXPECT_EQ(Index8(*tb, 0, 1), 7);
  EXPECT_EQ(Index8(*tb, 2, 0), 9);
  EXPECT_EQ(tb->GetSize(), p8->GetSize());
}

TEST(PictureGeometry, ReverseByteBits) {
  EXPECT_EQ(ReverseByteBits(0x01), 0x80);
  EXPECT_EQ(ReverseByteBits(0xF0), 0x0F);
  EXPECT_EQ(ReverseByteBits(0xA5), 0xA5);
  // 00010010 read backwards is 01001000.
  EXPECT_EQ(ReverseByteBits(0x12), 0x48);
}

// A thread pinned to one core (taskset, a container) splits no rows: one part, on itself.
TEST(PictureGeometry, ParallelRowsUsesTheCoresTheThreadMayRunOn) {
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  // Takes the first permitted core instead of assuming core 0, which the thread may not be allowed
  // to use.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(kv::pic::UsableCores(), 1);
  std::vector<std::pair<int, int>> parts;
  const auto caller = std::this_thread::get_id();
  bool elsewhere = false;
  std::mutex guard;
  kv::pic::ParallelRows(64, size_t(1) << 20, [&](int from, int to) {
    // Parts may run at the same time if the split goes wrong, so the vector and the plain bool
    // need the lock.
    std::lock_guard<std::mutex> hold(guard);
    parts.emplace_back(from, to);
    elsewhere |= std::this_thread::get_id() != caller;
  });
  // Restored before the results are checked, so a failure can't leave the thread pinned.
  sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(parts, (std::vector<std::pair<int, int>>{{0, 64}}));
  EXPECT_FALSE(elsewhere);
  // The count must follow the present mask; a value remembered from the pinned phase would still
  // be 1.
  EXPECT_EQ(kv::pic::UsableCores(), CPU_COUNT(&all));
}

// A part that throws, on this thread or on another, lets every other part finish and reaches the
// caller as the exception (instead of ending the process).
TEST(PictureGeometry, ParallelRowsHandsAThrowingPartToTheCaller) {
  if (kv::pic::UsableCores() < 2) GTEST_SKIP() << "one core: no other thread";
  for (const bool callerThrows : {true, false}) {
    SCOPED_TRACE(callerThrows);
    std::atomic<int> rowsDone{0};
    auto work = [&](int from, int to) {
      // In the first round just the part starting at row 0 throws; in the second every other part
      // does.
      if ((from == 0) == callerThrows) throw std::runtime_error("kaputt");
      rowsDone += to - from;
    };
    EXPECT_THROW(kv::pic::ParallelRows(16, size_t(1) << 20, work), std::runtime_error);
    // The part at row 0 holds 16 / parts rows, rounded down, and the others must all finish. With
    // 4 cores that leaves 12 rows done, with 3 cores 16 - 5 = 11.
    if (callerThrows) EXPECT_EQ(rowsDone.load(), 16 - 16 / std::min(16, kv::pic::UsableCores()));
  }
}

// Calls after the first start no threads of their own; the helpers run only on the cores
// the calling thread may use, also when they helped a thread with other cores before; parts
// that split their rows again finish.
TEST(PictureGeometry, ParallelRowsKeepsItsWorkersOnTheCallersCores) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  // With three cores, the two-core mask below is a real restriction; with two it would prove
  // nothing.
  if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "fewer than three cores";
  // The threads that ran parts, over many calls: the caller and the same few helpers.
  std::mutex guard;
  std::set<pid_t> threads;
  for (int i = 0; i < 20; ++i) {
    std::atomic<int> done{0};
    kv::pic::ParallelRows(64, size_t(1) << 20, [&](int from, int to) {
      done += to - from;
      std::lock_guard<std::mutex> hold(guard);
      threads.insert(gettid());
    });
    ASSERT_EQ(done.load(), 64);
  }
  // Fresh threads for each of the 20 calls would add new ids and push the set past this limit.
  EXPECT_LE(threads.size(), size_t(std::min(16, kv::pic::UsableCores())));

  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
    if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two), ++taken;
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  std::set<int> cpus;
  bool outside = false;
  for (int i = 0; i < 20; ++i)
    kv::pic::ParallelRows(64, size_t(1) << 20, [&](int, int) {
      cpu_set_t mine;
      sched_getaffinity(0, sizeof mine, &mine);
      cpu_set_t extra;
      // The union equals the caller's mask exactly when the helper's mask lies within it: {1}
      // joined with {0, 1} changes nothing, {1, 2} adds core 2.
      CPU_OR(&extra, &mine, &two);
      std::lock_guard<std::mutex> hold(guard);
      outside |= !CPU_EQUAL(&extra, &two);
      // Also records the core the part is really on, a check independent of the mask.
      cpus.insert(sched_getcpu());
    });
  sched_setaffinity(0, sizeof all, &all);
  EXPECT_FALSE(outside);
  for (int cpu : cpus) EXPECT_TRUE(CPU_ISSET(cpu, &two)) << cpu;

  std::atomic<int> inner{0};
  // Each outer row starts a split of its own while its part is still running. If waiting parts
  // held up every worker, this would never return; all 16 * 32 = 512 inner rows must be counted.
  kv::pic::ParallelRows(16, size_t(1) << 20, [&](int from, int to) {
    for (int row = from; row < to; ++row)
      kv::pic::ParallelRows(32, size_t(1) << 20, [&](int a, int b) { inner += b - a; });
  });
  EXPECT_EQ(inner.load(), 16 * 32);
}

}  // namespace
