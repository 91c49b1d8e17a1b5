/*
 * The constructor builds a project and fills its current sheet through Add, so a test starts with
 * a populated, unmodified side. Tests then pick an object by position with At or by type with
 * First, and run a command on it. Calling Xml before and after the command gives two strings whose
 * equality shows that the side came back to the same state.
 */
#pragma once
// A side of a small project holding one object of each kind the commands act on, and
// its XML text for comparing states.
#include <memory>
#include <string>

#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "pageobjects/IntCounter.h"
#include "tests/document/DocumentTestSupport.h"
#include "undo/UndoManager.h"

namespace kv::test {

class MixedSide {
 public:
  // Two pages of two sides each; the objects go onto the first side.
  MixedSide() : project_(&category_) {
    sheet_ = project_.GetCurrentSheet();
    Add(Shape(CRect(100, 100, 400, 300), CDrawRect::Rectangle));
    Add(Shape(CRect(500, 100, 800, 300), CDrawRect::Ellipse));
    Add(Shape(CRect(100, 400, 600, 420), CDrawRect::Line));
    Add(Shape(CRect(700, 400, 900, 600), CDrawRect::RoundRectangle));
    // The polygon starts as a zero-size rectangle at its first point, (100, 700).
    auto poly = std::make_unique<CDrawPoly>(CRect(100, 700, 100, 700));
    poly->AddPoint(CPoint(100, 700), nullptr);
    poly->AddPoint(CPoint(300, 720), nullptr);
    poly->AddPoint(CPoint(200, 900), nullptr);
    Add(std::move(poly));
    Add(std::make_unique<CDrawText>(CRect(1000, 100, 1500, 400), "Hallo"));
    auto counter = std::make_unique<CIntCounter>();
    counter->SetStartValue(1);
    counter->SetValue(1);
    Add(std::make_unique<CDrawCounter>(CRect(1000, 500, 1300, 600), std::move(counter)));
    Add(std::make_unique<CDrawSheetCounter>(CRect(1000, 700, 1300, 800)));
    Add(std::make_unique<CDrawUserData>(CRect(1000, 900, 1300, 1000), 3));
    // Cleared last, after all the adding, so that a modified flag seen later comes from the
    // command under test.
    sheet_->SetModified(false);
  }

  static std::unique_ptr<CDrawRect> Shape(const CRect& rect, int kind) {
    auto shape = std::make_unique<CDrawRect>(rect);
    shape->SetKind(kind);
    return shape;
  }
  CDrawObj* Add(std::unique_ptr<CDrawObj> object) {
    // Taken before the move, which leaves the unique_ptr empty. The returned pointer does not own
    // the object.
    CDrawObj* raw = object.get();
    sheet_->AddObject(std::move(object), true);
    return raw;
  }
  CXmlSheet& Sheet() { return *sheet_; }
  CXmlProject& Project() { return project_; }
  CDrawObj* At(int index) { return sheet_->GetObjectAt(index); }
  template <class Kind>
  Kind* First() {
    // The cast also accepts classes derived from Kind, so the first match in list order wins. The
    // result is null if none fits.
    for (const auto& object : sheet_->GetObjectList())
      if (auto* found = dynamic_cast<Kind*>(object.get())) return found;
    return nullptr;
  }
  std::string Xml() { return scratch_.Text(sheet_->WriteXml(scratch_.doc)); }

 private:
  // Declared before project_, which is constructed with its address; members are destroyed in
  // reverse order, so the category also outlives the project.
  TestCategory category_{2, true};
  CXmlProject project_;
  CXmlSheet* sheet_ = nullptr;
  XmlScratch scratch_;
};

}  // namespace kv::test
