#pragma once
// The thumbnail view of family selection (skin view "selectfamily"): every template of
// one family (or of an occasion entry's own list), each item owning the project loaded
// from its file. A double-click opens the selected template in the editor.
#include <string>

#include "templates/selection/ThumbnailView.h"

class CSelFamilyGroupWnd;
class CXmlProject;

class CSelectFamilyView : public CThumbnailView {
  DECLARE_DYNAMIC(CSelectFamilyView)

 public:
  static constexpr const char* kViewName = "selectfamily";

  explicit CSelectFamilyView(CSelectionHost* host);
  ~CSelectFamilyView() override;

  void SetPane(CSelFamilyGroupWnd* pane) { pane_ = pane; }

  // Fills the view with the templates of a family (CXmlTplFamily) or of an occasion
  // entry's own list (COccTplFamily); false while a fill runs or for another object.
  bool ShowFamily(CObject* family, int page, bool backSide);
  // The project of the selected item, or null.
  CXmlProject* GetSelectedItem() const;
  void RefreshPreviews(int page, bool backSide);

 protected:
  void OnSelectionChanged(CPreviewObj* item, bool selected) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;

 private:
  static FillState& SharedState();

  CSelFamilyGroupWnd* pane_ = nullptr;
};
