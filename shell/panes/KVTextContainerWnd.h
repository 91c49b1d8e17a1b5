#pragma once
// The texts of a text album in the album pane: one line per text in a list without
// scroll bars of its own, paged by the pane's buttons. A click puts the text into the
// selected text object, a double click or the pane's text button inserts it as a new
// text object in the middle of the view, a drag drops it where the mouse is released.
#include <memory>

#include "ui/XMLDibWnd.h"

class CKVAlbum;
class CTextKVObj;
class CTextListCtrl;
class CTemplatesTextListEditor;

class CKVTextContainerWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CKVTextContainerWnd)

 public:
  static constexpr UINT kListId = 1999;
  static constexpr COLORREF kListColor = RGB(131, 150, 164);

  CKVTextContainerWnd();
  ~CKVTextContainerWnd() override;

  // Lists the album's texts; no album empties the list.
  void SetAlbum(CKVAlbum* album);
  CKVAlbum* GetAlbum() const { return album_; }
  CTextKVObj* GetSelectedItem() const;
  CTextListCtrl* GetListCtrl() const { return list_.get(); }

  // Scroll the list and answer the paging mask of the pane's buttons (bits: first,
  // previous, next, last).
  unsigned ScrollToFirst();
  unsigned PageUp();
  unsigned PageDown();
  unsigned ScrollToLast();
  unsigned GetScrollState() const;

  // The pane's information button: the selected text's details; a beep without one.
  void ShowItemInfo();
  // The pane's text button: a text chosen in the text sheet becomes a new text object in
  // the middle of the view, as one undoable step.
  void InsertTextObject();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;

 private:
  void UpdateFrameButtons(unsigned mask);

  std::unique_ptr<CTemplatesTextListEditor> editor_;
  std::unique_ptr<CTextListCtrl> list_;
  CKVAlbum* album_ = nullptr;
};
