/*
 * Checks the picture items of the albums: how they compare, how their pixels move between item,
 * memory pool and archive, and how they are drawn. In a pool block a 4-byte length stands in front
 * of the picture bytes, and one offset variable is handed from item to item, so parts must be read
 * in the order they were written. Writing to the pool takes the picture out of the item and
 * reading brings it back; a failed read has to leave both the offset and the held picture alone.
 * The tests that use the pool run on a fixture that sets it up first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/AlbumKinds.h"
#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/KVObjMgr.h"
#include "albums/OutlineItems.h"
#include "albums/StencilItems.h"
#include "editor/LoadingVersion.h"
#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "pageobjects/OutputRendering.h"
#include "platform/Settings.h"
#include "platform/gfx/DeviceContext.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::MemoryCanvas;
using kv::test::TempDir;
namespace fs = std::filesystem;

using kv::test::FilledPicture;
using kv::test::PaintedPicture;
using kv::test::PictureBytes;
using kv::test::QuadrantPicture;

void WriteBmp(const fs::path& path, const CPictureInfo& picture) { kv::test::WriteBmpFile(path, picture); }

// Runs the given function on an archive that writes into a string and returns the bytes. Tests
// also compare the sizes of two such strings, which pins the layout of a form without spelling out
// how the archive encodes strings.
template <typename Write>
std::string Stored(Write write) {
  std::string bytes;
  CArchive ar(&bytes);
  write(ar);
  return bytes;
}

// Gives a test an initialised pool. Items are never handed the pool when they swap out, so it has
// to be ready before the test body and outlive the items; as a fixture member it is destroyed only
// after the locals of the body. A failed Init stops the test before its body runs.
class ItemPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pool.Init()); }
  CMemMgr pool;
};

// Sets the global loading version for one block and resets it in the destructor, which also runs
// when an ASSERT leaves the test early. It goes back to the current format version, not to the
// value found before, so an inner scope would also end the effect of an outer one.
class LoadingVersionScope {
 public:
  explicit LoadingVersionScope(const char* version) { kv::SetLoadingVersion(version); }
  ~LoadingVersionScope() { kv::SetLoadingVersion(kv::kFileFormatVersion); }
};

// ---- image items and counters -----------------------------------------------------------

TEST_F(ItemPoolTest, ImageItemsCompareByUrlOrByBytesInMemoryOrParked) {
  CImageKVObj a;
  CImageKVObj b;
  // The urls differ in case only and count as equal as long as both items agree on whether the
  // path is relative.
  a.SetUrl("\\Fotos\\Haus.JPG");
  b.SetUrl("\\fotos\\haus.jpg");
  a.SetRelativePath(true);
  b.SetRelativePath(true);
  EXPECT_EQ(a.Compare(&b), 0);
  b.SetRelativePath(false);
  EXPECT_NE(a.Compare(&b), 0);
  CKVObj plain;
  // The answer depends on which item is asked: an image item puts itself behind an item of another
  // class, while the plain item finds the two equal.
  EXPECT_EQ(a.Compare(&plain), 1);
  EXPECT_EQ(a.Compare(nullptr), 1);
  EXPECT_EQ(plain.Compare(&a), 0);
  EXPECT_EQ(plain.Compare(nullptr), 1);

  CImageKVObj c;
  CImageKVObj d;
  // Without urls the pictures themselves decide. The comparison is repeated with one side parked
  // and then with both, so Compare has to fetch the bytes from the pool where needed.
  c.SetImage(FilledPicture(8, 4, RGB(10, 20, 30)));
  d.SetImage(FilledPicture(8, 4, RGB(10, 20, 30)));
  EXPECT_EQ(c.GetWidth(), 8);
  EXPECT_EQ(c.Compare(&d), 0);
  d.SwapOut();
  ASSERT_NE(d.GetPoolHandle(), 0u);
  EXPECT_FALSE(d.HasImage());
  EXPECT_EQ(d.GetDataSize(), 0u);
  // A parked item still counts as loaded although it holds no picture and reports size 0; code
  // that wants the pixels must ask HasImage.
  EXPECT_TRUE(d.IsDataLoaded());
  EXPECT_EQ(c.Compare(&d), 0);
  EXPECT_EQ(d.Compare(&c), 0);
  c.SwapOut();
  EXPECT_EQ(c.Compare(&d), 0);

  CImageKVObj smaller;
  smaller.SetImage(FilledPicture(4, 4, RGB(10, 20, 30)));
  // The size of the data decides first: 4 x 4 pixels sort before 8 x 4, also when the larger
  // picture is parked.
  EXPECT_EQ(smaller.Compare(&d), -1);
  EXPECT_EQ(d.Compare(&smaller), 1);
  CImageKVObj other;
  // Same size, and one colour value differs by 1, so only the bytes can tell the two apart.
  other.SetImage(FilledPicture(8, 4, RGB(10, 20, 31)));
  EXPECT_NE(other.Compare(&d), 0);
}

TEST_F(ItemPoolTest, SwapOutAndInGivesTheSameBytesAndNoBlock) {
  CImageKVObj item;
  item.SetImage(QuadrantPicture(13, 7));
  const std::string before = PictureBytes(*item.GetImage());
  // Taken before parking, because the size reads 0 while the picture is in the pool.
  const uint32_t size = item.GetDataSize();
  EXPECT_EQ(size, before.size());
  item.SwapOut();
  EXPECT_NE(item.GetPoolHandle(), 0u);
  EXPECT_EQ(item.GetDataSize(), 0u);
  item.SwapIn();
  // Swapping in gives the block up; handle 0 stands for no block.
  EXPECT_EQ(item.GetPoolHandle(), 0u);
  ASSERT_TRUE(item.HasImage());
  EXPECT_EQ(PictureBytes(*item.GetImage()), before);
  EXPECT_TRUE(item.Is24Bit());

  // A copy of a parked item gets its own block.
  item.SetInfoText("Urlaub");
  item.SwapOut();
  std::unique_ptr<CKVObj> clone(item.Clone());
  auto* copy = dynamic_cast<CImageKVObj*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetInfoText(), "Urlaub");
  EXPECT_NE(copy->GetPoolHandle(), 0u);
  // With a shared block, the SwapIn of the copy would take away the one the original still refers
  // to.
  EXPECT_NE(copy->GetPoolHandle(), item.GetPoolHandle());
  copy->SwapIn();
  ASSERT_TRUE(copy->HasImage());
  EXPECT_EQ(PictureBytes(*copy->GetImage()), before);
  // Freeing the data keeps a parked block.
  item.FreeData();
  EXPECT_TRUE(item.IsDataLoaded());
}

// Adding an item equal to a listed one raises the counter of the listed item instead of making a
// new one. Items set to not persistent belong to the list once added and are deleted when
// released, which is why nothing here deletes them. After Add, the caller must go on with the
// returned pointer: second no longer exists then.
TEST(ImageCounterTest, EqualItemsShareOneCounterUntilTheLastRemove) {
  CImageKVObjCounterList list;
  auto* first = new CImageKVObj;
  first->SetPersistent(false);
  first->SetImage(FilledPicture(4, 4, RGB(1, 2, 3)));
  auto* second = new CImageKVObj;
  second->SetPersistent(false);
  second->SetImage(FilledPicture(4, 4, RGB(1, 2, 3)));
  auto* different = new CImageKVObj;
  different->SetPersistent(false);
  different->SetImage(FilledPicture(4, 4, RGB(9, 9, 9)));

  EXPECT_EQ(list.Add(nullptr), nullptr);
  EXPECT_EQ(list.Add(first), first);
  // The equal item is released (a temporary one deleted) and the listed one used.
  EXPECT_EQ(list.Add(second), first);
  EXPECT_EQ(list.Add(different), different);
  ASSERT_EQ(list.GetCounters().size(), 2u);
  EXPECT_EQ(list.GetCounters()[0]->GetRefCount(), 2);

  // Data locks: the last unlock frees the data, an unlock at 0 does nothing.
  list.LockData(first);
  list.UnlockData(first);
  EXPECT_FALSE(first->HasImage());
  // The picture is put back so that the surplus unlock has something it could free by mistake.
  first->SetImage(FilledPicture(4, 4, RGB(1, 2, 3)));
  list.UnlockData(first);
  EXPECT_TRUE(first->HasImage());

  CImageKVObj absent;
  absent.SetImage(FilledPicture(2, 2, RGB(0, 0, 0)));
  // An item equal to none of the listed ones has no counter, so there is nothing to remove.
  EXPECT_FALSE(list.Remove(&absent));
  EXPECT_FALSE(list.Remove(nullptr));
  // Two Adds need two Removes: the count goes from 2 to 1 and both counters stay; the next call
  // takes it to 0. From then on first must not be used.
  EXPECT_TRUE(list.Remove(first));
  ASSERT_EQ(list.GetCounters().size(), 2u);
  EXPECT_TRUE(list.Remove(first));  // ends the counter and deletes the temporary item
  ASSERT_EQ(list.GetCounters().size(), 1u);
  EXPECT_EQ(list.GetCounters()[0]->GetObj(), different);

  // The base list records nothing on Add.
  CKVObjCounterList base;
  CImageKVObj kept;
  // The item lives on the stack, so this list must neither keep nor delete it.
  EXPECT_EQ(base.Add(&kept), &kept);
  EXPECT_TRUE(base.GetCounters().empty());
  EXPECT_TRUE(base.Remove(&kept));
}

// ---- background items ---------------------------------------------------------------

TEST_F(ItemPoolTest, BackgroundPoolBlocksSitBehindOtherDataAndAdvanceTheOffset) {
  CBackgroundKVObj first;
  first.SetImage(QuadrantPicture(6, 5));
  CBackgroundKVObj second;
  second.SetImage(FilledPicture(3, 3, RGB(7, 8, 9)));
  const std::string bytesFirst = PictureBytes(*first.GetImage());
  const std::string bytesSecond = PictureBytes(*second.GetImage());

  // 10 bytes of foreign data, then for each picture its length (4 bytes) and its bytes. After the
  // first picture the offset therefore stands at 10 + 4 + its size.
  const uint64_t total = 10 + 4 + bytesFirst.size() + 4 + bytesSecond.size();
  uint32_t handle = pool.Alloc(total, false);
  ASSERT_NE(handle, 0u);
  uint64_t offset = 10;
  ASSERT_TRUE(first.SaveToPool(handle, offset));
  EXPECT_EQ(offset, 14 + bytesFirst.size());
  ASSERT_TRUE(second.SaveToPool(handle, offset));
  EXPECT_EQ(offset, total);
  // Saving moves the picture: once it is in the pool the item lets go of it.
  EXPECT_FALSE(first.HasImage());
  // A block too small leaves the picture where it is.
  CBackgroundKVObj third;
  third.SetImage(FilledPicture(3, 3, RGB(1, 1, 1)));
  // The offset stands at the end of the block, so not even the length fits.
  EXPECT_FALSE(third.SaveToPool(handle, offset));
  EXPECT_TRUE(third.HasImage());

  offset = 10;
  ASSERT_TRUE(first.LoadFromPool(handle, offset));
  ASSERT_TRUE(second.LoadFromPool(handle, offset));
  EXPECT_EQ(PictureBytes(*first.GetImage()), bytesFirst);
  EXPECT_EQ(PictureBytes(*second.GetImage()), bytesSecond);
  EXPECT_FALSE(second.LoadFromPool(handle, offset));  // nothing left

  // A size that reaches past the block, or bytes that are no picture, fail cleanly.
  const int32_t tooLarge = 1 << 20;
  // Overwrites the length in front of the first picture with 1048576, far more than the block
  // holds.
  ASSERT_TRUE(pool.Write(handle, &tooLarge, 4, 10));
  offset = 10;
  EXPECT_FALSE(first.LoadFromPool(handle, offset));
  const int32_t small = 8;
  // 8 bytes do lie inside the block but are too few for a picture, so this time the decoding fails
  // and not the range check. The offset stays at 10, as if nothing had been read.
  ASSERT_TRUE(pool.Write(handle, &small, 4, 10));
  EXPECT_FALSE(first.LoadFromPool(handle, offset));
  EXPECT_EQ(offset, 10u);
  uint32_t none = 0;
  EXPECT_FALSE(first.LoadFromPool(none, offset));
}

// Takes one tiled item through its forms: the plain archive form of the current and of an older
// version, the reference with its picture, and the XML reference. Each form is read into a fresh
// item, so whatever that item reports came from the stored data.
TEST(BackgroundItemTest, ArchiveReferenceAndXmlForms) {
  CBackgroundKVObj item;
  item.SetUrl("\\holz.jpg");
  item.SetTiled(true);
  item.SetImage(FilledPicture(2, 2, RGB(5, 5, 5)));
  {
    const std::string bytes = Stored([&](CArchive& ar) { item.Serialize(ar); });
    CBackgroundKVObj back;
    CArchive in(bytes);
    back.Serialize(in);
    EXPECT_EQ(back.GetUrl(), "\\holz.jpg");
    EXPECT_TRUE(back.IsTiled());
    // No bytes may remain, otherwise whatever follows in the same archive would be read from the
    // wrong place.
    EXPECT_EQ(in.BytesLeft(), 0u);
  }
  {
    // Writing and reading both depend on the global version, so both happen inside the scope. The
    // old form is the int 1 and the url; the tile flag is lost and the item reads back as not
    // tiled.
    LoadingVersionScope old("1.0");
    const std::string bytes = Stored([&](CArchive& ar) { item.Serialize(ar); });
    EXPECT_EQ(bytes.size(), Stored([&](CArchive& ar) { ar << int32_t(1) << std::string("\\holz.jpg"); }).size());
    CBackgroundKVObj back;
    CArchive in(bytes);
    back.Serialize(in);
    EXPECT_FALSE(back.IsTiled());
  }
  // Without a picture only the int 0.
  CBackgroundKVObj empty;
  EXPECT_EQ(Stored([&](CArchive& ar) { empty.Serialize(ar); }).size(), 4u);

  // The reference carries the picture with it.
  const std::string ref = Stored([&](CArchive& ar) { item.SerializeRef(ar, true); });
  CBackgroundKVObj fromRef;
  CArchive in(ref);
  fromRef.SerializeRef(in, true);
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_TRUE(fromRef.IsTiled());
  ASSERT_TRUE(fromRef.HasImage());
  EXPECT_EQ(PictureBytes(*fromRef.GetImage()), PictureBytes(*item.GetImage()));
  // Cuts the reference at 0, 7, 14 and so on, through url, flag and picture alike. A cut must end
  // in an ArchiveError and not in an item that is only half filled.
  for (size_t cut = 0; cut < ref.size(); cut += 7) {
    const std::string part = ref.substr(0, cut);
    CArchive shortAr(part);
    CBackgroundKVObj broken;
    EXPECT_THROW(broken.SerializeRef(shortAr, true), kv::ArchiveError) << cut;
  }

  // XML reference: missing attributes leave values as they were.
  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "background");
  // Set only now, so the flag read back below comes from the XML form.
  item.SetRelativePath(true);
  item.WriteXmlRef(element);
  CBackgroundKVObj read;
  read.ReadXmlRef(element);
  EXPECT_EQ(read.GetUrl(), "\\holz.jpg");
  EXPECT_TRUE(read.IsRelativePath());
  EXPECT_TRUE(read.IsTiled());
  XmlElement bare = CreateElement(doc, XMLELEMTYPE_ELEMENT, "background");
  // Only the path is given. The item read before is used again, and its tile flag from the first
  // element has to survive.
  SetAttributeAnyCase(bare, "path", "\\stein.jpg");
  read.ReadXmlRef(bare);
  EXPECT_EQ(read.GetUrl(), "\\stein.jpg");
  EXPECT_TRUE(read.IsTiled());
}

TEST(BackgroundItemTest, DesignPaperKeepsItsFormatThroughCloneAndReferenceNotArchive) {
  CDPBackgroundKVObj paper;
  paper.SetUrl("\\papier.jpg");
  paper.SetFormat("A4");
  paper.SetImage(FilledPicture(2, 2, RGB(5, 5, 5)));
  std::unique_ptr<CKVObj> clone(paper.Clone());
  ASSERT_NE(dynamic_cast<CDPBackgroundKVObj*>(clone.get()), nullptr);
  EXPECT_EQ(static_cast<CDPBackgroundKVObj*>(clone.get())->GetFormat(), "A4");

  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "designpaper");
  paper.WriteXmlRef(element);
  CDPBackgroundKVObj fromXml;
  fromXml.ReadXmlRef(element);
  EXPECT_EQ(fromXml.GetFormat(), "A4");
  EXPECT_EQ(fromXml.GetUrl(), "\\papier.jpg");

  const std::string bytes = Stored([&](CArchive& ar) { paper.Serialize(ar); });
  CDPBackgroundKVObj fromArchive;
  CArchive in(bytes);
  fromArchive.Serialize(in);
  EXPECT_EQ(fromArchive.GetUrl(), "\\papier.jpg");
  EXPECT_EQ(fromArchive.GetFormat(), "");
  // The reference of a design paper has no tile int.
  const std::string ref = Stored([&](CArchive& ar) { paper.SerializeRef(ar, false); });
  // With false the picture is left out, so the int and the url are all there is.
  EXPECT_EQ(ref.size(), Stored([&](CArchive& ar) { ar << int32_t(1) << std::string("\\papier.jpg"); }).size());

  // The album is a temporary that is gone after this statement; the item belongs to the caller and
  // has to live on without it.
  std::unique_ptr<CKVObj> made(CDPBackgroundKVAlbum().CreateObj());
  EXPECT_NE(dynamic_cast<CDPBackgroundKVObj*>(made.get()), nullptr);
  std::unique_ptr<CKVObj> background(CBackgroundKVAlbum().CreateObj());
  EXPECT_NE(dynamic_cast<CBackgroundKVObj*>(background.get()), nullptr);
  // This cast pins the exact kind: the plain background album must not hand out design papers.
  EXPECT_EQ(dynamic_cast<CDPBackgroundKVObj*>(background.get()), nullptr);
}

TEST(BackgroundItemTest, TilesJoinWithoutSeamAndStretchedPicturesFillTheFrame) {
  CBackgroundKVObj item;
  item.SetImage(QuadrantPicture(7, 5));
  item.SetTiled(true);
  MemoryCanvas whole(60, 40);
  // The first rectangle is the whole frame and fixes where the tiles start; the second limits what
  // is drawn. A repaint of any part must therefore give the same pixels as drawing everything at
  // once.
  ASSERT_TRUE(item.DrawBackground(&whole.dc, CRect(0, 0, 60, 40), CRect(3, 2, 60, 40)));
  MemoryCanvas halves(60, 40);
  ASSERT_TRUE(item.DrawBackground(&halves.dc, CRect(0, 0, 60, 40), CRect(3, 2, 31, 40)));
  ASSERT_TRUE(item.DrawBackground(&halves.dc, CRect(0, 0, 60, 40), CRect(31, 2, 60, 40)));
  // The cut at 31 is 28 pixels, or four whole tiles, from the left edge at 3. Tiles that started
  // at the visible edge would match here as well, so the single pixels below are needed to prove
  // the origin.
  EXPECT_EQ(whole.Pixels(), halves.Pixels());
  // Anchored at the origin: the tile at (14, 10) starts with the top-left quadrant.
  EXPECT_EQ(whole.Pixel(14, 10), RGB(255, 0, 0));
  // 20 is 2 * 7 + 6 and 14 is 2 * 5 + 4: the last pixel of the tile that starts at (14, 10), in
  // its black quadrant.
  EXPECT_EQ(whole.Pixel(20, 14), RGB(0, 0, 0));
  EXPECT_EQ(whole.Pixel(2, 1), RGB(255, 255, 255));  // outside the visible rectangle

  // Stretched, also when drawn in pieces of at most 600 units.
  item.SetTiled(false);
  // 1200 x 601 needs two columns and a second row just one unit high, while 600 x 600 still fits
  // in one piece. The last pixel checked, (1199, 600), lies in that thin row, so a piece lost to
  // rounding shows up.
  for (const CSize size : {CSize(1200, 601), CSize(600, 600)}) {
    MemoryCanvas canvas(size.cx, size.cy);
    ASSERT_TRUE(item.DrawBackground(&canvas.dc, CRect(0, 0, size.cx, size.cy), CRect(0, 0, size.cx, size.cy)));
    EXPECT_EQ(canvas.Pixel(size.cx / 4, size.cy / 4), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(size.cx * 3 / 4, size.cy / 4), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(size.cx / 4, size.cy * 3 / 4), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(size.cx - 1, size.cy - 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 0, 0));
  }
  // Parked or missing pictures draw nothing.
  CBackgroundKVObj none;
  MemoryCanvas canvas(10, 10);
  EXPECT_FALSE(none.DrawBackground(&canvas.dc, CRect(0, 0, 10, 10), CRect(0, 0, 10, 10)));
}

// ---- clipart and frame items -----------------------------------------------------------

class ClipartItemTest : public ItemPoolTest {
 protected:
  // The pool comes first because the base fixture's SetUp is not called by itself once it is
  // overridden. Cliparts are read from files through the plug-ins, so without one that opens
  // pictures the tests are skipped rather than failed.
  void SetUp() override {
    ItemPoolTest::SetUp();
    host.LoadPlugins(kv::test::BinDir());
    std::vector<std::string> extensions;
    host.GetOpenExtensions(extensions);
    if (extensions.empty()) GTEST_SKIP() << "no picture plug-in built";
  }
  CExtMgr host;
  TempDir dir;
};

TEST_F(ClipartItemTest, MaskBesideTheFileOrAWhiteOne) {
  // The picture is white where its mask makes it transparent.
  WriteBmp(dir / "stern.bmp", *PaintedPicture(10, 6, [](int x, int) { return x < 5 ? RGB(255, 255, 255) : RGB(0, 255, 0); }));
  // Transparent (black) on the left half.
  WriteBmp(dir / "stern.msk", *PaintedPicture(10, 6, [](int x, int) { return x < 5 ? RGB(0, 0, 0) : RGB(255, 255, 255); }));
  // No .msk file is written for this one, so loading has to make the mask.
  WriteBmp(dir / "herz.bmp", *FilledPicture(9, 4, RGB(200, 0, 0)));

  CClipartKVObj withMask((dir / "stern.bmp").string());
  EXPECT_TRUE(withMask.HasMaskFile());
  EXPECT_EQ(withMask.GetPictureWidth(), -1);  // the mask is not there yet
  // The size is known before loading, while GetPictureWidth answers -1 until picture and mask are
  // both there.
  EXPECT_EQ(withMask.GetPictureSize(), CSize(10, 6));
  ASSERT_TRUE(withMask.LoadData());
  EXPECT_EQ(withMask.GetPictureWidth(), 10);
  EXPECT_EQ(withMask.GetDataSize(), uint32_t(withMask.GetPicture().GetMemorySize()));
  MemoryCanvas masked(10, 6);
  // Blue occurs in neither half of the picture, so a blue pixel afterwards can only be the
  // background.
  masked.dc.FillSolidRect(0, 0, 10, 6, RGB(0, 0, 255));
  withMask.Draw(&masked.dc, CRect(0, 0, 10, 6));
  EXPECT_EQ(masked.Pixel(1, 1), RGB(0, 0, 255));  // the background shows through
  EXPECT_EQ(masked.Pixel(8, 1), RGB(0, 255, 0));

  CClipartKVObj white;
  white.SetUrl((dir / "herz.bmp").string());
  EXPECT_FALSE(white.HasMaskFile());
  ASSERT_TRUE(white.LoadData());
  // The mask made for a picture without a mask file has one bit per pixel and the width of the
  // picture.
  const CPictureInfo* whiteMask = white.GetPicture().m_pMask.get();
  ASSERT_NE(whiteMask, nullptr);
  EXPECT_EQ(whiteMask->GetBitCount(), 1);
  EXPECT_EQ(whiteMask->GetWidth(), 9);

  // A file read by LoadFromFile has no mask: the item does not count as loaded.
  CClipartKVObj fromFile;
  fromFile.SetUrl((dir / "herz.bmp").string());
  EXPECT_FALSE(fromFile.LoadFromFile((dir / "herz.bmp").string()));  // no object manager
  CClipartKVObj missing;
  missing.SetUrl((dir / "fehlt.bmp").string());
  EXPECT_FALSE(missing.LoadData());
  // The missing clipart must leave the canvas blue. The same canvas then takes the red one, whose
  // 9 x 4 pixels are stretched over all 100, so both corners turn red.
  MemoryCanvas canvas(10, 10);
  canvas.dc.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 255));
  missing.Draw(&canvas.dc, CRect(0, 0, 10, 10));
  EXPECT_EQ(canvas.Pixel(5, 5), RGB(0, 0, 255));
  // The white mask makes the whole picture opaque.
  white.Draw(&canvas.dc, CRect(0, 0, 10, 10));
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(canvas.Pixel(9, 9), RGB(200, 0, 0));
}

TEST_F(ClipartItemTest, PoolBlocksRoundTripAndRefuseDamage) {
  CClipartKVObj item;
  item.GetPicture().m_pImage = QuadrantPicture(10, 6);
  item.GetPicture().m_pMask = FilledPicture(10, 6, RGB(255, 255, 255), 1);
  const std::string image = PictureBytes(*item.GetPicture().m_pImage);
  const std::string mask = PictureBytes(*item.GetPicture().m_pMask);
  uint32_t handle = 0;
  uint64_t offset = 0;
  // With handle 0 the item allocates a block of the right size and returns it through the handle.
  // The 8 extra bytes are the two lengths: one in front of the picture, one in front of the mask.
  ASSERT_TRUE(item.SaveToPool(handle, offset));
  EXPECT_EQ(pool.GetSize(handle), image.size() + mask.size() + 8);
  EXPECT_EQ(offset, pool.GetSize(handle));
  EXPECT_FALSE(item.IsDataLoaded());
  // Saving left the offset at the end, so it has to go back to the start before reading.
  offset = 0;
  ASSERT_TRUE(item.LoadFromPool(handle, offset));
  EXPECT_EQ(PictureBytes(*item.GetPicture().m_pImage), image);
  EXPECT_EQ(PictureBytes(*item.GetPicture().m_pMask), mask);

  // Without mask: mask size 0, and the held mask stays on reading.
  CClipartKVObj bare;
  bare.GetPicture().m_pImage = FilledPicture(3, 3, RGB(1, 2, 3));
  uint32_t bareHandle = 0;
  offset = 0;
  ASSERT_TRUE(bare.SaveToPool(bareHandle, offset));
  int32_t maskSize = -1;
  // The length of the mask is the last thing written, hence the 4 bytes before the offset.
  // Starting at -1 shows that the 0 was really read.
  ASSERT_TRUE(pool.Read(bareHandle, &maskSize, 4, offset - 4));
  EXPECT_EQ(maskSize, 0);
  offset = 0;
  ASSERT_TRUE(item.LoadFromPool(bareHandle, offset));
  EXPECT_EQ(item.GetPicture().GetWidth(), 3);
  EXPECT_EQ(PictureBytes(*item.GetPicture().m_pMask), mask);

  // A handed-in block that is too small stays its owner's and nothing is written.
  uint32_t tiny = pool.Alloc(16, false);
  offset = 0;
  EXPECT_FALSE(item.SaveToPool(tiny, offset));
  // Holds when the handle still names a live block, so a failed save must not free what the caller
  // owns.
  EXPECT_EQ(tiny, pool.IsValidHandle(tiny) ? tiny : 0u);
  EXPECT_TRUE(item.IsDataLoaded());

  // Damaged sizes: past the end, negative, or a mask that is no picture.
  for (int32_t bad : {int32_t(1 << 24), -5, 0}) {
    // Replaces the length of the picture. A 0 is refused as well: a mask may be missing, as above,
    // but a picture may not.
    ASSERT_TRUE(pool.Write(handle, &bad, 4, 0));
    offset = 0;
    EXPECT_FALSE(item.LoadFromPool(handle, offset)) << bad;
    EXPECT_EQ(offset, 0u);
  }
  // Puts the right picture length back, so the failure that follows can only come from the mask.
  const int32_t realSize = int32_t(image.size());
  ASSERT_TRUE(pool.Write(handle, &realSize, 4, 0));
  const int32_t shortMask = 6;
  // The mask's length sits behind the first length and the picture, at 4 + image size. By the time
  // it turns out bad the picture has been read, so the item may take over neither part until both
  // are good.
  ASSERT_TRUE(pool.Write(handle, &shortMask, 4, 4 + image.size()));
  offset = 0;
  EXPECT_FALSE(item.LoadFromPool(handle, offset));
  EXPECT_EQ(item.GetPicture().GetWidth(), 3);  // the held picture is kept
}

TEST(ClipartArchiveTest, ClipartAndFrameForms) {
  CClipartKVObj clipart;
  clipart.SetUrl("\\tiere\\katze.bmp");
  clipart.SetRelativePath(true);
  clipart.SetTitle("Katze");
  clipart.SetInfoText("Tiere");
  const std::string bytes = Stored([&](CArchive& ar) { clipart.Serialize(ar); });
  CClipartKVObj back;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_TRUE(back.IsRelativePath());
  EXPECT_EQ(back.GetTitle(), "Katze");
  EXPECT_EQ(back.GetInfoText(), "Tiere");

  CQFFrameKVObj frame;
  frame.CopyValues(&clipart);
  const std::string frameBytes = Stored([&](CArchive& ar) { frame.Serialize(ar); });
  // The frame's form is 8 bytes shorter than the clipart's. The relative path flag is among what
  // it leaves out, so it reads back as false although CopyValues had set it.
  EXPECT_EQ(frameBytes.size() + 8, bytes.size());
  CQFFrameKVObj frameBack;
  CArchive frameIn(frameBytes);
  frameBack.Serialize(frameIn);
  EXPECT_FALSE(frameBack.IsRelativePath());
  EXPECT_EQ(frameBack.GetUrl(), "\\tiere\\katze.bmp");

  // References with the picture, the frame's without the int.
  clipart.GetPicture().m_pImage = FilledPicture(4, 4, RGB(1, 1, 1));
  // Without a mask the item read back would not count as loaded.
  clipart.GetPicture().m_pMask = FilledPicture(4, 4, RGB(255, 255, 255), 1);
  const std::string ref = Stored([&](CArchive& ar) { clipart.SerializeRef(ar, true); });
  CClipartKVObj fromRef;
  CArchive refIn(ref);
  fromRef.SerializeRef(refIn, true);
  EXPECT_EQ(refIn.BytesLeft(), 0u);
  EXPECT_TRUE(fromRef.IsDataLoaded());
  EXPECT_EQ(Stored([&](CArchive& ar) { frame.SerializeRef(ar, false); }).size() + 4,
            Stored([&](CArchive& ar) { clipart.SerializeRef(ar, false); }).size());
  // As with the backgrounds, a reference cut at any of these lengths must throw and not return a
  // partial item.
  for (size_t cut = 0; cut < ref.size(); cut += 5) {
    const std::string part = ref.substr(0, cut);
    CArchive shortAr(part);
    CClipartKVObj broken;
    EXPECT_THROW(broken.SerializeRef(shortAr, true), kv::ArchiveError) << cut;
  }

  std::unique_ptr<CKVObj> frameClone(frame.Clone());
  EXPECT_NE(dynamic_cast<CQFFrameKVObj*>(frameClone.get()), nullptr);
  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  XmlElement element = static_cast<CQFFrameKVObj*>(frameClone.get())->WriteXmlElement(doc);
  std::string value;
  ASSERT_TRUE(GetAttributeAnyCase(element, "path", value));
  EXPECT_EQ(value, "\\tiere\\katze.bmp");
  ASSERT_TRUE(GetAttributeAnyCase(element, "relpath", value));
  // The flag that the archive form drops does survive CopyValues, Clone and the XML element.
  EXPECT_EQ(value, "true");

  std::unique_ptr<CKVObj> made(CClipartAlbum().CreateObj());
  EXPECT_NE(dynamic_cast<CClipartKVObj*>(made.get()), nullptr);
  std::unique_ptr<CKVObj> madeFrame(CQFFrameAlbum().CreateObj());
  EXPECT_NE(dynamic_cast<CQFFrameKVObj*>(madeFrame.get()), nullptr);
  std::unique_ptr<CKVObj> photo(CPhotoAlbum().CreateObj());
  EXPECT_NE(dynamic_cast<CPictureKVObj*>(photo.get()), nullptr);
}

// ---- stencil and photo items on the image item ---------------------------------------------

TEST_F(ItemPoolTest, StencilAndPhotoDataBlocksRestoreTheOffsetOnFailure) {
  CStencilKVObj stencil;
  stencil.SetImage(FilledPicture(6, 6, RGB(128, 128, 128)));
  stencil.SetInfo("Formen");
  CPictureKVObj photo;
  photo.SetImage(FilledPicture(3, 2, RGB(1, 2, 3)));
  const std::string stencilBytes = PictureBytes(*stencil.GetImage());
  const std::string photoBytes = PictureBytes(*photo.GetImage());
  // The block is the length (4 bytes) and the picture bytes, for stencils and photos alike.
  EXPECT_EQ(stencil.GetDataBlockSize(), 4 + stencilBytes.size());

  // Both write the same form, one behind the other, into a block they are handed.
  uint32_t handle = pool.Alloc(4 + stencilBytes.size() + 4 + photoBytes.size(), false);
  ASSERT_NE(handle, 0u);
  uint64_t offset = 0;
  ASSERT_TRUE(stencil.WriteDataBlock(handle, offset));
  ASSERT_TRUE(photo.WriteDataBlock(handle, offset));
  EXPECT_EQ(offset, pool.GetSize(handle));
  EXPECT_FALSE(stencil.HasImage());
  // The first write took the picture out of the item, so a second has nothing to store and fails.
  EXPECT_FALSE(photo.WriteDataBlock(handle, offset));  // nothing to write

  offset = 0;
  // Same order as the writing: the offset left by the stencil is where the photo begins.
  ASSERT_TRUE(stencil.ReadDataBlock(handle, offset));
  ASSERT_TRUE(photo.ReadDataBlock(handle, offset));
  EXPECT_EQ(PictureBytes(*stencil.GetImage()), stencilBytes);
  EXPECT_EQ(PictureBytes(*photo.GetImage()), photoBytes);
  EXPECT_EQ(stencil.GetWidth(), 6);

  // A length past the end fails and leaves the offset for the caller's next part.
  const int32_t tooLong = int32_t(stencilBytes.size()) + 100;
  ASSERT_TRUE(pool.Write(handle, &tooLong, 4, 0));
  offset = 0;
  EXPECT_FALSE(stencil.ReadDataBlock(handle, offset));
  EXPECT_EQ(offset, 0u);
  // The failed read must not cost the item the picture it already holds.
  EXPECT_TRUE(stencil.HasImage());

  // The stencil is an image item: clones keep the info text, equal urls compare equal.
  std::unique_ptr<CKVObj> clone(stencil.Clone());
  ASSERT_NE(dynamic_cast<CStencilKVObj*>(clone.get()), nullptr);
  EXPECT_EQ(static_cast<CStencilKVObj*>(clone.get())->GetInfo(), "Formen");
  EXPECT_EQ(clone->Compare(&stencil), 0);
  MemoryCanvas canvas(12, 12);
  stencil.Draw(&canvas.dc, CRect(0, 0, 12, 12));
  EXPECT_EQ(canvas.Pixel(6, 6), RGB(128, 128, 128));
}

TEST(ItemKindsTest, TheObjectManagerMakesEachTypesItemKind) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  settings.WriteProfileInt("Settings", "FontInstallType", -1);
  for (const char* kind : {"Picture", "Stencil", "Frame", "Clipart", "Background", "QFFrame", "DPBackground"})
    settings.WriteProfileInt("Settings", std::string(kind) + "InstallType", 0);
  CKVObjMgr mgr(&settings);
  ASSERT_TRUE(mgr.LoadResTypes());
  const std::string path = (dir / "bild.bmp").string();
  // The file at this path is never created: the type alone decides which class is made, and
  // nothing is read at this point. The caller owns the returned item.
  auto made = [&](int id) { return std::unique_ptr<CKVObj>(mgr.CreateObjFromFile(mgr.FindResType(id), false, false, path)); };
  EXPECT_NE(dynamic_cast<CPictureKVObj*>(made(0).get()), nullptr);
  EXPECT_NE(dynamic_cast<CStencilKVObj*>(made(1).get()), nullptr);
  EXPECT_NE(dynamic_cast<CMatKVObj*>(made(2).get()), nullptr);
  auto clipart = made(3);
  EXPECT_NE(dynamic_cast<CClipartKVObj*>(clipart.get()), nullptr);
  // The casts to the base kind alone would not notice a QF frame made for the clipart type, or a
  // design paper for the background type.
  EXPECT_EQ(dynamic_cast<CQFFrameKVObj*>(clipart.get()), nullptr);
  auto background = made(6);
  EXPECT_NE(dynamic_cast<CBackgroundKVObj*>(background.get()), nullptr);
  EXPECT_EQ(dynamic_cast<CDPBackgroundKVObj*>(background.get()), nullptr);
  EXPECT_NE(dynamic_cast<CQFFrameKVObj*>(made(7).get()), nullptr);
  EXPECT_NE(dynamic_cast<CDPBackgroundKVObj*>(made(11).get()), nullptr);
}

// ---- outline items ----------------------------------------------------------------------

TEST_F(ItemPoolTest, OutlineDataBlockCloneAndArchive) {
  COutlineKVObj outline;
  // Without a picture the size is -1, not 0.
  EXPECT_EQ(outline.GetImageWidth(), -1);
  EXPECT_EQ(outline.GetImageHeight(), -1);
  outline.SetImage(FilledPicture(5, 4, RGB(0, 0, 0), 8));
  outline.SetInfoText("Tiere");
  const std::string bytes = PictureBytes(*outline.GetImage());
  // Two ints stand in front of the picture bytes: a marker that says whether a picture follows,
  // then its length.
  EXPECT_EQ(outline.GetDataBlockSize(), 8 + bytes.size());

  std::unique_ptr<CKVObj> clone(outline.Clone());
  auto* copy = dynamic_cast<COutlineKVObj*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetInfoText(), "Tiere");
  ASSERT_NE(copy->GetImage(), nullptr);
  // The clone has a picture of its own, so freeing the data of one item leaves the other intact.
  EXPECT_NE(copy->GetImage(), outline.GetImage());

  uint32_t handle = 0;
  uint64_t offset = 0;
  // Handle 0 makes the item allocate the block. As with the other kinds, the picture leaves the
  // item once it is written.
  ASSERT_TRUE(outline.WriteDataBlock(handle, offset));
  EXPECT_EQ(offset, 8 + bytes.size());
  EXPECT_FALSE(outline.IsDataLoaded());
  offset = 0;
  ASSERT_TRUE(outline.ReadDataBlock(handle, offset));
  ASSERT_TRUE(outline.IsDataLoaded());
  EXPECT_EQ(PictureBytes(*outline.GetImage()), bytes);
  EXPECT_EQ(outline.GetImageWidth(), 5);
  // An item without picture writes only its marker and reads back unchanged.
  COutlineKVObj empty;
  uint32_t small = 0;
  offset = 0;
  ASSERT_TRUE(empty.WriteDataBlock(small, offset));
  EXPECT_EQ(pool.GetSize(small), 4u);
  offset = 0;
  // A block with nothing but the marker reads successfully and leaves the held picture in place,
  // so a true result does not mean that a picture came in.
  EXPECT_TRUE(outline.ReadDataBlock(small, offset));
  EXPECT_TRUE(outline.IsDataLoaded());
  // A length past the end fails.
  const int32_t tooLong = int32_t(bytes.size()) + 1;
  // The length stands at 4, behind the marker. The block ends exactly with the picture, so a
  // single byte more already reaches past it.
  ASSERT_TRUE(pool.Write(handle, &tooLong, 4, 4));
  offset = 0;
  EXPECT_FALSE(outline.ReadDataBlock(handle, offset));
  EXPECT_EQ(offset, 0u);

  // The plain archive form ignores its fourth value.
  outline.SetRelativePath(true);
  std::string plain = Stored([&](CArchive& ar) { outline.Serialize(ar); });
  // Counted from the end, so the lengths of the strings in the form do not matter.
  const size_t fourth = plain.size() - 8;
  plain[fourth] = 7;
  COutlineKVObj back;
  CArchive in(plain);
  back.Serialize(in);
  EXPECT_TRUE(back.IsRelativePath());
  EXPECT_EQ(back.GetInfoText(), "Tiere");
  // The form with data carries the picture in the archive itself, so the item is loaded right
  // after reading, without file or pool.
  const std::string withData = Stored([&](CArchive& ar) { outline.SerializeWithData(ar, true); });
  COutlineKVObj fromData;
  CArchive dataIn(withData);
  fromData.SerializeWithData(dataIn, true);
  EXPECT_EQ(dataIn.BytesLeft(), 0u);
  ASSERT_TRUE(fromData.IsDataLoaded());
  EXPECT_EQ(PictureBytes(*fromData.GetImage()), bytes);
}

TEST(OutlineItemTest, AMissingBitmapIsReportedAsAFailedLoad) {
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  settings.WriteProfileInt("Settings", "FontInstallType", -1);
  CKVObjMgr mgr(&settings);
  // Must come before the first item is made: the constructor with a path loads the bitmap at once.
  mgr.SetExtMgr(&host);
  WriteBmp(dir / "blume.bmp", *FilledPicture(12, 9, RGB(255, 255, 255), 1));
  COutlineKVObj flower((dir / "blume.bmp").string());
  // Tried first with a good file: without a plug-in the missing file would fail to load too, and
  // the checks at the end would prove nothing.
  if (!flower.IsDataLoaded()) GTEST_SKIP() << "no picture plug-in built";
  // The file has 1 bit per pixel; the item converts it and holds 8.
  EXPECT_EQ(flower.GetImage()->GetBitCount(), 8);
  EXPECT_EQ(flower.GetImageWidth(), 12);
  COutlineKVObj missing;
  missing.SetUrl((dir / "fehlt.bmp").string());
  EXPECT_FALSE(missing.LoadData());
  EXPECT_FALSE(missing.IsDataLoaded());
}

}  // namespace
