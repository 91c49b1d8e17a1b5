#pragma once
// The plug-in host: every picture file of the program is loaded, saved and thumbnailed
// through it. At start-up it loads the image-format plug-ins ("plugins/*.phl" beside the
// program) and afterwards routes each request by file extension (letter case does not
// matter) to the first plug-in that lists it. It also builds the filters of the open and
// save dialogs from the plug-ins' format lists.
//
// The plug-in list is complete before any worker thread starts and read-only afterwards,
// so CreateThumbnail may be called from thumbnail threads without a lock.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/PictureInfo.h"
#include "platform/DynamicLibrary.h"
#include "platform/GdiTypes.h"
#include "platform/GlobalMemory.h"
#include "plugins/PluginInterface.h"

class CTransPicture;

// One plug-in library. Every operation looks its export up afresh; a library that did not
// load or lacks the export gives the defaults noted at each operation.
class CPluginExt {
 public:
  explicit CPluginExt(std::filesystem::path path);
  ~CPluginExt();  // unloads the library
  CPluginExt(const CPluginExt&) = delete;
  CPluginExt& operator=(const CPluginExt&) = delete;

  // Loads the library, calls LoadLibraries and fills the format lists. False when the
  // library does not load, LoadLibraries is missing or answers false, or a list export is
  // missing (a plug-in whose reading list came keeps serving reads).
  bool Bind();

  bool IsLoaded() const { return m_library.IsOpen(); }
  const std::filesystem::path& GetPath() const { return m_path; }
  const std::vector<std::string>& GetOpenExtensions() const { return m_openExtensions; }
  const std::vector<std::string>& GetOpenDescriptions() const { return m_openDescriptions; }
  const std::vector<std::string>& GetSaveExtensions() const { return m_saveExtensions; }
  const std::vector<std::string>& GetSaveDescriptions() const { return m_saveDescriptions; }

  // Null when not loaded or the export is missing.
  std::unique_ptr<CPictureInfo> LoadFile(const std::string& path, std::unique_ptr<CPictureInfo>& mask,
                                         int bitsPerPixel);
  std::unique_ptr<CPictureInfo> LoadFileAs(const std::string& path, const std::string& format,
                                           std::unique_ptr<CPictureInfo>& mask, int bitsPerPixel);
  std::unique_ptr<CPictureInfo> LoadFromMemory(const kv::GlobalMemory* data, unsigned long size,
                                               const std::string& format, std::unique_ptr<CPictureInfo>& mask);
  // 0 when not loaded, -1 when the export is missing.
  int SaveFile(const CPictureInfo* picture, const std::string& path, int bitsPerPixel, int quality);
  int SaveTransPicture(const CTransPicture* picture, const std::string& path, int bitsPerPixel, int quality);
  // 1 on success; -1 when not loaded or the export is missing.
  int SaveFileInMemory(const CPictureInfo* picture, const std::string& format, int bitsPerPixel, int qualityFactor,
                       kv::GlobalMemory& data, unsigned long& size);
  std::unique_ptr<CPictureInfo> CreateThumbnailForFile(const std::string& path, const CSize& size,
                                                       COLORREF background, int fillBox, int smooth);
  // 0 when not loaded or the export is missing.
  int CountColorsUsed(const kv::GlobalMemory* data, unsigned long size, const std::string& format);
  int CountColorsUsedInFile(const std::string& path);
  void GetColorDepthsForExtension(std::vector<CColorDepth>& list, const std::string& extension);
  bool ExtensionHasQuality(const std::string& extension);
  // Why the plug-in's last load on this thread gave null; kLoadFailed when it cannot say.
  int GetLastLoadError();
  // Hands the plug-in the flag that stops this thread's loads (null: none); nothing when
  // the plug-in cannot be stopped.
  void SetLoadCancelFlag(const std::atomic<bool>* flag);

 private:
  template <typename Fn>
  Fn Export(const char* name);

  kv::DynamicLibrary m_library;
  std::filesystem::path m_path;
  std::vector<std::string> m_openExtensions;
  std::vector<std::string> m_openDescriptions;
  std::vector<std::string> m_saveExtensions;
  std::vector<std::string> m_saveDescriptions;
};

class CExtMgr {
 public:
  // Registers itself as g_pExtMgr.
  CExtMgr();
  // Deletes every plug-in, which unloads its library.
  ~CExtMgr();
  CExtMgr(const CExtMgr&) = delete;
  CExtMgr& operator=(const CExtMgr&) = delete;

  // Loads and binds every "plugins/*.phl" of the program folder (empty: the running
  // program's), in file-name order. Runs once; later calls do nothing. A plug-in whose
  // binding fails stays in the list but serves nothing it did not list; each failure is
  // written to the diagnostic log.
  void LoadPlugins(const std::filesystem::path& programFolder = {});

  // File-dialog filters: "description (*.ext)|*.ext|" per format, then "|"; with the
  // all-images entry in front ("Alle Grafiken |; *.bmp; *.jpg|").
  std::string GetOpenFilter(bool allImages) const;
  std::string GetSaveFilter(bool allImages) const;

  void GetOpenExtensions(std::vector<std::string>& list) const;
  void GetOpenDescriptions(std::vector<std::string>& list) const;
  void GetSaveExtensions(std::vector<std::string>& list) const;
  void GetSaveDescriptions(std::vector<std::string>& list) const;
  std::string GetFirstOpenExtension() const;
  std::string GetFirstSaveExtension() const;
  // The text after the last '.', empty when there is none.
  static std::string GetFileExtension(const std::string& path);

  // Routed by the path's extension or the given format; null, -1, 0 or false when no
  // plug-in serves it (as noted).
  // `cancel`, when given, stops the thumbnail being made once it is raised.
  std::unique_ptr<CPictureInfo> CreateThumbnail(const std::string& path, const CSize& size, COLORREF background,
                                                int fillBox, int smooth,
                                                const std::atomic<bool>* cancel = nullptr) const;
  std::unique_ptr<CPictureInfo> LoadFile(const std::string& path, std::unique_ptr<CPictureInfo>& mask,
                                         int bitsPerPixel = 0) const;
  std::unique_ptr<CPictureInfo> LoadFileAs(const std::string& path, const std::string& format,
                                           std::unique_ptr<CPictureInfo>& mask, int bitsPerPixel = 0) const;
  std::unique_ptr<CPictureInfo> LoadFromMemory(const kv::GlobalMemory* data, unsigned long size,
                                               const std::string& format, std::unique_ptr<CPictureInfo>& mask) const;
  int CountColorsUsed(const kv::GlobalMemory* data, unsigned long size, const std::string& format) const;  // 0
  int CountColorsUsedInFile(const std::string& path) const;                                              // 0
  // 1 written; 0 for a null picture (asked of no plug-in); -1 when no plug-in writes it.
  int SaveFile(const CPictureInfo* picture, const std::string& path, int bitsPerPixel, int quality) const;
  int SaveTransPicture(const CTransPicture* picture, const std::string& path, int bitsPerPixel, int quality) const;
  // Exactly 1 is success; 0 for a null picture or when no plug-in writes the format.
  int SaveFileInMemory(const CPictureInfo* picture, const std::string& format, int bitsPerPixel, int qualityFactor,
                       kv::GlobalMemory& data, unsigned long& size) const;
  void GetColorDepthsForExtension(std::vector<CColorDepth>& list, const std::string& extension) const;
  bool ExtensionHasQuality(const std::string& extension) const;
  // Whether the last load or thumbnail this thread asked of the host (LoadFile,
  // LoadFileAs, LoadFromMemory, CreateThumbnail) gave nothing because the picture is too
  // large to open; false after one that gave a picture or failed for another reason.
  static bool LastLoadTooLarge();
  bool CanOpenExtension(const std::string& extension) const;
  CPluginExt* FindOpenPlugin(const std::string& extension) const;
  CPluginExt* FindSavePlugin(const std::string& extension) const;

  const std::vector<std::unique_ptr<CPluginExt>>& GetPlugins() const { return m_plugins; }

 private:
  std::string BuildFilter(bool open, bool allImages) const;

  std::vector<std::unique_ptr<CPluginExt>> m_plugins;
  bool m_loaded = false;
};

// What the user is told of a picture refused for its size (CExtMgr::LastLoadTooLarge).
inline constexpr char kPictureTooLargeToOpen[] = "Das Bild ist zu groß, um es zu öffnen.";

// The host of the running program; null before it is created and after it is deleted.
extern CExtMgr* g_pExtMgr;

namespace kv {
// The files of the folder with that extension (".phl", any letter case), in name order.
std::vector<std::filesystem::path> PluginFiles(const std::filesystem::path& folder, std::string_view extension);
}  // namespace kv
