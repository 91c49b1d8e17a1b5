// Tables in a project: saved and reopened equal, drawn on their side, planned for print
// and printed.
#include <gtest/gtest.h>

#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheetDrawPrint.h"
#include "platform/MessageBox.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"
#include "tables/DrawTable.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

std::string TableXml(CDrawTable& table) {
  kv::test::XmlScratch scratch;
  return scratch.Text(table.WriteXml(scratch.doc));
}

CDrawTable* FirstTable(CXmlSheet& side) {
  for (const auto& object : side.GetObjectList())
    if (auto* table = dynamic_cast<CDrawTable*>(object.get())) return table;
  return nullptr;
}

}  // namespace

TEST(ProjectTables, SavedReopenedDrawnAndPrinted) {
  kv::MessageRecorder messages;
  kv::test::TestCategory category(1, false);
  CXmlProject project(&category);
  auto made = std::make_unique<CDrawTable>(CRect(254, 254, 1016, 508), 2, 3);
  made->GetBackground()->SetColor(0x0000FF);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) made->GetContent()->GetCell(r, c)->SetText(r == 0 && c == 1 ? "Preis" : "");
  made->GetObjectInfo()->GetCellInfo(1, 2)->SetBorder(CDrawTableCellInfo::kTop, LOGPEN{0, {2, 0}, 0});
  made->GetObjectInfo()->SetColumnWidth(0, 200);
  made->ScaleCellsToRect(made->GetRect());
  ASSERT_TRUE(project.GetPage(0)->GetSheet(0)->AddObject(std::move(made), true));
  CDrawTable* table = FirstTable(*project.GetPage(0)->GetSheet(0));
  ASSERT_NE(table, nullptr);

  kv::test::TempDir dir;
  const std::string path = (dir / "tabelle.kvp").string();
  ASSERT_TRUE(project.SaveAs(path, false, false));
  std::unique_ptr<CXmlProject> loaded = category.CreateEmptyProject();
  ASSERT_TRUE(loaded->Load(path, false, true));
  CXmlSheet* side = loaded->GetPage(0)->GetSheet(0);
  CDrawTable* reopened = FirstTable(*side);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(TableXml(*reopened), TableXml(*table));

  // Drawn at one pixel per unit: the red table background inside, white outside.
  CDC screen;
  screen.AttachTarget(std::make_unique<kv::MemoryTarget>(254, 254));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 1200, 700));
  screen.SelectObject(&bitmap);
  screen.FillSolidRect(0, 0, 1200, 700, 0xFFFFFF);
  reopened->Draw(&screen, CRect(0, 0, 1200, 700), false);
  screen.Flush();
  EXPECT_EQ(bitmap.GetPixel(300, 300), 0x0000FFu);
  EXPECT_EQ(bitmap.GetPixel(200, 300), 0xFFFFFFu);

  // The side's plan takes the table as a seed of a raster band of its extent; the
  // table's own printing draws its cells on the printer.
  std::unique_ptr<CPrnSheetMemDC> plan = side->CreatePrintMemDC(nullptr, false, false, false, false);
  ASSERT_NE(plan, nullptr);
  ASSERT_EQ(plan->GetBands().size(), 1u);
  EXPECT_EQ(plan->GetBands()[0], CRect(254, 254, 1016, 508));
  std::unique_ptr<CDrawObj> clone = reopened->Clone();
  auto* copy = static_cast<CDrawTable*>(clone.get());
  CDC printer;
  printer.AttachTarget(std::make_unique<kv::MemoryTarget>(254, 254));
  CBitmap paper;
  ASSERT_TRUE(paper.CreateCompatibleBitmap(&printer, 1200, 700));
  printer.SelectObject(&paper);
  printer.FillSolidRect(0, 0, 1200, 700, 0xFFFFFF);
  const CRect target(254, 254, 1016, 508);
  copy->PrintContent(&printer, &target, 0, 0, 1, 1, CRect(), 0);
  printer.Flush();
  int w0 = 0, h0 = 0;
  copy->GetColumnWidth(0, w0);
  copy->GetRowHeight(0, h0);
  int w1 = 0;
  copy->GetColumnWidth(1, w1);
  // The top border of cell (1, 2): two lines at the second row's top.
  const int x = 254 + w0 + w1 + 20, y = 254 + h0;
  EXPECT_EQ(paper.GetPixel(x, y), 0u);
  EXPECT_EQ(paper.GetPixel(x, y + 1), 0u);
  EXPECT_EQ(paper.GetPixel(x, y + 2), 0xFFFFFFu);
  // No table background on paper.
  EXPECT_EQ(paper.GetPixel(260, 260), 0xFFFFFFu);
}

TEST(ProjectTables, AThousandTablesLoadWithoutDrawingTheirMasksWhichComeWhenADrawingNeedsThem) {
  // Drawing a table's mask draws the whole table twice: reading a project draws none.
  kv::MessageRecorder messages;
  kv::test::TestCategory category(1, false);
  CXmlProject project(&category);
  CXmlSheet* made = project.GetPage(0)->GetSheet(0);
  for (int i = 0; i < 1001; ++i) {
    const int x = (i % 20) * 100, y = (i / 20) * 60;
    auto table = std::make_unique<CDrawTable>(CRect(x, y, x + 90, y + 50), 2, 2);
    table->GetBackground()->SetColor(0x0000FF);
    ASSERT_TRUE(made->AddObject(std::move(table), true));
  }
  kv::test::TempDir dir;
  const std::string path = (dir / "tabellen.kvp").string();
  ASSERT_TRUE(project.SaveAs(path, false, false));
  std::unique_ptr<CXmlProject> loaded = category.CreateEmptyProject();
  ASSERT_TRUE(loaded->Load(path, false, true));
  CXmlSheet* side = loaded->GetPage(0)->GetSheet(0);
  std::vector<CDrawTable*> tables;
  for (const auto& object : side->GetObjectList())
    if (auto* table = dynamic_cast<CDrawTable*>(object.get())) tables.push_back(table);
  ASSERT_EQ(tables.size(), 1001u);
  int withMask = 0;
  for (CDrawTable* table : tables) withMask += table->GetMask() != nullptr;
  EXPECT_EQ(withMask, 0);

  // A drawing without shadow or blending shows the table and needs no mask; the first
  // drawing with a shadow makes it, of the table's size.
  CDrawTable* first = tables.front();
  CDC screen;
  screen.AttachTarget(std::make_unique<kv::MemoryTarget>(254, 254));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 200, 200));
  screen.SelectObject(&bitmap);
  screen.FillSolidRect(0, 0, 200, 200, 0xFFFFFF);
  first->Draw(&screen, CRect(0, 0, 200, 200), false);
  screen.Flush();
  int red = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 90; ++x) red += bitmap.GetPixel(x, y) == 0x0000FFu;
  EXPECT_GT(red, 90 * 50 / 2);
  EXPECT_EQ(first->GetMask(), nullptr);
  EXPECT_TRUE(first->IsMaskDeferred());
  first->SetShadowShow(true);
  first->Draw(&screen, CRect(0, 0, 200, 200), false);
  screen.Flush();
  ASSERT_NE(first->GetMask(), nullptr);
  EXPECT_EQ(first->GetMask()->GetWidth(), first->GetContentBoundingRect().Width());
  EXPECT_EQ(tables[1]->GetMask(), nullptr);
  EXPECT_TRUE(messages.Texts().empty());
}
