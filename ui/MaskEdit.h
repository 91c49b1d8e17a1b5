#pragma once
// An edit whose text holds one protected piece, the mask: a fixed text at a known
// character position (line breaks count two characters). Keystrokes before the mask
// move its recorded position; whatever would change the mask itself is refused with a
// beep. Every other way of changing the text (paste, cut, clear and undo from the
// keyboard or the edit's context menu, text dropped on the edit) is checked the same
// way, so the position always points at the mask.
#include <string>

#include "platform/ui/Edit.h"

class CMaskEdit : public CEdit {
  DECLARE_DYNAMIC(CMaskEdit)

 public:
  CMaskEdit();
  ~CMaskEdit() override;

  void SetMask(const std::string& mask);
  void SetMaskPos(int pos);
  int GetMaskPos() const;

  BOOL CanInsert(int count);
  BOOL CanDeleteForward();
  BOOL CanBackspace();

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnSysChar(UINT ch, UINT repeat, UINT flags) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  int MaskLength() const;
  // Tests T1 to T3: the selection covers the mask, or starts or ends inside it.
  bool TouchesMask(int start, int end) const;
  BOOL Refuse();
  // Characters the edit would insert for `text` (line breaks two in a multi-line edit).
  int InsertedLength(const std::string& text) const;

  int m_nMaskPos = 0;
  std::string m_strMask;
};
