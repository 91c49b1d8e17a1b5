#pragma once
// Rich edit controls (class "RichEdit20A"): formatted text with one default character
// format and a background colour; EN_CHANGE reaches the parent only when the event
// mask asks for it (ENM_CHANGE), as with the old control.
#include <string>

#include "platform/ui/Edit.h"

#define RICHEDIT_CLASS "RichEdit20A"

enum : UINT {
  EM_EXGETSEL = WM_USER + 52,
  EM_EXLIMITTEXT = WM_USER + 53,
  EM_EXSETSEL = WM_USER + 55,
  EM_GETCHARFORMAT = WM_USER + 58,
  EM_GETEVENTMASK = WM_USER + 59,
  EM_SETBKGNDCOLOR = WM_USER + 67,
  EM_SETCHARFORMAT = WM_USER + 68,
  EM_SETEVENTMASK = WM_USER + 69,
  EM_GETTEXTRANGE = WM_USER + 75,
};
enum : DWORD { ENM_NONE = 0, ENM_CHANGE = 0x00000001, ENM_UPDATE = 0x00000002, ENM_SELCHANGE = 0x00080000 };
enum : DWORD {
  CFM_BOLD = 0x00000001,
  CFM_ITALIC = 0x00000002,
  CFM_UNDERLINE = 0x00000004,
  CFM_STRIKEOUT = 0x00000008,
  CFM_FACE = 0x20000000,
  CFM_COLOR = 0x40000000,
  CFM_SIZE = 0x80000000,
  CFE_BOLD = 0x0001,
  CFE_ITALIC = 0x0002,
  CFE_UNDERLINE = 0x0004,
  CFE_STRIKEOUT = 0x0008,
  CFE_AUTOCOLOR = 0x40000000,
};
enum : UINT { SCF_DEFAULT = 0x0000, SCF_SELECTION = 0x0001, SCF_ALL = 0x0004 };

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
