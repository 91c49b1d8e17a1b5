#pragma once
// Enters every skinned control of this library in the skinned window's control table, so
// skin elements of their names build them. Call once before windows are built from skins.
// Edits ("edit") and auto-repeat buttons ("timerbmpbutton") are not in it: the skinned
// dialog and the skinned scroll bar make those with their own factories.
namespace kv {
void RegisterSkinnedControls();
// Scroll bars, rulers, combo boxes, slider windows, lists, multi-lists, statics ("text")
// and progress bars.
void RegisterSkinnedBarsAndLists();
}  // namespace kv
