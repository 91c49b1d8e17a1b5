// The pictures of a product category: its shape with the cache of clip regions, the
// contour drawn over products, the preview and overlay pictures, and what damaged or
// missing files give; and the pictures of every category shipped beside the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProductTestSupport.h"
#include "tests/document/MetafileBuilder.h"
#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ShapeMetafile.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/Region.h"
#include "tests/support/TestPaths.h"

using kv::test::CategoryFile;
using kv::test::DataFolders;
using kv::test::MetafileBuilder;
using kv::test::WriteFile;
using kv::test::WriteTypeArchive;

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A window-shaped product: black, with white content from (20, 30) to (70, 80) of 100.
std::string WindowShape() {
  // The black reaches one unit past the extent of 100, so no undrawn strip at the right or bottom
  // edge keeps the white it is rendered on and counts as part of the region.
  return MetafileBuilder(100, 100).Fill(0, 0, 101, 101, kBlack).Fill(20, 30, 70, 80, kWhite).Bytes();
}

// A contour with a black bar over the left quarter: mirroring shows.
std::string BarContour() { return MetafileBuilder(100, 100).Fill(0, 0, 25, 100, kBlack).Bytes(); }

// The length comes back through size and is handed to the string, because picture bytes contain
// zeros that would end a plain C string. A failed conversion gives an empty string.
std::string BmpFile(const CPictureInfo& picture) {
  int size = 0;
  kv::GlobalMemory bmp = picture.CreateGlobalBmpFile(&size);
  return bmp ? std::string(reinterpret_cast<const char*>(bmp.Data()), size_t(size)) : std::string();
}

std::string GreyBmp(int width, int height, int bitsPerPixel = 24) {
  return BmpFile(*CPictureInfo::CreateFilled(CSize(width, height), RGB(128, 128, 128), bitsPerPixel));
}

// data_path and blanko_dat_file must agree with File() and Load(), which write to the folder
// Karten and the file Category.dat; otherwise the type would read no category.
const char* const kKartenType =
    "<?xml version=\"1.0\"?>\n<Type id=\"1\" name=\"Karten\" tpl_ext=\"kdt\" prj_ext=\"kdp\" "
    "data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\"/>\n";

// The picture plug-ins of the build serve the preview and overlay pictures.
class PluginHost {
 public:
  PluginHost() { host_.LoadPlugins(kv::test::BinDir()); }
  bool CanOpen(const char* extension) const { return host_.CanOpenExtension(extension); }
  CExtMgr& Host() { return host_; }

 private:
  CExtMgr host_;
};

// A type "Karten" with its data folder; categories are written into its category file.
class CategoryPictures : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test of this fixture
  // sees a host without the BMP plug-in. The archive is only the type's description; its category
  // file is written later by Load.
  void SetUp() override {
    if (!plugins_.CanOpen("bmp")) GTEST_SKIP() << "the picture plug-ins are not built";
    WriteTypeArchive(folders_.Installed() / "Types" / "karten.zip", kKartenType);
  }

  // A path attribute such as \shape.wmf is resolved against this folder, so a test writes its
  // picture to File("shape.wmf") and names it with the leading backslash.
  fs::path File(const std::string& name) const { return folders_.Installed() / "Karten" / name; }

  // Loads the type with one category of these path attributes; the category loaded its
  // pictures as the type read it.
  CKVCategory* Load(const std::string& attributes) {
    // The category file has to be on disk before the type is constructed, and so do the pictures
    // it names, since both are read during construction. Tests therefore call WriteFile first and
    // Load afterwards.
    WriteFile(File("Category.dat"),
              CategoryFile("<category id=\"1\" name=\"Etikett\" size_x=\"1000\" size_y=\"800\" " + attributes + "/>"));
    // Assigning type_ destroys the type of an earlier Load, so a category pointer from that call
    // must not be used any more.
    type_ = std::make_unique<CPrjType>((folders_.Installed() / "Types" / "karten.zip").string());
    return type_->FindCategoryById(1);
  }

  // Members are destroyed in reverse order: the type goes first, while the plug-in host and the
  // folders it was loaded from still exist.
  DataFolders folders_;
  PluginHost plugins_;
  std::unique_ptr<CPrjType> type_;
};

// The pixels of a memory bitmap of the size, white at first.
class Canvas {
 public:
  // A new bitmap has no dependable content. Filling it with white gives the tests a known ground,
  // so that a pixel that is no longer white was drawn by the code under test.
  Canvas(int width, int height) : width_(width), height_(height) {
    dc_.CreateCompatibleDC(nullptr);
    bitmap_.CreateCompatibleBitmap(&dc_, width, height);
    dc_.SelectObject(&bitmap_);
    const RECT all{0, 0, width, height};
    dc_.FillSolidRect(&all, kWhite);
  }
  CDC* Dc() { return &dc_; }
  COLORREF At(int x, int y) const { return dc_.GetPixel(x, y); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  CDC dc_;
  CBitmap bitmap_;
  int width_, height_;
};

// All three channels must be below 128, so 127 still counts as dark and 128 does not. The contour
// checks use this rather than exact black, which tolerates blended pixels at scaled edges.
bool IsDark(COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

}  // namespace

// ---- the shape and its regions --------------------------------------------------------------

TEST_F(CategoryPictures, ShapeRegionIsTheWhiteAreaOfTheShapeAtThatSize) {
  WriteFile(File("shape.wmf"), WindowShape());
  CKVCategory* category = Load("ShapeFilePath=\"\\shape.wmf\"");
  ASSERT_TRUE(category->HasShape());
  const CSize size(50, 40);
  // Loading the shape does not build a region; one exists for a size only after BuildShapeRegion
  // was called with that size.
  EXPECT_FALSE(category->HasShapeRegion(size));
  ASSERT_TRUE(category->BuildShapeRegion(size, kWhite));
  ASSERT_TRUE(category->HasShapeRegion(size));
  const CRgn* region = category->GetShape()->GetRegion(size);
  ASSERT_NE(region, nullptr);

  // Every pixel: inside the region exactly where the rendered shape is white.
  const auto rendered = category->GetShape()->Render(size, kWhite);
  ASSERT_NE(rendered, nullptr);
  ASSERT_EQ(rendered->GetWidth(), 50);
  // The height of a bitmap may be negative, which in the Windows format marks rows stored from the
  // top down, so the checks compare its absolute value.
  ASSERT_EQ(std::abs(rendered->GetHeight()), 40);
  int inside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      const bool white = rendered->GetPixel(CPoint(x, y)) == kWhite;
      EXPECT_EQ(region->PtInRegion(x, y), white) << x << "," << y;
      // The bool adds 1 for each white pixel, and the total is compared below with the expected
      // area.
      inside += white;
    }
  // The content window (20, 30)-(70, 80) of 100 at half the width and 0.4 of the height.
  EXPECT_TRUE(region->PtInRegion(22, 22));
  // At 50 x 40 the window runs from x 10 to 35 and from y 12 to 32. (5, 5) lies outside it on both
  // axes, (40, 22) only to the right.
  EXPECT_FALSE(region->PtInRegion(5, 5));
  EXPECT_FALSE(region->PtInRegion(40, 22));
  // The window covers 25 x 20 = 500 pixels. The tolerance of 90 equals its perimeter, 2 * (25 +
  // 20), which leaves room for about one pixel of rounding along every edge.
  EXPECT_NEAR(inside, 25 * 20, 50 + 40);
  RECT box{};
  region->GetRgnBox(&box);
  EXPECT_LE(box.right, 50);
  EXPECT_LE(box.bottom, 40);
}

TEST_F(CategoryPictures, ShapeRegionsOfOtherColoursAreTheAreaLeftInThatColour) {
  // Left half black, the right half left undrawn: it keeps the colour it is rendered on.
  WriteFile(File("half.wmf"), MetafileBuilder(100, 100).Fill(0, 0, 50, 100, kBlack).Bytes());
  // The category only has to show that the file loads as its shape; the loop below works on shapes
  // of its own.
  CKVCategory* category = Load("ShapeFilePath=\"\\half.wmf\"");
  ASSERT_TRUE(category->HasShape());
  for (COLORREF color : {RGB(255, 0, 0), RGB(0, 0, 255), RGB(40, 120, 200)}) {
    // Regions are looked up by size alone, without the colour. A fresh shape for each colour makes
    // sure that the region of the previous colour, built at the same 40 x 20, cannot answer for
    // this one.
    CShapeMetafile shape;
    ASSERT_TRUE(shape.LoadFile(File("half.wmf").string()));
    ASSERT_TRUE(shape.BuildRegion(CSize(40, 20), color));
    const CRgn* region = shape.GetRegion(CSize(40, 20));
    ASSERT_NE(region, nullptr);
    // At a width of 40 the black half ends at x 20, so x 5 lies in the drawn part and x 35 in the
    // part that kept the colour.
    EXPECT_FALSE(region->PtInRegion(5, 10)) << std::hex << color;
    EXPECT_TRUE(region->PtInRegion(35, 10)) << std::hex << color;
  }
  // A negative width is the back of a sheet: the same area mirrored, kept apart.
  CShapeMetafile shape;
  ASSERT_TRUE(shape.LoadFile(File("half.wmf").string()));
  ASSERT_TRUE(shape.BuildRegion(CSize(-40, 20), kWhite));
  // The sign belongs to the lookup key: building the back at -40 must not make the front at 40
  // appear built.
  EXPECT_FALSE(shape.HasRegion(CSize(40, 20)));
  const CRgn* mirrored = shape.GetRegion(CSize(-40, 20));
  ASSERT_NE(mirrored, nullptr);
  // The answers at x 5 and x 35 are the reverse of those in the loop above, which shows that the
  // region was turned over and not merely stored under a negative width.
  EXPECT_TRUE(mirrored->PtInRegion(5, 10));
  EXPECT_FALSE(mirrored->PtInRegion(35, 10));
}

TEST_F(CategoryPictures, ThreeRegionSlotsAndEveryLaterSizeReplacesTheFirst) {
  WriteFile(File("shape.wmf"), WindowShape());
  CKVCategory* category = Load("ShapeFilePath=\"\\shape.wmf\"");
  ASSERT_TRUE(category->HasShape());
  CShapeMetafile* shape = category->GetShape();
  const CSize a(20, 10), b(30, 10), c(40, 10), d(50, 10), e(60, 10);
  // Lists the widths that have a region, in the order a to e and not in the order of the slots, so
  // the strings below tell which sizes survived but not where they are kept.
  auto kept = [&] {
    std::string sizes;
    for (const CSize& s : {a, b, c, d, e}) sizes += category->HasShapeRegion(s) ? std::to_string(s.cx) + " " : "";
    return sizes;
  };
  for (const CSize& s : {a, b, c}) ASSERT_TRUE(category->BuildShapeRegion(s, kWhite));
  EXPECT_EQ(kept(), "20 30 40 ");
  // The address is remembered to show that building another size leaves this region object alone.
  const CRgn* third = shape->GetRegion(c);
  // With three slots taken, the fourth size goes into the first slot, and the region of width 20
  // is dropped.
  ASSERT_TRUE(category->BuildShapeRegion(d, kWhite));
  EXPECT_EQ(kept(), "30 40 50 ");
  EXPECT_EQ(shape->GetRegion(c), third);  // kept, not rebuilt
  ASSERT_TRUE(category->BuildShapeRegion(e, kWhite));
  // The fifth size replaces the fourth, not the oldest one left. Width 30 was built before 50 but
  // stays, because it is again the first slot that is overwritten.
  EXPECT_EQ(kept(), "30 40 60 ");
  // The region answers exactly its size: a 60 x 10 region is 60 pixels wide.
  RECT box{};
  shape->GetRegion(e)->GetRgnBox(&box);
  EXPECT_LE(box.right, 60);
  // The white window ends at 70 of 100, so at width 60 the box should end near 42. A region made
  // for width 30 would end near 21, so the bound of 30 tells the two apart.
  EXPECT_GT(box.right, 30);

  // Lookups compare both components exactly.
  EXPECT_EQ(shape->GetRegion(CSize(10, 30)), nullptr);
  EXPECT_EQ(shape->GetRegion(CSize(30, 11)), nullptr);
  EXPECT_EQ(shape->GetRegion(CSize(-30, 10)), nullptr);
  EXPECT_FALSE(shape->HasRegion(CSize(0, 0)));
  // An empty size has no picture to make a region of; the cache stays as it was.
  EXPECT_FALSE(category->BuildShapeRegion(CSize(0, 10), kWhite));
  EXPECT_FALSE(category->BuildShapeRegion(CSize(10, 0), kWhite));
  EXPECT_EQ(kept(), "30 40 60 ");
}

TEST_F(CategoryPictures, RenderedShapeHasTheAbsoluteSizeOnTheColour) {
  WriteFile(File("half.wmf"), MetafileBuilder(100, 100).Fill(0, 0, 50, 100, kBlack).Bytes());
  CShapeMetafile shape;
  ASSERT_TRUE(shape.LoadFile(File("half.wmf").string()));
  // Both components are negative. Render takes their absolute values and does not turn the picture
  // over, unlike BuildRegion, where a negative width mirrors the area.
  const auto picture = shape.Render(CSize(-40, -20), RGB(0, 200, 0));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 40);
  EXPECT_EQ(std::abs(picture->GetHeight()), 20);
  EXPECT_EQ(picture->GetBitCount(), 24);
  // Not mirrored: the black half stays on the left.
  EXPECT_EQ(picture->GetPixel(CPoint(5, 10)), kBlack);
  EXPECT_EQ(picture->GetPixel(CPoint(35, 10)), RGB(0, 200, 0));
  // A single zero component is enough for a null result, which callers have to check before using
  // the picture.
  EXPECT_EQ(shape.Render(CSize(0, 20), kWhite), nullptr);
}

TEST_F(CategoryPictures, CategoryWithoutShapeHasNoRegionsAndBuildsNone) {
  // An empty shape path counts as a failed load. This differs from the contour and the overlay,
  // where an empty path is a success with nothing loaded.
  CKVCategory* category = Load("ShapeFilePath=\"\"");
  EXPECT_FALSE(category->LoadShape());  // the full path names the type folder
  EXPECT_FALSE(category->HasShape());
  EXPECT_EQ(category->GetShape(), nullptr);
  EXPECT_FALSE(category->HasShapeRegion(CSize(50, 40)));
  // Building without a shape reports failure and leaves no entry behind, as the repeated lookup
  // below confirms.
  EXPECT_FALSE(category->BuildShapeRegion(CSize(50, 40), kWhite));
  EXPECT_FALSE(category->HasShapeRegion(CSize(50, 40)));
}

// ---- the contour ------------------------------------------------------------------------------

TEST_F(CategoryPictures, ContourIsDrawnIntoTheRectangleMirroredOrNot) {
  WriteFile(File("contour.wmf"), BarContour());
  CKVCategory* category = Load("ContourFilePath=\"\\contour.wmf\"");
  // Loaded on the first drawing, not with the other pictures.
  EXPECT_FALSE(category->IsContourLoaded());

  // The rectangle of 100 x 50 leaves a margin of ten pixels on every side of the 120 x 70 canvas,
  // so drawing outside it would be seen.
  const CRect rect(10, 10, 110, 60);
  Canvas plain(120, 70), mirrored(120, 70);
  category->DrawContour(plain.Dc(), 0, rect, false);
  EXPECT_TRUE(category->IsContourLoaded());
  category->DrawContour(mirrored.Dc(), 7, rect, true);

  // The bar takes a quarter of the width, 25 columns: x 10 to 35 when plain and x 85 to 110 when
  // mirrored. The probes at 15 and 100 fall into one bar each.
  EXPECT_TRUE(IsDark(plain.At(15, 30)));
  EXPECT_FALSE(IsDark(plain.At(100, 30)));
  EXPECT_FALSE(IsDark(mirrored.At(15, 30)));
  EXPECT_TRUE(IsDark(mirrored.At(100, 30)));
  int differences = 0, darkPlain = 0, darkMirrored = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 120; ++x) {
      const bool inRect = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
      if (!inRect) {
        EXPECT_EQ(plain.At(x, y), kWhite) << x << "," << y;
        EXPECT_EQ(mirrored.At(x, y), kWhite) << x << "," << y;
      } else {
        // The mirrored drawing is the plain one turned over within the rectangle.
        differences += IsDark(mirrored.At(x, y)) != IsDark(plain.At(rect.left + rect.right - 1 - x, y));
        darkPlain += IsDark(plain.At(x, y));
        darkMirrored += IsDark(mirrored.At(x, y));
      }
    }
  EXPECT_EQ(darkMirrored, darkPlain);
  // Of the 25 columns expected, two may be lost to rounding at the edges, so at least 23 * 50 =
  // 1150 pixels must be dark. This also keeps the comparison from passing with two empty drawings.
  EXPECT_GE(darkPlain, 23 * rect.Height());
  // Exclusive right edges put the turned-over bar at most one column off on each side.
  EXPECT_LE(differences, 2 * rect.Height());
}

TEST_F(CategoryPictures, WithoutContourPathNothingIsDrawnAndLoadingSucceeds) {
  CKVCategory* category = Load("ContourFilePath=\"\"");
  // True means only that nothing went wrong. Whether there is a contour to draw is told by
  // IsContourLoaded, which stays false here.
  EXPECT_TRUE(category->LoadContour());
  EXPECT_FALSE(category->IsContourLoaded());
  Canvas canvas(40, 40);
  category->DrawContour(canvas.Dc(), 0, CRect(0, 0, 40, 40), false);
  // With no contour to draw, a null device context has to be tolerated as well.
  category->DrawContour(nullptr, 0, CRect(0, 0, 40, 40), false);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.At(x, y), kWhite);
}

// ---- preview and overlay pictures -------------------------------------------------------------

TEST_F(CategoryPictures, PreviewWithoutMaskBecomesWhollyOpaque) {
  WriteFile(File("preview.bmp"), GreyBmp(30, 20, 8));
  CKVCategory* category = Load("PreviewFilePath=\"\\preview.bmp\"");
  const CTransPicture* preview = category->GetPreviewPicture();
  ASSERT_TRUE(preview->IsValid());
  EXPECT_EQ(preview->m_pImage->GetWidth(), 30);
  EXPECT_EQ(preview->m_pImage->GetBitCount(), 8);  // at the file's own depth
  EXPECT_EQ(preview->m_pMask->GetBitCount(), 1);
  // The mask has one bit per pixel. Trimming it to its full area at 24 bits gives a copy whose
  // pixels can be compared with a colour.
  const auto mask = preview->m_pMask->Trim(CRect(0, 0, 30, 20), 24);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetWidth(), 30);
  EXPECT_EQ(std::abs(mask->GetHeight()), 20);
  EXPECT_EQ(std::abs(preview->m_pMask->GetHeight()), 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(mask->GetPixel(CPoint(x, y)), kWhite) << x << "," << y;
  // Loaded already: asking again keeps the picture.
  const CPictureInfo* image = preview->m_pImage.get();
  // An unchanged image address shows that a second load keeps the picture instead of reading the
  // file again; pointers to it held elsewhere stay valid.
  EXPECT_TRUE(category->LoadPreviewPicture());
  EXPECT_EQ(category->GetPreviewPicture()->m_pImage.get(), image);
}

TEST_F(CategoryPictures, PreviewKeepsTheMaskOfItsFile) {
  if (!plugins_.CanOpen("png")) GTEST_SKIP() << "no PNG plug-in";
  // A picture whose right half is transparent, written with its mask.
  CTransPicture source;
  source.m_pImage = CPictureInfo::CreateFilled(CSize(16, 8), RGB(200, 30, 30), 24);
  // White in the mask means opaque and black means transparent. The mask starts wholly white, and
  // a black 8 x 8 picture is then copied over columns 8 to 15.
  source.m_pMask = CPictureInfo::CreateFilled(CSize(16, 8), kWhite, 24);
  auto black = CPictureInfo::CreateFilled(CSize(8, 8), kBlack, 24);
  source.m_pMask = source.m_pMask->Combine(black.get(), CRect(8, 0, 16, 8), CPictureInfo::kCombineCopy);
  ASSERT_NE(source.m_pMask, nullptr);
  // The picture is saved before Load has written anything, so the type's data folder has to be
  // created first.
  fs::create_directories(File(""));
  ASSERT_EQ(plugins_.Host().SaveTransPicture(&source, File("preview.png").string(), 24, 0), 1);

  CKVCategory* category = Load("PreviewFilePath=\"\\preview.png\"");
  const CTransPicture* preview = category->GetPreviewPicture();
  ASSERT_TRUE(preview->IsValid());
  const auto mask = preview->m_pMask->Trim(CRect(0, 0, 16, 8), 24);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetPixel(CPoint(2, 4)), kWhite);
  EXPECT_EQ(mask->GetPixel(CPoint(13, 4)), kBlack);
}

TEST_F(CategoryPictures, OverlayIsLoadedAtTwentyFourBits) {
  CKVCategory* category = Load("");
  // A missing overlay path is a success, and the picture pointer stays null. A path whose file
  // cannot be read gives an invalid picture object instead.
  EXPECT_TRUE(category->LoadOverlayPicture());  // no overlay path
  EXPECT_EQ(category->GetOverlayPicture(), nullptr);

  // The overlay path is carried only by the archive form.
  WriteFile(File("overlay.bmp"), GreyBmp(12, 6, 8));
  std::string bytes;
  {
    // The inner block ends the life of the writing archive before its bytes are read back below.
    CKVCategory source;
    source.SetOverlayFilePath("\\overlay.bmp");
    CArchive out(&bytes);
    source.Serialize(out);
  }
  CKVCategory overlaid;
  CArchive in(bytes);
  overlaid.Serialize(in);
  // The restored category belongs to no type yet. The type has to be set before ResolvePaths,
  // since it supplies the folder that the relative overlay path starts from.
  overlaid.SetPrjType(type_.get());
  overlaid.ResolvePaths();
  EXPECT_TRUE(overlaid.LoadOverlayPicture());
  ASSERT_NE(overlaid.GetOverlayPicture(), nullptr);
  // The file has 8 bits per pixel and the overlay comes out at 24, whereas the preview keeps the
  // depth of its file.
  EXPECT_EQ(overlaid.GetOverlayPicture()->GetBitCount(), 24);
  EXPECT_EQ(overlaid.GetOverlayPicture()->GetWidth(), 12);
  EXPECT_EQ(overlaid.GetOverlayPicture()->GetPixel(CPoint(3, 3)), RGB(128, 128, 128));
}

TEST(CategoryPreviewSize, FitsTheApplicationsPreviewBox) {
  auto& settings = kv::SettingsStore::Instance();
  // The settings store is shared by the whole process. The destructor writes 250 back to both
  // entries however the test ends, because other preview tests count on a box of 250 x 250.
  struct Restore {
    ~Restore() {
      kv::SettingsStore::Instance().WriteProfileInt("Settings", "preview_width", 250);
      kv::SettingsStore::Instance().WriteProfileInt("Settings", "preview_height", 250);
    }
  } restore;
  CKVCategory category;
  category.SetSize(CSize(2100, 2970));
  // The height limits here: 2100 * 250 / 2970 = 176.8, rounded to 177.
  EXPECT_EQ(category.GetPreviewSize(), CSize(177, 250));
  settings.WriteProfileInt("Settings", "preview_width", 500);
  settings.WriteProfileInt("Settings", "preview_height", 100);
  // In a box of 500 x 100 the height still limits: 2100 * 100 / 2970 = 70.7, rounded to 71.
  EXPECT_EQ(category.GetPreviewSize(), CSize(71, 100));
  category.SetSize(CSize(2970, 210));
  // Now the width limits: 210 * 500 / 2970 = 35.4, rounded to 35.
  EXPECT_EQ(category.GetPreviewSize(), CSize(500, 35));
}

// ---- missing and damaged files ----------------------------------------------------------------

TEST_F(CategoryPictures, MissingAndUnreadableFilesLeaveThePicturesAbsent) {
  const std::string wmf = WindowShape();
  const std::string bmp = GreyBmp(30, 20);
  struct Case {
    const char* what;
    std::string shape, contour, preview;  // file contents (no files for "missing")
  };
  // The contour cut at 22 + 17 bytes is one byte short of the length at which the next test starts
  // cutting, so the two tests meet at that border without overlapping.
  const Case cases[] = {
      {"missing", "", "", ""},
      {"empty", std::string(), std::string(), std::string()},
      {"garbage", "not a metafile at all", "\x01\x02\x03", "BM" + std::string(60, 'x')},
      {"cut in the header", wmf.substr(0, 30), wmf.substr(0, 22 + 17), bmp.substr(0, 60)},
      {"no picture header", wmf.substr(0, 22) + std::string(18, '\xFF'), std::string(40, '\0'), bmp.substr(0, 54)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of the previous case are removed first, or "missing" would depend on the order of the
    // cases. Removing a file that is not there is no error.
    for (const char* name : {"shape.wmf", "contour.wmf", "preview.bmp"}) fs::remove(File(name));
    // "missing" and "empty" hold the same empty strings; the name alone decides whether files of
    // length zero are written or none at all.
    if (std::string(c.what) != "missing") {
      WriteFile(File("shape.wmf"), c.shape);
      WriteFile(File("contour.wmf"), c.contour);
      WriteFile(File("preview.bmp"), c.preview);
    }
    CKVCategory* category = Load(
        "ShapeFilePath=\"\\shape.wmf\" ContourFilePath=\"\\contour.wmf\" PreviewFilePath=\"\\preview.bmp\"");
    ASSERT_NE(category, nullptr);
    EXPECT_FALSE(category->LoadFiles());
    // Each picture is requested again by itself, after the type has already tried to load it, so
    // that a first failure cannot turn into a success on the second request.
    EXPECT_FALSE(category->LoadShape());
    EXPECT_FALSE(category->HasShape());
    EXPECT_FALSE(category->BuildShapeRegion(CSize(50, 40), kWhite));
    EXPECT_FALSE(category->HasShapeRegion(CSize(50, 40)));
    EXPECT_FALSE(category->LoadPreviewPicture());
    // The holder of the preview exists even after a failed load. Callers test IsValid on it rather
    // than the pointer.
    EXPECT_FALSE(category->GetPreviewPicture()->IsValid());
    EXPECT_EQ(category->GetPreviewPicture()->m_pImage, nullptr);
    EXPECT_FALSE(category->LoadContour());
    EXPECT_FALSE(category->IsContourLoaded());
    Canvas canvas(40, 40);
    // Drawing must quietly do nothing when the contour cannot be loaded; the count below would
    // catch a single changed pixel.
    category->DrawContour(canvas.Dc(), 0, CRect(0, 0, 40, 40), true);
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) drawn += canvas.At(x, y) != kWhite;
    EXPECT_EQ(drawn, 0);
  }
}

TEST_F(CategoryPictures, MetafilesCutInTheirRecordsDrawWhatIsThere) {
  // The metafile reader keeps the records up to the damage: the window shape cut after
  // its black background has no white left, so nothing of a side would show.
  const std::string wmf = WindowShape();
  // The cuts begin behind the first 40 bytes. Because the step is odd, the cut falls at changing
  // offsets and not just at the ends of records.
  for (size_t cut = 22 + 18; cut < wmf.size(); cut += 7) {
    SCOPED_TRACE(cut);
    WriteFile(File("shape.wmf"), wmf.substr(0, cut));
    WriteFile(File("contour.wmf"), wmf.substr(0, cut));
    CKVCategory* category = Load("ShapeFilePath=\"\\shape.wmf\" ContourFilePath=\"\\contour.wmf\"");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->HasShape(), category->LoadShape());
    if (category->HasShape()) {
      // Success means that the shape could be rendered and its area stored, not that any area is
      // left. A cut shape without white still gets its entry, though the region is empty.
      EXPECT_TRUE(category->BuildShapeRegion(CSize(50, 40), kWhite));
      EXPECT_TRUE(category->HasShapeRegion(CSize(50, 40)));
    }
    Canvas canvas(40, 40);
    category->DrawContour(canvas.Dc(), 0, CRect(0, 0, 40, 40), true);
    // However much of the file is there, the state after drawing and the result of an explicit
    // load have to agree.
    EXPECT_EQ(category->IsContourLoaded(), category->LoadContour());
  }
}

TEST_F(CategoryPictures, DamagedOverlayLeavesAnEmptyHolder) {
  WriteFile(File("overlay.bmp"), "BM broken");
  // Called only to create the type in type_; the category it returns is not needed.
  Load("");
  CKVCategory category;
  category.SetOverlayFilePath("\\overlay.bmp");
  category.SetPrjType(type_.get());
  category.ResolvePaths();
  EXPECT_FALSE(category.LoadOverlayPicture());
  ASSERT_NE(category.GetOverlayPicture(), nullptr);
  EXPECT_FALSE(category.GetOverlayPicture()->IsValid());
  // A repaired file loads on the next request.
  WriteFile(File("overlay.bmp"), GreyBmp(4, 4));
  // A failed load is not remembered as final: the holder is still invalid, so the next request
  // reads the file again.
  EXPECT_TRUE(category.LoadOverlayPicture());
  EXPECT_TRUE(category.GetOverlayPicture()->IsValid());
}

TEST(CategoryPicturesWithoutHost, PluginPicturesFailWithoutThePluginHost) {
  // This test does without the fixture, which would bring a plug-in host with it. It also relies
  // on no earlier test having left one registered.
  ASSERT_EQ(g_pExtMgr, nullptr);
  DataFolders folders;
  WriteTypeArchive(folders.Installed() / "Types" / "karten.zip", kKartenType);
  WriteFile(folders.Installed() / "Karten" / "p.bmp", GreyBmp(4, 4));
  WriteFile(folders.Installed() / "Karten" / "Category.dat",
            CategoryFile("<category id=\"1\" name=\"Etikett\" PreviewFilePath=\"\\p.bmp\"/>"));
  CPrjType type((folders.Installed() / "Types" / "karten.zip").string());
  CKVCategory* category = type.FindCategoryById(1);
  ASSERT_NE(category, nullptr);
  // The category names no shape either, which alone makes LoadFiles fail. The two checks below are
  // the ones that show the missing host.
  EXPECT_FALSE(category->LoadFiles());
  EXPECT_FALSE(category->LoadPreviewPicture());
  EXPECT_FALSE(category->GetPreviewPicture()->IsValid());
}

// ---- the categories shipped beside the program ------------------------------------------------

TEST(ShippedCategoryPictures, EveryShippedCategoryLoadsItsPictures) {
  DataFolders folders(kv::test::BinDir());
  PluginHost plugins;
  if (!plugins.CanOpen("bmp")) GTEST_SKIP() << "the picture plug-ins are not built";
  ASSERT_TRUE(fs::is_directory(kv::test::BinDir() / "Types")) << "the data are staged by the build target kv_data";
  int categories = 0, shapes = 0, contours = 0;
  std::error_code ec;
  // With the error code, a folder that cannot be read gives an empty loop instead of an exception.
  // The minimum counts at the end turn that into a failure.
  for (const auto& entry : fs::directory_iterator(kv::test::BinDir() / "Types", ec)) {
    if (entry.path().extension() != ".zip") continue;
    std::unique_ptr<CPrjType> type = kv::CreatePrjType(entry.path().string());
    ASSERT_NE(type, nullptr) << entry.path();
    for (bool blanko : {true, false}) {
      for (CKVCategory* category : type->GetCategories(blanko)) {
        SCOPED_TRACE(category->GetName());
        ++categories;
        // Loading them all succeeds only with a shape; each picture a category names loads.
        EXPECT_EQ(category->LoadFiles(), !category->GetShapeFilePath().empty());
        // These loads also succeed for a category that names no such file, so they need no
        // condition on the path.
        EXPECT_TRUE(category->LoadPreviewPicture());
        EXPECT_TRUE(category->LoadOverlayPicture());
        EXPECT_TRUE(category->LoadContour());
        if (!category->GetPreviewFilePath().empty()) EXPECT_TRUE(category->GetPreviewPicture()->IsValid());
        if (!category->GetShapeFilePath().empty()) {
          ++shapes;
          ASSERT_TRUE(category->HasShape());
          const CSize size = category->GetPreviewSize();
          ASSERT_TRUE(category->BuildShapeRegion(size, kWhite));
          const CRgn* region = category->GetShape()->GetRegion(size);
          ASSERT_NE(region, nullptr);
          RECT box{};
          // GetRgnBox returns the kind of region, and NULLREGION would mean that no pixel of the
          // shape is white, leaving nothing of a product visible.
          EXPECT_NE(region->GetRgnBox(&box), NULLREGION);
        } else {
          EXPECT_FALSE(category->HasShape());
        }
        if (!category->GetContourFilePath().empty()) {
          ++contours;
          EXPECT_TRUE(category->IsContourLoaded());
          const CSize size = category->GetPreviewSize();
          Canvas canvas(size.cx, size.cy);
          category->DrawContour(canvas.Dc(), 0, CRect(0, 0, size.cx, size.cy), false);
          int drawn = 0;
          for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) drawn += canvas.At(x, y) != kWhite;
          EXPECT_GT(drawn, 0);
        }
      }
    }
  }
  // The lower bounds keep the test from passing when the loops found nothing to check.
  EXPECT_GE(categories, 5);
  EXPECT_GE(shapes, 1);
  EXPECT_GE(contours, 1);
}

TEST(ShippedCategoryPictures, RoundLabelPrintsOnTheRingOnly) {
  DataFolders folders(kv::test::BinDir());
  std::unique_ptr<CPrjType> type = kv::CreatePrjType((kv::test::BinDir() / "Types" / "CD.zip").string());
  ASSERT_NE(type, nullptr);
  CKVCategory* label = type->FindCategoryByName("CD-Etikett rund");
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->HasShape());
  const CSize size(117, 117);
  ASSERT_TRUE(label->BuildShapeRegion(size, kWhite));
  const CRgn* region = label->GetShape()->GetRegion(size);
  ASSERT_NE(region, nullptr);
  // The disc fills the 117 pixels, so its centre is near 58.5 and its radius about 58.5. (2, 2) is
  // about 80 from the centre and so outside; (90, 90) is about 45 away, between the hole's radius
  // of 20.5 and the rim.
  EXPECT_FALSE(region->PtInRegion(58, 58));  // the hole, 41 across
  EXPECT_FALSE(region->PtInRegion(2, 2));    // outside the disc
  EXPECT_TRUE(region->PtInRegion(58, 10));   // on the ring
  EXPECT_TRUE(region->PtInRegion(10, 58));
  EXPECT_TRUE(region->PtInRegion(90, 90));
}
