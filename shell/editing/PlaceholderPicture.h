#pragma once
// The select tool's double click on a photo placeholder: the user picks a picture file
// and it goes into the frame as one undo step.
class CDrawObj;
class CTemplatesView;

namespace kv::shell {
// True when `object` is a photo placeholder outside authoring mode (the file browser was
// offered, whatever the user chose); false leaves the double click to the properties.
bool OpenPlaceholderPicture(CTemplatesView* view, CDrawObj* object);
}  // namespace kv::shell
