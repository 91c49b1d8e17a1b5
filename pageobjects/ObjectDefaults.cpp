/*
 * Holds program-wide defaults for page objects in function-local statics, built on first use and
 * so ready even during static initialisation.
 */
#include "pageobjects/ObjectDefaults.h"

namespace kv {

namespace {
GlobalShadowSettings& Shadow() {
  static GlobalShadowSettings settings;
  return settings;
}
std::function<std::optional<COLORREF>()>& BucketSource() {
  static std::function<std::optional<COLORREF>()> source;
  return source;
}
}  // namespace

const GlobalShadowSettings& GetGlobalShadowSettings() { return Shadow(); }
void SetGlobalShadowSettings(const GlobalShadowSettings& settings) { Shadow() = settings; }

void SetPaintBucketColorSource(std::function<std::optional<COLORREF>()> source) { BucketSource() = std::move(source); }

COLORREF GetNewObjectFillColor() {
  // The source is asked on each call; an unset source or an empty answer falls back to the default
  // colour.
  if (BucketSource()) {
    if (auto color = BucketSource()()) return *color;
  }
  return kDefaultObjectFillColor;
}

}  // namespace kv
