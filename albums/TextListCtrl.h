#pragma once
// The list of the text tool's container window. It shows no scroll bars of its own (the
// container scrolls it with skinned buttons) and turns its texts into page objects of
// the project being edited: a click puts the text into the one selected text object, a
// double-click inserts it as a new text object in the middle of the visible page, a drag
// drops it where the mouse is released.
#include "albums/KVTextListCtrl.h"

class CTextListEditor;

class CTextListCtrl : public CKVTextListCtrl {
  DECLARE_DYNAMIC(CTextListCtrl)

 public:
  // The application mode in which a click fills the selected text object.
  static constexpr int kTextEditMode = 6;
  // The drag kind of a text of the text list.
  static constexpr int kTextDragKind = 9;
  // Font height of a new text object, and the room added on every side of its text.
  static constexpr int kNewTextHeight = 36;
  static constexpr int kNewTextMargin = 10;

  explicit CTextListCtrl(CTextListEditor* editor) : editor_(editor) {}

  void OnItemChanged();
  void OnClick();
  void OnDblClk();
  void OnBeginDrag();

  // The text's extent in the font a new text object gets (height 36, weight 0), with
  // that font; false when the font cannot be made or no editing view exists.
  bool MeasureText(const std::string& text, LOGFONT* font, CSize* extent) const;
  // Inserts `text` as a new text object centred on the visible part of the editing view,
  // as one undoable step; false when nothing was inserted.
  bool InsertCentred(const std::string& text);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CTextKVObj* SelectedTextItem() const;

  CTextListEditor* editor_;  // not owned
};
