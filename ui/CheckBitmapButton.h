#pragma once
// A toggle button drawn from bitmap resources: normal, focus, checked, checked with
// focus and disabled. Each left press flips the check state before the press is
// handled, so the parent's click notification (on release) sees the new state.
#include <memory>
#include <string>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Button.h"

class CCheckBitmapButton : public CButton {
  DECLARE_DYNAMIC(CCheckBitmapButton)

 public:
  CCheckBitmapButton();
  ~CCheckBitmapButton() override;

  // Resource names; all but the first may be null. A name that does not load shows
  // the normal picture in its place; false when the normal picture itself is missing.
  bool LoadBitmaps(const char* normal, const char* focus = nullptr, const char* checked = nullptr,
                   const char* checkedFocus = nullptr, const char* disabled = nullptr);
  void SizeToContent();
  void SetCheck(bool checked) { m_bChecked = checked; }
  bool GetCheck() const { return m_bChecked; }

  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnDestroy() override;

 private:
  void FreeBitmaps();

  // A picture that failed to load shares the normal one; shared pointers free it once.
  std::shared_ptr<CBitmap> m_normal;
  std::shared_ptr<CBitmap> m_focus;
  std::shared_ptr<CBitmap> m_checked;
  std::shared_ptr<CBitmap> m_checkedFocus;
  std::shared_ptr<CBitmap> m_disabled;
  bool m_bChecked = false;
};
