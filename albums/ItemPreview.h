#pragma once
// A picture of an album item shown in a box, as the item windows and the details dialog
// show it: the box shrunk evenly on two sides to the picture's proportions.
#include "platform/GdiTypes.h"

class CDC;
class CPictureInfo;

namespace kv::albums {

// `box` narrowed (or lowered) symmetrically to the proportions of a picture of `width` x
// `height`; the amounts cut off are truncated to whole units. The box itself for a
// picture without size.
CRect FitToProportions(const CRect& box, int width, int height);
// Draws the picture, scaled smoothly, into FitToProportions of the box.
void DrawPictureFitted(CDC* dc, const CPictureInfo& picture, const CRect& box);

}  // namespace kv::albums
