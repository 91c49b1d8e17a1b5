/*
 * Checks the shapes at three levels: the registry object and its instance pointer, a shape built
 * from metafile units, and a whole side read from XML text. The side tests turn on two helpers
 * that are each other's inverse, one writing a sheet to text and one reading it back, so a round
 * trip can be compared as strings. The last test then goes on with the sheet it read, drawing the
 * polygon and removing it to follow the use count of the shared gradient.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShapeTestSupport.h"
#include "document/XmlSheet.h"
#include "foundation/Metafile.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/ObjectFactory.h"
#include "pageobjects/Shape.h"
#include "pageobjects/ShapeMgr.h"
#include "tests/foundation/MetafileTestSupport.h"

using kv::test::MemoryCanvas;

namespace {

// The sheet's element goes under a fresh PAGES root, the same wrapping ReadSide unpacks. The view
// is cut to the size the save reports, so that bytes of the block beyond the text can't upset a
// string comparison.
std::string SideText(const CXmlSheet& sheet) {
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "PAGES", "");
  AddChild(GetRootElement(doc), sheet.WriteXml(doc), 0);
  size_t size = 0;
  kv::GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
  return std::string(memory.View().substr(0, size));
}

// Takes the first child of the root as the sheet's element, so the text needs its page directly
// inside PAGES. The document is a local that has to outlive the reading, since the elements belong
// to it.
void ReadSide(CXmlSheet& sheet, const std::string& pagesText) {
  XmlDocument doc;
  const XmlElement pages = kv::test::ParseElement(pagesText, doc);
  sheet.ReadXml(GetChildItem(GetChildren(pages), 0));
}

// Every shape kind on one side, two of them sharing one gradient.
const char* const kSide = R"(<PAGES><page><objects>
<object type="rectangle" borderWidth="2" brushColor="255" fill="true"><position left="10" top="10" right="110" bottom="60" angle="300"/><fill_effect id="2" color1="255" color2="16711680"/></object>
<object type="RoundRectangle" borderWidth="0" fill="false"><position left="120" top="10" right="220" bottom="60"/><properties roundnessX="30" roundnessY="16"/></object>
<object type="ellipse"><position left="10" top="70" right="110" bottom="120"/></object>
<object type="line" borderWidth="5"><position left="300" top="200" right="120" bottom="70"/></object>
<object type="polygon" borderWidth="0" brushColor="255" fill="true"><position left="100" top="200" right="300" bottom="390"/><fill_effect id="2" color1="255" color2="16711680"/><properties><points count="3" alloc_count="10" fillmode="1"><point x="100" y="200"/><point x="300" y="200"/><point x="200" y="390"/></points></properties></object>
</objects></page></PAGES>)";

}  // namespace

// Instance() follows the owner returned here: it gives the same object while that lives and null
// once it is reset. Loading succeeds even though it adds no shapes.
TEST(ShapeRegistry, CreatedEmptyAtStartUpAndGoneAtShutDown) {
  auto registry = kv::CreateShapeRegistry();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(CShapeMgr::Instance(), registry.get());
  EXPECT_TRUE(registry->GetShapes().empty());
  EXPECT_TRUE(registry->LoadShapes());
  EXPECT_TRUE(registry->GetShapes().empty());
  registry.reset();
  EXPECT_EQ(CShapeMgr::Instance(), nullptr);
}

TEST(ShapeRegistry, AShapeIsItsMetafileUnitsInOrder) {
  CShape shape;
  const std::string square = kv::test::WmfBuilder().Rectangle(0, 0, 100, 100).Bytes();
  const std::string disc = kv::test::WmfBuilder().Ellipse(0, 0, 100, 100).Bytes();
  for (const std::string* bytes : {&square, &disc}) {
    auto unit = std::make_unique<CMetafile>();
    const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(*bytes);
    ASSERT_TRUE(unit->LoadFromMemory(&block, (unsigned long)bytes->size()));
    EXPECT_TRUE(shape.AddUnit(std::move(unit)));
  }
  // A metafile that has loaded nothing is refused just like a null pointer, and a refused unit
  // takes no index: the count below is still 2.
  EXPECT_FALSE(shape.AddUnit(std::make_unique<CMetafile>()));
  EXPECT_FALSE(shape.AddUnit(nullptr));
  ASSERT_EQ(shape.GetUnitCount(), 2);
  EXPECT_NE(shape.GetUnit(0), shape.GetUnit(1));
  EXPECT_TRUE(shape.GetUnit(1)->IsValid());
  EXPECT_EQ(shape.GetUnit(2), nullptr);
  EXPECT_EQ(shape.GetUnit(-1), nullptr);
}

TEST(ShapeRegistry, TheFactoryMakesTheShapeKindsAndCountersAreKnownByName) {
  // The mixed spellings matter: "Rectangle" here and "RoundRectangle" in the side's text name the
  // same kinds as the lower-case forms. The four names share one class and differ in its kind
  // value.
  for (const char* type : {"line", "Rectangle", "ellipse", "roundrectangle"}) {
    const kv::ObjectKind* kind = kv::FindObjectKind(type);
    ASSERT_NE(kind, nullptr) << type;
    const auto object = kv::CreateObjectOfKind(*kind);
    EXPECT_TRUE(object && object->IsKindOf(RUNTIME_CLASS(CDrawRect))) << type;
  }
  const auto polygon = kv::CreateObjectOfKind(*kv::FindObjectKind("polygon"));
  EXPECT_TRUE(polygon && polygon->IsKindOf(RUNTIME_CLASS(CDrawPoly)));
  EXPECT_NE(CRuntimeClass::FromName("CIntCounter"), nullptr);
  EXPECT_NE(CRuntimeClass::FromName("CCounterItem"), nullptr);
}

TEST(ShapeSide, EveryShapeReadsWritesAndReadsBackAlikeWithItsGradient) {
  CXmlSheet sheet;
  ReadSide(sheet, kSide);
  ASSERT_EQ(sheet.GetObjectList().size(), 5u);
  const auto* rect = dynamic_cast<CDrawRect*>(sheet.GetObjectAt(0));
  const auto* round = dynamic_cast<CDrawRect*>(sheet.GetObjectAt(1));
  const auto* line = dynamic_cast<CDrawRect*>(sheet.GetObjectAt(3));
  auto* polygon = dynamic_cast<CDrawPoly*>(sheet.GetObjectAt(4));
  // A cast to the wrong class gives null, so this has to stop the test before the pointers are
  // used.
  ASSERT_TRUE(rect && round && line && polygon);
  EXPECT_EQ(rect->GetKind(), CDrawRect::Rectangle);
  EXPECT_EQ(rect->GetAngle(), 300);
  EXPECT_TRUE(round->IsRoundRect());
  EXPECT_EQ(round->GetRoundness(), CPoint(30, 16));
  EXPECT_TRUE(dynamic_cast<CDrawRect*>(sheet.GetObjectAt(2))->IsEllipse());
  // A line's rectangle isn't normalised: left 300 stays greater than right 120, which keeps where
  // the line starts and ends.
  EXPECT_EQ(line->GetRect(), CRect(300, 200, 120, 70));
  EXPECT_EQ(polygon->GetHandleCount(), 3);

  // Both objects with the gradient count on the side's one copy of it.
  ASSERT_EQ(sheet.GetFillEffectList().size(), 1u);
  EXPECT_EQ(sheet.GetFillEffectList()[0]->GetUseCount(), 2);

  // The written text is compared with a second writing, not with the input, which leaves out
  // attributes such as the ellipse's border and fill.
  const std::string written = SideText(sheet);
  CXmlSheet again;
  ReadSide(again, written);
  EXPECT_EQ(SideText(again), written);

  // The polygon's gradient is drawn after reading.
  MemoryCanvas canvas(400, 400);
  polygon->PrepareContent();
  polygon->Draw(&canvas.dc, CRect(0, 0, 400, 400), false);
  // Colour 255 is red and 16711680 is blue (0xFF0000, blue in the high byte). The triangle runs
  // from its edge at y = 200 to its tip at (200, 390), so y = 205 lies near the red end and y =
  // 380 near the blue one, where the shape is still about 10 pixels wide.
  EXPECT_GT(GetRValue(canvas.Pixel(200, 205)), 220);
  EXPECT_GT(GetBValue(canvas.Pixel(200, 380)), 220);

  // Removing the polygon leaves the rectangle its gradient.
  sheet.RemoveObject(polygon);
  // The entry outlives one of its two users; only its count drops, from 2 to 1.
  ASSERT_EQ(sheet.GetFillEffectList().size(), 1u);
  EXPECT_EQ(sheet.GetFillEffectList()[0]->GetUseCount(), 1);
}
