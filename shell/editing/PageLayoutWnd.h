#pragma once
// "pagelayoutwnd": the pages of a book in their order, one icon with a title each
// ("Titelseite", "Seite 2", ...). A click makes the page current; dragging an entry
// onto another place moves the page behind the entry it is dropped under. The title
// page stays first.
#include <memory>

#include "platform/ui/ImageList.h"
#include "ui/ToolWnd.h"

class CXMLListCtrl;

class CPageLayoutWnd : public CToolWnd {
  DECLARE_DYNAMIC(CPageLayoutWnd)

 public:
  enum : int { kListId = 1053, kIconsBitmap = 901 };

  CPageLayoutWnd() = default;
  ~CPageLayoutWnd() override;

  // Builds the list anew from the current project's pages.
  void RefreshSheets();
  CXMLListCtrl* GetPageList() const { return list_; }
  // Starts dragging the entry from a point in the list's client coordinates: its
  // picture follows the mouse until the drop. The title page refuses with a message.
  bool BeginDrag(int index, CPoint listClient);
  bool IsDragging() const { return dragging_; }
  // Drops the dragged page at a point in the list's client coordinates.
  void MoveDraggedPage(CPoint listClient);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  // The skin's list 1053 is made as an icon list: pictures with their titles below.
  CWnd* CreateControlFromNode(const XmlElement& element, BOOL asChild) override;
  void OnNcDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void EndDrag();

  bool dragging_ = false;
  int draggedIndex_ = -1;
  CXMLListCtrl* list_ = nullptr;  // the skin's child, not owned
  std::unique_ptr<CImageList> images_;
  std::unique_ptr<CImageList> dragImage_;  // the dragged entry's picture, per drag
};
