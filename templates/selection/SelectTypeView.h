#pragma once
// The thumbnail view of project-type selection (skin view "selecttype"): one picture per
// project type, or per occasion in selection kind 1. A double-click moves on to template
// selection through the main window's navigation button 1009.
#include <string>

#include "templates/selection/ThumbnailView.h"

class CSelectTypeView : public CThumbnailView {
  DECLARE_DYNAMIC(CSelectTypeView)

 public:
  static constexpr const char* kViewName = "selecttype";

  explicit CSelectTypeView(CSelectionHost* host);
  ~CSelectTypeView() override;

  // Kind 0 project types, kind 1 occasions; any other kind leaves the view empty.
  void Fill(int kind);
  // Removes the items' tools too.
  void DeleteAllItems() override;
  // The tooltip text of an item: the name of its project type or occasion.
  std::string GetToolTipText(int id) const;

 protected:
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnScrollBy(CSize amount, BOOL doScroll = TRUE) override;
  // A new width lays the items out again: their tools move along.
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void UpdateToolRects();
  static FillState& SharedState();
  std::string tipText_;
};
