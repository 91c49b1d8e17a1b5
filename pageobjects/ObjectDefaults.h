#pragma once
// Values page objects take from the editing module when they draw or are created: the
// global shadow settings ("Settings" values editprjShowShadow, editprjCustomShadow,
// editprjShadowSize, editprjShadowAngle, editprjShadowOpacity, editprjShadowDistance,
// editprjShadowColor, loaded by the application shell) and the paint-bucket colour that
// new objects are filled with. Used from the user-interface thread only.
#include <functional>
#include <optional>

#include "platform/GdiTypes.h"

namespace kv {

struct GlobalShadowSettings {
  bool show = true;    // shadows are drawn at all
  bool custom = true;  // objects may carry their own shadow values
  int32_t size = 10;
  int32_t angle = 135;   // whole degrees
  int32_t opacity = 75;  // percent
  int32_t distance = 25;
  COLORREF color = 0;
};

const GlobalShadowSettings& GetGlobalShadowSettings();
void SetGlobalShadowSettings(const GlobalShadowSettings& settings);

// The fill colour of the paint-bucket tool, when that tool exists; new objects are
// filled with it, or with light grey without the tool.
void SetPaintBucketColorSource(std::function<std::optional<COLORREF>()> source);
COLORREF GetNewObjectFillColor();
// Light grey: the fill of a new object without the tool, and of a stored object whose file
// names no fill colour (what the user last poured must not colour what a file brings).
constexpr COLORREF kDefaultObjectFillColor = 0xC0C0C0;

}  // namespace kv
