#pragma once
// The contract between the program and the effect plug-ins: shared libraries named
// "*.epl" (any letter case) in the program's effect plug-in folder ("plugins" beside the
// program unless the setting "EffectPluginsFolder" names another subfolder).
//
// Use. The host loads each library, asks GetPluginVersion (optional; the answer is kept
// and not compared), then LoadLibraries (false: the plug-in is not used), then
// GetEffectsAvailable once, and looks ApplyEffect up again each time an effect is applied.
//
// Binding. Every operation is an `extern "C"` export under the name below, found with
// dlsym; the signature of each name is fixed here (the *Fn types) and a plug-in declares
// its exports through "foundation/EffectPluginExports.h", where the compiler checks them.
//
// Records. The effects are the foundation's CEffect objects (foundation/Effect.h): the
// plug-in links the program's shared foundation library, so both sides share the classes
// and one heap.
//
// Ownership. The effects a plug-in appends in GetEffectsAvailable stay the plug-in's and
// are valid while it is loaded; the program never deletes them and changes nothing in
// them but the progress callback. ApplyEffect reads its source picture and its effect (a
// clone owned by the program) and returns a new picture (`new CPictureInfo`) that the
// caller owns, or null when the effect cannot be applied. No exception crosses the
// boundary: both sides run every call through kv::plugin::Guarded.
#include <vector>

#include "plugins/PluginInterface.h"

class CEffect;
class CPictureInfo;

namespace kv::plugin {

using EffectList = std::vector<CEffect*>;

inline constexpr char kGetPluginVersion[] = "GetPluginVersion";
using GetPluginVersionFn = int (*)();

// kLoadLibraries and LoadLibrariesFn are the image plug-ins' (plugins/PluginInterface.h).

inline constexpr char kGetEffectsAvailable[] = "GetEffectsAvailable";
// Appends one effect per effect offered, with name, parameters, zone shape and progress flag.
using GetEffectsAvailableFn = void (*)(EffectList& effects);

inline constexpr char kApplyEffect[] = "ApplyEffect";
using ApplyEffectFn = CPictureInfo* (*)(const CPictureInfo* source, const CEffect& effect);

}  // namespace kv::plugin
