/*
 * Answers what categories, project types and projects ask of the album system, and turns the paths
 * written in product data files into files of the data overlay. One global pointer selects the
 * object that answers for the program; lookups by category start from the services of its project
 * type and drop to the program's. The path helpers build on each other: DataFileRelative vets the
 * text before a reading or writing folder is put in front, and StartWritableCopy takes its target
 * from WritableCopyOf.
 */
#include "document/ProductServices.h"

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SideResources.h"
#include "document/WritableCopy.h"
#include "editor/StencilItem.h"
#include "pageobjects/AlbumItems.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

ProductServices& BuiltIn() {
  static ProductServices services;
  return services;
}

// Not owned, and null means the built-in answers. Whoever installs an object must call
// SetProductServices again before destroying it, or the next query reaches a dead object.
ProductServices* g_services = nullptr;

// True when `path` lies below `folder` (both taken as written, without following links).
bool IsBelow(const fs::path& path, const fs::path& folder, fs::path& relative) {
  // With the folder /u/data, the path /u/data/a/b.dat gives a/b.dat and counts as below; /u/x.dat
  // gives ../x.dat and the folder itself gives a dot, and both are refused.
  if (folder.empty()) return false;
  relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

std::vector<int> ProductServices::GetResTypeIds() const {
  // The order in which the object manager loads them: photos, cliparts, outlines,
  // backgrounds, design-paper backgrounds, page frames, mats, stencils, user data,
  // text modules, fonts, layouts.
  return {0, 3, 8, 6, 11, 7, 2, 1, 9, 12, 13, 15};
}

bool ProductServices::IsAuthoringMode() const {
  return !SettingsStore::Instance().GetProfileString("Settings", "ST").empty();
}

std::string ProductServices::GetDataPath() const {
  return SettingsStore::Instance().GetProfileString("Settings", "DataPath");
}

CSize ProductServices::GetPreviewBoxSize() const {
  SettingsStore& settings = SettingsStore::Instance();
  return CSize(settings.GetProfileInt("Settings", "preview_width", 250),
               settings.GetProfileInt("Settings", "preview_height", 250));
}

void SetProductServices(ProductServices* services) { g_services = services; }

ProductServices& GetProductServices() { return g_services ? *g_services : BuiltIn(); }

const ProductServices& ServicesOf(const ProjectCategory* category) {
  const auto* own = dynamic_cast<const CKVCategory*>(category);
  return own ? own->GetServices() : GetProductServices();
}

SideResources* SideResourcesOf(const ProjectCategory* category) {
  SideResources* own = ServicesOf(category).GetSideResources();
  return own ? own : GetSideResources();
}

AlbumItemSource* AlbumItemSourceOf(const ProjectCategory* category) {
  AlbumItemSource* own = ServicesOf(category).GetAlbumItemSource();
  return own ? own : GetAlbumItemSource();
}

StencilItemSource* StencilItemSourceOf(const ProjectCategory* category) {
  StencilItemSource* own = ServicesOf(category).GetStencilItemSource();
  return own ? own : GetStencilItemSource();
}

std::string GetPrjTypeFolder(const CPrjType* type) {
  if (!type) return {};
  return type->GetServices().GetDataPath() + type->GetDataPath();
}

fs::path DataFileRelative(const std::string& dataPath) {
  std::string text = dataPath;
  for (char& c : text)
    if (c == '\\') c = '/';
  size_t start = text.find_first_not_of('/');
  if (start == std::string::npos) return {};
  // Normalising first moves a climb to the front: a/../../b becomes ../b, so testing the first
  // component is enough. The leading separators had to go because joining a rooted path to a
  // folder would discard the folder.
  const fs::path relative = fs::path(text.substr(start)).lexically_normal();
  if (relative.empty() || relative.has_root_path() || *relative.begin() == "..") return {};
  return relative;
}

fs::path DataFileForReading(const std::string& dataPath) {
  const fs::path relative = DataFileRelative(dataPath);
  return relative.empty() ? fs::path() : DataPathForReading(relative);
}

fs::path DataFileForWriting(const std::string& dataPath) {
  const fs::path relative = DataFileRelative(dataPath);
  return relative.empty() ? fs::path() : DataPathForWriting(relative);
}

fs::path WritableCopyOf(const fs::path& path) {
  fs::path relative;
  if (IsBelow(path, UserDataFolder(), relative)) return path;
  if (IsBelow(path, InstalledDataFolder(), relative)) return DataPathForWriting(relative);
  return path;
}

fs::path ExistingCopyOf(const fs::path& path) {
  std::error_code ec;
  fs::path relative;
  if (!fs::exists(path, ec) && IsBelow(path, UserDataFolder(), relative)) return InstalledDataFolder() / relative;
  return path;
}

// Leaves an existing user's copy as it is, so earlier changes survive; otherwise the whole
// installed file is copied. An empty result means that no copy could be made, so there is nothing
// to write to.
fs::path StartWritableCopy(const fs::path& path) {
  const fs::path target = WritableCopyOf(path);
  std::error_code ec;
  if (target.empty() || target == path || fs::exists(target, ec)) return target;
  std::string bytes;
  fs::create_directories(target.parent_path(), ec);
  if (!ReadWholeFile(path, bytes) || !WriteFileAtomically(target, bytes)) return {};
  return target;
}

}  // namespace kv
