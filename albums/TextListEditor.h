#pragma once
// What the text tool's list needs of the page editor: the application mode, the editing
// view with its selection, document conversions and drags, the current project's sheet
// and the skinned scroll buttons of the text container. The editor implements it; the
// list only borrows it.
#include <memory>
#include <string>

#include "platform/gfx/GdiDefs.h"
#include "platform/GdiTypes.h"

class CKVObj;
class CWnd;

class CTextListEditor {
 public:
  virtual ~CTextListEditor() = default;

  virtual int GetAppMode() const = 0;

  // The editing view of the project-editing group; null when there is none. Everything
  // below that names the view is only asked while it exists.
  virtual CWnd* GetTemplatesView() const = 0;
  virtual int GetSelectedCount() const = 0;
  // The one selected page object is a text object.
  virtual bool IsSelectedObjectText() const = 0;
  // Puts the text into the selected text object as an undoable step; takes the copy.
  virtual void SetTextToSelectedObject(std::unique_ptr<CKVObj> text) = 0;
  // The font a new text object made from `text` starts with.
  virtual LOGFONT GetNewTextLogFont(const std::string& text) const = 0;
  virtual CPoint ClientToDocPoint(CPoint client) const = 0;
  // The page's origin in document units.
  virtual CPoint GetPageOrigin() const = 0;
  // Makes a text object of `text` in `font`, gives it the frame (document units) and
  // inserts it into the current project's current sheet as one undoable command, then
  // redraws its area. Without a current project nothing is inserted; answers whether
  // the object was inserted.
  virtual bool InsertTextObject(const std::string& text, const LOGFONT& font, const CRect& frame) = 0;
  // Starts the view's drag of `kind` (9: a text of the text list) with the hot spot
  // relative to the dragged frame; the view captures the mouse and handles the drop.
  virtual void BeginDrag(int kind, CPoint hotSpot) = 0;

  // The text container's scroll mask handed to its frame's skinned scroll buttons.
  virtual void UpdateScrollButtons() = 0;
};
