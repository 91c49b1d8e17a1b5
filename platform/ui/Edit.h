#pragma once
// Edit controls (class "EDIT"), single-line or multi-line (ES_MULTILINE). Character
// positions count a line break of a multi-line edit as two characters ("\r\n"), as
// the window text shows it. Every change of the text by the user, by the clipboard
// commands of the context menu or by text dropped on the edit goes through the edit's
// messages (WM_CHAR, WM_CUT, WM_PASTE, WM_CLEAR, WM_UNDO, EM_REPLACESEL), so a subclass
// can refuse any of them; each change is reported with EN_UPDATE and EN_CHANGE.
#include <string>

#include "platform/ui/Wnd.h"

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Selection in characters; the caret stands at `end`.
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
  void SetSel(int start, int end, BOOL noScroll = FALSE) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }
  void ReplaceSel(const std::string& text, BOOL canUndo = FALSE) {
    SendMessage(EM_REPLACESEL, WPARAM(canUndo), LPARAM(text.c_str()));
  }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  BOOL Undo() { return BOOL(SendMessage(EM_UNDO)); }
  BOOL CanUndo() const { return BOOL(SendMessage(EM_CANUNDO)); }
  void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
  void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, WPARAM(max)); }
  UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, readOnly)); }
  BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
  int LineIndex(int line = -1) const { return int(SendMessage(EM_LINEINDEX, WPARAM(line))); }
  int LineLength(int charIndex = -1) const { return int(SendMessage(EM_LINELENGTH, WPARAM(charIndex))); }
  int LineFromChar(int charIndex = -1) const { return int(SendMessage(EM_LINEFROMCHAR, WPARAM(charIndex))); }
  std::string GetLine(int line) const;
  void SetPasswordChar(char32_t ch) { SendMessage(EM_SETPASSWORDCHAR, WPARAM(ch)); }
};
