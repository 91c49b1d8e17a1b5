#pragma once
// The face list of the format pages: the titles of the font album's font items.
class CComboBox;

namespace kv {

// Adds the titles of the font items of the font resource type's albums (the list may
// sort itself); nothing without a resource manager.
void FillFontFaceNames(CComboBox& list);

}  // namespace kv
