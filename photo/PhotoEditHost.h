#pragma once
// What the photo editor's views, tools and dialogs need of the program around them: the
// photo being retouched, the preview of the pending operation and the zoom box. The
// program installs its own answers when it starts; without them the photo editor shows
// nothing and previews nothing.
#include <functional>
#include <memory>

#include "platform/GdiTypes.h"

class CPictureOperation;
class CPictureProject;

namespace kv::photo {

struct PhotoEditHost {
  // The application's current photo project; null when there is none.
  std::function<CPictureProject*()> project;
  // Previews the pending operation with the region tool's rectangle and shape.
  std::function<void()> applyCurrentTool;
  // Makes the operation the pending one (a crop chosen as tool).
  std::function<void(std::unique_ptr<CPictureOperation>)> setPendingOperation;
  // Strokes of the painting tools not yet in the photo's history become a step of it;
  // false when there were none.
  std::function<bool()> takeOverStrokes;
  // The current picture changed its content or size (a history step chosen): the
  // photo view lays itself out again and repaints.
  std::function<void()> pictureChanged;
  // The current photo tool, the region's shape or the paint colour changed: the tool
  // window shows them.
  std::function<void()> toolsChanged;
  // The photo view's zoom changed: the zoom box shows it.
  std::function<void(int zoom)> zoomChanged;
  // The grid of the photo view: spacing in picture pixels, style (0 solid, else
  // dotted) and colour.
  std::function<void(int& spacing, int& style, COLORREF& color)> gridSettings;
};

void SetPhotoEditHost(PhotoEditHost host);
const PhotoEditHost& GetPhotoEditHost();
// The current photo project through the host; null without one.
CPictureProject* CurrentPictureProject();

}  // namespace kv::photo
