#pragma once
// Rich edit controls (class "RichEdit20A"): formatted text with one default character
// format and a background colour; EN_CHANGE reaches the parent only when the event
// mask asks for it (ENM_CHANGE), as with the old control.
#include <string>

#include "platform/ui/Edit.h"

#define RICHEDIT_CLASS "RichEdit20A"

constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_FORMATRANGE = WM_USER + 57;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;
constexpr DWORD ENM_NONE = 0;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFE_BOLD = 0x0001;
constexpr DWORD CFE_ITALIC = 0x0002;
constexpr DWORD CFE_UNDERLINE = 0x0004;
constexpr DWORD CFE_STRIKEOUT = 0x0008;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
constexpr UINT SCF_DEFAULT = 0x0000;
constexpr UINT SCF_SELECTION = 0x0001;
constexpr UINT SCF_ALL = 0x0004;

struct CHARFORMAT {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  int32_t yHeight;  // twips
  int32_t yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[32];
};
struct CHARRANGE {
  int32_t cpMin;
  int32_t cpMax;
};

// One page of text for EM_FORMATRANGE: the context to draw on (hdcTarget is only
// measured against, as hdc), the page area in twips and the characters to start from
// (cpMax -1: to the end).
struct FORMATRANGE {
  HDC hdc;
  HDC hdcTarget;
  RECT rc;
  RECT rcPage;
  CHARRANGE chrg;
};

class CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void GetSel(CHARRANGE& range) const { SendMessage(EM_EXGETSEL, 0, LPARAM(&range)); }
  void SetSel(int start, int end) {
    CHARRANGE range{start, end};
    SendMessage(EM_EXSETSEL, 0, LPARAM(&range));
  }
  void ReplaceSel(const std::string& text, BOOL canUndo = FALSE) {
    SendMessage(EM_REPLACESEL, canUndo, LPARAM(text.c_str()));
  }
  BOOL SetDefaultCharFormat(CHARFORMAT& format) { return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&format))); }
  BOOL SetSelectionCharFormat(CHARFORMAT& format) { return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format))); }
  DWORD GetDefaultCharFormat(CHARFORMAT& format) const { return DWORD(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, LPARAM(&format))); }
  COLORREF SetBackgroundColor(BOOL systemColor, COLORREF color) {
    return COLORREF(SendMessage(EM_SETBKGNDCOLOR, systemColor, LPARAM(color)));
  }
  DWORD SetEventMask(DWORD mask) { return DWORD(SendMessage(EM_SETEVENTMASK, 0, LPARAM(mask))); }
  DWORD GetEventMask() const { return DWORD(SendMessage(EM_GETEVENTMASK)); }
  // Lays out (and with `display` draws) as much of the range as fits into the page area
  // and answers the first character that did not fit; null releases the layout kept
  // between pages.
  // Characters as the control counts them (a line break is one).
  int GetTextLengthEx() const { return int(SendMessage(EM_GETTEXTLENGTHEX)); }
  int FormatRange(FORMATRANGE* range, BOOL display = TRUE) {
    return int(SendMessage(EM_FORMATRANGE, display, LPARAM(range)));
  }
  void LimitText(int max = 0) { SendMessage(EM_EXLIMITTEXT, 0, max); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, readOnly)); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
  BOOL CanUndo() const { return BOOL(SendMessage(EM_CANUNDO)); }
  BOOL Undo() { return BOOL(SendMessage(EM_UNDO)); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  void Clear() { SendMessage(WM_CLEAR); }
};
