#pragma once
// Undoable colourings of an outline object by the paint bucket: the colour of one area,
// and the colour of the line itself.
#include "pageobjects/DrawOutline.h"
#include "undo/ObjValueCommand.h"

namespace UndoRedo {

// Colour and fill of the area under a point given relative to the outline's frame. A
// point in no area changes nothing.
class CRgnInfoCommand : public CCommand {
  DECLARE_DYNAMIC(CRgnInfoCommand)

 public:
  CRgnInfoCommand(CDrawOutline* outline, const CPoint& offset, const RgnInfo& info);
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CDrawOutline* m_pOutline;
  CPoint m_offset;
  COLORREF m_newColor;
  bool m_bNewFill;
  COLORREF m_oldColor = COLORREF(-1);
  bool m_bOldFill = false;
};

// The colour of the outline's line. Undo first reads the colour back as the new one.
class COutlineColorCommand : public CObjValueCommand<COLORREF> {
  DECLARE_DYNAMIC(COutlineColorCommand)

 public:
  COutlineColorCommand(CDrawOutline* outline, COLORREF color)
      : CObjValueCommand(outline, color, 0, ValueCapture::Swap) {}
  std::string GetInfoText() const override;

 protected:
  bool Accepts(CDrawObj& object) const override { return dynamic_cast<CDrawOutline*>(&object) != nullptr; }
  COLORREF Read(const CDrawObj& object) const override {
    return static_cast<const CDrawOutline&>(object).GetOutlineColor();
  }
  void Apply(CDrawObj& object, const COLORREF& color, bool) override {
    static_cast<CDrawOutline&>(object).SetOutlineColor(color);
  }
};

}  // namespace UndoRedo
