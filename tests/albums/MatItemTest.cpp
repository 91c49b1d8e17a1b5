/*
 * Checks mats, which combine a picture, a mask file and a frame file sharing one base name. The
 * fixture prepares the memory pool, the picture plug-ins and a 40 x 30 picture with its mask; each
 * test then writes the frame file it needs before calling LoadData. From there the tests follow
 * the window and shape through mapping, the memory pool, both archive forms, cloning and rotation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/MatItems.h"
#include "albums/ItemData.h"
#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/gfx/DeviceContext.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::TempDir;
namespace fs = std::filesystem;

// A failed ASSERT leaves only this helper. Called from SetUp, it still counts as a fatal failure
// and keeps the test body from running.
void WriteMatBmp(const fs::path& path, const CPictureInfo& picture) {
  int size = 0;
  kv::GlobalMemory bmp = picture.CreateGlobalBmpFile(&size);
  ASSERT_TRUE(bmp && size > 0);
  kv::test::WriteFile(path, std::string(reinterpret_cast<const char*>(bmp.Data()), size_t(size)));
}

// The mat is not const because the same method both reads and writes, depending on the archive.
std::string MatArchive(CMatKVObj& mat, bool withData) {
  std::string bytes;
  CArchive ar(&bytes);
  mat.SerializeWithData(ar, withData);
  return bytes;
}

class MatItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pool.Init());
    host.LoadPlugins(kv::test::BinDir());
    std::vector<std::string> extensions;
    host.GetOpenExtensions(extensions);
    // Skipping in SetUp also skips the test body, as loading the pictures depends on a plug-in.
    if (extensions.empty()) GTEST_SKIP() << "no picture plug-in built";
    WriteMatBmp(dir / "oval.bmp", *CPictureInfo::CreateFilled(CSize(40, 30), RGB(90, 60, 30), 24));
    WriteMatBmp(dir / "oval.msk", *CPictureInfo::CreateFilled(CSize(40, 30), RGB(255, 255, 255), 24));
  }
  std::string MatPath() const { return (dir / "oval.bmp").string(); }

  CMemMgr pool;
  CExtMgr host;
  TempDir dir;
};

TEST_F(MatItemTest, FrameFileGivesWindowAndShape) {
  // Lines three to six are left, top, right and bottom, and line seven is the shape. Leading
  // blanks, a plus sign and CR LF line ends are accepted.
  kv::test::WriteFile(dir / "oval.frm", "40\r\n30\r\n  5\r\n+2\r\n34\r\nx\r\nEllipse\r\n");
  CMatKVObj mat;
  mat.SetUrl(MatPath());
  mat.SetTitle("Oval");
  ASSERT_TRUE(mat.LoadData());
  EXPECT_TRUE(mat.HasMaskFile());
  EXPECT_EQ(mat.GetWindow(), CRect(5, 2, 34, 0));  // text that is no number reads as 0
  EXPECT_TRUE(mat.IsEllipse());
  EXPECT_EQ(mat.GetImageWidth(), 40);

  // Short file: window unknown, shape kept out; no file: url and title survive.
  kv::test::WriteFile(dir / "oval.frm", "40\n30\n5\n2\n34\n25\n");
  EXPECT_FALSE(mat.ReadFrameFile());
  // The window read earlier is reset to -1 on failure, not kept.
  EXPECT_EQ(mat.GetWindow(), CRect(-1, -1, -1, -1));
  fs::remove(dir / "oval.frm");
  EXPECT_FALSE(mat.LoadData());
  EXPECT_EQ(mat.GetWindow(), CRect(-1, -1, -1, -1));
  EXPECT_EQ(mat.GetUrl(), MatPath());
  EXPECT_EQ(mat.GetTitle(), "Oval");

  // A missing mask file leaves the mat unloaded.
  CMatKVObj noMask;
  WriteMatBmp(dir / "eckig.bmp", *CPictureInfo::CreateFilled(CSize(8, 8), RGB(1, 1, 1), 24));
  noMask.SetUrl((dir / "eckig.bmp").string());
  EXPECT_FALSE(noMask.HasMaskFile());
  EXPECT_FALSE(noMask.LoadData());
  EXPECT_FALSE(noMask.IsDataLoaded());

  // The dot in the directory name b.c is not taken for an extension; without one in the file name,
  // the new extension is appended.
  EXPECT_EQ(kv::albums::SiblingFilePath("/a/b.c/rahmen", "frm"), "/a/b.c/rahmen.frm");
  EXPECT_EQ(kv::albums::SiblingFilePath("/a/rahmen.WMF", "msk"), "/a/rahmen.msk");
  CMatKVObj metafile;
  // oval.msk does exist beside this name, yet no mask is reported for it.
  metafile.SetUrl((dir / "oval.wmf").string());
  EXPECT_FALSE(metafile.HasMaskFile());
}

TEST_F(MatItemTest, WindowMapsWithTheOnePixelShiftFromEdgeTwo) {
  kv::test::WriteFile(dir / "oval.frm", "0\n0\n0\n1\n19\n14\nRechteck\n");
  CMatKVObj mat;
  mat.SetUrl(MatPath());
  ASSERT_TRUE(mat.LoadData());
  EXPECT_FALSE(mat.IsEllipse());
  CRect mapped;
  mat.MapWindowRect(mapped, CRect(100, 200, 180, 260));  // scale 2 both ways
  // Left 0 and top 1 are not shifted: 100 + 0 * 2 = 100 and 200 + 1 * 2 = 202. Both outer edges
  // count as inside the window, so the width is (19 - 0 + 1) * 2 = 40 and the height (14 - 1 + 1)
  // * 2 = 28.
  EXPECT_EQ(mapped, CRect(100, 202, 140, 230));
  mat.SetWindow(CRect(2, 3, 21, 16));
  mat.MapWindowRect(mapped, CRect(100, 200, 180, 260));
  // From 2 upwards one pixel is taken off first: 100 + (2 - 1) * 2 = 102 and 200 + (3 - 1) * 2 =
  // 204. The size is again 40 x 28.
  EXPECT_EQ(mapped, CRect(102, 204, 142, 232));
}

TEST_F(MatItemTest, DataBlockArchiveAndRotation) {
  // Lower case here and a capital in the first test both give an ellipse.
  kv::test::WriteFile(dir / "oval.frm", "0\n0\n4\n3\n30\n20\nellipse\n");
  CMatKVObj mat;
  mat.SetUrl(MatPath());
  mat.SetInfoText("Klassisch");
  ASSERT_TRUE(mat.LoadData());
  const int bytes = mat.GetPicture().GetMemorySize();

  uint32_t handle = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(mat.WriteDataBlock(handle, offset));
  EXPECT_EQ(pool.GetSize(handle), uint64_t(bytes) + 8);
  // Writing the block moves the picture into the pool, so the mat counts as unloaded until it is
  // read back.
  EXPECT_FALSE(mat.IsDataLoaded());
  // The offset is passed by reference, so it is set back to the block's start before reading.
  offset = 0;
  ASSERT_TRUE(mat.ReadDataBlock(handle, offset));
  EXPECT_TRUE(mat.IsDataLoaded());
  uint32_t none = 0;
  // Handle 0 names no block and is refused.
  EXPECT_FALSE(mat.ReadDataBlock(none, offset));

  // With data: picture, window (top, left, bottom, right) and shape.
  const std::string stored = MatArchive(mat, true);
  CMatKVObj back;
  CArchive in(stored);
  back.SerializeWithData(in, true);
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(back.GetWindow(), CRect(4, 3, 30, 20));
  EXPECT_TRUE(back.IsEllipse());
  EXPECT_EQ(back.GetInfoText(), "Klassisch");
  EXPECT_TRUE(back.IsDataLoaded());
  // Samples every 97th length, starting with an empty archive.
  for (size_t cut = 0; cut < stored.size(); cut += 97) {
    const std::string part = stored.substr(0, cut);
    CArchive shortAr(part);
    CMatKVObj broken;
    EXPECT_THROW(broken.SerializeWithData(shortAr, true), kv::ArchiveError) << cut;
  }

  std::unique_ptr<CKVObj> clone(mat.Clone());
  auto* copy = dynamic_cast<CMatKVObj*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetWindow(), mat.GetWindow());
  // The clone takes the loaded picture along with window and info text.
  EXPECT_TRUE(copy->IsDataLoaded());
  EXPECT_EQ(copy->GetInfoText(), "Klassisch");

  // No turned copy at multiples of 3600.
  EXPECT_TRUE(mat.RotateImage(CSize(40, 30), 7200));
  EXPECT_FALSE(mat.GetRotatedPicture().IsValid());
  // 450 is 45 degrees and does need a turned picture.
  EXPECT_TRUE(mat.RotateImage(CSize(40, 30), 450));
  EXPECT_TRUE(mat.GetRotatedPicture().IsValid());

  // Plain archive form: url, relative flag, title, info text.
  mat.SetRelativePath(true);
  std::string plain;
  {
    CArchive ar(&plain);
    mat.Serialize(ar);
  }
  CMatKVObj fromPlain;
  CArchive plainIn(plain);
  fromPlain.Serialize(plainIn);
  EXPECT_TRUE(fromPlain.IsRelativePath());
  EXPECT_EQ(fromPlain.GetInfoText(), "Klassisch");

  // The new item belongs to the caller and outlives the temporary album that made it.
  std::unique_ptr<CKVObj> made(CMatAlbum().CreateObj());
  EXPECT_NE(dynamic_cast<CMatKVObj*>(made.get()), nullptr);
}

}  // namespace
