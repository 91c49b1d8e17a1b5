#pragma once
// In-place editor of a list cell: attached to a list control's label editor, it keeps
// the editor at the horizontal position of the edited cell, however the list moves it;
// its vertical position and size follow the list.
#include "platform/ui/Edit.h"

class CSubEdit : public CEdit {
  DECLARE_DYNAMIC(CSubEdit)

 public:
  // The x position (list client coordinates) the editor is held at; set by the owner
  // before each edit.
  int m_x = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
