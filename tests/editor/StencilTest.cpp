/*
 * Checks a stencil that turns an item's picture into a map of 8-bit weights. Data runs from the
 * item through LoadItem to the mask, and from there through PrepareMask, which applies size,
 * rotation, intensity, inversion and an optional ellipse, to the prepared mask. TestItem stands in
 * for an album item and takes its picture from memory. Items read from an archive or XML come from
 * a global item source, which the fixture sets before each test and clears after it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EditorTestSupport.h"
#include "editor/Stencil.h"

using kv::test::Attr;
using kv::test::XmlFixture;

namespace {

// A stencil album item over a picture that "loads" from memory.
class TestItem : public kv::StencilItem {
 public:
  TestItem(std::string url, bool relative, std::unique_ptr<CPictureInfo> source = nullptr)
      : url_(std::move(url)), relative_(relative), source_(std::move(source)) {}
  // The URL and the relative flag are stored, the picture is not, so a restored item has no image
  // until it is loaded. Both branches must keep the same order, and the flag travels as a 32-bit
  // integer.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << url_ << int32_t{relative_};
    } else {
      int32_t rel = 0;
      ar >> url_ >> rel;
      relative_ = rel != 0;
    }
  }
  std::unique_ptr<kv::StencilItem> Clone() const override {
    // Source and loaded image are cloned separately, so the copy is loaded exactly when the
    // original is and shares no picture with it.
    auto copy = std::make_unique<TestItem>(url_, relative_, source_ ? source_->Clone() : nullptr);
    if (image_) copy->image_ = image_->Clone();
    return copy;
  }
  bool IsDataLoaded() const override { return image_ != nullptr; }
  bool LoadData() override {
    if (!source_) return false;
    // Cloning keeps the source in place, so loading can be repeated.
    image_ = source_->Clone();
    return true;
  }
  bool UrlContainsAny(const std::vector<std::string>& keywords) const override {
    for (const auto& k : keywords)
      if (url_.find(k) != std::string::npos) return true;
    return false;
  }
  // Null until LoadData has succeeded; the item remains the owner.
  CPictureInfo* GetImage() const override { return image_.get(); }
  std::string GetUrl() const override { return url_; }
  bool IsRelativePath() const override { return relative_; }

 private:
  std::string url_;
  bool relative_;
  std::unique_ptr<CPictureInfo> source_;
  std::unique_ptr<CPictureInfo> image_;
};

// Items made here have no source picture, so LoadData on them returns false: they carry a
// reference and nothing more.
class TestSource : public kv::StencilItemSource {
 public:
  std::unique_ptr<kv::StencilItem> CreateEmpty() override { return std::make_unique<TestItem>("", false); }
  std::unique_ptr<kv::StencilItem> CreateFromUrl(const std::string& url, bool relative) override {
    return std::make_unique<TestItem>(url, relative);
  }
};

class StencilTest : public ::testing::Test {
 protected:
  StencilTest() { kv::SetStencilItemSource(&source); }
  // The global pointer refers to a member of this fixture. It is cleared in the destructor body,
  // which runs before the member is destroyed.
  ~StencilTest() override { kv::SetStencilItemSource(nullptr); }
  TestSource source;
};

std::unique_ptr<CPictureInfo> Filled24(int w, int h, COLORREF color) {
  return CPictureInfo::CreateFilled(CSize(w, h), color, 24);
}

// An 8-bit picture with the given table; pixel (x, y) as seen gets index(x, y).
template <typename IndexFn>
std::unique_ptr<CPictureInfo> Indexed8(int w, int h, const std::vector<RGBQUAD>& table, IndexFn index) {
  // Rows are padded to a multiple of 4 bytes: 2 pixels take (2 + 3) & ~3 = 4.
  const int stride = (w + 3) & ~3;
  // Header, full table of 256 entries and pixels in one block: a 2 x 1 picture needs 40 + 1024 + 4
  // = 1068 bytes.
  const int size = 40 + 4 * 256 + stride * h;
  // The parentheses zero the block, so padding and table entries that are not supplied are 0 and
  // equal pictures have equal bytes.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]());
  BITMAPINFOHEADER hdr{40, w, h, 1, 8, BI_RGB, uint32_t(stride * h), 0, 0, 256, 0};
  std::memcpy(block.get(), &hdr, 40);
  // The table may have at most 256 entries; more would run into the pixels.
  std::memcpy(block.get() + 40, table.data(), 4 * table.size());
  uint8_t* bits = block.get() + 40 + 4 * 256;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bits[(h - 1 - y) * stride + x] = uint8_t(index(x, y));
  auto pic = std::make_unique<CPictureInfo>();
  // The block is moved into the picture, so the pixels have to be written before this. EXPECT is
  // used because ASSERT cannot stand in a function that returns a value.
  EXPECT_TRUE(pic->SetBlock(std::move(block), size));
  return pic;
}

std::vector<RGBQUAD> GreyTable(bool reversed) {
  std::vector<RGBQUAD> t(256);
  for (int i = 0; i < 256; ++i) {
    // Reversed, index 0 means white and index 255 black, so an index is no longer its own grey
    // level.
    const uint8_t v = uint8_t(reversed ? 255 - i : i);
    t[i] = RGBQUAD{v, v, v, 0};
  }
  return t;
}

int At8(const CPictureInfo& pic, int x, int y) {
  // Takes one byte per pixel and counts y from the top, so it fits 8-bit pictures alone.
  return pic.GetBits()[(pic.GetHeight() - 1 - y) * pic.GetBytesPerLine() + x];
}

// A stencil whose item's data is loaded from `picture`.
std::unique_ptr<CStencil> LoadedStencil(std::unique_ptr<CPictureInfo> picture) {
  auto stencil = std::make_unique<CStencil>();
  stencil->SetItem(std::make_unique<TestItem>("stencils/heart.bmp", true, std::move(picture)));
  // Loading fills the mask but no prepared mask; that takes a call of PrepareMask.
  EXPECT_TRUE(stencil->LoadItem());
  return stencil;
}

}  // namespace

TEST_F(StencilTest, NewStencilIsEmptyAndReady) {
  CStencil stencil;
  EXPECT_FALSE(stencil.HasItem());
  EXPECT_FALSE(stencil.IsInverted());
  EXPECT_EQ(stencil.GetIntensity(), 100);
  // Without an item there is nothing to load or prepare, so both calls report success.
  EXPECT_TRUE(stencil.IsReady());
  EXPECT_TRUE(stencil.LoadItem());
  EXPECT_EQ(stencil.GetPreparedMaskSize(), 0);
  EXPECT_TRUE(stencil.SetInverted(true));
  // The result tells whether the setting changed, not what it is now.
  EXPECT_FALSE(stencil.SetInverted(true));
}

TEST_F(StencilTest, MaskComesFromGreenByteOrGreyLevels) {
  // Pure red has green 0: the photo vanishes completely.
  auto red = LoadedStencil(Filled24(4, 4, RGB(255, 0, 0)));
  ASSERT_NE(red->GetMask(), nullptr);
  red->PrepareMask(CSize(8, 6), 0, false);
  ASSERT_NE(red->GetPreparedMask(), nullptr);
  // The weight is the green byte, 0 for pure red, although the picture is not black.
  EXPECT_EQ(At8(*red->GetPreparedMask(), 3, 3), 0);
  EXPECT_TRUE(red->IsReady());

  // A grey picture with a reversed table is mapped to levels first.
  auto grey = LoadedStencil(Indexed8(4, 4, GreyTable(true), [](int x, int) { return x < 2 ? 0 : 255; }));
  ASSERT_NE(grey->GetMask(), nullptr);
  EXPECT_TRUE(grey->GetMask()->IsGrayscale(true));
  // Index 0 stands for grey 255 in the reversed table, and the mask holds that level, not the
  // index.
  EXPECT_EQ(At8(*grey->GetMask(), 0, 0), 255);
  EXPECT_EQ(At8(*grey->GetMask(), 3, 0), 0);

  // A coloured palette picture gives no mask and no map.
  std::vector<RGBQUAD> colours(256, RGBQUAD{0, 0, 255, 0});
  auto coloured = LoadedStencil(Indexed8(4, 4, colours, [](int, int) { return 0; }));
  EXPECT_EQ(coloured->GetMask(), nullptr);
  coloured->PrepareMask(CSize(4, 4), 0, false);
  EXPECT_EQ(coloured->GetPreparedMask(), nullptr);
  // An item that yields no mask keeps the stencil from being ready, in contrast to a stencil
  // without any item.
  EXPECT_FALSE(coloured->IsReady());
}

TEST_F(StencilTest, IntensityAndInversion) {
  // Intensity is applied before inversion. White at 50 percent gives 255 * 50 / 100 = 127,
  // inverted 255 - 127 = 128, and black goes from 0 to 255. In the other order, inverted white
  // would be 0 and black 127. At intensity 0 the map is even: 0 throughout, or 255 when inverted.
  struct Case {
    uint8_t intensity;
    bool invert;
    int white;  // weight of a white stencil pixel
    int black;
  } cases[] = {{100, false, 255, 0}, {50, false, 127, 0}, {0, false, 0, 0},
               {100, true, 0, 255},  {50, true, 128, 255}, {0, true, 255, 255}};
  for (const Case& c : cases) {
    // Folds both settings into one number for the failure message: intensity 50 with inversion
    // reads 501.
    SCOPED_TRACE(int{c.intensity} * 10 + c.invert);
    auto stencil = LoadedStencil(Indexed8(2, 1, GreyTable(false), [](int x, int) { return x == 0 ? 255 : 0; }));
    stencil->SetIntensity(c.intensity);
    stencil->SetInverted(c.invert);
    stencil->PrepareMask(CSize(2, 1), 0, false);
    const CPictureInfo* map = stencil->GetPreparedMask();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetBitCount(), 8);
    EXPECT_TRUE(map->IsGrayscale(true));
    EXPECT_EQ(At8(*map, 0, 0), c.white);
    EXPECT_EQ(At8(*map, 1, 0), c.black);
  }
}

TEST_F(StencilTest, RotationGrowsTheMapAndFullTurnsAreNone) {
  auto stencil = LoadedStencil(Filled24(4, 4, 0xFFFFFF));
  // Angles count in tenths of a degree, so 3600 is a full turn and the size stays as asked.
  stencil->PrepareMask(CSize(20, 10), 3600, false);
  ASSERT_NE(stencil->GetPreparedMask(), nullptr);
  EXPECT_EQ(stencil->GetPreparedMask()->GetWidth(), 20);
  EXPECT_EQ(stencil->GetPreparedMask()->GetHeight(), 10);

  stencil->PrepareMask(CSize(20, 10), 450, false);
  const CPictureInfo* turned = stencil->GetPreparedMask();
  ASSERT_NE(turned, nullptr);
  // Turned by 45 degrees, a 20 x 10 rectangle is about (20 + 10) * 0.707 = 21 wide.
  EXPECT_GT(turned->GetWidth(), 20);
  EXPECT_EQ(At8(*turned, 0, 0), 0);  // a corner outside the turned rectangle: transparent
  EXPECT_EQ(At8(*turned, turned->GetWidth() / 2, turned->GetHeight() / 2), 255);
}

TEST_F(StencilTest, EllipseMatGivesAnEllipticMap) {
  CStencil plain;  // no item: the ellipse alone
  // The ellipse flag is enough to get a map: 255 inside and 0 in the corners, so without an item
  // the mat still shapes the photo.
  plain.PrepareMask(CSize(40, 20), 0, true);
  const CPictureInfo* map = plain.GetPreparedMask();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetBitCount(), 8);
  EXPECT_EQ(At8(*map, 20, 10), 255);
  EXPECT_EQ(At8(*map, 0, 0), 0);
  EXPECT_EQ(At8(*map, 39, 19), 0);

  // With a stencil: the stencil inside the ellipse, black outside.
  auto stencil = LoadedStencil(Filled24(8, 8, RGB(128, 128, 128)));
  stencil->PrepareMask(CSize(40, 20), 0, true);
  map = stencil->GetPreparedMask();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetBitCount(), 8);
  EXPECT_TRUE(map->IsGrayscale(true));
  // One level of tolerance leaves room for rounding in the grey conversion and scaling.
  EXPECT_NEAR(At8(*map, 20, 10), 128, 1);  // grey level of the stencil colour
  // (1, 1) is inside the rectangle but outside the ellipse: (19 / 20)^2 + (9 / 10)^2 is about
  // 1.71, above 1.
  EXPECT_EQ(At8(*map, 1, 1), 0);
}

TEST_F(StencilTest, ArchiveKeepsItemIntensityAndInversion) {
  auto stencil = LoadedStencil(Filled24(2, 2, 0xFFFFFF));
  stencil->SetIntensity(40);
  stencil->SetInverted(true);
  std::string bytes;
  {
    CArchive out(&bytes);
    stencil->Serialize(out);
  }
  CStencil loaded;
  {
    CArchive in(bytes);
    loaded.Serialize(in);
  }
  ASSERT_TRUE(loaded.HasItem());
  EXPECT_EQ(loaded.GetItem()->GetUrl(), "stencils/heart.bmp");
  EXPECT_TRUE(loaded.IsInverted());
  EXPECT_EQ(loaded.GetIntensity(), 40);

  // Data of older versions: the bare intensity byte.
  std::string old;
  {
    CArchive out(&old);
    // The leading 0 says that no item follows; the next byte holds the intensity, with the top bit
    // free for the inversion.
    out << int32_t{0} << uint8_t{100};
  }
  CStencil fromOld;
  // Set beforehand, so that the check below shows that reading clears an inversion the data does
  // not carry.
  fromOld.SetInverted(true);
  CArchive in(old);
  fromOld.Serialize(in);
  EXPECT_FALSE(fromOld.HasItem());
  EXPECT_FALSE(fromOld.IsInverted());
  EXPECT_EQ(fromOld.GetIntensity(), 100);

  // Intensity bytes beyond a percentage (101 to 127, with or without the inversion bit)
  // read as 100 and keep their inversion; stored again they are the plain byte layout.
  const struct {
    // The low seven bits are the percentage and the top bit the inversion. 0xFF splits into 127
    // and inverted; 127 is cut to 100, and storing gives 0x80 | 100 = 228.
    uint8_t stored;
    uint8_t intensity;
    bool inverted;
    uint8_t storedAgain;
  } bytesCases[] = {{101, 100, false, 100}, {127, 100, false, 100}, {0x80 | 101, 100, true, 0x80 | 100},
                    {0xFF, 100, true, 0x80 | 100}, {0x80 | 100, 100, true, 0x80 | 100}, {0x80, 0, true, 0x80},
                    {55, 55, false, 55}};
  for (const auto& c : bytesCases) {
    SCOPED_TRACE(int{c.stored});
    std::string raw;
    {
      CArchive out(&raw);
      out << int32_t{0} << c.stored;
    }
    CStencil read;
    CArchive rawIn(raw);
    read.Serialize(rawIn);
    EXPECT_EQ(read.GetIntensity(), c.intensity);
    EXPECT_EQ(read.IsInverted(), c.inverted);
    std::string again;
    {
      CArchive out(&again);
      read.Serialize(out);
    }
    // Four bytes for the missing item and one for intensity with inversion.
    ASSERT_EQ(again.size(), 5u);
    // The cast matters where char is signed: 228 would otherwise compare as -28.
    EXPECT_EQ(uint8_t(again[4]), c.storedAgain);
  }

  // Without an item source an archived item cannot be read.
  kv::SetStencilItemSource(nullptr);
  CStencil none;
  CArchive again(bytes);
  // These bytes do contain an item, and with no source there is nobody to create the object that
  // has to read them.
  EXPECT_THROW(none.Serialize(again), kv::ArchiveError);
}

TEST_F(StencilTest, XmlKeepsIntensityAndInversion) {
  XmlFixture xml;
  CStencil empty;
  // A stencil without an item writes no element at all, so its intensity and inversion are not
  // kept in XML.
  EXPECT_FALSE(empty.WriteXml(xml.root));

  auto stencil = LoadedStencil(Filled24(2, 2, 0xFFFFFF));
  stencil->SetInverted(true);
  stencil->SetIntensity(70);
  XmlElement element = stencil->WriteXml(xml.root);
  ASSERT_TRUE(element);
  EXPECT_EQ(GetTagName(element), "stencil");
  EXPECT_EQ(Attr(element, "path"), "stencils/heart.bmp");
  EXPECT_EQ(Attr(element, "relpath"), "true");
  EXPECT_EQ(Attr(element, "invert"), "true");
  EXPECT_EQ(Attr(element, "intensity"), "70");
  xml.SaveAndLint();

  CStencil read;
  read.ReadXml(element);
  ASSERT_TRUE(read.HasItem());
  EXPECT_EQ(read.GetItem()->GetUrl(), "stencils/heart.bmp");
  EXPECT_TRUE(read.GetItem()->IsRelativePath());
  // XML keeps the reference only; LoadItem has to follow before there is a mask.
  EXPECT_FALSE(read.GetItem()->IsDataLoaded());
  EXPECT_TRUE(read.IsInverted());
  EXPECT_EQ(read.GetIntensity(), 70);

  // Elements of older files carry only the item reference.
  XmlElement old = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "stencil");
  SetAttribute(old, "path", "/abs/star.bmp");
  // The same stencil is read again while inverted at 70, which shows that absent attributes reset
  // their settings instead of keeping them.
  read.ReadXml(old);
  EXPECT_FALSE(read.IsInverted());
  EXPECT_EQ(read.GetIntensity(), 100);
  EXPECT_FALSE(read.GetItem()->IsRelativePath());
  SetAttribute(old, "intensity", "900");
  read.ReadXml(old);
  // 900 is beyond a percentage and is cut to 100.
  EXPECT_EQ(read.GetIntensity(), 100);
  read.ReadXml(XmlElement());  // ignored
  EXPECT_TRUE(read.HasItem());
}

TEST_F(StencilTest, CopiesAndKeywordSearch) {
  auto stencil = LoadedStencil(Filled24(2, 2, 0xFFFFFF));
  stencil->SetInverted(true);
  stencil->SetIntensity(30);
  // Prepared before cloning, so that the copy can be checked for the map as well as for the
  // settings.
  stencil->PrepareMask(CSize(3, 3), 0, false);
  auto copy = stencil->Clone();
  ASSERT_TRUE(copy->HasItem());
  EXPECT_NE(copy->GetItem(), stencil->GetItem());
  EXPECT_TRUE(copy->IsInverted());
  EXPECT_EQ(copy->GetIntensity(), 30);
  ASSERT_NE(copy->GetPreparedMask(), nullptr);
  // The map is copied along, so the clone is ready without another PrepareMask.
  EXPECT_TRUE(copy->GetPreparedMask()->IsEqual(*stencil->GetPreparedMask()));
  EXPECT_TRUE(copy->IsReady());

  CStencil other;
  CObject plain;
  // An object of another class is accepted and ignored.
  other.CopyFrom(&plain);  // not a stencil: nothing
  EXPECT_FALSE(other.HasItem());

  EXPECT_TRUE(stencil->UrlContainsAny({"heart"}, true));
  // The URL contains the word in both calls; with false this item, whose path is relative, is not
  // reported.
  EXPECT_FALSE(stencil->UrlContainsAny({"heart"}, false));
  EXPECT_FALSE(stencil->UrlContainsAny({"star"}, true));
  // The caller now owns the item. Masks are separate data of the stencil, so GetMask can still
  // return one while HasItem is false.
  std::unique_ptr<kv::StencilItem> item = stencil->DetachItem();
  EXPECT_NE(item, nullptr);
  EXPECT_FALSE(stencil->HasItem());
  EXPECT_NE(stencil->GetMask(), nullptr);  // masks untouched
}
