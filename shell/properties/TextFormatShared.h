#pragma once
// What the properties dialogs of texts, round texts, user fields, counters and page
// numbers share: the face and size lists, the size arithmetic, the rotation unit and
// the eye-dropper button that borrows the eye-dropper tool while it is down.
#include <initializer_list>
#include <string>

#include "platform/GdiTypes.h"
#include "platform/gfx/GdiDefs.h"
#include "ui/CheckBitmapButton.h"

class CComboBox;
class CDataExchange;
class CDialog;
class CFont;
class CSpinButtonCtrl;
class CWnd;

namespace kv::textformat {

// The titles of the font album's font items (the list sorts itself).
void FillFaceNames(CComboBox& list);
// The usual sizes 8 to 72 with their points as item data, and the font's own size
// before the first larger one when it is none of them (above 72 it is left out).
void FillSizeList(CComboBox& list, int fontHeight);
// The points a font shows: its character height, measured on the screen.
std::string MeasuredSizeText(const LOGFONT& font);
// The font height of a size text; a text without digits gives 0.
int HeightOfSizeText(const std::string& text);
// Points of a font height, rounded half up.
int PointsOfHeight(int fontHeight);
// Tenths of a degree to the user's rotation unit and back.
int RotationToUser(int tenths);
int RotationFromUser(int value);
// The edit shows line breaks as CR LF, the objects keep a line feed alone; `pos` (a
// character position) moves along. A vertical tab or a form feed (pasted from a word
// processor) becomes a line break, or a blank for a text of one line.
std::string TextForEdit(const std::string& text, int& pos);
std::string TextFromEdit(const std::string& text, int& pos, bool oneLine = false);
// The note of the rotation unit: "( 1 Einheit = 1° )".
std::string RotationUnitNote();

// The rotation field of an information dialog: the spin's buddy and range (0 to the
// user-unit value of 3599), the unit note (1580), and a fixed position locks both.
void InitRotationField(CWnd* dialog, UINT editId, UINT spinId, bool positionFixed);
// The bold italic "Arial" of the information dialogs' labels, set on `ids`.
void SetLabelFont(CWnd* dialog, CFont& font, std::initializer_list<UINT> ids);

// What the format part of the text dialogs shares (the controls' ids are the ones of
// CTextFormatDialog):
// the values "Fett", "Kursiv", "Unterstrichen", "Vorschau", the size text (3 characters
// at most) and the rotation in the user's unit, to and from their controls;
void ExchangeFormatValues(CDataExchange* dx, int& bold, int& italic, int& underline, int& preview,
                          std::string& size, int& rotation);
// the rotation's spin: its buddy and the range 0 to the user-unit value of 3599;
void InitRotationSpin(CWnd* dialog, CSpinButtonCtrl& spin);
// the alignment lists filled ("Linksbündig" ..., "Oben" ...) and set to the alignments;
void FillAlignLists(CComboBox& horizontal, CComboBox& vertical, int hAlign, int vAlign);
// the vertical alignment (0, 4 or 8) of an entry of its list, -1 for none;
int VAlignOfEntry(int index);
// the size text a notification of the size list carries (the chosen entry or the typed
// text), false when it carries none;
bool SizeTextOf(CComboBox& list, UINT code, std::string& text);
// the three effect groups (shade, position, strike-out): their buttons checked for an
// effect value, and the bits a clicked button sets (false for any other control).
void CheckEffectButtons(CDialog* dialog, int effect);
bool EffectBitsOfButton(UINT id, int& mask, int& bits);

}  // namespace kv::textformat

// The eye-dropper button of a properties dialog. While it is down the eye-dropper tool
// is current and reports its colours to the dialog; the tool that was current before
// comes back when it is released or the dialog closes.
class CEyeDropperSwitch {
 public:
  CCheckBitmapButton& Button() { return m_button; }
  // Pictures and size of the button; remembers the current tool.
  void Init();
  // The button was clicked: its state decides.
  void OnClicked(CWnd* dialog);
  // Releases the button without a click (another eye dropper of the dialog took over).
  void SwitchOff();
  bool IsActive() const { return m_bActive; }
  int GetPreviousTool() const { return m_nPreviousTool; }
  // An idle moment of the dialog: over the editing view the cursor becomes the eye
  // dropper and the view takes the mouse, elsewhere it lets go.
  void OnKickIdle();
  // The mouse is over the dialog: the view lets go.
  void ReleaseViewCapture();
  // The dialog's idle moments and mouse moves: true (with the answer 1) for an idle
  // moment, which it has handled; a mouse move lets the view go and goes on.
  bool HandleDialogMessage(UINT message, LRESULT* result);
  // The dialog closes.
  void OnDestroy(CWnd* dialog);

 private:
  CCheckBitmapButton m_button;
  bool m_bActive = false;
  bool m_bCaptured = false;
  int m_nPreviousTool = 0;
};
