/*
 * Gives the plug-in entry points C linkage and default visibility, then compares each declared
 * function with its function type from the plug-in interface. A definition in a plug-in that
 * includes this header takes both properties from the declaration. A signature therefore changes
 * in two places, here and in the interface type; changing one alone stops the build.
 */
#pragma once
// Declarations of the exports, for the plug-ins themselves (the host binds by name and
// never includes this). Each declaration is checked against the signature the host
// expects, so a plug-in cannot export a name with another signature by mistake. A
// plug-in defines the operations it offers and leaves the others undefined.
#include <type_traits>

#include "plugins/PluginInterface.h"

// C linkage keeps parameter types out of the symbol name, so it can be looked up by its plain
// name; the attribute keeps it exported even in a build with hidden visibility.
#define KV_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

KV_PLUGIN_EXPORT bool LoadLibraries();
// A plug-in that answers through AppendExtensions adds to both lists in step, so lists that start
// at equal length keep matching indexes.
KV_PLUGIN_EXPORT void GetOpenExtensionsAvailable(kv::plugin::StringList& extensions,
                                                 kv::plugin::StringList& descriptions);
KV_PLUGIN_EXPORT void GetSaveExtensionsAvailable(kv::plugin::StringList& extensions,
                                                 kv::plugin::StringList& descriptions);
// A plug-in that returns through HandOver deletes the object in mask before storing a new one, so
// the slot must be null or own an object made with new.
KV_PLUGIN_EXPORT CPictureInfo* LoadFile(const std::string& path, int bitsPerPixel, CPictureInfo*& mask);
KV_PLUGIN_EXPORT CPictureInfo* LoadFileAs(const std::string& path, const std::string& format, int bitsPerPixel,
                                          CPictureInfo*& mask);
KV_PLUGIN_EXPORT CPictureInfo* LoadFromMemory(const kv::GlobalMemory* data, unsigned long size,
                                              const std::string& format, CPictureInfo*& mask);
KV_PLUGIN_EXPORT int SaveFile(const CPictureInfo* picture, const std::string& path, int bitsPerPixel, int quality);
KV_PLUGIN_EXPORT int SaveTransPicture(const CTransPicture* picture, const std::string& path, int bitsPerPixel,
                                      int quality);
// bitsPerPixel and qualityFactor are both int, so the type check below does not notice them in the
// wrong order.
KV_PLUGIN_EXPORT bool SaveFileInMemory(const CPictureInfo* picture, const std::string& format, int bitsPerPixel,
                                       int qualityFactor, kv::GlobalMemory& data, unsigned long& size);
KV_PLUGIN_EXPORT CPictureInfo* CreateThumbnailForFile(const std::string& path, const CSize& box,
                                                      unsigned long background, int fillBox, int smooth);
KV_PLUGIN_EXPORT void GetColorDepthsForExtension(kv::plugin::ColorDepthList& list, const std::string& extension);
KV_PLUGIN_EXPORT bool ExtensionHasQuality(const std::string& extension);
KV_PLUGIN_EXPORT int CountColorsUsed(const kv::GlobalMemory* data, unsigned long size, const std::string& format);
KV_PLUGIN_EXPORT int CountColorsUsedInFile(const std::string& path);
KV_PLUGIN_EXPORT int GetLastLoadError();
// Through this pointer the plug-in can only read the flag; being atomic, it may be changed by
// another thread meanwhile.
KV_PLUGIN_EXPORT void SetLoadCancelFlag(const std::atomic<bool>* flag);

namespace kv::plugin {
// decltype does not evaluate its operand, so these checks need no definition and an operation left
// out causes no link error here.
static_assert(std::is_same_v<decltype(&::LoadLibraries), LoadLibrariesFn>);
static_assert(std::is_same_v<decltype(&::GetOpenExtensionsAvailable), GetExtensionsAvailableFn>);
static_assert(std::is_same_v<decltype(&::GetSaveExtensionsAvailable), GetExtensionsAvailableFn>);
static_assert(std::is_same_v<decltype(&::LoadFile), LoadFileFn>);
static_assert(std::is_same_v<decltype(&::LoadFileAs), LoadFileAsFn>);
static_assert(std::is_same_v<decltype(&::LoadFromMemory), LoadFromMemoryFn>);
static_assert(std::is_same_v<decltype(&::SaveFile), SaveFileFn>);
static_assert(std::is_same_v<decltype(&::SaveTransPicture), SaveTransPictureFn>);
static_assert(std::is_same_v<decltype(&::SaveFileInMemory), SaveFileInMemoryFn>);
static_assert(std::is_same_v<decltype(&::CreateThumbnailForFile), CreateThumbnailForFileFn>);
static_assert(std::is_same_v<decltype(&::GetColorDepthsForExtension), GetColorDepthsForExtensionFn>);
static_assert(std::is_same_v<decltype(&::ExtensionHasQuality), ExtensionHasQualityFn>);
static_assert(std::is_same_v<decltype(&::CountColorsUsed), CountColorsUsedFn>);
static_assert(std::is_same_v<decltype(&::CountColorsUsedInFile), CountColorsUsedInFileFn>);
static_assert(std::is_same_v<decltype(&::GetLastLoadError), GetLastLoadErrorFn>);
static_assert(std::is_same_v<decltype(&::SetLoadCancelFlag), SetLoadCancelFlagFn>);
}  // namespace kv::plugin
