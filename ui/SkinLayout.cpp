#include "ui/SkinLayout.h"

#include <algorithm>
#include <iterator>

#include "platform/Text.h"

namespace kv {
namespace {

RECT KeepPosition(int, int, int, int, RECT r) { return r; }

RECT AnchorRight(int ow, int, int nw, int, RECT r) {
  const int dx = nw - ow;
  return RECT{r.left + dx, r.top, r.right + dx, r.bottom};
}

RECT AnchorBottom(int, int oh, int, int nh, RECT r) {
  const int dy = nh - oh;
  return RECT{r.left, r.top + dy, r.right, r.bottom + dy};
}

RECT AnchorRightBottom(int ow, int oh, int nw, int nh, RECT r) {
  const int dx = nw - ow, dy = nh - oh;
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RECT StretchWidth(int ow, int, int nw, int, RECT r) { return RECT{r.left, r.top, r.right + nw - ow, r.bottom}; }

RECT StretchHeight(int, int oh, int, int nh, RECT r) { return RECT{r.left, r.top, r.right, r.bottom + nh - oh}; }

// Two panes stacked in one column: height the window gains goes to the lower one, as to
// a pane that stretches; height it loses the two share, the upper one giving half and
// the lower one moving up by that half, so neither runs over the other and both stay
// usable in a low window.
int UpperShareOfChange(int oh, int nh) { return std::min(nh - oh, 0) / 2; }

RECT StretchHeightUpperHalf(int, int oh, int, int nh, RECT r) {
  return RECT{r.left, r.top, r.right, r.bottom + UpperShareOfChange(oh, nh)};
}

RECT StretchHeightLowerHalf(int, int oh, int, int nh, RECT r) {
  return RECT{r.left, r.top + UpperShareOfChange(oh, nh), r.right, r.bottom + nh - oh};
}

RECT StretchBoth(int ow, int oh, int nw, int nh, RECT r) {
  return RECT{r.left, r.top, r.right + nw - ow, r.bottom + nh - oh};
}

RECT CenterHorizontal(int, int, int nw, int, RECT r) {
  const int width = r.right - r.left;
  const int left = (nw - width) / 2;
  return RECT{left, r.top, left + width, r.bottom};
}

RECT CenterVertical(int, int, int, int nh, RECT r) {
  const int height = r.bottom - r.top;
  const int top = (nh - height) / 2;
  return RECT{r.left, top, r.right, top + height};
}

// Stretches the width and keeps the bottom distance (status lines, bottom bars).
RECT StretchWidthAnchorBottom(int ow, int oh, int nw, int nh, RECT r) {
  const int dy = nh - oh;
  return RECT{r.left, r.top + dy, r.right + nw - ow, r.bottom + dy};
}

// Stretches the height and keeps the right distance (side bars on the right).
RECT StretchHeightAnchorRight(int ow, int oh, int nw, int nh, RECT r) {
  const int dx = nw - ow;
  return RECT{r.left + dx, r.top, r.right + dx, r.bottom + nh - oh};
}

struct Entry {
  const char* name;
  SkinLayoutFn fn;
};

const Entry kFunctions[] = {
    {"KeepPosition", KeepPosition},
    {"AnchorRight", AnchorRight},
    {"AnchorBottom", AnchorBottom},
    {"AnchorRightBottom", AnchorRightBottom},
    {"StretchWidth", StretchWidth},
    {"StretchHeight", StretchHeight},
    {"StretchHeightUpperHalf", StretchHeightUpperHalf},
    {"StretchHeightLowerHalf", StretchHeightLowerHalf},
    {"StretchBoth", StretchBoth},
    {"CenterHorizontal", CenterHorizontal},
    {"CenterVertical", CenterVertical},
    {"StretchWidthAnchorBottom", StretchWidthAnchorBottom},
    {"StretchHeightAnchorRight", StretchHeightAnchorRight},
};

}  // namespace

SkinLayoutFn FindSkinLayoutFunction(const std::string& library, const std::string& function) {
  if (library.empty() || function.empty()) return nullptr;
  for (const Entry& e : kFunctions)
    if (EqualsNoCase(e.name, function)) return e.fn;
  return nullptr;
}

bool ApplySkinLayout(const std::string& library, const std::string& function, int oldWidth,
                     int oldHeight, int newWidth, int newHeight, const RECT& skin, RECT& out) {
  out = skin;
  SkinLayoutFn fn = FindSkinLayoutFunction(library, function);
  if (!fn) return false;
  out = fn(oldWidth, oldHeight, newWidth, newHeight, skin);
  return true;
}

}  // namespace kv
