// The exports of our effect plug-in.
#include <memory>
#include <vector>

#include "extern/effects/RetouchEffects.h"
#include "foundation/Effect.h"
#include "foundation/EffectPluginExports.h"
#include "foundation/PictureInfo.h"

namespace {

// The offered effects live as long as the plug-in.
std::vector<std::unique_ptr<CEffect>>& Offered() {
  // Constructed on the first call rather than while the plug-in loads.
  static std::vector<std::unique_ptr<CEffect>> effects;
  return effects;
}

}  // namespace

int GetPluginVersion() { return 1; }

bool LoadLibraries() { return true; }

void GetEffectsAvailable(kv::plugin::EffectList& effects) {
  kv::plugin::Guarded([&] {
    auto& offered = Offered();
    // Filled once, so later calls hand out the same objects again; a name for which MakeEffect
    // gives null is left out.
    if (offered.empty()) {
      for (const char* name : {retouch::kBrightness, retouch::kContrast, retouch::kSaturation, retouch::kSharpen,
                               retouch::kBlur, retouch::kGrayscale, retouch::kSepia, retouch::kRedEye})
        if (auto effect = retouch::MakeEffect(name)) offered.push_back(std::move(effect));
    }
    // Only the raw pointer is passed on while Offered() keeps ownership, so entries must not be
    // removed while a caller may still use them.
    for (const auto& effect : offered) effects.push_back(effect.get());
  });
}

CPictureInfo* ApplyEffect(const CPictureInfo* source, const CEffect& effect) {
  return kv::plugin::Guarded<CPictureInfo*>(nullptr, [&]() -> CPictureInfo* {
    if (!source) return nullptr;
    // Ownership leaves the unique_ptr here; a null result from Apply stays null.
    return retouch::Apply(*source, effect).release();
  });
}
