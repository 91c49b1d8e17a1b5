#pragma once
// The page navigation strip of the print wizard: first, previous, next and last page
// and a drop-down list of the pages between them. The buttons send their commands to the
// strip's parent; choosing a page sends it WM_TPLNAV_NAVIGATE with wParam 1 and the
// page's item data in lParam. The buttons show the arrows of bitmap 732, or their text
// when it cannot be read.
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Wnd.h"

constexpr UINT IDR_TPLMANAGER_NAVIGATE = 732;
constexpr UINT ID_TPLNAV_FIRST = 32931;
constexpr UINT ID_TPLNAV_PREVIOUS = 32932;
constexpr UINT ID_TPLNAV_NEXT = 32935;
constexpr UINT ID_TPLNAV_LAST = 32934;
constexpr UINT IDC_TPLNAV_PAGES = 423;
constexpr UINT WM_TPLNAV_NAVIGATE = WM_USER + 9;

class CTplManagerNavigateToolBar : public CWnd {
  DECLARE_DYNAMIC(CTplManagerNavigateToolBar)

 public:
  // The strip over `rect` (the parent's client coordinates), shown or not.
  BOOL CreateBar(CWnd* parent, const CRect& rect, bool visible);
  CComboBox& GetPageCombo() { return m_pages; }
  // Selects the entry whose item data is `data`; nothing when none carries it.
  void SelectPageData(uintptr_t data);
  // The arrows were read: the buttons draw them.
  bool HasImages() const { return m_images.GetSafeHandle() != nullptr; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  // A flat button that draws picture `image` of the bar's arrows.
  class CArrowButton : public CButton {
   public:
    const CImageList* images = nullptr;
    int image = 0;

   protected:
    void DrawItem(LPDRAWITEMSTRUCT draw) override;
  };
  CArrowButton m_buttons[4];
  CComboBox m_pages;
  CImageList m_images;
};
