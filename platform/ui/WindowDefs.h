/*
 * Supplies the vocabulary with which windows, controls and their parents talk to each other:
 * handle aliases, message numbers, style bits, notification codes and the records that travel with
 * messages. A message is a number with a WPARAM and an LPARAM; the packing helpers near the top
 * put two 16-bit values into one parameter and take them out again, and larger data goes as the
 * address of a record such as NMHDR or WINDOWPOS. Nothing here holds state. Numbers repeat between
 * groups, so a value has a meaning only together with its message, window class or field.
 */
#pragma once
// Types, message numbers, notification codes and styles of the window interface the
// program was written against. The numbers are the ones its code, its dialog templates
// and its private messages have always used; they cross between windows of different
// subsystems, so they keep their values.
#include <cstdint>

#include "platform/GdiTypes.h"
#include "platform/MessageBox.h"

// Declarations are enough here: the handle aliases need pointers to these classes, and the extern
// CWnd objects further down may be declared with an incomplete type.
class CWnd;
class CDC;
class CMenu;
class CFont;
class CBrush;

using UINT = unsigned int;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using BOOL = int;
using UINT_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

#ifndef TRUE
// Skipped when TRUE is already a macro, since the preprocessor would turn the declaration into
// "BOOL 1 = 1". BOOL is an int, so a true answer may be some other non-zero value; test for
// non-zero instead of comparing with TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
#endif

// A window handle names the window, not the object that handles its messages (which
// changes when a window is subclassed). CWnd::FromHandle finds the object.
struct HWND__;
using HWND = HWND__*;
// Menus, device contexts and fonts are passed as their objects.
using HMENU = CMenu*;
using HDC = CDC*;
using HFONT = CFont*;
using HBRUSH = CBrush*;
// A cursor is one of the standard cursor ids (IDC_ARROW, ...).
using HCURSOR = uintptr_t;
// An icon of the program's resources (kv::LoadIconResource). Loaded icons are shared and
// live as long as the program, so nobody destroys one.
struct HICON__;
using HICON = HICON__*;

using kv::IDCANCEL;
using kv::IDNO;
using kv::IDOK;
using kv::IDYES;

// Takes the low 16 bits, unsigned: 0x00050003 gives 3. A negative argument converts modulo the
// word size first, which keeps its low bits.
constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
// Takes bits 16 to 31: 0x00050003 gives 5. The mask after the shift drops the upper half of a
// 64-bit value, so the sign extension made by MAKELPARAM does not show in the result.
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// The int16_t cast brings the sign back: a low word of 0xFFFE gives -2, where LOWORD alone gives
// 65534. Mouse positions need this, as a point left of or above the origin is negative.
constexpr int GET_X_LPARAM(LPARAM l) { return int16_t(LOWORD(uintptr_t(l))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return int16_t(HIWORD(uintptr_t(l))); }
// Packs two values as 16-bit halves, lo below hi. WORD(lo) must cut first, or the ones in the
// upper bits of a negative lo would overwrite hi: MAKELPARAM(-2, 3) is 0x0003FFFE, not 0xFFFFFFFE.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  // The shift is done in uint32_t because a hi of 0x8000 or more would not fit a signed int. Going
  // through int32_t then sign-extends to a 64-bit LPARAM: MAKELPARAM(0, -1) is -65536, the value a
  // 32-bit parameter with these bits has.
  return LPARAM(int32_t(uint32_t(WORD(lo)) | (uint32_t(WORD(hi)) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
  // Zero-extends, unlike MAKELPARAM, because WPARAM is unsigned. With a 64-bit parameter the two
  // therefore differ once hi has its top bit set, so don't compare one with a cast of the other.
  // Control id 1001 with code EN_CHANGE packs to 0x030003E9.
  return WPARAM(uint32_t(WORD(lo)) | (uint32_t(WORD(hi)) << 16));
}
constexpr LRESULT MAKELRESULT(int lo, int hi) { return LRESULT(MAKELPARAM(lo, hi)); }
// The wheel movement is the signed high word; the low word holds the MK_ flags. A wParam of
// 0xFF880000 gives -120.
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return int16_t(HIWORD(w)); }
// One notch of an ordinary wheel, so 240 is two notches. Finer wheels may report parts of a notch;
// dividing each by 120 gives 0, so such parts have to be added up first.
constexpr int WHEEL_DELTA = 120;

// Colour values that stand for "the default colour" and "no colour" in controls.
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
// Both special values have 0xFF in the top byte, which an ordinary RGB colour leaves 0. Test for
// them before converting: cut to 24 bits, CLR_DEFAULT turns into black and CLR_NONE into white.
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;

// Each coordinate keeps 16 bits, so values from -32768 to 32767 survive the trip through a
// message. An x of 40000 comes back from LParamToPoint as -25536.
inline LPARAM PointToLParam(POINT p) { return MAKELPARAM(p.x, p.y); }
// Inverse of PointToLParam within the 16-bit range: (-5, 10) travels as 0x000AFFFB and comes back
// unchanged.
inline CPoint LParamToPoint(LPARAM l) { return CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)); }

// One message with its target window. What wParam and lParam hold depends on the message number.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // An unsigned 32-bit count that wraps to 0. Take the unsigned difference of two times rather
  // than comparing them, so that an interval across the wrap still comes out right.
  DWORD time;
  POINT pt;  // screen position of the mouse when the message was made
};

// ---- messages ---------------------------------------------------------------------

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
// The answer is one of the HT codes below. Because HTTRANSPARENT and HTERROR are negative, the
// result has to stay signed.
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages carry a hit code in wParam and screen coordinates in lParam, by
// the Windows convention; the client ones from 0x0200 on carry MK_ flags and client coordinates. A
// handler shared by both has to convert.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
// Carries a character, while WM_KEYDOWN and WM_KEYUP carry a virtual-key code, and the two number
// ranges overlap: 0x70 is 'p' here but VK_F1 there, and 0x2E is '.' here but VK_DELETE there.
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// The SC_ values end in a zero hex digit because Windows uses the low four bits of the parameter
// itself. Mask with 0xFFF0 before comparing: 0xF012, a move begun at the caption, then gives
// SC_MOVE.
constexpr UINT SC_SIZE = 0xF000;
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_DEVICECHANGE = 0x0219;
// The class library's own messages: idle moments of modal loops and command-state
// refreshes.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
// Like its two neighbours this number lies below WM_USER, so it cannot meet a private message that
// a window class numbers as WM_USER + n.
constexpr UINT WM_RECALCPARENT = 0x0368;
constexpr UINT WM_KICKIDLE = 0x036A;
// The MSGF_ values tell the receiver of WM_ENTERIDLE whether a dialog or a menu is the one idling.
constexpr UINT MSGF_DIALOGBOX = 0;
constexpr UINT MSGF_MENU = 2;
// The seven WM_CTLCOLOR numbers run without a gap from 0x0132 to 0x0138, so a range test catches
// the group and the distance from this one gives the kind: WM_CTLCOLORSTATIC is 6.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// Lower bound for range tests, equal to WM_MOUSEMOVE; the two cannot both be case labels of one
// switch.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
// Upper bound of the range, so the wheel counts as a mouse message, while WM_MOUSEHOVER,
// WM_MOUSELEAVE and the non-client messages fall outside and need tests of their own. A further
// mouse message above 0x020A would need this raised.
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
// From here up to WM_APP a number belongs to the window class that defines it, so the same value
// can mean different things to two controls. Send such a message to a window only when its class
// is known.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Key and button state flags of the mouse messages (first parameter).
constexpr UINT MK_LBUTTON = 0x0001;
// These bits are not virtual-key codes, although the first two agree: VK_MBUTTON is 4, which is
// MK_SHIFT here. There is no bit for Alt; its state has to be asked for as the key VK_MENU.
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// WM_SIZE kinds.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// WM_ACTIVATE states.
constexpr UINT WA_INACTIVE = 0;
// By the Windows convention the state is in the low word of wParam and the high word tells whether
// the window is minimised, so take LOWORD before comparing.
constexpr UINT WA_ACTIVE = 1;
constexpr UINT WA_CLICKACTIVE = 2;

// Results of WM_NCHITTEST.
constexpr int HTERROR = -2;
// The window declines the point, and the search goes on with the window beneath it.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
// A window without a caption can answer this for a point of its own area to be moved by dragging
// there.
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
// The sizing codes run from 10 to 17 in a fixed order that arithmetic can rely on. With n = code -
// 9, n % 3 is 1 for left and 2 for right, and n / 3 is 1 for top and 2 for bottom. HTBOTTOMRIGHT
// gives n = 8, hence right and bottom.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;
constexpr int HTCLOSE = 20;

// WM_GETDLGCODE answers.
constexpr UINT DLGC_WANTARROWS = 0x0001;
// The DLGC_ answers are bits that combine. A control that leaves this one out lets the dialog use
// Tab to move the focus.
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// Virtual-key codes.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// The Alt key. The key that opens a context menu is VK_APPS.
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down.
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
// Add the digit for the other keypad keys: 9 is 0x69, directly before VK_MULTIPLY.
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
// Function keys are consecutive, VK_F1 + n - 1 for key n: 0x70 + 9 is 0x79.
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
// The sided codes are for asking which of the two keys is down; key messages on Windows name the
// key by the unsided VK_SHIFT, VK_CONTROL or VK_MENU.
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;

// ---- window styles ----------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
// Decides how other bits are read (see WS_GROUP) and whether the window hangs below a parent or
// belongs to an owner. WS_OVERLAPPED is 0, so a plain top-level window is recognised by the
// absence of this bit and WS_POPUP.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// WS_BORDER and WS_DLGFRAME together. Test with (style & WS_CAPTION) == WS_CAPTION, since a window
// that has just a thin border also gives a non-zero result with a plain &.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX. For a control the
// bits mean grouping and tab order, for a top-level window the caption's buttons, so check
// WS_CHILD first.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX and WS_MAXIMIZEBOX combined.
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
// WS_POPUP, WS_BORDER and WS_SYSMENU combined.
constexpr DWORD WS_POPUPWINDOW = 0x80880000;

// Extended styles form a second word of their own. Both words are DWORDs, so the compiler accepts
// a mix-up: WS_EX_LAYERED in the ordinary style would read as WS_SYSMENU.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
// A top-level window that a click does not make the active one: the keys stay where they were.
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
// Lets keyboard navigation of a dialog go into this window's children instead of treating it as
// one control.
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;

// Window class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
// With this bit a second quick press arrives as a double-click message, without it as another
// button-down. WindowClass sets it by default.
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;

// Button styles and states.
constexpr DWORD BS_PUSHBUTTON = 0x0;
// The low four bits are a number, not flags: BS_AUTOCHECKBOX is 3, which has the bits of this
// style and of BS_CHECKBOX. Testing a kind with a plain & therefore matches other kinds too.
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_USERBUTTON = 0x8;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_PUSHBOX = 0xA;
constexpr DWORD BS_OWNERDRAW = 0xB;
// Mask first, then compare: 0x50010003 & 0xF is 3, BS_AUTOCHECKBOX.
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFTTEXT = 0x20;
constexpr DWORD BS_BITMAP = 0x80;
constexpr DWORD BS_LEFT = 0x100;
constexpr DWORD BS_RIGHT = 0x200;
// Both alignment bits together, so it also serves as the mask: (style & BS_CENTER) == BS_LEFT
// means left alone.
constexpr DWORD BS_CENTER = 0x300;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_MULTILINE = 0x2000;
constexpr DWORD BS_NOTIFY = 0x4000;
constexpr DWORD BS_FLAT = 0x8000;
constexpr UINT BST_UNCHECKED = 0x0;
// The check state is a number in the low two bits, while BST_PUSHED and BST_FOCUS are flags beside
// it. Use state & 3 to read it: 0x9 is checked with the focus.
constexpr UINT BST_CHECKED = 0x1;
constexpr UINT BST_INDETERMINATE = 0x2;
constexpr UINT BST_PUSHED = 0x4;
constexpr UINT BST_FOCUS = 0x8;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
// The low 16 bits of a style belong to the control's class. 0x1000 is ES_WANTRETURN for an edit,
// BS_PUSHLIKE for a button, SS_SUNKEN for a static and LBS_DISABLENOSCROLL for a list box.
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Static styles.
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_SIMPLE = 0xB;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_OWNERDRAW = 0xD;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_ETCHEDVERT = 0x11;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
// The kinds up to here are numbers in the low five bits. SS_BITMAP (0xE) contains the bit of
// SS_RIGHT, so mask and compare for equality.
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr DWORD SS_ENDELLIPSIS = 0x4000;
constexpr DWORD SS_PATHELLIPSIS = 0x8000;
constexpr DWORD SS_WORDELLIPSIS = 0xC000;
// Equal to SS_WORDELLIPSIS, which has both bits. Compare the masked value with each of the three
// styles; a plain & with SS_ENDELLIPSIS also matches the word form.
constexpr DWORD SS_ELLIPSISMASK = 0xC000;

// List box styles.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
// Heights are asked for per item through WM_MEASUREITEM; with LBS_OWNERDRAWFIXED one height serves
// the whole list.
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_NOSEL = 0x4000;
// LBS_NOTIFY and LBS_SORT with WS_VSCROLL and WS_BORDER, so it sets general window bits too.
constexpr DWORD LBS_STANDARD = 0x00A00003;

// Combo box styles.
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// Has the bits of both CBS_SIMPLE and CBS_DROPDOWN. Read the kind as style & 3 and compare.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

// Scroll bar styles, bars and codes.
constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
// This value and SB_BOTH name no single bar of a window. They lie outside the two-element scroll
// arrays of WindowCore, so they must not be used as an index there.
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SB_LINEUP = 0;
// The horizontal names repeat the vertical numbers; whether WM_HSCROLL or WM_VSCROLL brought the
// code tells the direction.
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
// Sent while the thumb is dragged; SB_THUMBPOSITION comes when it is let go. The position in the
// message has 16 bits, so longer ranges need nTrackPos of SCROLLINFO.
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
constexpr UINT SIF_TRACKPOS = 0x10;
// Range, page, position and track position: 0x1 + 0x2 + 0x4 + 0x10. Bit 0x8 is not part of it.
constexpr UINT SIF_ALL = 0x17;
// WM_GETMINMAXINFO: the sizes a top-level window may take (window rectangles, screen
// coordinates): when maximised, and while the user sizes it.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  // AskMinMaxInfo fills in defaults before the message is sent, so a handler needs to write just
  // the fields it wants different. These are sizes, with x as width and y as height.
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// WindowCore initialises its two records by position, so the field order matters: {size, 0, 0,
// 100, 0, 0, 0} is a range of 0 to 100 with no page and position 0.
struct SCROLLINFO {
  UINT cbSize;
  // The SIF_ bits that say which of the fields below are meant; the others are left alone.
  UINT fMask;
  int nMin;
  int nMax;
  // Unsigned, so it makes a mixed expression unsigned: 5 - nPage with a page of 10 is 4294967291,
  // not -5. Cast to int before subtracting. By the Windows convention nMax is inclusive: 0 to 99
  // with a page of 10 scrolls as far as 90.
  UINT nPage;
  int nPos;
  int nTrackPos;
};

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;

// ---- ShowWindow, SetWindowPos, RedrawWindow, GetWindow ------------------------------

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
// The same command as SW_SHOWMAXIMIZED, but SW_MINIMIZE (6) differs from SW_SHOWMINIMIZED (2). A
// test for minimising has to cover 2, 6 and 7; these are commands, not bits.
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// The SWP_NO bits switch something off, so flags of 0 move, size, restack and activate the window.
// To refresh just the frame, combine NOSIZE, NOMOVE, NOZORDER and FRAMECHANGED, which is 0x27.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;

// The record of WM_WINDOWPOSCHANGING (lParam): the window may change the position,
// size or flags before they take effect. x and y as SetWindowPos was given them.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  // Says which of the fields above count: with SWP_NOSIZE, cx and cy mean nothing, and with
  // SWP_NOMOVE neither do x and y. A handler can add these bits to refuse a change.
  UINT flags;
};

// Insert-after values of SetWindowPos.
extern const CWnd wndTop;
// Defined in another translation unit, so the initialiser of a static object elsewhere must not
// rely on these objects being constructed yet.
extern const CWnd wndBottom;
extern const CWnd wndTopMost;
extern const CWnd wndNoTopMost;

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
// Paints before the call returns; without it the invalid area waits for a later WM_PAINT.
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
// The next window below in the z-order; GW_HWNDFIRST is the topmost one. GW_OWNER is about owned
// windows and does not give a child's parent.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// ---- control notification codes (WM_COMMAND) ----------------------------------------

constexpr UINT BN_CLICKED = 0;
// BN_CLICKED is 0, the code a menu command also has in WM_COMMAND; the control handle in lParam
// tells a button from a menu.
constexpr UINT BN_PAINT = 1;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BN_DBLCLK = 5;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;

constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_ERRSPACE = 0x0500;
constexpr UINT EN_MAXTEXT = 0x0501;
constexpr UINT EN_HSCROLL = 0x0601;
constexpr UINT EN_VSCROLL = 0x0602;

constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SELCANCEL = 3;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

// List and combo box codes part after the first two: 4 is LBN_SETFOCUS but CBN_KILLFOCUS, and 5 is
// LBN_KILLFOCUS but CBN_EDITCHANGE. A handler has to know which kind of control sent the code.
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;

constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;

// ---- common-control notifications (WM_NOTIFY) ---------------------------------------

constexpr UINT NotifyCode(int code) { return UINT(code); }

// The conversion wraps, so -1 becomes 0xFFFFFFFF and fits NMHDR::code without a sign mismatch. The
// order stays that of the negative numbers: in a range test LVN_ITEMCHANGING (-100) is the upper
// end and LVN_ENDSCROLL (-181) the lower.
constexpr UINT NM_OUTOFMEMORY = NotifyCode(-1);
constexpr UINT NM_CLICK = NotifyCode(-2);
constexpr UINT NM_DBLCLK = NotifyCode(-3);
constexpr UINT NM_RETURN = NotifyCode(-4);
constexpr UINT NM_RCLICK = NotifyCode(-5);
constexpr UINT NM_RDBLCLK = NotifyCode(-6);
constexpr UINT NM_SETFOCUS = NotifyCode(-7);
constexpr UINT NM_KILLFOCUS = NotifyCode(-8);
constexpr UINT NM_CUSTOMDRAW = NotifyCode(-12);
constexpr UINT NM_HOVER = NotifyCode(-13);

constexpr UINT LVN_ITEMCHANGING = NotifyCode(-100);
constexpr UINT LVN_ITEMCHANGED = NotifyCode(-101);
constexpr UINT LVN_INSERTITEM = NotifyCode(-102);
constexpr UINT LVN_DELETEITEM = NotifyCode(-103);
constexpr UINT LVN_DELETEALLITEMS = NotifyCode(-104);
constexpr UINT LVN_BEGINLABELEDIT = NotifyCode(-105);
constexpr UINT LVN_ENDLABELEDIT = NotifyCode(-106);
constexpr UINT LVN_COLUMNCLICK = NotifyCode(-108);
constexpr UINT LVN_BEGINDRAG = NotifyCode(-109);
constexpr UINT LVN_BEGINRDRAG = NotifyCode(-111);
constexpr UINT LVN_ITEMACTIVATE = NotifyCode(-114);
constexpr UINT LVN_GETDISPINFO = NotifyCode(-150);
constexpr UINT LVN_KEYDOWN = NotifyCode(-155);
constexpr UINT LVN_ENDSCROLL = NotifyCode(-181);

constexpr UINT TTN_GETDISPINFO = NotifyCode(-520);
// Another name for TTN_GETDISPINFO, so one switch cannot have both as case labels. TTN_NEEDTEXTW
// is a separate code whose record takes wide text, so it needs its own handling.
constexpr UINT TTN_NEEDTEXTA = NotifyCode(-520);
constexpr UINT TTN_SHOW = NotifyCode(-521);
constexpr UINT TTN_POP = NotifyCode(-522);
constexpr UINT TTN_NEEDTEXTW = NotifyCode(-530);

// Comes before the change, and a non-zero answer refuses it by the Windows convention;
// TVN_SELCHANGED comes once it has happened. TCN_SELCHANGING and TCN_SELCHANGE pair up in the same
// way.
constexpr UINT TVN_SELCHANGING = NotifyCode(-401);
constexpr UINT TVN_SELCHANGED = NotifyCode(-402);
constexpr UINT TVN_GETDISPINFO = NotifyCode(-403);
constexpr UINT TVN_ITEMEXPANDING = NotifyCode(-405);
constexpr UINT TVN_ITEMEXPANDED = NotifyCode(-406);
constexpr UINT TVN_BEGINDRAG = NotifyCode(-407);
constexpr UINT TVN_DELETEITEM = NotifyCode(-409);
constexpr UINT TVN_BEGINLABELEDIT = NotifyCode(-410);
constexpr UINT TVN_ENDLABELEDIT = NotifyCode(-411);
constexpr UINT TVN_KEYDOWN = NotifyCode(-412);

constexpr UINT TCN_KEYDOWN = NotifyCode(-550);
constexpr UINT TCN_SELCHANGE = NotifyCode(-551);
constexpr UINT TCN_SELCHANGING = NotifyCode(-552);

constexpr UINT UDN_DELTAPOS = NotifyCode(-722);

constexpr UINT MCN_SELECT = NotifyCode(-746);
constexpr UINT MCN_SELCHANGE = NotifyCode(-749);

// The header of every WM_NOTIFY record; control-specific fields follow it.
struct NMHDR {
  // NotifyParent fills in the sender's handle and id. Records with more fields have to start with
  // an NMHDR, as NMCUSTOMDRAW does: the receiver reads the header first and casts to the larger
  // record once the code is known.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

// ---- owner drawing ------------------------------------------------------------------

constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 0x1;
constexpr UINT ODA_SELECT = 0x2;
constexpr UINT ODA_FOCUS = 0x4;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
// The item is being drawn in the combo box's selection field, not in its dropped list.
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
constexpr UINT ODS_HOTLIGHT = 0x0040;
constexpr UINT ODS_NOACCEL = 0x0100;
constexpr UINT ODS_NOFOCUSRECT = 0x0200;

// NM_CUSTOMDRAW: the control asks its parent (which may hand it back to the control) at
// each stage of painting; the answer says what the control draws itself and whether it
// asks again per item.
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_ITEM = 0x00010000;
// 0x00010001, which contains CDDS_PREPAINT. Compare the stage for equality, since stage &
// CDDS_PREPAINT is true for the whole control and for an item alike.
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x00000000;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x00000004;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x00000010;
// Answered at CDDS_PREPAINT to be asked again for the items; CDRF_DODEFAULT there leaves the items
// to the control.
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x00000020;
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  uintptr_t dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// Describes one item to paint: where (hDC, rcItem), in which state (ODS_ bits) and why (ODA_
// bits). HDC is a CDC pointer here, so a handler draws on it directly.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;  // item index; (UINT)-1 for an empty list or combo box
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;  // the control; for menus the menu (see itemData)
  HDC hDC;
  RECT rcItem;
  uintptr_t itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// A request as well as an answer: the handler writes itemWidth and itemHeight. There is no control
// handle, so the sender is known by CtlType and CtlID.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  uintptr_t itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// Tells the owner that an item goes; this is its chance to release what itemData refers to.
struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  uintptr_t itemData;
};
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT*;

// The geometry runs cy, cx, y, x, height before width and both before the position, so a
// positional initialiser has to follow that order.
struct CREATESTRUCT {
  void* lpCreateParams;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  DWORD style;
  // A bare pointer, as is lpszClass: the record does not own the text, so copy it to keep it.
  const char* lpszName;
  const char* lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// ---- standard cursors, system colours and metrics -----------------------------------

constexpr HCURSOR IDC_ARROW = 32512;
// HCURSOR is a plain number, so the standard shapes are these ids themselves and need no loading
// or release.
constexpr HCURSOR IDC_IBEAM = 32513;
constexpr HCURSOR IDC_WAIT = 32514;
constexpr HCURSOR IDC_CROSS = 32515;
constexpr HCURSOR IDC_UPARROW = 32516;
constexpr HCURSOR IDC_SIZENWSE = 32642;
constexpr HCURSOR IDC_SIZENESW = 32643;
constexpr HCURSOR IDC_SIZEWE = 32644;
constexpr HCURSOR IDC_SIZENS = 32645;
constexpr HCURSOR IDC_SIZEALL = 32646;
constexpr HCURSOR IDC_NO = 32648;
constexpr HCURSOR IDC_HAND = 32649;
constexpr HCURSOR IDC_APPSTARTING = 32650;
constexpr HCURSOR IDC_HELP = 32651;
// Not a standard cursor of the old system: the split shape over movable column dividers.
constexpr HCURSOR IDC_SPLITHORZ = 32700;
// The program's own drag cursors (resources 148 and 717): no drop here, drop as a copy.
constexpr HCURSOR IDC_DRAG_NODROP = 148;
constexpr HCURSOR IDC_DRAG_COPY = 717;

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
// Several names share an index (15, 16 and 20), so they cannot stand as separate case labels of
// one switch. Index 25 is unused, and a table indexed by these values needs 27 entries.
constexpr int COLOR_3DFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = 20;
constexpr int COLOR_BTNHILIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// Width of a vertical bar, as SM_CYHSCROLL is the height of a horizontal one. SM_CYVSCROLL and
// SM_CXHSCROLL further down measure the arrow buttons along the bar.
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
// Spans the monitors together, while SM_CXSCREEN measures the primary one.
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;

// MessageBeep sounds (the simple beep is 0xFFFFFFFF).
constexpr UINT MB_SIMPLEBEEP = 0xFFFFFFFF;
