// Metlane through the plug-in host: metafiles rendered into pictures with masks, thumbnails,
// pictures written as metafiles and read back by libwmf.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "foundation/ExtMgr.h"
#include "foundation/PictureFileInfo.h"
#include "platform/gfx/GdiDefs.h"
#include "tests/foundation/MetafileTestSupport.h"
#include "tests/plugins/PluginTestSupport.h"

namespace kv::test {
namespace {

// Builds small metafiles in memory, writes them to a temporary folder, sends them through the host
// that BuildHost() returns and probes single pixels of the picture and mask that come back.
// RedMiddle and RedMiddleEmf make the same drawing in two formats, red in the centre and empty at
// the corners, so one probe in each place tells shape from background. The opposite way is covered
// by saving a picture as WMF and reading it with the host, with wmf2gd and through the plug-in's
// in-memory save.
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
                   kGrey = RGB(1, 2, 3);

// A placeable metafile of width x height units whose middle half is a red rectangle.
std::string RedMiddle(int width, int height, bool placeable = true) {
  // Objects are selected by the order of their creation: the brush is 0, the pen 1. The null pen
  // keeps an outline from adding colour at the edge. For 200 x 100 the rectangle runs from (50,
  // 25) to (150, 75), so (100, 50) is red and (5, 5) is not.
  WmfBuilder b;
  b.WindowOrg(0, 0).WindowExt(width, height);
  b.SolidBrush(kRed).Select(0).NullPen().Select(1).Rectangle(width / 4, height / 4, width * 3 / 4, height * 3 / 4);
  // Without the placeable header the only size left in the file is the window extent. With it, the
  // tests still expect one pixel for each unit up to the limit, whatever the 1440 units per inch
  // would give.
  return placeable ? b.Bytes(1440, CRect(0, 0, width, height)) : b.Bytes();
}

std::string RedMiddleEmf(int width, int height) {
  EmfBuilder e(CRect(0, 0, width, height));
  // Here the brush gets its index, 1, from the caller, and the stock pen needs none.
  e.SolidBrush(1, kRed).Select(1).SelectStock(NULL_PEN).Rectangle(width / 4, height / 4, width * 3 / 4, height * 3 / 4);
  return e.Bytes();
}

TEST(Metlane, HostLoadsItBesidePixlane) {
  CExtMgr& host = BuildHost();
  CPluginExt* metlane = host.FindOpenPlugin("WMF");
  ASSERT_NE(metlane, nullptr);
  EXPECT_EQ(metlane->GetPath().filename(), "metlane.phl");
  // The same pointer, not just an equal path: one plug-in object serves both extensions and any
  // case.
  EXPECT_EQ(host.FindOpenPlugin("emf"), metlane);
  EXPECT_EQ(host.FindSavePlugin("wmf"), metlane);
  // Enhanced metafiles can be opened but not saved, which is why saving "a.emf" further down gives
  // -1.
  EXPECT_EQ(host.FindSavePlugin("emf"), nullptr);
  ASSERT_NE(host.FindOpenPlugin("png"), nullptr);
  EXPECT_EQ(host.FindOpenPlugin("png")->GetPath().filename(), "pixlane.phl");
  // Extensions and descriptions belong together by position, and the open filter pairs them in
  // this order.
  EXPECT_EQ(metlane->GetOpenExtensions(), (std::vector<std::string>{"wmf", "emf"}));
  EXPECT_EQ(metlane->GetOpenDescriptions(), (std::vector<std::string>{"WMF Dateien", "EMF Dateien"}));
  EXPECT_EQ(metlane->GetSaveExtensions(), (std::vector<std::string>{"wmf"}));
  std::vector<CColorDepth> depths;
  host.GetColorDepthsForExtension(depths, "wmf");
  EXPECT_EQ(depths, (std::vector<CColorDepth>{{"8-bit", 8}, {"24-bit", 24}}));
  EXPECT_FALSE(host.ExtensionHasQuality("wmf"));
  EXPECT_NE(host.GetOpenFilter(false).find("WMF Dateien (*.wmf)|*.wmf|EMF Dateien (*.emf)|*.emf|"), std::string::npos);
}

TEST(Metlane, LargeMetafileIsRenderedAt800PixelsOnWhiteWithItsShapeAsMask) {
  TempDir dir;
  const fs::path file = dir / "large.WMF";  // the extension in capitals is found too
  WriteFile(file, RedMiddle(2000, 1000));
  std::unique_ptr<CPictureInfo> mask;
  auto picture = BuildHost().LoadFile(file.string(), mask);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(mask);
  // The longer side is brought down to 800, a factor of 0.4, so 1000 units of height become 400.
  // The red part then covers x 200 to 600 and y 100 to 300, which puts (400, 200) inside and (20,
  // 20) and (780, 380) outside.
  EXPECT_EQ(picture->GetWidth(), 800);
  EXPECT_EQ(picture->GetHeight(), 400);
  EXPECT_EQ(picture->GetBitCount(), 24);
  EXPECT_EQ(mask->GetWidth(), 800);
  EXPECT_EQ(mask->GetHeight(), 400);
  EXPECT_EQ(PixelAt(*picture, 400, 200), kRed);
  EXPECT_EQ(PixelAt(*picture, 20, 20), kWhite);
  EXPECT_EQ(PixelAt(*mask, 400, 200), kWhite);
  EXPECT_EQ(PixelAt(*mask, 20, 20), kBlack);
  EXPECT_EQ(PixelAt(*mask, 780, 380), kBlack);

  // Smaller ones keep their size.
  WriteFile(dir / "small.wmf", RedMiddle(640, 480));
  auto small = BuildHost().LoadFile((dir / "small.wmf").string(), mask);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->GetWidth(), 640);
  EXPECT_EQ(small->GetHeight(), 480);
}

TEST(Metlane, EnhancedAndPlainMetafilesLoadWithMasks) {
  TempDir dir;
  WriteFile(dir / "shape.emf", RedMiddleEmf(200, 100));
  WriteFile(dir / "plain.wmf", RedMiddle(300, 150, false));
  for (const char* name : {"shape.emf", "plain.wmf"}) {
    std::unique_ptr<CPictureInfo> mask;
    auto picture = BuildHost().LoadFile((dir / name).string(), mask);
    ASSERT_TRUE(picture) << name;
    ASSERT_TRUE(mask) << name;
    // The probes follow the picture's own size, since the two files differ in theirs.
    const int w = picture->GetWidth(), h = picture->GetHeight();
    EXPECT_EQ(w, name[0] == 's' ? 200 : 300) << name;  // the plain one: the window it sets
    EXPECT_EQ(PixelAt(*picture, w / 2, h / 2), kRed) << name;
    EXPECT_EQ(PixelAt(*mask, w / 2, h / 2), kWhite) << name;
    EXPECT_EQ(PixelAt(*mask, 1, 1), kBlack) << name;
  }
}

TEST(Metlane, LoadingByFormatAndFromMemoryGivesTheMetafileOnBlackAsMask) {
  TempDir dir;
  const std::string bytes = RedMiddle(200, 100);
  WriteFile(dir / "named.wmf", bytes);
  std::unique_ptr<CPictureInfo> mask;
  // The file holds a WMF but is asked for as "emf". It still loads, so the format given need not
  // match the content as long as both belong to this plug-in.
  auto picture = BuildHost().LoadFileAs((dir / "named.wmf").string(), "emf", mask);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(mask);
  // Unlike the white shape that LoadFile gives, the mask here keeps the drawing's own colours, so
  // its centre is red.
  EXPECT_EQ(PixelAt(*mask, 100, 50), kRed);
  EXPECT_EQ(PixelAt(*mask, 5, 5), kBlack);
  EXPECT_EQ(PixelAt(*picture, 5, 5), kWhite);

  auto block = GlobalMemory::CopyOf(bytes);
  // Emptied so that the mask checked below can only come from the load from memory.
  mask.reset();
  auto fromMemory = BuildHost().LoadFromMemory(&block, static_cast<unsigned long>(bytes.size()), "wmf", mask);
  ASSERT_TRUE(fromMemory);
  EXPECT_EQ(fromMemory->GetWidth(), 200);
  EXPECT_EQ(PixelAt(*fromMemory, 100, 50), kRed);
  EXPECT_EQ(PixelAt(*mask, 100, 50), kRed);

  // No reader for enhanced metafiles in memory: white, with a black mask.
  const std::string emf = RedMiddleEmf(120, 60);
  auto emfBlock = GlobalMemory::CopyOf(emf);
  auto blank = BuildHost().LoadFromMemory(&emfBlock, static_cast<unsigned long>(emf.size()), "emf", mask);
  ASSERT_TRUE(blank);
  // The centre of the drawing would be red had it been played. The caller gets a valid but blank
  // picture here, not null.
  EXPECT_EQ(PixelAt(*blank, 60, 30), kWhite);
  EXPECT_EQ(PixelAt(*mask, 60, 30), kBlack);

  // The same bytes that loaded as "wmf" are refused under an extension that belongs to the other
  // plug-in.
  EXPECT_FALSE(BuildHost().LoadFromMemory(&block, static_cast<unsigned long>(bytes.size()), "png", mask));
}

TEST(Metlane, ThumbnailKeepsTheProportionsAndFillsTheBox) {
  TempDir dir;
  WmfBuilder b;
  b.WindowExt(200, 100).SolidBrush(kBlue).Select(0).NullPen().Select(1).Rectangle(0, 0, 200, 100);
  WriteFile(dir / "wide.wmf", b.Bytes(1440, CRect(0, 0, 200, 100)));
  auto thumb = BuildHost().CreateThumbnail((dir / "wide.wmf").string(), CSize(100, 100), kGrey, 0, 0);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->GetWidth(), 100);
  EXPECT_EQ(thumb->GetHeight(), 100);
  // At 200 x 100 in a box of 100 x 100 the drawing shrinks to 100 x 50 and is centred, so rows 0
  // to 24 and 75 to 99 stay background. The background has three different channel values, so
  // swapped channels would show up.
  for (int y : {0, 24, 75, 99}) EXPECT_EQ(PixelAt(*thumb, 50, y), kGrey) << y;
  // Without a pen the rectangle leaves its last row to the background, as it always did.
  for (int y : {25, 50, 73}) EXPECT_EQ(PixelAt(*thumb, 50, y), kBlue) << y;
}

TEST(Metlane, UnreadableFilesGiveNothing) {
  TempDir dir;
  std::unique_ptr<CPictureInfo> mask;
  EXPECT_FALSE(BuildHost().LoadFile((dir / "missing.wmf").string(), mask));
  // The extension leads the host to the plug-in, which must then turn the content down.
  WriteFile(dir / "picture.wmf", SourcePpm());  // no metafile inside
  EXPECT_FALSE(BuildHost().LoadFile((dir / "picture.wmf").string(), mask));
  EXPECT_FALSE(BuildHost().CreateThumbnail((dir / "picture.wmf").string(), CSize(10, 10), 0, 0, 0));
  // A file cut short still shows what it has.
  const std::string whole = RedMiddle(200, 100);
  // The header with the bounding box stands at the start and survives the cut, so the width can
  // still be checked.
  WriteFile(dir / "cut.wmf", whole.substr(0, whole.size() - 20));
  auto cut = BuildHost().LoadFile((dir / "cut.wmf").string(), mask);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->GetWidth(), 200);
}

TEST(Metlane, PicturesAreWrittenAsMetafilesThatLibwmfReads) {
  TempDir dir;
  // Blocks of 16 pixels, so libwmf's smoothing between pixels does not matter.
  auto source = MakePicture24(64, 32, [](int x, int y) {
    if (x < 32) return y < 16 ? RGB(255, 0, 0) : RGB(0, 0, 255);
    return y < 16 ? RGB(0, 0, 0) : RGB(255, 255, 255);
  });
  CExtMgr& host = BuildHost();
  EXPECT_EQ(host.SaveFile(source.get(), (dir / "a.emf").string(), 24, 0), -1);
  // The source has just four colours, so even 8 bits lose nothing and each depth must give back
  // identical pixels. A depth of 0 is accepted as well.
  for (int bits : {24, 8, 0}) {
    const fs::path file = dir / ("saved" + std::to_string(bits) + ".wmf");
    ASSERT_EQ(host.SaveFile(source.get(), file.string(), bits, 0), 1) << bits;
    PictureFileInfo info;
    ASSERT_TRUE(GetPictureFileInfo(file, info)) << bits;
    EXPECT_EQ(info.format, kFileFormatWmf);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 32);

    std::unique_ptr<CPictureInfo> mask;
    auto back = host.LoadFile(file.string(), mask);
    ASSERT_TRUE(back) << bits;
    EXPECT_EQ(PixelsOf(*back), PixelsOf(*source)) << bits;

    int status = 0;
    const fs::path png = dir / ("libwmf" + std::to_string(bits) + ".png");
    RunCommand("wmf2gd --maxwidth=64 --maxheight=32 --maxsize -o '" + png.string() + "' '" + file.string() + "' 2>&1",
               &status);
    ASSERT_EQ(status, 0);
    const auto theirs = MagickPixels(png);
    ASSERT_EQ(theirs.size(), 64u * 32u);
    // The index is row * 64 + column. Each probe lies eight pixels from the nearest block edge:
    // (8, 8) in red, (8, 24) in blue, (56, 8) in black and (56, 24) in white.
    EXPECT_EQ(theirs[8 * 64 + 8], 0xFF0000u) << bits;
    EXPECT_EQ(theirs[24 * 64 + 8], 0x0000FFu) << bits;
    EXPECT_EQ(theirs[8 * 64 + 56], 0x000000u) << bits;
    EXPECT_EQ(theirs[24 * 64 + 56], 0xFFFFFFu) << bits;
  }
  // Wrong depth and empty picture each have a code of their own, apart from the -1 for a format
  // nobody saves.
  EXPECT_EQ(host.SaveFile(source.get(), (dir / "b.wmf").string(), 32, 0), plugin::kSaveBadDepth);
  CPictureInfo empty;
  EXPECT_EQ(host.SaveFile(&empty, (dir / "c.wmf").string(), 24, 0), plugin::kSaveBadPicture);

  // The in-memory save goes under a name the host does not bind; its bytes are the file's.
  void* handle = ::dlopen(host.FindSavePlugin("wmf")->GetPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so a null here would mean
  // that the host does not hold it.
  ASSERT_NE(handle, nullptr);
  using SaveInt = int (*)(const CPictureInfo*, const std::string&, int, int, GlobalMemory&, unsigned long&);
  // Nothing checks this cast: the alias must match the exported function's parameters exactly, or
  // the call is undefined.
  auto save = reinterpret_cast<SaveInt>(::dlsym(handle, "SaveFileInMemoryAsInt"));
  EXPECT_EQ(::dlsym(handle, "SaveFileInMemory"), nullptr);
  ASSERT_NE(save, nullptr);
  GlobalMemory data;
  unsigned long size = 0;
  EXPECT_EQ(save(source.get(), "WMF", 24, 0, data, size), 1);
  // The block may be longer than the data, so it is cut to the reported size. The file compared
  // was written by the loop above from the same source at 24 bits.
  EXPECT_EQ(std::string(data.View().substr(0, size)), ReadFile(dir / "saved24.wmf"));
  EXPECT_EQ(save(source.get(), "bmp", 24, 0, data, size), -1);
  EXPECT_EQ(save(nullptr, "wmf", 24, 0, data, size), -1);
  ::dlclose(handle);
}

}  // namespace
}  // namespace kv::test
