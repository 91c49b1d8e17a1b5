/*
 * Loads effect plug-ins from a subfolder of the program folder and passes a picture to the plug-in
 * that offers the wanted effect. LoadSettings chooses the folder and so has to come before
 * LoadPlugins, which does its work only once. Effects are matched by name without regard to case,
 * and the first plug-in in load order wins. The exported functions of a plug-in are called through
 * plugin::Guarded, and a picture that comes back has to pass Checked before the caller gets it.
 */
#include "foundation/EffMgr.h"

#include <algorithm>

#include "foundation/ExtMgr.h"
#include "foundation/Log.h"
#include "foundation/PictureAccess.h"
#include "foundation/PictureInfo.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace plugin = kv::plugin;

namespace {

// The manager constructed last; not owned.
CEffMgr* g_pEffMgr = nullptr;

const std::filesystem::path kDefaultFolder = "plugins";

// The setting as a subfolder of the program folder, or nothing when it is empty or would
// lead elsewhere.
std::filesystem::path SubfolderOf(std::string value) {
  // A leading backslash is how the setting is written; a leading slash, a drive or a
  // second backslash name a folder elsewhere.
  if (value.empty() || value[0] == '/' || value.find(':') != std::string::npos) return {};
  std::replace(value.begin(), value.end(), '\\', '/');
  const size_t start = value.find_first_not_of('/');
  // After the replacement one leading separator is allowed: "\effects" starts at 1 and becomes
  // "effects", while two separators start at 2 and are refused.
  if (start == std::string::npos || start > 1) return {};
  // Normalising first resolves inner steps: "a/../b" becomes "b" and is accepted, while
  // "a/../../b" becomes "../b" and fails the test below.
  const std::filesystem::path folder = std::filesystem::path(value.substr(start)).lexically_normal();
  if (folder.empty() || folder.is_absolute()) return {};
  for (const auto& part : folder)
    if (part == "..") return {};
  return folder;
}

// A picture from a plug-in is taken only when its block is sound and it has the size of
// the picture it was made from, whose resolution it keeps.
std::unique_ptr<CPictureInfo> Checked(CPictureInfo* raw, const CPictureInfo& source) {
  // Takes ownership at once, so each refusal below also deletes the picture.
  std::unique_ptr<CPictureInfo> picture(raw);
  if (!picture || !picture->IsValid() || !kv::pic::LayoutOf(*picture)) return nullptr;
  // Heights are compared without their sign, since a plug-in may return the rows in the other
  // order.
  if (picture->GetWidth() != source.GetWidth() || std::abs(picture->GetHeight()) != std::abs(source.GetHeight()))
    return nullptr;
  kv::pic::TakeResolution(*picture->GetInfoHeader(), source.GetInfoHeader());
  return picture;
}

}  // namespace

// --- CPluginEff ------------------------------------------------------------------------------

CPluginEff::CPluginEff(std::filesystem::path path) : m_path(std::move(path)) {}

CPluginEff::~CPluginEff() {
  // The effects are the plug-in's own; they go with its module.
  m_effects.clear();
}

// The steps build on each other: open the module, let it set itself up, then ask for its effects.
// m_effects is filled only at the very end, so a plug-in that fails on the way offers none.
bool CPluginEff::Load() {
  const std::string file = m_path.string();
  if (!m_library.Open(m_path)) {
    WriteLog("Effekt-Plug-in %s nicht geladen: %s\n", file.c_str(), m_library.Error().c_str());
    return false;
  }
  // The version is optional; without that function m_nVersion keeps its value and loading goes on.
  if (auto version = m_library.Function<plugin::GetPluginVersionFn>(plugin::kGetPluginVersion))
    m_nVersion = plugin::Guarded(1, [&] { return version(); });
  auto loadLibraries = m_library.Function<plugin::LoadLibrariesFn>(plugin::kLoadLibraries);
  if (!loadLibraries || !plugin::Guarded(false, [&] { return loadLibraries(); })) {
    WriteLog("Effekt-Plug-in %s nicht benutzt: %s fehlt oder meldet Fehler\n", file.c_str(), plugin::kLoadLibraries);
    return false;
  }
  auto getEffects = m_library.Function<plugin::GetEffectsAvailableFn>(plugin::kGetEffectsAvailable);
  if (!getEffects) {
    WriteLog("Effekt-Plug-in %s ohne %s, nicht benutzt\n", file.c_str(), plugin::kGetEffectsAvailable);
    return false;
  }
  plugin::EffectList offered;
  plugin::Guarded([&] { getEffects(offered); });
  // Null entries are dropped here, so Find can use each pointer without a test.
  for (CEffect* effect : offered)
    if (effect) m_effects.push_back(effect);
  return true;
}

const CEffect* CPluginEff::Find(const std::string& name) const {
  for (const CEffect* effect : m_effects)
    if (kv::EqualsNoCase(effect->GetName(), name)) return effect;
  return nullptr;
}

bool CPluginEff::HasEffect(const CEffect& effect) const { return Find(effect.GetName()) != nullptr; }

// The caller gets a clone of its own, and the plug-in's effect stays in the list.
std::unique_ptr<CEffect> CPluginEff::FindEffect(const std::string& name) const {
  const CEffect* effect = Find(name);
  return effect ? effect->Clone() : nullptr;
}

std::unique_ptr<CPictureInfo> CPluginEff::ApplyEffect(const CPictureInfo* source, const CEffect& effect) {
  if (!source || !m_library.IsOpen()) return nullptr;
  auto apply = m_library.Function<plugin::ApplyEffectFn>(plugin::kApplyEffect);
  if (!apply) return nullptr;
  // The source is also the measure for the result: a picture with other dimensions is deleted and
  // null returned.
  return Checked(plugin::Guarded<CPictureInfo*>(nullptr, [&] { return apply(source, effect); }), *source);
}

// --- CEffMgr ----------------------------------------------------------------------------------

CEffMgr::CEffMgr() { g_pEffMgr = this; }

CEffMgr::~CEffMgr() {
  // The plug-ins go while Instance() still answers with this manager.
  m_plugins.clear();
  // A manager constructed later may have taken the place, and its entry must stay.
  if (g_pEffMgr == this) g_pEffMgr = nullptr;
}

CEffMgr* CEffMgr::Instance() { return g_pEffMgr; }

bool CEffMgr::LoadSettings() {
  const std::string value = kv::SettingsStore::Instance().GetProfileString("Settings", "EffectPluginsFolder", "");
  m_folder = SubfolderOf(value);
  if (m_folder.empty()) {
    // An empty setting is the normal case and takes the default silently; only a refused value is
    // logged.
    if (!value.empty()) WriteLog("EffectPluginsFolder \"%s\" liegt nicht im Programmordner\n", value.c_str());
    m_folder = kDefaultFolder;
  }
  return true;
}

void CEffMgr::LoadPlugins(const std::filesystem::path& programFolder) {
  if (m_loaded) return;
  // Set before the work, so a later call does nothing, even with another folder or after plug-ins
  // failed to load.
  m_loaded = true;
  const std::filesystem::path folder = (programFolder.empty() ? kv::ProgramFolder() : programFolder) / m_folder;
  for (const auto& file : kv::PluginFiles(folder, ".epl")) {
    auto plug = std::make_unique<CPluginEff>(file);
    // The result is not needed: a plug-in that failed stays in the list without effects, so no
    // search ever picks it.
    plug->Load();
    m_plugins.push_back(std::move(plug));
  }
}

// Only the name is compared, so a clone from FindEffect leads back to a plug-in that offers it.
CPluginEff* CEffMgr::FindPluginForEffect(const CEffect& effect) const {
  for (const auto& plug : m_plugins)
    if (plug->HasEffect(effect)) return plug.get();
  return nullptr;
}

std::unique_ptr<CEffect> CEffMgr::FindEffect(const std::string& name) const {
  for (const auto& plug : m_plugins)
    if (auto effect = plug->FindEffect(name)) return effect;
  return nullptr;
}

// Null stands both for an effect that no plug-in offers and for a plug-in that failed or returned
// an unusable picture.
std::unique_ptr<CPictureInfo> CEffMgr::ApplyEffect(const CPictureInfo* source, const CEffect& effect) const {
  CPluginEff* plug = FindPluginForEffect(effect);
  return plug ? plug->ApplyEffect(source, effect) : nullptr;
}
