#pragma once
// The skinned list: an owner-drawn report list with fixed row heights whose rows are drawn
// over the skin's background in the skin's colours. Its own scroll bars never show; a
// skinned scroll bar made from its element scrolls it row by row. Every cell shows its
// text as a tooltip. Owners fill it with the list operations and call UpdateScrollBar.
//
// The multi-list gives every row one of several looks ("states") of the skin: the inserting
// code attaches a new CXMLListRow to each row as its item data, and the list deletes those
// records when its window is destroyed.
#include <memory>
#include <vector>

#include "foundation/Xml.h"
#include "platform/ui/ListCtrl.h"
#include "ui/XMLWndData.h"

class CXMLScrollBar;

class CXMLListCtrl : public CListCtrl, public CXMLWndData {
  DECLARE_DYNAMIC(CXMLListCtrl)

 public:
  static constexpr UINT kStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP |
                                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED |
                                 LVS_NOCOLUMNHEADER;

  static CXMLListCtrl* CreateFromNode(CWnd* parent, const XmlElement& element);
  // A skinned window's WM_MEASUREITEM: when its child `id` is a skinned list with that id,
  // the item height is the list's row height and the answer true.
  static bool MeasureChildList(CWnd* parent, int id, LPMEASUREITEMSTRUCT measure);

  void SetRowHeight(int pixels) { rowHeight_ = pixels; }
  int GetRowHeight() const { return rowHeight_; }
  void UpdateScrollBar();
  // Only records the kind; the list's own bars never show whatever is asked.
  void ClipScrollBars(int mode, int kind);
  void DrawBackground(CDC* dc);
  // The row of the cell under a client point (-1: none), its rectangle and its column.
  int CellFromPoint(CPoint point, CRect* cell, int* column) const;

  void DrawItem(LPDRAWITEMSTRUCT draw) override;
  intptr_t OnToolHitTest(CPoint point, TOOLINFO* info) const override;

  virtual BOOL CreateControls();
  virtual CWnd* CreateControlFromNode(const XmlElement& element, BOOL asChild);

  COLORREF GetTextColorNormal() const { return textNormal_; }
  COLORREF GetTextColorHighlight() const { return textHighlight_; }
  COLORREF GetHighlightColor() const { return bkHighlight_; }
  CXMLScrollBar* GetScrollBar() const;

 protected:
  // Shared by the two factories.
  static bool CreateList(CXMLListCtrl* list, CWnd* parent, const XmlElement& element);
  // Draws one row in the given colours; `italic` asks for the list font slanted.
  void DrawRow(LPDRAWITEMSTRUCT draw, COLORREF textNormal, COLORREF textHighlight, COLORREF bkHighlight,
               bool italic);
  int TopRow() const;
  BOOL OnToolTipText(NMHDR* hdr);

  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  int rowHeight_ = 0;
  COLORREF textNormal_ = 0;
  COLORREF textHighlight_ = 0;
  COLORREF bkHighlight_ = 0;
  int clipKind_ = 0;
  bool scrollingFromBar_ = false;  // while the skinned bar's own scroll runs
  std::vector<CWnd*> children_;  // not owned: child windows that delete themselves
};

struct CXMLListState {
  COLORREF textNormal = 0;
  COLORREF textHighlight = 0;
  COLORREF bkHighlight = 0;
  bool italic = false;
};

struct CXMLListRow {
  int state = 0;
  int value = 0;
};

class CXMLMultiListCtrl : public CXMLListCtrl {
  DECLARE_DYNAMIC(CXMLMultiListCtrl)

 public:
  static CXMLMultiListCtrl* CreateFromNode(CWnd* parent, const XmlElement& element);

  void AddState(const XmlElement& element);
  size_t GetStateCount() const { return states_.size(); }
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnNcDestroy() override;

 private:
  std::vector<std::unique_ptr<CXMLListState>> states_;
};
