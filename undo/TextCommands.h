#pragma once
// Undoable changes of the texts and text formats of text objects and of the single-line
// text objects (user fields, counters, page numbers). A command for another kind fails
// and changes nothing.
#include <string>

#include "platform/GdiTypes.h"
#include "undo/Command.h"

class CDrawObj;

namespace UndoRedo {

// Horizontal (direction 0) or vertical (direction 1) alignment.
class CTextAlignCommand : public CCommand {
  DECLARE_DYNAMIC(CTextAlignCommand)

 public:
  CTextAlignCommand(CDrawObj* object, int align, int direction);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  bool Apply(int align, bool readOld);

  CDrawObj* m_pObject;
  int m_nNew;
  int m_nOld = 0;
  int m_nDirection;
};

// Justified text; the flag is only stored (the side is not marked modified).
class CJustifiedCommand : public CCommand {
  DECLARE_DYNAMIC(CJustifiedCommand)

 public:
  CJustifiedCommand(CDrawObj* object, bool justified);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CDrawObj* m_pObject;
  bool m_bNew;
  bool m_bOld = false;
};

class CLogfontCommand : public CCommand {
  DECLARE_DYNAMIC(CLogfontCommand)

 public:
  CLogfontCommand(CDrawObj* object, const LOGFONT& font);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CDrawObj* m_pObject;
  LOGFONT m_new;
  LOGFONT m_old{};
};

class CTextEffectsCommand : public CCommand {
  DECLARE_DYNAMIC(CTextEffectsCommand)

 public:
  CTextEffectsCommand(CDrawObj* object, int effects);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CDrawObj* m_pObject;
  int m_nNew;
  int m_nOld = 0;
};

// The writing direction of a round text (other kinds fail).
class CRoundTextOrientationCommand : public CCommand {
  DECLARE_DYNAMIC(CRoundTextOrientationCommand)

 public:
  CRoundTextOrientationCommand(CDrawObj* object, bool orientation);
  std::string GetLabel() const override { return "Ausrichtung geändert (runder Text)"; }
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CDrawObj* m_pObject;
  bool m_bNew;
  bool m_bOld;
};

// The text of a text, counter or page-number object; user fields have no text of their own.
class CTextCommand : public CCommand {
  DECLARE_DYNAMIC(CTextCommand)

 public:
  CTextCommand(CDrawObj* object, const std::string& text);
  std::string GetLabel() const override;
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 protected:
  CDrawObj* m_pObject;
  std::string m_strNew;
  std::string m_strOld;
};

// The user field a user-data object shows. Its caller creates it for user-data objects only.
class CAttributeCommand : public CCommand {
  DECLARE_DYNAMIC(CAttributeCommand)

 public:
  CAttributeCommand(CDrawObj* object, int fieldId);
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CDrawObj* m_pObject;
  int m_nNew;
  int m_nOld = -1;
};

}  // namespace UndoRedo
