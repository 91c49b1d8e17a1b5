#pragma once
// Declarations of the exports, for the effect plug-ins themselves (the host binds by name
// and never includes this). Each declaration is checked against the signature the host
// expects.
#include <type_traits>

#include "foundation/EffectPluginInterface.h"

#define KV_EFFECT_EXPORT extern "C" __attribute__((visibility("default")))

KV_EFFECT_EXPORT int GetPluginVersion();
KV_EFFECT_EXPORT bool LoadLibraries();
KV_EFFECT_EXPORT void GetEffectsAvailable(kv::plugin::EffectList& effects);
KV_EFFECT_EXPORT CPictureInfo* ApplyEffect(const CPictureInfo* source, const CEffect& effect);

namespace kv::plugin {
static_assert(std::is_same_v<decltype(&::GetPluginVersion), GetPluginVersionFn>);
static_assert(std::is_same_v<decltype(&::LoadLibraries), LoadLibrariesFn>);
static_assert(std::is_same_v<decltype(&::GetEffectsAvailable), GetEffectsAvailableFn>);
static_assert(std::is_same_v<decltype(&::ApplyEffect), ApplyEffectFn>);
}  // namespace kv::plugin
