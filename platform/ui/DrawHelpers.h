#pragma once
// Frames and edges of the old user interface, drawn with a device context: the 3-D
// edges of buttons and sunken fields, the standard frame controls (scroll arrows, check
// marks) and a plain frame of a brush.
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/WindowDefs.h"

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = 0x000F;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;
constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_FLAT = 0x4000;

BOOL DrawEdge(CDC* dc, RECT* rect, UINT edge, UINT flags);
BOOL DrawFrameControl(CDC* dc, RECT* rect, UINT type, UINT state);
// A check box indicator of the style's size, centred in `cell` (logical units), ticked
// when `checked`.
void DrawCheckIndicator(CDC* dc, const RECT& cell, bool checked);
void Draw3dRect(CDC* dc, const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
int FrameRect(CDC* dc, const RECT* rect, CBrush* brush);

// DrawState: text (DST_TEXT, DST_PREFIXTEXT: '&' marks the next character) at `pos`,
// plainly in the context's text colour or, with DSS_DISABLED, embossed: once one pixel
// right and down in the 3-D highlight colour, then in place in the 3-D shadow colour.
// `size` (0, 0) takes the text's own extent; the text is clipped to pos + size.
constexpr UINT DST_TEXT = 0x0001;
constexpr UINT DST_PREFIXTEXT = 0x0002;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_DISABLED = 0x0020;
BOOL DrawState(CDC* dc, POINT pos, SIZE size, std::string_view text, UINT flags);

// A linear gradient over a rectangle: from `start` at the left (top when `vertical`)
// to `end` at the right (bottom), one colour per column (row).
void GradientFillRect(CDC* dc, const RECT& rect, COLORREF start, COLORREF end, bool vertical);
