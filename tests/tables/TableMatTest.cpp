// A table under a real mat item: the cells fitted into the mat's window for the drawing
// only, and the mat in the archive and XML forms but not in copies.
#include <gtest/gtest.h>

#include "albums/MatItems.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"
#include "platform/ui/Wnd.h"
#include "tables/DrawTable.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/tables/TableTestSupport.h"

namespace {

class TableMatTest : public kv::test::AlbumObjectFixture {
 protected:
  TableMatTest() : AlbumObjectFixture({"Frame"}) { kv::EnsureUiApplication(); }

  // A see-through mat of 40 × 20 pixels whose window is (4, 2, 36, 18).
  static std::unique_ptr<CMatKVObj> ClearMat() {
    auto mat = std::make_unique<CMatKVObj>();
    mat->SetPersistent(false);
    mat->SetUrl("\\rahmen\\eckig.wmf");
    mat->SetRelativePath(true);
    mat->GetPicture().m_pImage = kv::test::FilledPicture(40, 20, kv::test::kWhite);
    mat->GetPicture().m_pMask = kv::test::FilledPicture(40, 20, RGB(0, 0, 0));
    mat->SetWindow(CRect(4, 2, 36, 18));
    mat->SetShape("Rectangle");
    return mat;
  }
};

}  // namespace

TEST_F(TableMatTest, CellsFitTheWindowForTheDrawingOnly) {
  CDrawTable table(CRect(0, 0, 400, 200), 2, 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) table.GetContent()->GetCell(r, c)->SetText("");
  table.GetObjectInfo()->GetCellInfo(0, 0)->SetBorder(CDrawTableCellInfo::kLeft, LOGPEN{0, {1, 0}, 0});
  table.SetFrameItem(ClearMat());
  ASSERT_TRUE(table.HasFrameItem());
  const std::string before = kv::test::ArchiveBytes(*table.GetObjectInfo());

  CDC dc;
  dc.AttachTarget(std::make_unique<kv::MemoryTarget>(96, 96));
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 400, 200);
  dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 400, 200, 0xFFFFFF);
  table.DrawContent(&dc, false, table.GetRect(), CRect(0, 0, 400, 200), false);
  dc.Flush();
  // The left border lies on the left edge of the mat's window.
  const CRect layout = table.GetLayoutRect(table.GetRect());
  EXPECT_GT(layout.left, 0);
  EXPECT_EQ(bitmap.GetPixel(layout.left, layout.top + 10), 0u);
  EXPECT_EQ(kv::test::ArchiveBytes(*table.GetObjectInfo()), before);

  // Copies leave the mat behind; the archive and the XML keep it.
  std::unique_ptr<CDrawObj> clone = table.Clone();
  EXPECT_FALSE(clone->HasFrameItem());
  CDrawTable read;
  ASSERT_TRUE(kv::test::LoadArchive(read, kv::test::ArchiveBytes(table)));
  ASSERT_TRUE(read.HasFrameItem());
  EXPECT_EQ(read.GetMatItem()->GetItemUrl(), "\\rahmen\\eckig.wmf");
  kv::test::XmlScratch xml;
  CDrawTable fromXml;
  fromXml.ReadXml(kv::test::XmlScratch::ParseElement(xml.Text(table.WriteXml(xml.doc))));
  ASSERT_TRUE(fromXml.HasFrameItem());
  EXPECT_EQ(fromXml.GetMatItem()->GetItemUrl(), "\\rahmen\\eckig.wmf");
}
