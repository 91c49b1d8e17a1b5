// The bitmap in two memory blocks: .bmp file images through bytes, memory and archives.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/GlobalBitmap.h"
#include "foundation/PictureInfo.h"
#include "tests/foundation/PictureTestSupport.h"

namespace {

using kv::test::MakeDib;
using kv::test::MakePicture24;

// Copies the whole view of the block into a string, so the bytes outlive the block, which is
// released on return.
std::string FileOf(const CPictureInfo& p) {
  int size = 0;
  kv::GlobalMemory m = p.CreateGlobalBmpFile(&size);
  return std::string(m.View());
}

TEST(GlobalBitmap, TrueColourRoundTrip) {
  // Five 24-bit pixels take 15 bytes and are padded to 16 per row, so the comparison of the files
  // covers the padding too.
  auto p = MakePicture24(5, 3, [](int x, int y) { return RGB(x * 40, y * 70, 9); });
  const std::string file = FileOf(*p);
  CDib dib;
  ASSERT_EQ(dib.LoadFile(file), file.size());
  EXPECT_EQ(dib.GetWidth(), 5);
  EXPECT_EQ(dib.GetHeight(), 3);
  EXPECT_EQ(dib.GetColorCount(), 0);
  // Without a colour table BuildPalette still succeeds; there is just no palette afterwards.
  EXPECT_TRUE(dib.BuildPalette());
  EXPECT_EQ(dib.GetPalette(), nullptr);
  std::string saved;
  ASSERT_EQ(dib.SaveFile(saved), file.size());
  EXPECT_EQ(saved, file);
}

TEST(GlobalBitmap, PaletteAndBitFields) {
  auto p8 = MakeDib(3, 2, 8, {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}});
  CDib dib;
  ASSERT_GT(dib.LoadFile(FileOf(*p8)), 0u);
  EXPECT_EQ(dib.GetColorCount(), 3);
  // Three colours of four bytes each: the table has the size of the colours in use, not of the 256
  // that 8 bits allow.
  EXPECT_EQ(dib.GetColorTableSize(), 12);
  ASSERT_NE(dib.GetPalette(), nullptr);
  EXPECT_EQ(dib.GetPalette()->version, 0x300);
  ASSERT_EQ(dib.GetPalette()->entries.size(), 3u);
  // Colour table entries are stored blue, green, red, so the red of {7, 8, 9, 0} is 9.
  EXPECT_EQ(dib.GetPalette()->entries[2].peRed, 9);

  // The masks of a bit-field bitmap survive saving.
  auto p16 = MakeDib(3, 2, 16, {}, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F});
  CDib fields;
  const std::string file = FileOf(*p16);
  ASSERT_GT(fields.LoadFile(file), 0u);
  std::string saved;
  fields.SaveFile(saved);
  EXPECT_EQ(saved, file);
  CPictureInfo back;
  // The saved bytes also go back through the picture class, so both classes must agree on where
  // the masks lie.
  kv::GlobalMemory m = kv::GlobalMemory::CopyOf(saved);
  EXPECT_TRUE(back.SetFromGlobalBmpFile(m, int(saved.size())));
}

// Compressed pixel data is kept as loaded: the header still says BI_RLE8 and saving gives the same
// bytes, with no unpacking in between.
TEST(GlobalBitmap, RunLengthFilesStayAsTheyAre) {
  ASSERT_TRUE(kv::test::HaveCommand("convert"));
  kv::test::TempDir dir;
  int status = 0;
  kv::test::RunCommand("convert -size 40x20 gradient:red-blue -colors 30 -type palette -compress RLE BMP3:'" +
                           (dir / "rle.bmp").string() + "'",
                       &status);
  ASSERT_EQ(status, 0);
  const std::string file = kv::test::ReadFile(dir / "rle.bmp");
  CDib dib;
  ASSERT_EQ(dib.LoadFile(file), file.size());
  EXPECT_EQ(dib.GetInfo()->biCompression, uint32_t(BI_RLE8));
  std::string saved;
  dib.SaveFile(saved);
  EXPECT_EQ(saved, file);
}

// Each case spoils one field of a good file and expects 0 from LoadFile. The offsets follow the
// format: a file header of 14 bytes, then the info header. A refused file leaves the bitmap empty,
// with no info and width 0.
TEST(GlobalBitmap, DamagedFilesAreRefused) {
  auto p = MakePicture24(5, 3, [](int, int) { return 0; });
  const std::string good = FileOf(*p);
  CDib dib;
  std::string bytes = good;
  bytes[1] = 'X';
  EXPECT_EQ(dib.LoadFile(bytes), 0u);
  EXPECT_EQ(dib.GetInfo(), nullptr);
  EXPECT_EQ(dib.GetWidth(), 0);
  EXPECT_EQ(dib.LoadFile(good.substr(0, good.size() - 1)), 0u);  // last row cut short
  EXPECT_EQ(dib.LoadFile(good.substr(0, 20)), 0u);
  bytes = good;
  const uint32_t farOffset = 1 << 30;
  // Byte 10 of the file header holds the offset of the pixel data, which now points far behind the
  // end.
  std::memcpy(bytes.data() + 10, &farOffset, 4);
  EXPECT_EQ(dib.LoadFile(bytes), 0u);
  bytes = good;
  const int32_t tall = 60000;
  // The height lies 8 bytes into the info header. 60000 rows of 16 bytes need 960000 bytes, while
  // the file holds 48 bytes of pixels.
  std::memcpy(bytes.data() + 14 + 8, &tall, 4);
  EXPECT_EQ(dib.LoadFile(bytes), 0u);
  bytes = good;
  bytes[14 + 14] = 7;  // bit count
  EXPECT_EQ(dib.LoadFile(bytes), 0u);
  bytes = good;
  // At four bytes per colour the product is 0x200000004, which 32-bit arithmetic would cut to 4.
  // The size check has to be done in a wider type or it would let this count pass.
  const uint32_t colours = 0x80000001u;  // a colour count that does not fit the file
  std::memcpy(bytes.data() + 14 + 32, &colours, 4);
  EXPECT_EQ(dib.LoadFile(bytes), 0u);
  // A failed load leaves nothing behind from before either.
  ASSERT_GT(dib.LoadFile(good), 0u);
  EXPECT_EQ(dib.LoadFile("BM"), 0u);
  EXPECT_EQ(dib.GetInfo(), nullptr);
}

TEST(GlobalBitmap, MemoryAndArchive) {
  auto p = MakePicture24(4, 4, [](int x, int y) { return RGB(x, y, x * y); });
  CDib dib;
  ASSERT_GT(dib.LoadFile(FileOf(*p)), 0u);
  kv::GlobalMemory memory = dib.SaveToMemory();
  ASSERT_FALSE(memory.IsNull());
  ASSERT_TRUE(memory.Resize(memory.Size() + 4096));  // blocks may be larger than their file
  CDib fromMemory;
  // The result is the length of the bitmap file, not of the block, so the 4096 bytes added behind
  // it do not count.
  EXPECT_EQ(fromMemory.LoadFromMemory(memory), memory.Size() - 4096);
  // Four pixels of three bytes fill a row of 12 without padding, and four rows make the 48 bytes.
  EXPECT_EQ(std::memcmp(fromMemory.GetBits(), dib.GetBits(), 48), 0);
  EXPECT_EQ(CDib().SaveToMemory().IsNull(), true);

  std::string bytes;
  {
    CArchive ar(&bytes);
    dib.Serialize(ar);
    // The number behind the bitmap shows that Serialize reads exactly as much as it wrote; one
    // byte more or less would spoil the marker.
    ar << int32_t(5);
  }
  CArchive in(bytes);
  CDib loaded;
  loaded.Serialize(in);
  int32_t marker = 0;
  in >> marker;
  EXPECT_EQ(marker, 5);
  EXPECT_EQ(loaded.GetWidth(), 4);

  // The pixels alone take 48 bytes, so 30 cannot hold the bitmap. Running out of data raises an
  // exception instead of leaving a half-filled bitmap unnoticed.
  std::string cut = bytes.substr(0, 30);
  CArchive short_(cut);
  CDib none;
  EXPECT_THROW(none.Serialize(short_), kv::ArchiveError);
}

}  // namespace
