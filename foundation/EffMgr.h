#pragma once
// The effect host: loads the effect plug-ins ("*.epl") of the program's effect plug-in
// folder at start-up, finds effects by name (letter case does not matter; the first
// plug-in in list order wins) and applies an effect to a picture through the plug-in that
// offers it. One instance, made by the application at start-up.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Effect.h"
#include "foundation/EffectPluginInterface.h"
#include "platform/DynamicLibrary.h"

class CPictureInfo;

// One effect plug-in library with the effects it offers (they belong to the plug-in).
class CPluginEff {
 public:
  explicit CPluginEff(std::filesystem::path path);
  ~CPluginEff();  // unloads the library; the effects are the plug-in's
  CPluginEff(const CPluginEff&) = delete;
  CPluginEff& operator=(const CPluginEff&) = delete;

  // Loads the library and asks for its effects. False when it does not load, when
  // LoadLibraries is missing or answers false, or GetEffectsAvailable is missing.
  bool Load();

  const std::filesystem::path& GetPath() const { return m_path; }
  int GetVersion() const { return m_nVersion; }
  const kv::plugin::EffectList& GetEffects() const { return m_effects; }
  // An effect of this plug-in has the effect's name (any letter case).
  bool HasEffect(const CEffect& effect) const;
  // A clone of the first effect of that name (any letter case); null when there is none.
  std::unique_ptr<CEffect> FindEffect(const std::string& name) const;
  // The plug-in's result, checked; null without the library or its export, or when the
  // plug-in gives nothing usable.
  std::unique_ptr<CPictureInfo> ApplyEffect(const CPictureInfo* source, const CEffect& effect);

 private:
  const CEffect* Find(const std::string& name) const;

  kv::DynamicLibrary m_library;
  std::filesystem::path m_path;
  kv::plugin::EffectList m_effects;
  int m_nVersion = 1;
};

class CEffMgr {
 public:
  // Registers the single instance.
  CEffMgr();
  ~CEffMgr();
  CEffMgr(const CEffMgr&) = delete;
  CEffMgr& operator=(const CEffMgr&) = delete;

  // The running program's instance; null before it is made and after it is deleted.
  static CEffMgr* Instance();

  // Reads the folder from the setting "EffectPluginsFolder" (section "Settings"): a
  // subfolder of the program folder, written with or without a leading backslash. Empty,
  // absolute or leading out of the program folder (".."), it is "plugins".
  bool LoadSettings();
  const std::filesystem::path& GetFolder() const { return m_folder; }
  // Loads every "*.epl" of the folder (any letter case), in file-name order. A plug-in that
  // fails to load stays in the list and offers nothing. Runs once.
  void LoadPlugins(const std::filesystem::path& programFolder = {});

  const std::vector<std::unique_ptr<CPluginEff>>& GetPlugins() const { return m_plugins; }
  // The first plug-in that offers an effect of the effect's name; null when none does.
  CPluginEff* FindPluginForEffect(const CEffect& effect) const;
  // A new clone of the first offered effect of that name; null when none is offered.
  std::unique_ptr<CEffect> FindEffect(const std::string& name) const;
  // The source with the effect applied, a new picture; null when no plug-in offers the
  // effect or it could not be applied. The source is never changed.
  std::unique_ptr<CPictureInfo> ApplyEffect(const CPictureInfo* source, const CEffect& effect) const;

 private:
  std::vector<std::unique_ptr<CPluginEff>> m_plugins;
  std::filesystem::path m_folder = "plugins";
  bool m_loaded = false;
};
