#pragma once
// Undoable changes of how a page object or a side looks: fill colour, filling, fill
// effect, line colour and width, the corner rounding of a rectangle, the wizard flag of
// a clipart, and the background colour and picture of a side.
#include <cstdint>
#include <memory>

#include "editor/FillEffect.h"
#include "platform/GdiTypes.h"
#include "undo/Command.h"
#include "undo/ObjValueCommand.h"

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
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;
  // The memory-manager block that holds the picture of the background while it is off
  // the side; 0 when nothing is parked.
  uint32_t GetParkedBlock() const { return m_block; }

 private:
  CXmlSheet* m_pSheet;
  COLORREF m_newColor;
  COLORREF m_oldColor = 0;
  std::unique_ptr<CDrawObj> m_background;
  uint32_t m_block = 0;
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
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;
  // The memory-manager block that holds the picture of the background that is off the
  // side; 0 when nothing is parked.
  uint32_t GetParkedBlock() const { return m_block; }

 private:
  CXmlSheet* m_pSheet;
  std::unique_ptr<CDrawObj> m_incoming;
  std::unique_ptr<CDrawObj> m_outgoing;
  bool m_hasIncoming;
  bool m_incomingIsBackground;
  uint32_t m_block = 0;
  bool m_hadOutgoing = false;
  COLORREF m_oldColor = 0xFF000000;
};

// The fill colour of a shape or polygon, or the text colour of a text or single-line
// text object; other kinds fail. Undo first reads the colour back as the new one.
class CFillColorCommand : public CObjValueCommand<COLORREF> {
  DECLARE_DYNAMIC(CFillColorCommand)

 public:
  CFillColorCommand(CDrawObj* object, COLORREF color)
      : CObjValueCommand(object, color, COLORREF(-1), ValueCapture::Swap) {}
  std::string GetLabel() const override;
  std::string GetInfoText() const override;

 protected:
  bool Accepts(CDrawObj& object) const override;
  COLORREF Read(const CDrawObj& object) const override;
  void Apply(CDrawObj& object, const COLORREF& color, bool) override;
};

class CFillCommand : public CObjValueCommand<bool> {
  DECLARE_DYNAMIC(CFillCommand)

 public:
  CFillCommand(CDrawObj* object, bool fill) : CObjValueCommand(object, fill, false, ValueCapture::Swap) {}
  std::string GetLabel() const override;
  std::string GetInfoText() const override;

 protected:
  bool Read(const CDrawObj& object) const override;
  void Apply(CDrawObj& object, const bool& fill, bool) override;
};

// The fill effect goes through the side, which keeps one shared record per distinct effect.
class CFillEffectCommand : public CObjValueCommand<CFillEffectData> {
  DECLARE_DYNAMIC(CFillEffectCommand)

 public:
  CFillEffectCommand(CXmlSheet* sheet, CDrawObj* object, const CFillEffectData& effect)
      : CObjValueCommand(object, effect, CFillEffectData(0, COLORREF(-1), COLORREF(-1)), ValueCapture::OnDo),
        m_pSheet(sheet) {}
  std::string GetLabel() const override;
  std::string GetInfoText() const override;

 protected:
  bool Accepts(CDrawObj&) const override { return m_pSheet != nullptr; }
  CFillEffectData Read(const CDrawObj& object) const override;
  void Apply(CDrawObj& object, const CFillEffectData& effect, bool) override;

 private:
  CXmlSheet* m_pSheet;
};

class CLineColorCommand : public CObjValueCommand<COLORREF> {
  DECLARE_DYNAMIC(CLineColorCommand)

 public:
  CLineColorCommand(CDrawObj* object, COLORREF color)
      : CObjValueCommand(object, color, COLORREF(-1), ValueCapture::OnDo) {}
  std::string GetLabel() const override;

 protected:
  COLORREF Read(const CDrawObj& object) const override;
  void Apply(CDrawObj& object, const COLORREF& color, bool) override;
};

// The pen width in tenths of a millimetre.
class CContourTicknessCommand : public CObjValueCommand<int> {
  DECLARE_DYNAMIC(CContourTicknessCommand)

 public:
  CContourTicknessCommand(CDrawObj* object, int width) : CObjValueCommand(object, width, 0, ValueCapture::OnDo) {}
  std::string GetLabel() const override;
  std::string GetInfoText() const override;

 protected:
  int Read(const CDrawObj& object) const override;
  void Apply(CDrawObj& object, const int& width, bool) override;
};

// Cliparts only.
class CWizClipartCommand : public CObjValueCommand<bool> {
  DECLARE_DYNAMIC(CWizClipartCommand)

 public:
  CWizClipartCommand(CDrawObj* clipart, bool wizard) : CObjValueCommand(clipart, wizard, false, ValueCapture::Swap) {}

 protected:
  bool Accepts(CDrawObj& object) const override;
  bool Read(const CDrawObj& object) const override;
  void Apply(CDrawObj& object, const bool& wizard, bool) override;
};

}  // namespace UndoRedo
