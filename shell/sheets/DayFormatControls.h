#pragma once
// The font controls that the day-format pages share (the month calendar's cell and
// holiday-name pages, the day-type editor): face, size, "Fett", "Kursiv",
// "Unterstrichen" and the three groups of effect buttons, on one LOGFONT and one set of
// effect flags.
#include <string>

#include "platform/gfx/GdiDefs.h"
#include "platform/ui/Dialog.h"

class CComboBox;
class CTextFormat;

constexpr UINT IDC_DAYFMT_TYPES = 1372;
constexpr UINT IDC_DAYFMT_FACE = 1126;
constexpr UINT IDC_DAYFMT_SIZE = 1128;
constexpr UINT IDC_DAYFMT_COLOR = 1452;
constexpr UINT IDC_DAYFMT_HALIGN = 1034;
constexpr UINT IDC_DAYFMT_VALIGN = 1035;
constexpr UINT IDC_DAYFMT_BOLD = 1024;
constexpr UINT IDC_DAYFMT_ITALIC = 1131;
constexpr UINT IDC_DAYFMT_UNDERLINE = 1132;
constexpr UINT IDC_DAYFMT_BACKGROUND = 1003;
constexpr UINT IDC_DAYFMT_SHOWNAMES = 1666;
constexpr UINT IDC_DAYFMT_GENERAL = 1741;
constexpr UINT IDC_DAYFMT_SAVE_GENERAL = 1742;

namespace kv::dayformat {

// The template items of the font controls, placed from (x, y) on: face and size lists,
// the three style boxes and the effect group (170 by 154 dialog units).
std::vector<DialogItem> FontItems(short x, short y);

// Face names and the sixteen sizes.
void FillFontLists(CDialog& page);
// Shows the font and the effect flags; a size missing from the list is inserted in order.
void ShowFont(CDialog& page, const LOGFONT& font, int effect);
// A command of one of the font controls: true when it changed the font or the effect
// flags (`handled` tells whether the command was one of them at all).
bool ApplyFontCommand(CDialog& page, UINT id, UINT code, LOGFONT& font, int& effect, bool& handled);
// A command of the font controls or of the two alignment lists on a text format: true
// when it changed the format (`handled` tells whether the command was one of them).
bool ApplyFormatCommand(CDialog& page, UINT id, UINT code, CTextFormat& format, bool& handled);
// The font height of a size in points, as a multiply-divide rounds.
int HeightOfPoints(int points);
// The size in points that a height shows.
int PointsOfHeight(int height);
// Puts `points` into the size list in order when it is missing; nothing past the largest.
void InsertSize(CComboBox& sizes, int points);

}  // namespace kv::dayformat
