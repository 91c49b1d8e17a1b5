#pragma once
// What product categories and project types need of the object manager: its resource
// types and their albums, the authoring mode, the data path and the preview box of the
// template screens. A project type loaded by an object manager keeps that manager's
// services, and its categories and their projects ask those. The newest manager alive is
// installed here as the program's, for everything without a type; without a manager the
// built-in answers hold: the standard resource types known by id only (no type objects,
// no albums), the authoring mode and data path from the settings.
//
// Paths inside product data files are written in the old form ("\\Karten\\Category.dat",
// relative to the data folder); the helpers below turn them into files of the data
// overlay: reads find the user's copy first and the installed one second, writes always
// go to the user's data folder.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CKVAlbum;
class CPrjType;
class CResType;

namespace kv {

class AlbumItemSource;
class ProjectCategory;
class SideResources;
class StencilItemSource;

class ProductServices {
 public:
  virtual ~ProductServices() = default;
  // Ids of the resource types the manager knows, in its order.
  virtual std::vector<int> GetResTypeIds() const;
  // The resource type of that id, or null.
  virtual CResType* FindResType(int id) const { return nullptr; }
  // The type's albums in their order.
  virtual void GetAlbumList(CResType& type, std::vector<CKVAlbum*>& albums) const {}
  // The type's album with that title (compared without regard to case), or null.
  virtual CKVAlbum* FindAlbumByTitle(CResType& type, const std::string& title) const { return nullptr; }
  // The type's albums the user made.
  virtual void GetUserAlbums(CResType& type, std::vector<CKVAlbum*>& albums) const {}
  // Template authoring is on while the setting "ST" is not empty.
  virtual bool IsAuthoringMode() const;
  // The data folder relative to the program folder, in data-file form (setting "DataPath").
  virtual std::string GetDataPath() const;
  // The installed project type of that id, or null (none are known without the album system).
  virtual CPrjType* FindPrjType(int id) const { return nullptr; }
  // The box category previews are fitted into, in pixels: the application's preview size
  // (settings "preview_width" and "preview_height", 250 by 250 when not set).
  virtual CSize GetPreviewBoxSize() const;
  // Through these the sides, page objects and stencils of projects of the manager's
  // categories reach its album items; null for the ones the program installed.
  virtual SideResources* GetSideResources() const { return nullptr; }
  virtual AlbumItemSource* GetAlbumItemSource() const { return nullptr; }
  virtual StencilItemSource* GetStencilItemSource() const { return nullptr; }
};

// Null puts the built-in answers back.
void SetProductServices(ProductServices* services);
ProductServices& GetProductServices();

// What a project asks: the services of its category's project type (see
// CPrjType::GetServices), the program's without category or type.
const ProductServices& ServicesOf(const ProjectCategory* category);
// The item services of a project of the category: its manager's, else the program's
// installed ones (null when there are none).
SideResources* SideResourcesOf(const ProjectCategory* category);
AlbumItemSource* AlbumItemSourceOf(const ProjectCategory* category);
StencilItemSource* StencilItemSourceOf(const ProjectCategory* category);

// The folder of a project type's data in data-file form: the data path followed by the
// type's data path. Empty for no type.
std::string GetPrjTypeFolder(const CPrjType* type);

// A data-file path made relative to the data folder: separators made native, leading
// separators dropped. Empty when the path would leave the data folder ("..").
std::filesystem::path DataFileRelative(const std::string& dataPath);
// The file to read for a data-file path (the user's copy first); empty when the path is
// empty or leaves the data folder.
std::filesystem::path DataFileForReading(const std::string& dataPath);
// Where a data-file path is written (below the user's data folder, folders created);
// empty when the path is empty or leaves the data folder.
std::filesystem::path DataFileForWriting(const std::string& dataPath);
// Where a file that was read from `path` is written: the user's copy of a file of the
// installed data, the file itself anywhere else.
std::filesystem::path WritableCopyOf(const std::filesystem::path& path);
// The file that holds what `path` stands for: the path itself when it exists; for a user's
// copy that does not exist (yet), the installed file it would copy.
std::filesystem::path ExistingCopyOf(const std::filesystem::path& path);

}  // namespace kv
