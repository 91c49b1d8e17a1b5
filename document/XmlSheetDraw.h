#pragma once
// What drawing a side needs besides the side itself: the options of the editing view's
// drawing, and the services through which the side draws objects whose kinds live in
// other subsystems (background and frame items, pictures, cliparts, groups, user fields,
// calendars, tables). Those subsystems install one implementation at start; without it a
// side still draws its colour, its objects through CDrawObj::Draw, and keeps the kinds it
// cannot ask about on the safe side (nothing swapped, nothing hidden).
//
// Object kinds are told apart by run-time class tests on the registered class names, so
// a kind that is not linked into a program simply never matches.
#include <memory>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/gfx/GdiDefs.h"

class CDC;
class CDrawObj;
class CObject;
class CTransPicture;
class CXmlSheet;

// How the editing view (and DrawRegion) wants a side drawn.
struct SheetDrawOptions {
  CDC* dc = nullptr;
  CRect clip;                         // logical units of the side
  bool picturesInClip = false;        // pictures through CDrawObj::DrawInClip
  bool skipUserData = false;          // leave out user-field objects
  bool skipYears = false;             // leave out year calendars
  bool skipMonths = false;            // leave out month calendars
  bool skipPlaceholders = false;      // leave out placeholder objects
  bool outlinePlaceholders = false;   // dotted outline over placeholders
  bool skipGuides = false;            // leave out guide objects
};

namespace kv {

// The object kinds the side's drawing treats apart.
enum class SideObjectKind {
  Other,
  Rect,          // rectangle, rounded rectangle, ellipse, line
  Poly,
  Picture,
  Clipart,
  Outline,
  Group,
  Text,          // the multi-line text frame
  RoundText,
  UserData,      // user-field object
  Counter,
  PageNumber,
  SingleLineText,
  Year,
  Month,
  Sudoku,
  Table,         // tables and their kinds (play lists, folder lists)
  Crosswords,
};

// The most specific kind of the object (a user field is UserData, not SingleLineText),
// as the installed services tell it.
SideObjectKind KindOf(const CDrawObj& object);
// The kind by run-time class tests on the registered class names.
SideObjectKind KindOfByClassName(const CDrawObj& object);
bool IsKindOfName(const CObject& object, const char* className);

class SideDrawServices {
 public:
  virtual ~SideDrawServices() = default;

  virtual SideObjectKind GetKind(const CDrawObj& object) { return KindOfByClassName(object); }

  // ---- background object and page frame
  // Draws the background object's picture over `page`, limited to `clip`; false when
  // nothing could be drawn (the caller fills with the side's colour then).
  virtual bool DrawBackgroundImage(CDrawObj& background, CDC* dc, const CRect& page, const CRect& clip);
  // The frame item's picture with its mask; null when it has none.
  virtual const CTransPicture* GetFramePicture(CObject& frame);
  virtual bool IsFrameDataLoaded(const CObject& frame);
  // The print manager's transparency option for frames drawn while printing.
  virtual bool PrintFrameTransparencyExact() { return false; }

  // ---- pictures and cliparts
  // The picture at full resolution (side images); the default draws it normally.
  virtual void DrawPictureFullResolution(CDrawObj& picture, CDC* dc, const CRect& clip);
  // A picture or clipart whose item is set and loaded, ready for output.
  virtual bool IsReady(const CDrawObj& object);
  virtual bool IsWizardObject(const CDrawObj& clipart);
  // Sets the clipart's wizard mark and answers the previous one.
  virtual bool SetShowWizardMark(CDrawObj& clipart, bool show);
  // Draws the wizard clipart showing `item` in place of its own, without its wizard mark,
  // and gives it its own item back afterwards.
  virtual void DrawClipartWithItem(CDrawObj& clipart, CObject* item, CDC* dc, const CRect& clip);

  // ---- groups, tables, user fields
  // The members of a group (not owned), first to last; empty for other objects.
  virtual std::vector<CDrawObj*> GetGroupMembers(CDrawObj& group);
  virtual bool SudokuHasFrameOrBackground(const CDrawObj& sudoku) { return false; }
  // A copy of a user-field object that reads its values through `sheet`.
  virtual std::unique_ptr<CDrawObj> CloneUserDataForSheet(const CDrawObj& userData, CXmlSheet* sheet);
  // The text colour and face of a single-line text object; false for other objects.
  virtual bool GetTextColorAndFace(const CDrawObj& object, COLORREF& color, std::string& face) { return false; }
  virtual void SetTextColorAndFace(CDrawObj& object, COLORREF color, const std::string& face) {}
};

// Installs the services (not owned); null restores the defaults.
void SetSideDrawServices(SideDrawServices* services);
// Never null.
SideDrawServices& GetSideDrawServices();

// Hands progress of printing a side to the print dialog: one step per drawn part.
class PrintProgress {
 public:
  virtual ~PrintProgress() = default;
  virtual void Step() = 0;
};

}  // namespace kv
