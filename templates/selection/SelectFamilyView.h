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
  // The authoring menu and its commands; 32906 (delete) comes by key, not on the menu.
  enum : UINT {
    kContextMenu = 536,
    kCmdEdit = 32891,
    kCmdDuplicate = 32892,
    kCmdDelete = 32893,
    kCmdMakeMaster = 32894,
    kCmdProperties = 32899,
    kCmdDeleteKey = 32906,
    kCmdSameProperties = 32977,
  };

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
  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  static FillState& SharedState();

  CSelFamilyGroupWnd* pane_ = nullptr;
};
