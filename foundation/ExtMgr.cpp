/*
 * Opens the image-format plug-ins as dynamic libraries and passes picture requests on to them.
 * CPluginExt wraps one library: Bind opens it, runs its start-up export and reads its format
 * lists, and later operations find their export by name and call it through plugin::Guarded.
 * CExtMgr owns the wrappers in file-name order, and that order decides which plug-in serves a
 * format that two of them list. LoadPlugins has to run before any request, because routing
 * searches the lists that Bind filled. Loads and thumbnails come back through Noted, which keeps
 * the too-large answer per thread for LastLoadTooLarge.
 */
#include "foundation/ExtMgr.h"

#include <algorithm>
#include <system_error>

#include "foundation/Log.h"
#include "foundation/TransPicture.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace plugin = kv::plugin;

CExtMgr* g_pExtMgr = nullptr;

namespace {

constexpr unsigned kIdsAllPictures = 355;
const kv::StringEntry kTexts[] = {{kIdsAllPictures, "Alle Grafiken"}};
const kv::StringRegistrar kRegistrar(kTexts);

// One flag per thread, so thumbnail threads loading at the same time cannot overwrite each other's
// answer. Noted writes it and LastLoadTooLarge reads it.
thread_local bool t_lastLoadTooLarge = false;

// Notes why a routed load gave what it gave, and hands its result on.
std::unique_ptr<CPictureInfo> Noted(CPluginExt* plug, std::unique_ptr<CPictureInfo> picture) {
  // The plug-in is asked only when a load gave null. A picture, or a null plug because no plug-in
  // lists the format, sets the flag to false, which also clears an earlier refusal on this thread.
  // The load has already run by now, since it is evaluated as an argument of Noted.
  t_lastLoadTooLarge = !picture && plug && plug->GetLastLoadError() == plugin::kLoadTooLarge;
  return picture;
}

// Compares exactly, so the caller lowers the extension first and the plug-in's list entries must
// be in lower case to match: "JPG" asked for is looked up as "jpg".
bool ListHas(const std::vector<std::string>& list, const std::string& lowerExtension) {
  return std::find(list.begin(), list.end(), lowerExtension) != list.end();
}

}  // namespace

// --- CPluginExt ---------------------------------------------------------------------------

CPluginExt::CPluginExt(std::filesystem::path path) : m_path(std::move(path)) {}

// Members are destroyed in reverse order of declaration. m_library is declared first and so goes
// last, which means the format lists the plug-in filled are freed while its code is still loaded.
// Keep it the first member.
CPluginExt::~CPluginExt() = default;

// Gives null both for a library that is not open and for a missing export, so callers need just
// one test. Type and name are chosen separately and a mismatched pair still compiles; each call
// must pair the Fn type with its own export name.
template <typename Fn>
Fn CPluginExt::Export(const char* name) {
  return m_library.IsOpen() ? m_library.Function<Fn>(name) : nullptr;
}

// The steps run in a fixed order: open, start-up export, reading list, writing list. Each failure
// returns at once and leaves the later lists empty, and routing goes by these lists, so a plug-in
// that failed early is never picked even though its library may still be open.
bool CPluginExt::Bind() {
  const std::string file = m_path.string();
  if (!m_library.Open(m_path)) {
    WriteLog("Plug-in %s nicht geladen: %s\n", file.c_str(), m_library.Error().c_str());
    return false;
  }
  auto loadLibraries = Export<plugin::LoadLibrariesFn>(plugin::kLoadLibraries);
  if (!loadLibraries) {
    WriteLog("Plug-in %s ohne %s, nicht benutzt\n", file.c_str(), plugin::kLoadLibraries);
    return false;
  }
  if (!plugin::Guarded(false, [&] { return loadLibraries(); })) {
    WriteLog("Plug-in %s: %s meldet Fehler, nicht benutzt\n", file.c_str(), plugin::kLoadLibraries);
    return false;
  }
  auto getOpen = Export<plugin::GetExtensionsAvailableFn>(plugin::kGetOpenExtensionsAvailable);
  if (!getOpen) {
    WriteLog("Plug-in %s ohne %s, nicht benutzt\n", file.c_str(), plugin::kGetOpenExtensionsAvailable);
    return false;
  }
  plugin::Guarded([&] { getOpen(m_openExtensions, m_openDescriptions); });
  auto getSave = Export<plugin::GetExtensionsAvailableFn>(plugin::kGetSaveExtensionsAvailable);
  if (!getSave) {
    WriteLog("Plug-in %s ohne %s, nur zum Lesen benutzt\n", file.c_str(), plugin::kGetSaveExtensionsAvailable);
    // The reading list is already filled here, so false does not mean useless: FindOpenPlugin
    // still finds this plug-in, while FindSavePlugin does not because the save list stayed empty.
    return false;
  }
  plugin::Guarded([&] { getSave(m_saveExtensions, m_saveDescriptions); });
  return true;
}

std::unique_ptr<CPictureInfo> CPluginExt::LoadFile(const std::string& path, std::unique_ptr<CPictureInfo>& mask,
                                                   int bitsPerPixel) {
  auto fn = Export<plugin::LoadFileFn>(plugin::kLoadFile);
  if (!fn) return nullptr;
  // Ownership of the mask leaves the unique_ptr for the length of the call, as the export works
  // with raw pointers. The reset below takes back whatever rawMask holds afterwards, also when no
  // picture came. The early return above comes before the release, so a missing export leaves the
  // caller's mask untouched.
  CPictureInfo* rawMask = mask.release();
  std::unique_ptr<CPictureInfo> picture(
      plugin::Guarded<CPictureInfo*>(nullptr, [&] { return fn(path, bitsPerPixel, rawMask); }));
  mask.reset(rawMask);
  return picture;
}

std::unique_ptr<CPictureInfo> CPluginExt::LoadFileAs(const std::string& path, const std::string& format,
                                                     std::unique_ptr<CPictureInfo>& mask, int bitsPerPixel) {
  // Differs from LoadFile in handing the plug-in an explicit format beside the path. The mask
  // changes hands in the same way.
  auto fn = Export<plugin::LoadFileAsFn>(plugin::kLoadFileAs);
  if (!fn) return nullptr;
  CPictureInfo* rawMask = mask.release();
  std::unique_ptr<CPictureInfo> picture(
      plugin::Guarded<CPictureInfo*>(nullptr, [&] { return fn(path, format, bitsPerPixel, rawMask); }));
  mask.reset(rawMask);
  return picture;
}

std::unique_ptr<CPictureInfo> CPluginExt::LoadFromMemory(const kv::GlobalMemory* data, unsigned long size,
                                                         const std::string& format,
                                                         std::unique_ptr<CPictureInfo>& mask) {
  auto fn = Export<plugin::LoadFromMemoryFn>(plugin::kLoadFromMemory);
  if (!fn) return nullptr;
  CPictureInfo* rawMask = mask.release();
  std::unique_ptr<CPictureInfo> picture(
      plugin::Guarded<CPictureInfo*>(nullptr, [&] { return fn(data, size, format, rawMask); }));
  mask.reset(rawMask);
  return picture;
}

int CPluginExt::SaveFile(const CPictureInfo* picture, const std::string& path, int bitsPerPixel, int quality) {
  // Tested separately because Export also gives null for a closed library. Without this line "not
  // loaded" (0) and "export missing" (-1) would both come out as -1.
  if (!IsLoaded()) return 0;
  auto fn = Export<plugin::SaveFileFn>(plugin::kSaveFile);
  if (!fn) return -1;
  return plugin::Guarded<int>(plugin::kSaveEncodeFailed, [&] { return fn(picture, path, bitsPerPixel, quality); });
}

int CPluginExt::SaveTransPicture(const CTransPicture* picture, const std::string& path, int bitsPerPixel,
                                 int quality) {
  if (!IsLoaded()) return 0;
  auto fn = Export<plugin::SaveTransPictureFn>(plugin::kSaveTransPicture);
  if (!fn) return -1;
  return plugin::Guarded<int>(plugin::kSaveEncodeFailed, [&] { return fn(picture, path, bitsPerPixel, quality); });
}

int CPluginExt::SaveFileInMemory(const CPictureInfo* picture, const std::string& format, int bitsPerPixel,
                                 int qualityFactor, kv::GlobalMemory& data, unsigned long& size) {
  auto fn = Export<plugin::SaveFileInMemoryFn>(plugin::kSaveFileInMemory);
  if (!fn) return -1;
  // This export answers with a bool, turned here into 1 or 0; -1 stays reserved for the missing
  // export. Callers must compare with 1, since -1 also counts as true.
  return plugin::Guarded(false, [&] { return fn(picture, format, bitsPerPixel, qualityFactor, data, size); }) ? 1 : 0;
}

std::unique_ptr<CPictureInfo> CPluginExt::CreateThumbnailForFile(const std::string& path, const CSize& size,
                                                                 COLORREF background, int fillBox, int smooth) {
  auto fn = Export<plugin::CreateThumbnailForFileFn>(plugin::kCreateThumbnailForFile);
  if (!fn) return nullptr;
  return std::unique_ptr<CPictureInfo>(
      plugin::Guarded<CPictureInfo*>(nullptr, [&] { return fn(path, size, background, fillBox, smooth); }));
}

int CPluginExt::GetLastLoadError() {
  auto fn = Export<plugin::GetLastLoadErrorFn>(plugin::kGetLastLoadError);
  // A missing export and a failed call both give kLoadFailed, so Noted does not take either for a
  // picture that is too large.
  return fn ? plugin::Guarded(int(plugin::kLoadFailed), [&] { return fn(); }) : plugin::kLoadFailed;
}

void CPluginExt::SetLoadCancelFlag(const std::atomic<bool>* flag) {
  if (auto fn = Export<plugin::SetLoadCancelFlagFn>(plugin::kSetLoadCancelFlag)) plugin::Guarded([&] { fn(flag); });
}

int CPluginExt::CountColorsUsed(const kv::GlobalMemory* data, unsigned long size, const std::string& format) {
  auto fn = Export<plugin::CountColorsUsedFn>(plugin::kCountColorsUsed);
  // Two different negatives: -1 is the fallback when the guarded call fails, 0 means the export
  // could not be found.
  return fn ? plugin::Guarded(-1, [&] { return fn(data, size, format); }) : 0;
}

int CPluginExt::CountColorsUsedInFile(const std::string& path) {
  auto fn = Export<plugin::CountColorsUsedInFileFn>(plugin::kCountColorsUsedInFile);
  return fn ? plugin::Guarded(-1, [&] { return fn(path); }) : 0;
}

void CPluginExt::GetColorDepthsForExtension(std::vector<CColorDepth>& list, const std::string& extension) {
  if (auto fn = Export<plugin::GetColorDepthsForExtensionFn>(plugin::kGetColorDepthsForExtension))
    plugin::Guarded([&] { fn(list, extension); });
}

bool CPluginExt::ExtensionHasQuality(const std::string& extension) {
  auto fn = Export<plugin::ExtensionHasQualityFn>(plugin::kExtensionHasQuality);
  return fn && plugin::Guarded(false, [&] { return fn(extension); });
}

// --- CExtMgr ------------------------------------------------------------------------------

CExtMgr::CExtMgr() { g_pExtMgr = this; }

CExtMgr::~CExtMgr() {
  // Cleared by hand so that the libraries unload while g_pExtMgr still points to this host; left
  // to the member destructors, this would happen after the pointer was reset.
  m_plugins.clear();
  // A host constructed later has put itself into g_pExtMgr, and deleting the older one must not
  // wipe that entry.
  if (g_pExtMgr == this) g_pExtMgr = nullptr;
}

namespace kv {

std::vector<std::filesystem::path> PluginFiles(const std::filesystem::path& folder, std::string_view extension) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // The error_code forms do not throw: a missing or unreadable folder sets ec, the loop does not
  // start and the result is empty.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    // The pattern matches the extension in any letter case, as the file search did.
    if (kv::EqualsNoCase(p.extension().string(), extension) && !it->is_directory(ec)) files.push_back(p);
  }
  // Directory iteration has no specified order. Sorting makes the plug-in order, and with it the
  // choice between two plug-ins for one format, the same on each run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace kv

void CExtMgr::LoadPlugins(const std::filesystem::path& programFolder) {
  if (m_loaded) return;
  // Set before the work, so a second call returns even if no plug-in was found the first time.
  m_loaded = true;
  const std::filesystem::path folder = (programFolder.empty() ? kv::ProgramFolder() : programFolder) / "plugins";
  for (const auto& file : kv::PluginFiles(folder, ".phl")) {
    auto plug = std::make_unique<CPluginExt>(file);
    // The result is ignored on purpose of the lists: a plug-in without save support also answers
    // false but must stay in m_plugins to serve reads.
    plug->Bind();
    m_plugins.push_back(std::move(plug));
  }
}

// Builds both parts in one pass. One plug-in listing "bmp" as "Bitmap" gives formats "Bitmap
// (*.bmp)|*.bmp|" and all "Alle Grafiken |; *.bmp"; after the closing bars the result is "Alle
// Grafiken |; *.bmp|Bitmap (*.bmp)|*.bmp||".
std::string CExtMgr::BuildFilter(bool open, bool allImages) const {
  std::string all = (open ? kv::LoadString(kIdsAllPictures) : std::string("Alle Grafiken")) + " |";
  std::string formats;
  for (const auto& plug : m_plugins) {
    if (!plug->IsLoaded()) continue;
    const auto& extensions = open ? plug->GetOpenExtensions() : plug->GetSaveExtensions();
    const auto& descriptions = open ? plug->GetOpenDescriptions() : plug->GetSaveDescriptions();
    // Extensions and descriptions pair up by index, and the shorter list sets the end: three
    // extensions with two descriptions give two entries.
    for (size_t i = 0; i < extensions.size() && i < descriptions.size(); ++i) {
      formats += kv::Format("%s (*.%s)|*.%s|", descriptions[i].c_str(), extensions[i].c_str(), extensions[i].c_str());
      if (allImages) all += "; *." + extensions[i];
    }
  }
  formats += "|";
  all += "|";
  return allImages ? all + formats : formats;
}

std::string CExtMgr::GetOpenFilter(bool allImages) const { return BuildFilter(true, allImages); }
std::string CExtMgr::GetSaveFilter(bool allImages) const { return BuildFilter(false, allImages); }

// Appends without clearing, here and in the three getters below. The entries follow plug-in order
// and a format listed by two plug-ins appears twice. Calling the extension and description getters
// on empty lists keeps them parallel only if each plug-in's own lists have equal length.
void CExtMgr::GetOpenExtensions(std::vector<std::string>& list) const {
  for (const auto& plug : m_plugins) list.insert(list.end(), plug->GetOpenExtensions().begin(), plug->GetOpenExtensions().end());
}
void CExtMgr::GetOpenDescriptions(std::vector<std::string>& list) const {
  for (const auto& plug : m_plugins)
    list.insert(list.end(), plug->GetOpenDescriptions().begin(), plug->GetOpenDescriptions().end());
}
void CExtMgr::GetSaveExtensions(std::vector<std::string>& list) const {
  for (const auto& plug : m_plugins) list.insert(list.end(), plug->GetSaveExtensions().begin(), plug->GetSaveExtensions().end());
}
void CExtMgr::GetSaveDescriptions(std::vector<std::string>& list) const {
  for (const auto& plug : m_plugins)
    list.insert(list.end(), plug->GetSaveDescriptions().begin(), plug->GetSaveDescriptions().end());
}

std::string CExtMgr::GetFirstOpenExtension() const {
  for (const auto& plug : m_plugins)
    if (!plug->GetOpenExtensions().empty()) return plug->GetOpenExtensions().front();
  return {};
}

std::string CExtMgr::GetFirstSaveExtension() const {
  for (const auto& plug : m_plugins)
    if (!plug->GetSaveExtensions().empty()) return plug->GetSaveExtensions().front();
  return {};
}

std::string CExtMgr::GetFileExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  // The dot is left out and the letter case kept: "photo.old.JPG" gives "JPG", and "photo." gives
  // an empty string.
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// The pointer returned belongs to m_plugins and is valid until the host is destroyed; callers must
// not delete it.
CPluginExt* CExtMgr::FindOpenPlugin(const std::string& extension) const {
  const std::string lower = kv::ToLower(extension);
  for (const auto& plug : m_plugins)
    if (ListHas(plug->GetOpenExtensions(), lower)) return plug.get();
  return nullptr;
}

CPluginExt* CExtMgr::FindSavePlugin(const std::string& extension) const {
  const std::string lower = kv::ToLower(extension);
  for (const auto& plug : m_plugins)
    if (ListHas(plug->GetSaveExtensions(), lower)) return plug.get();
  return nullptr;
}

bool CExtMgr::CanOpenExtension(const std::string& extension) const {
  for (const auto& plug : m_plugins)
    for (const auto& e : plug->GetOpenExtensions())
      if (kv::EqualsNoCase(e, extension)) return true;
  return false;
}

std::unique_ptr<CPictureInfo> CExtMgr::CreateThumbnail(const std::string& path, const CSize& size, COLORREF background,
                                                       int fillBox, int smooth, const std::atomic<bool>* cancel) const {
  CPluginExt* plug = FindOpenPlugin(GetFileExtension(path));
  if (!plug) return Noted(plug, nullptr);
  // The plug-in holds the caller's flag just for this one thumbnail. It is taken away again below,
  // before returning, so that a later load does not look at a flag that may no longer exist.
  if (cancel) plug->SetLoadCancelFlag(cancel);
  auto thumbnail = plug->CreateThumbnailForFile(path, size, background, fillBox, smooth);
  if (cancel) plug->SetLoadCancelFlag(nullptr);
  return Noted(plug, std::move(thumbnail));
}

// Ask on the thread that made the load and before its next one, which overwrites the answer.
bool CExtMgr::LastLoadTooLarge() { return t_lastLoadTooLarge; }

std::unique_ptr<CPictureInfo> CExtMgr::LoadFile(const std::string& path, std::unique_ptr<CPictureInfo>& mask,
                                                int bitsPerPixel) const {
  CPluginExt* plug = FindOpenPlugin(GetFileExtension(path));
  return Noted(plug, plug ? plug->LoadFile(path, mask, bitsPerPixel) : nullptr);
}

std::unique_ptr<CPictureInfo> CExtMgr::LoadFileAs(const std::string& path, const std::string& format,
                                                  std::unique_ptr<CPictureInfo>& mask, int bitsPerPixel) const {
  // Routed by the given format, not by the path: "scan.dat" with format "bmp" goes to the plug-in
  // that lists "bmp".
  CPluginExt* plug = FindOpenPlugin(format);
  return Noted(plug, plug ? plug->LoadFileAs(path, format, mask, bitsPerPixel) : nullptr);
}

std::unique_ptr<CPictureInfo> CExtMgr::LoadFromMemory(const kv::GlobalMemory* data, unsigned long size,
                                                      const std::string& format,
                                                      std::unique_ptr<CPictureInfo>& mask) const {
  CPluginExt* plug = FindOpenPlugin(format);
  return Noted(plug, plug ? plug->LoadFromMemory(data, size, format, mask) : nullptr);
}

int CExtMgr::CountColorsUsed(const kv::GlobalMemory* data, unsigned long size, const std::string& format) const {
  CPluginExt* plug = FindOpenPlugin(format);
  return plug ? plug->CountColorsUsed(data, size, format) : 0;
}

int CExtMgr::CountColorsUsedInFile(const std::string& path) const {
  CPluginExt* plug = FindOpenPlugin(GetFileExtension(path));
  return plug ? plug->CountColorsUsedInFile(path) : 0;
}

int CExtMgr::SaveFile(const CPictureInfo* picture, const std::string& path, int bitsPerPixel, int quality) const {
  // Tested before routing, so a null picture gives 0 even for an extension that no plug-in writes,
  // where a real picture would give -1.
  if (!picture) return 0;
  CPluginExt* plug = FindSavePlugin(GetFileExtension(path));
  return plug ? plug->SaveFile(picture, path, bitsPerPixel, quality) : -1;
}

int CExtMgr::SaveTransPicture(const CTransPicture* picture, const std::string& path, int bitsPerPixel,
                              int quality) const {
  if (!picture) return 0;
  CPluginExt* plug = FindSavePlugin(GetFileExtension(path));
  return plug ? plug->SaveTransPicture(picture, path, bitsPerPixel, quality) : -1;
}

int CExtMgr::SaveFileInMemory(const CPictureInfo* picture, const std::string& format, int bitsPerPixel,
                              int qualityFactor, kv::GlobalMemory& data, unsigned long& size) const {
  if (!picture) return 0;
  CPluginExt* plug = FindSavePlugin(format);
  // No plug-in for the format gives 0 here, unlike the -1 of SaveFile, while a plug-in lacking the
  // export still gives -1.
  return plug ? plug->SaveFileInMemory(picture, format, bitsPerPixel, qualityFactor, data, size) : 0;
}

void CExtMgr::GetColorDepthsForExtension(std::vector<CColorDepth>& list, const std::string& extension) const {
  // Asks the plug-in that writes the format, as ExtensionHasQuality does. With none found, the
  // list stays as the caller passed it.
  if (CPluginExt* plug = FindSavePlugin(extension)) plug->GetColorDepthsForExtension(list, extension);
}

bool CExtMgr::ExtensionHasQuality(const std::string& extension) const {
  CPluginExt* plug = FindSavePlugin(extension);
  return plug && plug->ExtensionHasQuality(extension);
}
