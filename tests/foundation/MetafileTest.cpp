// CMetafile: reading Windows and enhanced metafiles, natural size and fit modes, pictures
// and masks, and the archive form.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/Metafile.h"
#include "foundation/MetafilePlayer.h"
#include "platform/Archive.h"
#include "tests/foundation/DrawTestSupport.h"
#include "tests/foundation/MetafileTestSupport.h"

namespace kv::test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// A placeable metafile with the box 0, 0, 1440, 720 at 1440 units per inch: red on its
// left half, blue on its right half.
std::string HalvesMetafile(uint16_t type = 1) {
  // Objects take slots in the order they are created: red brush 0, blue brush 1, null pen 2. The
  // pen is selected before drawing so that neither rectangle gets an outline, which would spoil
  // pixels near the edges.
  WmfBuilder b;
  b.WindowOrg(0, 0).WindowExt(1440, 720);
  b.SolidBrush(kRed).SolidBrush(kBlue).NullPen().Select(2);
  b.Select(0).Rectangle(0, 0, 720, 720).Select(1).Rectangle(720, 0, 1440, 720);
  return b.Bytes(1440, CRect(0, 0, 1440, 720), type);
}

class MetafileTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureDrawingApplication(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    WriteFile(path, bytes);
    return path.string();
  }
  // The test framework builds a new fixture for each test, so tests can reuse names such as
  // halves.wmf.
  TempDir dir_;
};

// No fixture here: FitRect is static and works on numbers alone, without a file or a drawing
// surface.
TEST(MetafileFitTest, FitModesPlaceTheNaturalSize) {
  const CSize natural(254, 127);
  const CRect box(0, 0, 1000, 1000);
  struct Case {
    int mode;
    CRect expected;
  };
  // Modes 1 to 9 form a grid, column (mode - 1) % 3 and row (mode - 1) / 3. Mode 5 is the centre:
  // left (1000 - 254) / 2 = 373, top (1000 - 127) / 2 = 436 with the half dropped. Mode 11 keeps
  // the proportion: full width 1000, height 1000 * 127 / 254 = 500, so 250 is left above and
  // below. Modes 0, 10 and 12 give the whole box.
  const Case cases[] = {
      {0, box},
      {1, CRect(0, 0, 254, 127)},
      {2, CRect(373, 0, 627, 127)},
      {3, CRect(746, 0, 1000, 127)},
      {4, CRect(0, 436, 254, 563)},
      {5, CRect(373, 436, 627, 563)},
      {6, CRect(746, 436, 1000, 563)},
      {7, CRect(0, 873, 254, 1000)},
      {8, CRect(373, 873, 627, 1000)},
      {9, CRect(746, 873, 1000, 1000)},
      {10, box},
      {11, CRect(0, 250, 1000, 750)},
      {12, box},
  };
  for (const Case& c : cases) {
    // FitRect changes its argument in place, so each case starts from a fresh copy.
    CRect r = box;
    CMetafile::FitRect(r, natural, c.mode);
    EXPECT_EQ(r, c.expected) << "mode " << c.mode;
  }
  // Larger than the rectangle: squeezed into it, not cut.
  CRect small(10, 10, 110, 60);
  CMetafile::FitRect(small, natural, 1);
  EXPECT_EQ(small, CRect(10, 10, 110, 60));
  // Fitting a taller picture keeps it centred across.
  CRect wide(0, 0, 1000, 100);
  // The height limits here: 100 * 254 / 127 = 200 wide, and (1000 - 200) / 2 = 400 on either side.
  CMetafile::FitRect(wide, natural, 11);
  EXPECT_EQ(wide, CRect(400, 0, 600, 100));
  // A size without area cannot be fitted by proportion: the rectangle stays.
  CRect keep = box;
  CMetafile::FitRect(keep, CSize(0, 127), 11);
  EXPECT_EQ(keep, box);
}

TEST_F(MetafileTest, PlaceableMetafileHasItsNaturalSizeAndIsFitted) {
  CMetafile m(Write("halves.wmf", HalvesMetafile()));
  ASSERT_TRUE(m.IsValid());
  // The natural size is in tenths of a millimetre: 1440 units at 1440 per inch make one inch, 254,
  // and 720 units make 127.
  EXPECT_EQ(m.GetNaturalSize(), CSize(254, 127));
  EXPECT_EQ(m.GetHeader().unitsPerInch, 1440);
  EXPECT_EQ(m.GetHeader().right, 1440);

  // Centred at natural size into 1000 x 1000 device units: (373, 436)-(627, 563).
  DrawCanvas canvas(1000, 1000);
  m.Draw(&canvas.dc, CRect(0, 0, 1000, 1000), 5);
  // The samples lie a few pixels inside or outside the expected edges, so rounding by one pixel
  // does not matter. The colours change at x = 500.
  EXPECT_EQ(canvas.At(380, 440), kRed);
  EXPECT_EQ(canvas.At(620, 560), kBlue);
  EXPECT_EQ(canvas.At(370, 500), kWhite);
  EXPECT_EQ(canvas.At(630, 500), kWhite);
  EXPECT_EQ(canvas.At(500, 432), kWhite);
  EXPECT_EQ(canvas.At(500, 566), kWhite);

  DrawCanvas stretched(100, 100);
  m.DrawAt(&stretched.dc, 0, 0, 100, 100);
  // Opposite corners are coloured, so the 2:1 picture fills the square in both directions.
  EXPECT_EQ(stretched.At(2, 97), kRed);
  EXPECT_EQ(stretched.At(97, 2), kBlue);
}

TEST_F(MetafileTest, PlainMetafileIsAlwaysStretched) {
  const std::string placeable = HalvesMetafile();
  // The placeable header is 22 bytes long. Without it there is no box and no unit, hence no
  // natural size, and mode 5 below fills the rectangle instead of centring.
  CMetafile m(Write("plain.wmf", placeable.substr(22)));
  ASSERT_TRUE(m.IsValid());
  EXPECT_EQ(m.GetNaturalSize(), CSize(0, 0));
  EXPECT_EQ(m.GetHeader().key, 0u);
  DrawCanvas canvas(100, 100);
  m.Draw(&canvas.dc, CRect(0, 0, 100, 100), 5);
  EXPECT_EQ(canvas.At(2, 2), kRed);
  EXPECT_EQ(canvas.At(97, 97), kBlue);
}

TEST_F(MetafileTest, OnlyWindowsMetafileTypesOneAndTwoAreRead) {
  // The type is the first word after the placeable header, whose checksum covers only its own
  // bytes, so that header stays valid for every type. File, stream and memory must give the same
  // answer.
  for (uint16_t type : {1, 2, 3, 0}) {
    const std::string bytes = HalvesMetafile(type);
    const bool good = type == 1 || type == 2;
    const std::string path = Write("type" + std::to_string(type) + ".wmf", bytes);
    CMetafile fromFile(path);
    EXPECT_EQ(fromFile.IsValid(), good) << type;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(CMetafile::IsMetafileFile(&in), good) << type;
    CMetafile fromMemory;
    auto block = GlobalMemory::CopyOf(bytes);
    EXPECT_EQ(fromMemory.LoadFromMemory(&block, block.Size()), good) << type;
  }
  CMetafile m;
  EXPECT_FALSE(m.ReadFromFile(nullptr));
  EXPECT_FALSE(CMetafile::IsMetafileFile(nullptr));
  EXPECT_FALSE(m.LoadFromMemory(nullptr, 10));
  // The length is given because the literal holds zero bytes. The data starts with the placeable
  // key but ends before the box.
  std::istringstream shortFile(std::string("\xD7\xCD\xC6\x9A\0\0", 6));
  EXPECT_FALSE(CMetafile::IsMetafileFile(&shortFile));
  EXPECT_FALSE(m.LoadFile((dir_ / "missing.wmf").string()));
}

TEST_F(MetafileTest, SizeInTheHeaderNeverReadsPastTheData) {
  std::string bytes = HalvesMetafile();
  // Four billion words claimed: read as far as the file goes.
  for (int i = 0; i < 4; ++i) bytes[22 + 6 + i] = char(0xFF);
  CMetafile fromFile(Write("huge.wmf", bytes));
  EXPECT_TRUE(fromFile.IsValid());
  auto block = GlobalMemory::CopyOf(bytes);
  // The 50 bytes passed first hold both headers and the first record, WindowOrg, of 5 words; the
  // missing end record is tolerated. With 30 bytes the 18-byte metafile header is itself cut off,
  // and loading fails.
  CMetafile fromMemory;
  // The block is longer than the size given: only the given bytes count.
  EXPECT_TRUE(fromMemory.LoadFromMemory(&block, 22 + 18 + 10));
  EXPECT_FALSE(fromMemory.LoadFromMemory(&block, 30));
}

TEST_F(MetafileTest, ThePluginsRuleReadsByExtension) {
  EmfBuilder e(CRect(0, 0, 100, 50));
  e.SolidBrush(1, kRed).Select(1).SelectStock(NULL_PEN).Rectangle(0, 0, 100, 50);
  // The capital letters check that the extension is compared without regard to case.
  const std::string emf = Write("shape.EMF", e.Bytes());
  const std::string wmf = Write("shape.WMF", HalvesMetafile());
  // The content is a valid Windows metafile, so only the extension can make the plugins' rule
  // refuse it.
  const std::string other = Write("shape.pic", HalvesMetafile());

  CMetafile byExtension(emf, CMetafile::LoadRule::ByExtension);
  EXPECT_TRUE(byExtension.IsValid());
  EXPECT_EQ(byExtension.GetNaturalSize(), CSize(0, 0));  // always stretched
  EXPECT_TRUE(CMetafile(wmf, CMetafile::LoadRule::ByExtension).IsValid());
  EXPECT_FALSE(CMetafile(other, CMetafile::LoadRule::ByExtension).IsValid());
  // The program reads every path as a Windows metafile.
  EXPECT_FALSE(CMetafile(emf).IsValid());
  EXPECT_TRUE(CMetafile(other).IsValid());
}

TEST_F(MetafileTest, PicturesMasksAndMirrors) {
  CMetafile m(Write("halves.wmf", HalvesMetafile()));
  auto picture = m.CreateDib(CSize(100, 50), kWhite);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetWidth(), 100);
  EXPECT_EQ(picture->GetHeight(), 50);
  EXPECT_EQ(picture->GetBitCount(), 24);
  // A 40-byte header and 50 rows; 100 pixels of 3 bytes are 300, already a multiple of four, so
  // rows need no padding.
  EXPECT_EQ(picture->GetSize(), 40 + 50 * 300);
  EXPECT_EQ(PixelAt(*picture, 10, 25), kRed);
  EXPECT_EQ(PixelAt(*picture, 90, 25), kBlue);

  // A negative width mirrors the picture left to right; the bitmap itself still has a positive
  // width.
  auto mirrored = m.CreateDib(CSize(-100, 50), kWhite);
  ASSERT_TRUE(mirrored);
  EXPECT_EQ(mirrored->GetWidth(), 100);
  EXPECT_EQ(PixelAt(*mirrored, 10, 25), kBlue);
  EXPECT_EQ(PixelAt(*mirrored, 90, 25), kRed);

  // A metafile covering only a corner: the mask is white there and black elsewhere.
  WmfBuilder corner;
  // The white rectangle covers the top left quarter and the black one the bottom right. Both must
  // come out white in the mask, which records where something was drawn and not in which colour.
  corner.WindowExt(100, 100).SolidBrush(kWhite).Select(0).NullPen().Select(1).Rectangle(0, 0, 50, 50);
  corner.SolidBrush(kBlack).Select(2).Rectangle(50, 50, 100, 100);
  CMetafile c(Write("corner.wmf", corner.Bytes()));
  auto mask = c.CreateMaskDib(CRect(0, 0, 100, 100));
  ASSERT_TRUE(mask);
  EXPECT_EQ(PixelAt(*mask, 10, 10), kWhite);  // white drawn on white still counts
  EXPECT_EQ(PixelAt(*mask, 90, 90), kWhite);
  EXPECT_EQ(PixelAt(*mask, 90, 10), kBlack);
  EXPECT_EQ(PixelAt(*mask, 10, 90), kBlack);

  // The first rectangle sets the size of the bitmap, the second where the picture goes. Row 10
  // lies above 25 and so shows the background.
  auto inRect = m.CreateDibInRect(CRect(0, 0, 100, 100), CRect(0, 25, 100, 75), RGB(0, 255, 0));
  ASSERT_TRUE(inRect);
  EXPECT_EQ(PixelAt(*inRect, 50, 10), RGB(0, 255, 0));
  EXPECT_EQ(PixelAt(*inRect, 10, 50), kRed);
  EXPECT_EQ(PixelAt(*inRect, 90, 50), kBlue);

  // Without a metafile the result is plain background, not a failure; a size without area, below,
  // gives no picture at all.
  CMetafile empty;
  auto blank = empty.CreateDib(CRect(0, 0, 8, 8), kBlue);
  ASSERT_TRUE(blank);
  EXPECT_EQ(PixelAt(*blank, 4, 4), kBlue);
  EXPECT_FALSE(m.CreateDib(CSize(0, 10), kWhite));
}

TEST_F(MetafileTest, ArchiveFormKeepsThePathAndReloads) {
  std::string bytes;
  {
    CMetafile empty;
    // An archive built on a pointer to a string writes to it; one built on the string itself
    // reads.
    CArchive ar(&bytes);
    empty.Serialize(ar);
  }
  EXPECT_EQ(bytes, std::string(4, '\0'));
  {
    CArchive ar(bytes);
    CMetafile loaded;
    loaded.Serialize(ar);
    EXPECT_TRUE(loaded.IsEmpty());
  }

  const std::string path = Write("halves.wmf", HalvesMetafile());
  CMetafile m(path);
  std::string stored;
  {
    CArchive ar(&stored);
    ar.WriteObject(&m);
  }
  CArchive ar(stored);
  // ReadObject creates the object and the caller owns it. WriteObject stored the class name with
  // the data, as the last check shows.
  std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CMetafile)));
  auto* copy = dynamic_cast<CMetafile*>(object.get());
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsValid());
  EXPECT_EQ(copy->GetPath(), path);
  EXPECT_EQ(copy->GetNaturalSize(), CSize(254, 127));
  EXPECT_NE(stored.find("CMetafile"), std::string::npos);
}

TEST_F(MetafileTest, CloneReloadsAndClearKeepsThePath) {
  const std::string path = Write("halves.wmf", HalvesMetafile());
  CMetafile m(path);
  auto clone = m.Clone();
  ASSERT_TRUE(clone->IsValid());
  // The clone must hold an image of its own, not share the one in m.
  EXPECT_NE(clone->GetImage(), m.GetImage());
  EXPECT_EQ(clone->GetNaturalSize(), m.GetNaturalSize());

  // Clear drops the image and the natural size; the path it keeps is what Reload needs.
  m.Clear();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.GetPath(), path);
  EXPECT_EQ(m.GetNaturalSize(), CSize(0, 0));
  EXPECT_TRUE(m.Reload());
  EXPECT_TRUE(m.IsValid());

  // A box without area leaves the picture without a natural size (stretched).
  WmfBuilder b;
  b.WindowExt(10, 10).Rectangle(0, 0, 10, 10);
  // The box is 1440 wide but 0 high. Both sides of the natural size become 0, not just the height.
  CMetafile flat(Write("flat.wmf", b.Bytes(1440, CRect(0, 0, 1440, 0))));
  ASSERT_TRUE(flat.IsValid());
  EXPECT_EQ(flat.GetNaturalSize(), CSize(0, 0));
}

}  // namespace
}  // namespace kv::test
