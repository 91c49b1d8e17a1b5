#pragma once
// Undoable changes of an outline object: the colour of one area and of the line itself
// (paint bucket), mirroring, the contour-only drawing and a snapshot of every area's
// colouring taken before a resize traces the areas anew.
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

// Mirrors the drawing and its coloured areas left-right, or top-bottom when `vertical`;
// Undo mirrors back.
class COutlineFlipCommand : public CCommand {
  DECLARE_DYNAMIC(COutlineFlipCommand)

 public:
  COutlineFlipCommand(CDrawOutline* outline, bool vertical);
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CDrawOutline* m_pOutline;
  bool m_bVertical;
};

// Draws only the contour, or the coloured drawing again.
class CDrawOutlineOnlyCommand : public CObjValueCommand<bool> {
  DECLARE_DYNAMIC(CDrawOutlineOnlyCommand)

 public:
  CDrawOutlineOnlyCommand(CDrawOutline* outline, bool only)
      : CObjValueCommand(outline, only, false, ValueCapture::OnDo, "Nur Outline Zeichnung") {}
  std::string GetLabel() const override { return GetDescription(); }
  std::string GetInfoText() const override;

 protected:
  bool Accepts(CDrawObj& object) const override { return dynamic_cast<CDrawOutline*>(&object) != nullptr; }
  bool Read(const CDrawObj& object) const override {
    return static_cast<const CDrawOutline&>(object).GetDrawOutlineOnly();
  }
  void Apply(CDrawObj& object, const bool& only, bool) override {
    static_cast<CDrawOutline&>(object).SetDrawOutlineOnly(only);
  }
};

// The colouring of every area, parked in the scratch store. The first Do only takes the
// snapshot; every later Do or Undo swaps the parked colouring with the object's.
class CRgnInfoDataCommand : public CCommand {
  DECLARE_DYNAMIC(CRgnInfoDataCommand)

 public:
  explicit CRgnInfoDataCommand(CDrawOutline* outline);
  ~CRgnInfoDataCommand() override;
  std::string GetInfoText() const override;
  bool Do() override { return Swap(stateDone); }
  bool Undo() override { return Swap(stateUndone); }

 private:
  bool Swap(State state);

  CDrawOutline* m_pOutline;
  uint32_t m_hBlock = 0;
};

}  // namespace UndoRedo
