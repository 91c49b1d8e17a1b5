#pragma once
// The thumbnail view of template selection (skin view "selecttpl"): the families of a
// template album, or the family entries of an occasion's category, each shown as its
// master template. A double-click opens the selected template in the editor or its family
// in family selection; a family's "+" button opens the family.
#include <memory>
#include <string>

#include "templates/selection/ThumbnailView.h"

class CKVCategory;
class COccCategory;
class COccPrjType;
class CSelTplGroupWnd;
class CTplAlbum;

class CSelectTplView : public CThumbnailView {
  DECLARE_DYNAMIC(CSelectTplView)

 public:
  static constexpr const char* kViewName = "selecttpl";
  // Ids of the items: family items count from 1000.
  static constexpr int kFirstItemId = 1000;
  // The authoring menu of template selection and its commands.
  enum : UINT {
    kContextMenu = 637,
    kCmdEdit = 32905,
    kCmdDelete = 32906,
    kCmdProperties = 32907,
    kCmdSameProperties = 32978,
    kCmdDeleteOther = 32893,
  };

  explicit CSelectTplView(CSelectionHost* host);
  ~CSelectTplView() override;

  // The pane that shows the selection's name and the fill's progress.
  void SetPane(CSelTplGroupWnd* pane) { pane_ = pane; }
  CSelTplGroupWnd* GetPane() const { return pane_; }

  // Fills the view with the album's families: false at once while a fill runs, or for no
  // album or an album without category; else true, also when the fill was stopped.
  bool ShowAlbum(CTplAlbum* album, int page, bool backSide);
  // Fills the view with the family entries of the occasion category; false at once while
  // a fill runs or for no category.
  bool ShowOccasion(COccCategory* category, int page, bool backSide);
  // Renders every template item again for another page or side.
  void RefreshPreviews(int page, bool backSide);
  bool HasGuideObjects() const;
  void CreateExpandButtons();
  void DeleteAllItems() override;

  CTplAlbum* GetAlbum() const { return album_; }
  CKVCategory* GetCategory() const { return category_; }
  COccCategory* GetOccCategory() const { return occCategory_; }

  // Opening the selected item: the navigation button the double-click clicks.
  int ChooseOpenButton() const;

 protected:
  void OnSelectionChanged(CPreviewObj* item, bool selected) override;
  bool IsSelectable(const CPreviewObj* item) const override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  static FillState& SharedState();
  // The end of a fill the view still holds: progress hidden; with `refreshPane`, the
  // pane's controls brought up to date.
  bool FinishFill(bool ranToEnd, bool refreshPane);

  CSelTplGroupWnd* pane_ = nullptr;
  CKVCategory* category_ = nullptr;
  CTplAlbum* album_ = nullptr;
  COccPrjType* occPrjType_ = nullptr;
  COccCategory* occCategory_ = nullptr;
};
