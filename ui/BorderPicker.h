#pragma once
// A static control with twelve line samples (no line, five dash styles of width 1, five
// of width 2, one solid line of width 3) in two columns, one of which the user picks.
#include "platform/gfx/GdiDefs.h"
#include "platform/ui/Static.h"

class CBorderPickerCtrl : public CStatic {
  DECLARE_DYNAMIC(CBorderPickerCtrl)

 public:
  static constexpr int kEntries = 12;
  struct Entry {
    LOGPEN pen;
    RECT rect;  // client coordinates
  };

  CBorderPickerCtrl();
  // The colour of all samples; the control is redrawn at once.
  void SetColor(COLORREF color);
  // Selects the first entry with the pen's style and width (colour ignored), else 0.
  void SelectBorder(LOGPEN pen);
  // The selected entry's pen, or null when none is selected.
  const LOGPEN* GetSelectedBorder() const;
  int GetSelectedIndex() const { return m_nSelected; }
  // Selects an entry by its index; -1 selects none.
  void SetSelected(int index);
  const Entry& GetEntry(int index) const { return m_entries[index]; }

 protected:
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;

 private:
  Entry m_entries[kEntries];
  int m_nSelected = 0;
};
