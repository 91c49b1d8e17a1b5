#pragma once
// Undoable changes of how a shape or a side looks: the corner rounding of a rectangle
// and the background colour and picture of a side.
#include <memory>

#include "platform/GdiTypes.h"
#include "undo/Command.h"

class CDrawObj;
class CDrawRect;
class CXmlSheet;

namespace UndoRedo {

class CRoundnessCommand : public CCommand {
  DECLARE_DYNAMIC(CRoundnessCommand)

 public:
  CRoundnessCommand(CDrawRect* shape, const CPoint& oldRoundness, const CPoint& newRoundness);
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CDrawRect* m_pShape;
  CPoint m_old;
  CPoint m_new;
};

// A side's background colour. A background picture comes off the side for it; the
// command keeps that picture while it is off and puts it back on undo.
class CBkgColorCommand : public CCommand {
  DECLARE_DYNAMIC(CBkgColorCommand)

 public:
  CBkgColorCommand(CXmlSheet* sheet, COLORREF color);
  ~CBkgColorCommand() override;
  bool Do() override;
  bool Undo() override;

 private:
  CXmlSheet* m_pSheet;
  COLORREF m_newColor;
  COLORREF m_oldColor = 0;
  std::unique_ptr<CDrawObj> m_background;
};

// A side's background object exchanged for another one (none removes it). The object
// that is off the side belongs to the command; undoing an exchange on a side that had
// no background brings its colour back.
class CBkgImageCommand : public CCommand {
  DECLARE_DYNAMIC(CBkgImageCommand)

 public:
  CBkgImageCommand(CXmlSheet* sheet, std::unique_ptr<CDrawObj> background);
  ~CBkgImageCommand() override;
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CXmlSheet* m_pSheet;
  std::unique_ptr<CDrawObj> m_incoming;
  std::unique_ptr<CDrawObj> m_outgoing;
  bool m_hasIncoming;
  bool m_hadOutgoing = false;
  COLORREF m_oldColor = 0xFF000000;
};

}  // namespace UndoRedo
