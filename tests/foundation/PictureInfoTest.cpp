// The picture's data model, size rules and storage forms, checked against the BMP
// files that ImageMagick and Pillow write and read.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "foundation/Dib.h"
#include "foundation/PictureInfo.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "tests/foundation/PictureTestSupport.h"

namespace {

using kv::test::MakeDib;
using kv::test::MakePicture24;
using kv::test::ReadFile;
using kv::test::RunCommand;
using kv::test::TempDir;
using kv::test::WriteFile;

// Tests a picture class that holds one packed bitmap block: header, colour table or masks, then
// rows. Most cases build a small picture with MakeDib or MakePicture24, send it through one
// storage form (file, memory block, archive, resource, ZIP entry) and compare the result with
// IsEqual. The refusal cases spoil one property of a good block or file at a time and expect a
// false or null result and a picture that stays empty. The encoder cases need a Python with Pillow
// and the convert command, and the ZIP case needs zip. The DibHelpers tests at the end work on
// bare headers without a picture and cover the 12, 40, 108 and 124 byte forms.
TEST(PictureInfo, NewPictureIsEmpty) {
  CPictureInfo p;
  EXPECT_EQ(p.GetWidth(), 0);
  EXPECT_EQ(p.GetHeight(), 0);
  EXPECT_EQ(p.GetBitCount(), -1);
  EXPECT_FALSE(p.IsValid());
  EXPECT_FALSE(p.Is24Bit());
  EXPECT_EQ(p.GetBytesPerLine(), 0);
  EXPECT_EQ(p.GetBits(), nullptr);
  auto clone = p.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_FALSE(clone->IsValid());
  int size = -1;
  EXPECT_TRUE(p.CreateGlobalBmpFile(&size).IsNull());
  EXPECT_TRUE(p.CreateGlobalDib().IsNull());
}

// Expected numbers follow from two rules: a table entry takes 4 bytes, and a row is rounded up to
// a multiple of 4 bytes. A 24-bit row of 3 pixels has 9 bytes and is stored in 12, so two rows
// make 24.
TEST(PictureInfo, SizeRules) {
  std::vector<RGBQUAD> table256(256), table16(16);
  auto p8 = MakeDib(3, 2, 8, table256);
  // MakeDib leaves biClrUsed at 0 for a full table, so this checks that 0 at 8 bits counts as 256
  // entries of 4 bytes.
  EXPECT_EQ(GetDibPaletteSize(p8->GetInfoHeader()), 1024u);
  EXPECT_EQ(p8->GetBits() - reinterpret_cast<uint8_t*>(p8->GetInfoHeader()), 40 + 1024);
  auto p8small = MakeDib(3, 2, 8, table16);
  EXPECT_EQ(p8small->GetInfoHeader()->biClrUsed, 16u);
  EXPECT_EQ(GetDibPaletteSize(p8small->GetInfoHeader()), 64u);

  auto p24 = MakeDib(3, 2, 24);
  p24->GetInfoHeader()->biClrUsed = 7;  // not consulted at 24 bits
  EXPECT_EQ(GetDibPaletteSize(p24->GetInfoHeader()), 0u);
  EXPECT_EQ(p24->GetBytesPerLine(), 12);
  EXPECT_EQ(p24->GetBitsSize(), 24);

  auto p16 = MakeDib(4, 2, 16, {}, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F});
  ASSERT_NE(p16, nullptr);
  // The three colour masks of BI_BITFIELDS sit between the header and the pixels: 40 + 3 * 4 = 52.
  EXPECT_EQ(p16->GetBits() - reinterpret_cast<uint8_t*>(p16->GetInfoHeader()), 52);

  auto p1 = MakeDib(5, 1, 1, std::vector<RGBQUAD>(2));
  EXPECT_EQ(p1->GetBytesPerLine(), 4);
  // The height multiplies the padded row: 5 pixels at 1 bit fill one byte, stored as 4, times 3
  // rows is 12.
  EXPECT_EQ(DibImageSize(5, 3, 1), 12);
  EXPECT_EQ(DibImageSize(3, 3, 24), 36);
}

TEST(PictureInfo, CloneAndCompare) {
  auto a = MakePicture24(4, 3, [](int x, int y) { return RGB(x * 40, y * 50, 7); });
  auto b = a->Clone();
  EXPECT_TRUE(a->IsEqual(*b));
  EXPECT_FALSE(a->IsDifferent(*b));
  // One flipped bit in the pixel data has to be enough. Byte 5 is the red value of the second
  // pixel in the bottom row, as rows are stored bottom-up with blue first.
  b->GetBits()[5] ^= 1;
  EXPECT_FALSE(a->IsEqual(*b));
  EXPECT_TRUE(a->IsDifferent(*b));
}

// A block from malloc is released with free, one from new[] with delete[], whichever the
// picture held before (the sanitizer reports a mismatch) and across Clone and moves.
TEST(PictureInfo, MallocAndNewBlocksAlternate) {
  auto a = MakePicture24(4, 3, [](int x, int y) { return RGB(x * 40, y * 50, 7); });
  const size_t size = size_t(a->GetSize());
  // Each call makes a fresh malloc block, because the picture that receives it becomes its owner
  // and one block must not be handed out twice.
  auto mallocCopy = [&] {
    auto* block = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(block, a->GetInfoHeader(), size);
    return block;
  };
  CPictureInfo p;
  ASSERT_TRUE(p.SetMallocBlock(mallocCopy(), int(size)));
  EXPECT_TRUE(p.IsEqual(*a));
  auto clone = p.Clone();
  std::unique_ptr<uint8_t[]> newCopy(new uint8_t[size]);
  std::memcpy(newCopy.get(), a->GetInfoHeader(), size);
  // p holds a malloc block at this point and gets one from new[]. The next call gives the clone a
  // malloc block in place of the one that Clone made.
  ASSERT_TRUE(p.SetBlock(std::move(newCopy), int(size)));
  ASSERT_TRUE(clone->SetMallocBlock(mallocCopy(), int(size)));
  EXPECT_TRUE(clone->IsEqual(p));
}

// Every field the check looks at, spoiled one at a time.
TEST(PictureInfo, DamagedBlocksAreRefused) {
  // The block has 40 + 16 * 4 + 4 * 8 = 136 bytes with nothing to spare, so a header that asks for
  // one more row or a larger table must run past the end.
  auto good = MakeDib(5, 4, 8, std::vector<RGBQUAD>(16));
  const std::string bytes(reinterpret_cast<const char*>(good->GetInfoHeader()), size_t(good->GetSize()));
  struct Case {
    const char* what;
    std::function<void(BITMAPINFOHEADER&)> spoil;
  };
  // Some values aim at the arithmetic and not just at the range. A height of 0x40000000 times the
  // 8-byte row is 2^33, which becomes 0 in 32 bits, and INT32_MIN has no positive counterpart in
  // 32 bits.
  const Case cases[] = {
      {"core header size", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
      {"v5 header size", [](BITMAPINFOHEADER& h) { h.biSize = 124; }},
      {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
      {"2 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 2; }},
      {"0 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 0; }},
      {"run-length compression", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
      {"bit fields at 8 bits", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }},
      {"width 0", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
      {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -5; }},
      {"huge width", [](BITMAPINFOHEADER& h) { h.biWidth = 70000; }},
      {"height 0", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
      {"huge height", [](BITMAPINFOHEADER& h) { h.biHeight = 0x40000000; }},
      {"huge top-down height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }},
      {"more colours than 8 bits hold", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; }},
      {"rows past the block", [](BITMAPINFOHEADER& h) { h.biHeight = 5; }},
      {"table past the block", [](BITMAPINFOHEADER& h) { h.biClrUsed = 256; }},
  };
  for (const Case& c : cases) {
    // Each case starts again from the good bytes, so a refusal can only come from the one field
    // spoiled here.
    std::string spoiled = bytes;
    BITMAPINFOHEADER h;
    std::memcpy(&h, spoiled.data(), 40);
    c.spoil(h);
    // Only the header is written back. The size of the block stays true, and the check has to find
    // the contradiction by itself.
    std::memcpy(spoiled.data(), &h, 40);
    EXPECT_FALSE(kv::CheckPackedDib(spoiled.data(), spoiled.size())) << c.what;
    CPictureInfo p;
    std::unique_ptr<uint8_t[]> block(new uint8_t[spoiled.size()]);
    std::memcpy(block.get(), spoiled.data(), spoiled.size());
    EXPECT_FALSE(p.SetBlock(std::move(block), int(spoiled.size()))) << c.what;
    EXPECT_FALSE(p.IsValid()) << c.what;
    // Nothing here frees this block after the refusal; the test relies on SetMallocBlock taking it
    // over even when it returns false.
    auto* mallocBlock = static_cast<uint8_t*>(std::malloc(spoiled.size()));
    std::memcpy(mallocBlock, spoiled.data(), spoiled.size());
    EXPECT_FALSE(p.SetMallocBlock(mallocBlock, int(spoiled.size()))) << c.what;
    EXPECT_FALSE(p.IsValid()) << c.what;
  }
  // The unspoiled bytes must pass, or the refusals above would prove nothing. One byte less cuts
  // the last row, and 39 bytes do not even hold a header.
  EXPECT_TRUE(kv::CheckPackedDib(bytes.data(), bytes.size()));
  EXPECT_FALSE(kv::CheckPackedDib(bytes.data(), bytes.size() - 1));
  EXPECT_FALSE(kv::CheckPackedDib(bytes.data(), 39));
  // Top-down rows are a valid form.
  EXPECT_NE(MakeDib(3, -2, 24), nullptr);
}

// --- .bmp files ----------------------------------------------------------------------

// A 13 x 7 picture of varied colours as a binary PPM, for the encoders to start from.
std::string SourcePpm() {
  // A width of 13 leaves padding at the end of a row at 1, 4, 8, 16 and 24 bits (39 bytes stored
  // as 40 at 24 bits), so a wrong row length shows up as shifted colours.
  std::string ppm = "P6\n13 7\n255\n";
  uint32_t seed = 12345;
  for (int i = 0; i < 13 * 7 * 3; ++i) {
    // The fixed seed gives the same picture on every run. The byte is taken from bits 16 to 23
    // because the low bits of such a generator repeat after short periods.
    seed = seed * 1103515245 + 12345;
    ppm.push_back(char((seed >> 16) & 0xFF));
  }
  return ppm;
}

// One encoder run. For ImageMagick the command is a shell line with SRC and DST to fill in; for
// Pillow it is a Python statement that uses the variables src and dst.
struct EncoderCase {
  const char* name;
  const char* command;  // SRC: source, DST: target
  // Depth the picture must report after loading. It also decides the colour tolerance in the
  // comparison.
  int bits;
  bool pillow;
};

const EncoderCase kEncoderCases[] = {
    {"im-1", "convert SRC -type bilevel BMP3:DST", 1, false},
    {"im-4", "convert SRC -colors 16 -type palette -compress none BMP3:DST", 4, false},
    {"im-8", "convert SRC -colors 60 -type palette -compress none BMP3:DST", 8, false},
    {"im-555", "convert SRC -define bmp:subtype=RGB555 BMP:DST", 16, false},
    {"im-565", "convert SRC -define bmp:subtype=RGB565 BMP:DST", 16, false},
    {"im-24", "convert SRC BMP3:DST", 24, false},
    {"im-32", "convert SRC -alpha set BMP:DST", 32, false},
    {"pil-1", "Image.open(src).convert('1').save(dst)", 1, true},
    {"pil-8-grey", "Image.open(src).convert('L').save(dst)", 8, true},
    {"pil-8-palette", "Image.open(src).convert('P', palette=Image.ADAPTIVE, colors=40).save(dst)", 8, true},
    {"pil-24", "Image.open(src).save(dst)", 24, true},
    {"pil-32", "Image.open(src).convert('RGBA').save(dst)", 32, true},
};

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, since it would be found at every
  // step.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

class EncodedFiles : public ::testing::TestWithParam<EncoderCase> {};

// Files of every depth load with the encoder's own colours, and what we write back is
// byte for byte our block and pixel for pixel the encoder's picture.
TEST_P(EncodedFiles, LoadAndWriteBack) {
  const EncoderCase& c = GetParam();
  const std::string python = kv::test::PythonWithPillow();
  // A missing tool makes the test fail and not skip, so a machine without the encoders cannot
  // report success.
  ASSERT_FALSE(python.empty()) << "Pillow (python3-pil) is needed";
  ASSERT_TRUE(kv::test::HaveCommand("convert")) << "ImageMagick is needed";
  TempDir dir;
  const auto src = dir / "src.ppm";
  const auto file = dir / "encoded.bmp";
  WriteFile(src, SourcePpm());
  int status = 0;
  if (c.pillow) {
    // The Python code stands in double quotes for the shell, so the commands in the table may use
    // single quotes only.
    RunCommand(python + " -c \"from PIL import Image; src='" + src.string() + "'; dst='" + file.string() + "'; " +
                   c.command + "\"",
               &status);
  } else {
    RunCommand(kv::test::FillInPaths(c.command, src.string(), file.string()), &status);
  }
  ASSERT_EQ(status, 0);

  CPictureInfo p;
  ASSERT_TRUE(p.LoadBmpFile(file)) << c.name;
  EXPECT_EQ(p.GetBitCount(), c.bits);
  // The block in memory has a 40-byte header whatever the encoder wrote to its file;
  // DamagedBlocksAreRefused shows that a header size of 124 is not accepted in a block.
  EXPECT_EQ(p.GetInfoHeader()->biSize, 40u);
  ASSERT_EQ(p.GetWidth(), 13);
  // The sign of the height only tells the row order, and an encoder may store the rows top-down.
  ASSERT_EQ(std::abs(p.GetHeight()), 7);

  // Our reading of the pixels against the encoder's.
  auto as24 = p.Scale(CSize(13, 7), 24, 0);
  ASSERT_NE(as24, nullptr);
  // One line per pixel, such as "12,200,7", with the top row first. The loops below must therefore
  // run over y outside and x inside.
  const std::string theirs = kv::test::PillowPixels(python, file);
  std::string ours;
  const int tolerance = c.bits == 16 ? 1 : 0;  // 5- and 6-bit channels widen with rounding
  std::istringstream lines(theirs);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      int r, g, b;
      char comma;
      // Extraction skips the line breaks by itself. The assertion stops the test when Pillow
      // printed too few pixels, before r, g and b are compared unset.
      ASSERT_TRUE(lines >> r >> comma >> g >> comma >> b);
      const COLORREF mine = as24->GetPixel(CPoint(x, y));
      EXPECT_NEAR(GetRValue(mine), r, tolerance) << c.name << " at " << x << "," << y;
      EXPECT_NEAR(GetGValue(mine), g, tolerance) << c.name << " at " << x << "," << y;
      EXPECT_NEAR(GetBValue(mine), b, tolerance) << c.name << " at " << x << "," << y;
    }

  const auto ours_file = dir / "ours.bmp";
  ASSERT_TRUE(p.SaveBmpFile(ours_file));
  const std::string written = ReadFile(ours_file);
  // The file is the 14-byte file header followed by the block as it is, without any gap.
  ASSERT_EQ(written.size(), size_t(p.GetSize()) + 14);
  BITMAPFILEHEADER fh;
  std::memcpy(&fh, written.data(), 14);
  // 0x4D42 is "BM" read as a little-endian number. The casts copy the fields out of the packed
  // header, because EXPECT_EQ takes its arguments by reference and a packed field cannot be bound
  // to one.
  EXPECT_EQ(uint32_t(fh.bfType), 0x4D42);
  EXPECT_EQ(uint32_t(fh.bfSize), written.size());
  EXPECT_EQ(uint32_t(fh.bfOffBits), GetDibBitsOffset(p.GetInfoHeader()) + 14);

  CPictureInfo again;
  ASSERT_TRUE(again.LoadBmpFile(ours_file));
  EXPECT_TRUE(again.IsEqual(p));
  EXPECT_EQ(kv::test::PillowPixels(python, ours_file), theirs) << c.name;
  // ImageMagick reads the colours back alike (an alpha channel it adds is not compared).
  auto magickRgb = [](const std::filesystem::path& f) {
    return RunCommand("convert '" + f.string() + "' -alpha off -depth 8 rgb:-");
  };
  const std::string magick = magickRgb(file);
  // The size check comes first in importance: if convert failed for both files, two empty outputs
  // would compare as equal. 13 * 7 pixels of 3 bytes are 273.
  EXPECT_EQ(magick.size(), 13u * 7 * 3);
  EXPECT_EQ(magickRgb(ours_file), magick) << c.name;
}

// Test names may contain only letters, digits and underscores, so "pil-8-grey" runs as
// "pil_8_grey".
INSTANTIATE_TEST_SUITE_P(Depths, EncodedFiles, ::testing::ValuesIn(kEncoderCases),
                         [](const auto& info) { return Replace(info.param.name, "-", "_"); });

TEST(PictureInfo, DamagedFilesAreRefused) {
  TempDir dir;
  // Rows of 18 bytes are stored as 20, so the good file has 14 + 40 + 5 * 20 = 154 bytes. The size
  // field begins at offset 2 with its lowest byte, and 154 can go up or down by one without a
  // carry.
  auto p = MakePicture24(6, 5, [](int x, int y) { return RGB(x, y, 9); });
  ASSERT_TRUE(p->SaveBmpFile(dir / "good.bmp"));
  const std::string good = ReadFile(dir / "good.bmp");

  // Writes the bytes to a file and loads them into a new picture. GetSize is checked as well as
  // IsValid because a picture can know its size without holding a block, as DroppedBlockIsReadBack
  // shows.
  auto loadFails = [&](const std::string& bytes, const char* what) {
    WriteFile(dir / "bad.bmp", bytes);
    CPictureInfo q;
    EXPECT_FALSE(q.LoadBmpFile(dir / "bad.bmp")) << what;
    EXPECT_FALSE(q.IsValid()) << what;
    EXPECT_EQ(q.GetSize(), 0) << what;
  };
  std::string bytes = good;
  bytes[2] = char(bytes[2] + 1);  // size field one byte too large
  loadFails(bytes, "size +1");
  bytes = good;
  bytes[2] = char(bytes[2] - 1);
  loadFails(bytes, "size -1");
  bytes = good;
  bytes[0] = 'X';
  loadFails(bytes, "not BM");
  // The file header and the picture header need 14 + 40 = 54 bytes, so 53 is the longest file that
  // is too short.
  loadFails(good.substr(0, 53), "shorter than two headers");
  bytes = good.substr(0, good.size() - 1);
  const uint32_t shortSize = uint32_t(bytes.size());
  // The size field is set to the shortened length. Otherwise the file would be refused for its
  // wrong size and the missing row byte would never be looked at.
  std::memcpy(bytes.data() + 2, &shortSize, 4);
  loadFails(bytes, "last row cut short");
  bytes = good;
  const int32_t tall = 1 << 20;
  // Offset 14 + 8 is the height: behind the file header come 4 bytes of header size and 4 of
  // width. The size field still agrees with the file, so the refusal has to come from the rows,
  // which would need 20 MiB.
  std::memcpy(bytes.data() + 14 + 8, &tall, 4);
  loadFails(bytes, "height beyond the data");

  CPictureInfo q;
  EXPECT_FALSE(q.LoadBmpFile(dir / "missing.bmp"));
  // A failed load leaves a loaded picture as it was.
  ASSERT_TRUE(q.LoadBmpFile(dir / "good.bmp"));
  WriteFile(dir / "bad.bmp", good.substr(0, 40));
  EXPECT_FALSE(q.LoadBmpFile(dir / "bad.bmp"));
  EXPECT_TRUE(q.IsEqual(*p));
}

TEST(PictureInfo, SavingReplacesAtomically) {
  TempDir dir;
  // Collects the messages from here on, so the count below also shows that the successful save
  // reported nothing.
  kv::MessageRecorder messages;
  auto p = MakePicture24(3, 3, [](int, int) { return RGB(1, 2, 3); });
  WriteFile(dir / "old.bmp", "old content");
  ASSERT_TRUE(p->SaveBmpFile(dir / "old.bmp"));
  CPictureInfo q;
  EXPECT_TRUE(q.LoadBmpFile(dir / "old.bmp"));
  // A folder that does not exist: false, a message, nothing left behind.
  EXPECT_FALSE(p->SaveBmpFile(dir / "no" / "such.bmp"));
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
  CPictureInfo empty;
  // An empty picture has no block to write, so saving it fails.
  EXPECT_FALSE(empty.SaveBmpFile(dir / "empty.bmp"));
}

TEST(PictureInfo, DroppedBlockIsReadBack) {
  TempDir dir;
  auto p = MakePicture24(4, 4, [](int x, int y) { return RGB(x * 10, y * 10, 0); });
  auto original = p->Clone();
  ASSERT_TRUE(p->SaveBmpFile(dir / "park.bmp"));
  p->DropBlock();
  // DropBlock gives up the pixels but keeps the size, which GetDib later uses to recognise the
  // right file.
  EXPECT_EQ(p->GetSize(), original->GetSize());
  // A failed read must not lose the remembered size, because the next call still has to find the
  // picture in the right file.
  EXPECT_EQ(p->GetDib(dir / "missing.bmp"), nullptr);
  ASSERT_NE(p->GetDib(dir / "park.bmp"), nullptr);
  EXPECT_TRUE(p->IsEqual(*original));
  // Once the block is back, GetDib returns its address and needs no file.
  EXPECT_EQ(p->GetDib({}), reinterpret_cast<uint8_t*>(p->GetInfoHeader()));

  // A file of another picture does not match the known size.
  auto other = MakePicture24(5, 4, [](int, int) { return 0; });
  // The 4 x 4 picture takes 40 + 4 * 12 = 88 bytes and this one 40 + 4 * 16 = 104, so the sizes
  // tell them apart.
  ASSERT_TRUE(other->SaveBmpFile(dir / "other.bmp"));
  p->DropBlock();
  EXPECT_EQ(p->GetDib(dir / "other.bmp"), nullptr);
  EXPECT_FALSE(p->IsValid());
}

// --- Memory blocks ---------------------------------------------------------------------

TEST(PictureInfo, GlobalBmpFileImage) {
  auto p = MakePicture24(3, 2, [](int x, int y) { return RGB(x, y, 3); });
  int size = 0;
  kv::GlobalMemory image = p->CreateGlobalBmpFile(&size);
  ASSERT_FALSE(image.IsNull());
  // The size passed out counts the file header too: 14 + 40 + 2 * 12 = 78 bytes here.
  EXPECT_EQ(size, p->GetSize() + 14);
  EXPECT_EQ(std::memcmp(image.Data(), "BM", 2), 0);

  CPictureInfo q;
  ASSERT_TRUE(q.SetFromGlobalBmpFile(image, size));
  EXPECT_TRUE(q.IsEqual(*p));

  CPictureInfo r;
  EXPECT_FALSE(r.SetFromGlobalBmpFile(image, 0));
  EXPECT_FALSE(r.SetFromGlobalBmpFile(image, 14));  // the file header alone is no picture
  EXPECT_FALSE(r.SetFromGlobalBmpFile(image, size + 100));  // past the end of the block
  // One byte less than the image disagrees with its contents, although the block itself is
  // complete.
  EXPECT_FALSE(r.SetFromGlobalBmpFile(image, size - 1));
  EXPECT_FALSE(r.SetFromGlobalBmpFile(kv::GlobalMemory(), size));
  EXPECT_FALSE(r.IsValid());
}

TEST(PictureInfo, GlobalDib) {
  auto p = MakePicture24(3, 2, [](int x, int y) { return RGB(x, y, 3); });
  // This form is the packed block alone, without the 14-byte file header that CreateGlobalBmpFile
  // puts in front.
  kv::GlobalMemory dib = p->CreateGlobalDib();
  ASSERT_EQ(dib.Size(), size_t(p->GetSize()));
  // The second argument decides whether the memory is released. With false the caller keeps it,
  // and the picture has its own copy to compare.
  auto q = CPictureInfo::FromGlobalDib(dib, false);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->IsEqual(*p));
  EXPECT_FALSE(dib.IsNull());
  dib.Data()[0] = 12;  // now a core-header size: refused, and released as asked
  EXPECT_EQ(CPictureInfo::FromGlobalDib(dib, true), nullptr);
  EXPECT_TRUE(dib.IsNull());
  // The memory is already gone, so this call covers null input: no picture, and nothing to release
  // a second time.
  EXPECT_EQ(CPictureInfo::FromGlobalDib(dib, true), nullptr);
}

// --- Archive form ----------------------------------------------------------------------

TEST(PictureInfo, ArchiveFormIsSizeThenBlock) {
  auto p = MakePicture24(5, 3, [](int x, int y) { return RGB(x, y, x + y); });
  std::string bytes;
  {
    CArchive ar(&bytes);
    p->Serialize(ar);
    CPictureInfo empty;
    // An empty picture is stored as its size 0 alone, which takes 4 bytes and has no block behind
    // it.
    empty.Serialize(ar);
    // The marker shows whether reading stops at the right place: a picture that took a byte too
    // many or too few would spoil it.
    ar << int32_t(77);
  }
  // The parts are size, block, the empty picture's size and the marker: 4 + 88 + 4 + 4 = 100 bytes
  // for this 5 x 3 picture.
  ASSERT_EQ(bytes.size(), 4 + size_t(p->GetSize()) + 4 + 4);
  int32_t size;
  std::memcpy(&size, bytes.data(), 4);
  EXPECT_EQ(size, p->GetSize());
  EXPECT_EQ(std::memcmp(bytes.data() + 4, p->GetInfoHeader(), size_t(size)), 0);

  CArchive in(bytes);
  CPictureInfo q, r;
  // The same Serialize call writes or reads depending on the archive. Pictures come back in the
  // order they were written, so r gets the full one and q the empty one.
  r.Serialize(in);  // loading replaces what was there
  q.Serialize(in);
  int32_t marker = 0;
  in >> marker;
  EXPECT_TRUE(r.IsEqual(*p));
  EXPECT_FALSE(q.IsValid());
  EXPECT_EQ(q.GetSize(), 0);
  EXPECT_EQ(marker, 77);
}

TEST(PictureInfo, DamagedArchiveForms) {
  auto p = MakePicture24(5, 3, [](int, int) { return 0; });
  std::string bytes;
  {
    CArchive ar(&bytes);
    p->Serialize(ar);
    ar << int32_t(77);
  }
  // A size larger than what remains is refused before anything is allocated.
  std::string tooLong = bytes;
  const int32_t huge = 0x7FFFFFF0;
  // Only the leading size is changed. It claims almost 2 GiB while less than 100 bytes follow.
  std::memcpy(tooLong.data(), &huge, 4);
  {
    CArchive in(tooLong);
    CPictureInfo q;
    EXPECT_THROW(q.Serialize(in), kv::ArchiveError);
  }
  // A spoiled header inside a correct size: the picture is dropped, the archive goes on.
  std::string spoiled = bytes;
  spoiled[4 + 14] = 9;  // planes
  {
    CArchive in(spoiled);
    CPictureInfo q;
    q.Serialize(in);
    int32_t marker = 0;
    in >> marker;
    EXPECT_FALSE(q.IsValid());
    // The intact marker shows that the refused block was still read to its end, so data stored
    // behind a bad picture is not lost.
    EXPECT_EQ(marker, 77);
  }
  // A negative size reads as an empty picture.
  std::string negative(4, '\xFF');
  // Four 0xFF bytes are -1 as a 32-bit number. Nothing follows them, so the read must end without
  // asking for block bytes.
  CArchive in(negative);
  CPictureInfo q;
  q.Serialize(in);
  EXPECT_FALSE(q.IsValid());
  EXPECT_EQ(q.GetSize(), 0);
}

// --- Resources and ZIP entries -----------------------------------------------------------

TEST(PictureInfo, LoadFromResource) {
  TempDir dir;
  std::filesystem::create_directories(dir / "res");
  auto p = MakePicture24(2, 2, [](int x, int) { return x ? 0xFFFFFF : 0; });
  // The file differs from the resource name in case and extension and lies in the res folder under
  // the base path; the lookup has to bridge all of that.
  ASSERT_TRUE(p->SaveBmpFile(dir / "res" / "Folder_Object_Icon.bmp"));
  CPictureInfo q;
  ASSERT_TRUE(q.LoadFromResource("FOLDER_OBJECT_ICON", dir.Path()));
  EXPECT_TRUE(q.IsEqual(*p));
  EXPECT_FALSE(q.LoadFromResource("NO_SUCH_BITMAP", dir.Path()));
  // A lookup that fails leaves the picture loaded before in place.
  EXPECT_TRUE(q.IsEqual(*p));
}

TEST(PictureInfo, LoadFromZip) {
  ASSERT_TRUE(kv::test::HaveCommand("zip"));
  TempDir dir;
  auto p = MakePicture24(7, 3, [](int x, int y) { return RGB(x * 30, y * 60, 200); });
  ASSERT_TRUE(p->SaveBmpFile(dir / "month.bmp"));
  // The letters BM are correct, so this entry has to be refused for what follows them.
  WriteFile(dir / "broken.bmp", "BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
  int status = 0;
  // Changing into the folder first stores the entries under their bare names, which are the names
  // looked up below.
  RunCommand("cd '" + dir.Path().string() + "' && zip -q skin.zip month.bmp broken.bmp", &status);
  ASSERT_EQ(status, 0);
  int error = 0;
  zip_t* archive = zip_open((dir / "skin.zip").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);

  CPictureInfo q;
  ASSERT_TRUE(q.LoadFromZip("month.bmp", archive));
  EXPECT_TRUE(q.IsEqual(*p));
  CPictureInfo r;
  // Entry names are matched without regard to case.
  EXPECT_TRUE(r.LoadFromZip("MONTH.BMP", archive));
  CPictureInfo s;
  EXPECT_FALSE(s.LoadFromZip("year.bmp", archive));
  EXPECT_FALSE(s.LoadFromZip("broken.bmp", archive));
  EXPECT_FALSE(s.IsValid());
  EXPECT_FALSE(s.LoadFromZip("month.bmp", nullptr));
  // The test opened the archive and closes it; LoadFromZip only borrows the handle, which is why
  // several loads can share it.
  zip_close(archive);
}

// --- Header helpers of every version -------------------------------------------------------

TEST(DibHelpers, UnknownHeaderSize) {
  uint8_t header[124] = {};
  // The size is the first field and little-endian, so this one byte makes it 56, which the helpers
  // do not know. They have to answer 0 or false without reading the rest as some other form.
  header[0] = 56;
  BITMAPFILEHEADER fh{};
  int w = 0, h = 0;
  EXPECT_EQ(DibHeaderSize(header), 0u);
  EXPECT_EQ(DibTotalSize(header), 0u);
  EXPECT_EQ(DibBitsOffset(header), 0u);
  EXPECT_FALSE(DibFixHeight(header, 1000, false));
  EXPECT_FALSE(DibFillFileHeader(header, &fh));
  EXPECT_FALSE(DibDimensions(header, &w, &h));
}

TEST(DibHelpers, FixHeight) {
  for (bool topDown : {false, true}) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 10;
    h.biBitCount = 24;
    h.biPlanes = 1;
    // The height is worked out from the total size: the 320 bytes behind the header, divided by
    // rows of 32 bytes (30 rounded up), give 10. The last argument stores it as negative.
    ASSERT_TRUE(DibFixHeight(&h, 40 + 320, topDown));
    EXPECT_EQ(h.biSizeImage, 320u);
    EXPECT_EQ(h.biHeight, topDown ? -10 : 10);
    // An existing height stays.
    EXPECT_TRUE(DibFixHeight(&h, 99999, false));
    EXPECT_EQ(h.biHeight, topDown ? -10 : 10);
  }
  // The old 12-byte header has table entries of 3 bytes, so 256 colours take 768. The remaining 40
  // bytes are 5 rows of 8.
  BITMAPCOREHEADER core{12, 8, 0, 1, 8};
  ASSERT_TRUE(DibFixHeight(&core, 12 + 768 + 8 * 5, false));
  EXPECT_EQ(core.bcHeight, 5);
}

TEST(DibHelpers, SizesOfEveryVersion) {
  BITMAPCOREHEADER core{12, 5, 3, 1, 4};
  // 16 entries of 3 bytes make 48, and a row of 5 pixels at 4 bits takes 3 bytes, stored as 4.
  EXPECT_EQ(DibTotalSize(&core), 12u + 48 + 4 * 3);
  EXPECT_EQ(DibBitsOffset(&core), 12u + 48);

  BITMAPINFOHEADER info{40, 3, -2, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0};
  // The rows count with the absolute height: 2 rows of 8 bytes, plus 12 bytes of masks.
  // DibDimensions below likewise reports 2 for the stored -2.
  EXPECT_EQ(DibTotalSize(&info), 40u + 8 * 2 + 12);
  EXPECT_EQ(DibBitsOffset(&info), 52u);
  int w = 0, h = 0;
  ASSERT_TRUE(DibDimensions(&info, &w, &h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  BITMAPFILEHEADER fh{};
  ASSERT_TRUE(DibFillFileHeader(&info, &fh));
  EXPECT_EQ(uint32_t(fh.bfSize), 14u + 68);
  EXPECT_EQ(uint32_t(fh.bfOffBits), 14u + 52);

  BITMAPV4HEADER v4{};
  v4.bV4Size = 108;
  v4.bV4Width = 2;
  v4.bV4Height = 2;
  v4.bV4BitCount = 8;
  v4.bV4ClrUsed = 3;
  v4.bV4SizeImage = 8;
  // biClrUsed has its counterpart here: 3 used colours take 12 bytes and not the 1024 of a full
  // table. The 8 bytes of pixels equal 2 rows of 4.
  EXPECT_EQ(DibTotalSize(&v4), 108u + 12 + 8);

  BITMAPV5HEADER v5{};
  v5.bV5Size = 124;
  v5.bV5Width = 2;
  v5.bV5Height = 2;
  v5.bV5BitCount = 24;
  v5.bV5ProfileData = 200;
  v5.bV5ProfileSize = 16;
  // Header and pixels end at 124 + 2 * 8 = 140, before the profile at 200, so the total is 200 +
  // 16 = 216.
  EXPECT_EQ(DibTotalSize(&v5), 200u + 16);  // raised to the profile, then its size added
  EXPECT_EQ(DibBitsOffset(&v5), 124u);      // the profile lies behind the pixels
  v5.bV5ProfileData = 100;
  // With the profile placed before the pixels, its 16 bytes push them back to offset 140.
  EXPECT_EQ(DibBitsOffset(&v5), 124u + 16);

  BITMAPINFOHEADER rle{40, 3, 2, 1, 8, BI_RLE8, 0, 0, 0, 0, 0};
  EXPECT_EQ(DibTotalSize(&rle), 0u);  // no image size and nothing to compute it from
}

TEST(DibHelpers, LogPalette) {
  // RGBQUAD starts with blue, so the second colour {4, 5, 6} has red 6 and blue 4. The palette
  // entries name red first, and copying the bytes straight over would swap the two.
  auto p = MakeDib(2, 2, 1, {{1, 2, 3, 0}, {4, 5, 6, 0}});
  auto palette = CreateDibLogPalette(p->GetInfoHeader());
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->version, 0x300);
  ASSERT_EQ(palette->entries.size(), 2u);
  EXPECT_EQ(palette->entries[1].peRed, 6);
  EXPECT_EQ(palette->entries[1].peBlue, 4);
  // A 24-bit picture has no colour table, so there is no palette to build.
  EXPECT_EQ(CreateDibLogPalette(MakeDib(2, 2, 24)->GetInfoHeader()), nullptr);
}

}  // namespace
