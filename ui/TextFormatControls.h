#pragma once
// The text-format controls that the format pages of tables, crosswords, sudokus and
// calendars share: the size list, points and font heights, the two alignment lists and
// the three groups of effect buttons (shade, position, strike-out).
#include <string>
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/ui/Dialog.h"

class CComboBox;
class CDialog;

namespace kv::fmtcontrols {

constexpr UINT kFace = 1126;
constexpr UINT kSize = 1128;
constexpr UINT kHAlign = 1034;
constexpr UINT kVAlign = 1035;
constexpr UINT kBold = 1024;
constexpr UINT kItalic = 1131;
constexpr UINT kUnderline = 1132;

// The sixteen usual sizes in points.
inline constexpr int kPointSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// An effect group: its radio buttons, the effect value of each and the bits they share.
struct EffectGroup {
  UINT buttons[5];
  int values[5];
  int count;
  int mask;
};
// Shade ("kein Effekt", "Schatten", "Outline", "Relief", "Graviert"), position and
// strike-out.
inline constexpr EffectGroup kEffectGroups[] = {
    {{1025, 1026, 1139, 1135, 1136}, {0, 1, 2, 4, 8}, 5, 0x0F},
    {{1027, 1028, 1140}, {0, 0x10, 0x20}, 3, 0x30},
    {{1029, 1030, 1141}, {0, 0x40, 0x80}, 3, 0xC0},
};

// The template items from (x, y) on: face and size lists, "Fett", "Kursiv",
// "Unterstrichen" (three-state when `threeState`) and the effect group (170 by 154
// dialog units).
std::vector<DialogItem> FontItems(short x, short y, bool threeState = false);

// The sixteen usual sizes 8 to 72 with their points as item data.
void FillSizes(CComboBox& sizes);
// Selects `points` in the size list, inserting it before the first larger entry when it
// is missing (past the largest it goes to the end); returns its index.
int SelectSize(CComboBox& sizes, int points);
// The font height of a size: -(points × 254 / 72 + 0.5), cut to a whole number.
int HeightOfPoints(int points);
// The points a font shows on the screen: its character height (height minus internal
// leading) × 72 / 254, rounded.
int MeasuredPoints(const LOGFONT& font);

// "Linksbündig", "Zentriert", "Rechtsbündig" and "Oben", "Zentriert", "Unten"; with
// `emptyItem` each list ends with an empty item (the value stays).
void FillAlignLists(CComboBox& horizontal, CComboBox& vertical, bool emptyItem = false);
// The list entry of an alignment, -1 for none; the alignment of an entry, -1 for none.
int EntryOfHAlign(int align);
int EntryOfVAlign(int align);
int HAlignOfEntry(int entry);
int VAlignOfEntry(int entry);

// The three effect groups: `mixed` holds the group masks (0x0F, 0x30, 0xC0) in which the
// objects differ; those groups show no button checked.
void ShowEffects(CDialog& page, int effect, int mixed = 0);
// The effect with the bits of every group that has a checked button replaced.
int ReadEffects(const CDialog& page, int effect);
// The group bits of an effect button and the value it sets; false for other controls.
bool EffectBitsOfButton(UINT id, int& mask, int& bits);
bool IsEffectButton(UINT id);

}  // namespace kv::fmtcontrols
