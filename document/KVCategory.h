#pragma once
// A product category: one printable product of a project type. It fixes the sheet size,
// the sheets of paper ("units") every project of it consists of, whether they are
// printed on both sides, the product's outline, shape, preview and information files,
// the template albums, the user's own-templates album and which resource albums may be
// used with it. It is one element "category" of its type's category file.
//
// Paths are kept as the category file writes them ("\\cd_contour.wmf", relative to the
// type folder); the full paths are the files of the data overlay they resolve to.
#include <memory>
#include <string>
#include <vector>

#include "document/ProjectCategory.h"
#include "document/ShapeMetafile.h"
#include "document/TemplateAlbum.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"

class CDC;
class CKVAlbum;
class CMetafile;
class CPictureInfo;
class CPrjType;
class CResType;
class CRgn;
class CTransPicture;
class CXmlProject;
namespace kv {
class ProductServices;
}

// Text 369: the name of every category's own-templates album.
constexpr unsigned IDS_OWN_TEMPLATES = 369;

class CKVCategory : public CObject, public kv::ProjectCategory {
  DECLARE_DYNCREATE(CKVCategory)

 public:
  // One sheet of paper of the category's projects. Only the id, name and verso flag are
  // used; the paths and size are kept as read and never written.
  class CUnit {
   public:
    virtual ~CUnit() = default;
    virtual void ReadXml(const XmlElement& element);
    // "SHEET" with "id" and "name".
    virtual XmlElement WriteXml(const XmlDocument& doc) const;

    int GetId() const { return m_nId; }
    void SetId(int id) { m_nId = id; }
    std::string GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool IsVerso() const { return m_bVerso; }
    void SetVerso(bool verso) { m_bVerso = verso; }
    CSize GetSize() const { return m_size; }
    std::string GetShapeFilePath() const { return m_shapeFilePath; }
    std::string GetContourFilePath() const { return m_contourFilePath; }
    void CopyFrom(const CUnit& other) { *this = other; }

   private:
    std::string m_shapeFilePath;
    std::string m_contourFilePath;
    int m_nId = 0;
    std::string m_name;
    CSize m_size;
    bool m_bVerso = false;
  };

  // Which albums of one resource type the category may use.
  struct ResourceEntry {
    // 0 every album of the type, 1 the type is not used, 2 only the albums listed by title.
    int usedType = 0;
    int resTypeId = 0;
    std::vector<std::string> titles;
  };

  using AlbumList = std::vector<std::unique_ptr<kv::TemplateAlbum>>;

  CKVCategory();
  explicit CKVCategory(const std::string& name);
  ~CKVCategory() override;
  CKVCategory(const CKVCategory&) = delete;
  CKVCategory& operator=(const CKVCategory&) = delete;

  // ---- kind-specific -------------------------------------------------------------------
  // A project of this category without user: one sheet of paper per unit, two sides each
  // when the category is two-sided.
  virtual std::unique_ptr<CXmlProject> CreateProject();
  // An empty project of the class this category's projects use, to be loaded.
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override;
  virtual void ReadProperties(const XmlElement& element);
  // "PROPERTIES" with the resource usage; null when it cannot be created.
  virtual XmlElement WriteProperties(const XmlDocument& doc) const;
  virtual XmlElement WriteXml(const XmlDocument& doc) const;
  // The own-templates album's element with the category's "id"; null without album.
  virtual XmlElement WriteOwnTemplatesXml(const XmlDocument& doc) const;
  // Read once, on a freshly constructed category whose project type is set.
  virtual void ReadXml(const XmlElement& element);
  virtual void ReadOwnTemplatesXml(const XmlElement& element);
  // A plain category with the same data and album headers; no units, fresh resource
  // usage, an empty own-templates album.
  virtual std::unique_ptr<CKVCategory> Clone() const;
  // Version, name, size and the relative paths.
  void Serialize(CArchive& ar) override;

  // ---- fields ----------------------------------------------------------------------------
  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  std::string GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  std::string GetVersion() const { return m_version; }
  void SetVersion(const std::string& version) { m_version = version; }
  // Every unit has the category's size (tenths of a millimetre).
  CSize GetSize(int unitId = -1) const override { return m_size; }
  void SetSize(const CSize& size) { m_size = size; }
  std::string GetPrintFilePath() const { return m_printFilePath; }
  void SetPrintFilePath(const std::string& path) { m_printFilePath = path; }
  std::string GetOverlayFilePath() const { return m_overlayFilePath; }
  std::string GetOverlayFullPath() const { return m_overlayFullPath; }
  void SetOverlayFilePath(const std::string& path) { m_overlayFilePath = path; }
  // The unit arguments are ignored: every unit shares the category's files.
  std::string GetContourFilePath(int unitId = -1) const { return m_contourFilePath; }
  std::string GetContourFullPath(int unitId = -1) const override { return m_contourFullPath; }
  void SetContourFilePath(const std::string& path) { m_contourFilePath = path; }
  std::string GetShapeFilePath(int unitId = -1) const { return m_shapeFilePath; }
  std::string GetShapeFullPath(int unitId = -1) const { return m_shapeFullPath; }
  void SetShapeFilePath(const std::string& path) { m_shapeFilePath = path; }
  std::string GetPreviewFilePath(int unitId = -1) const { return m_previewFilePath; }
  std::string GetPreviewFullPath(int unitId = -1) const { return m_previewFullPath; }
  void SetPreviewFilePath(const std::string& path) { m_previewFilePath = path; }
  std::string GetInfoFilePath(int unitId = -1) const { return m_infoFilePath; }
  std::string GetInfoFullPath(int unitId = -1) const { return m_infoFullPath; }
  void SetInfoFilePath(const std::string& path) { m_infoFilePath = path; }
  std::string GetPreviewExtension() const override { return m_previewExtension; }
  CPrjType* GetPrjType() const { return m_pPrjType; }
  // The resource entries follow the resource types the type's manager knows; entries read
  // already are kept.
  void SetPrjType(CPrjType* type);
  // Those of the project type (see CPrjType::GetServices), the program's without one.
  const kv::ProductServices& GetServices() const;
  // The preview size in pixels: the category's proportions fitted into the preview box.
  CSize GetPreviewSize() const override;
  // Forms the full paths from the type folder; nothing without a project type.
  void ResolvePaths();

  // ---- pictures ----------------------------------------------------------------------------
  // The shape, overlay and preview pictures, once the paths are resolved. Each is tried;
  // true when all three loaded. A file that is missing or damaged leaves its picture
  // absent (the preview picture empty); nothing is shown to the user.
  bool LoadFiles();
  // True when the shape file was loaded. A category without shape path has no shape.
  bool LoadShape();
  // True without overlay path, when the overlay is loaded already, or when it loads now
  // (24 bits per pixel; a transparency mask of the file is not kept).
  bool LoadOverlayPicture();
  // True without preview path, when the preview is loaded already, or when it loads now
  // with its mask (a file without transparency gets an all-opaque mask).
  bool LoadPreviewPicture();
  // True without contour path, when the contour is loaded already, or when it loads now.
  // Drawing loads it on first use.
  bool LoadContour();
  bool IsContourLoaded() const;
  // Plays the contour into `rect` (loading it first when needed); with `mirror` the
  // picture is mirrored left to right within the same rectangle. The unit id is ignored:
  // every unit shares the category's contour. Nothing is drawn without a loaded contour.
  void DrawContour(CDC* dc, int unitId, const CRect& rect, bool mirror);
  CMetafile* GetContour() const { return m_pContour.get(); }
  bool HasShape() const { return m_pShape != nullptr; }
  CShapeMetafile* GetShape() const { return m_pShape.get(); }
  // The shape's cached region of exactly that pixel size exists; false without shape.
  bool HasShapeRegion(const CSize& sizePx) const;
  // Lets the shape build and keep the region of its `color` area (white for every caller)
  // at that pixel size. False without shape: drawing then stays unclipped.
  bool BuildShapeRegion(const CSize& sizePx, COLORREF color);
  // May be null, or an empty picture when its file did not load.
  CPictureInfo* GetOverlayPicture() const { return m_pOverlayPicture.get(); }
  // Never null; empty (not IsValid) when the category has no preview or it did not load.
  CTransPicture* GetPreviewPicture() const { return m_pPreviewPicture.get(); }

  // ---- units ------------------------------------------------------------------------------
  int GetUnitCount() const { return int(m_units.size()); }
  CUnit* GetUnit(int index);
  const CUnit* GetUnit(int index) const;
  CUnit* FindUnitById(int id);
  std::vector<int> GetUnitIds() const override;
  int GetCurrentUnitId() const { return m_nCurrentUnitId; }
  void SetCurrentUnitId(int id) { m_nCurrentUnitId = id; }
  CUnit* GetCurrentUnit();
  int GetCurrentUnitIndex() const;
  void SetCurrentUnitByIndex(int index);
  int GetMaxUnitId() const;
  void AddUnit(const CUnit& unit);
  // The first unit's flag; false for a category without units (a clone before its
  // units are added).
  bool IsVerso() const override;
  void SetVerso(bool verso);

  // ---- resource usage -----------------------------------------------------------------------
  ResourceEntry* FindResourceEntry(int resTypeId);
  const ResourceEntry* FindResourceEntry(int resTypeId) const;
  const std::vector<ResourceEntry>& GetResourceEntries() const { return m_resources; }
  int GetUsedType(int resTypeId) const;
  bool SetUsedType(int resTypeId, int usedType);
  bool AddUsedAlbum(int resTypeId, const std::string& title);
  bool RemoveUsedAlbum(int resTypeId, const std::string& title);
  // The resource types of the entries whose used type is not 1, in entry order.
  void GetUsedResTypes(std::vector<CResType*>& types) const;
  // The types filled when the category was read.
  const std::vector<CResType*>& GetReadResTypes() const { return m_usedResTypes; }
  void GetUsedAlbums(int resTypeId, std::vector<CKVAlbum*>& albums) const;

  // ---- template albums ------------------------------------------------------------------------
  const AlbumList& GetAlbumList() const { return m_albums; }
  kv::TemplateAlbum* FindAlbumByName(const std::string& name) const;
  bool HasAlbum(const std::string& name) const { return FindAlbumByName(name) != nullptr; }
  kv::TemplateAlbum* FindAlbumContainingTemplate(const std::string& path) const;
  bool IsAlbumNameFree(const std::string& name) const { return !HasAlbum(name); }
  std::string MakeUniqueAlbumName(const std::string& name) const;
  // Appends the album and becomes its owner. With `save`, the result is that of writing
  // the category file (true when the category is in neither of its type's lists).
  bool AddAlbum(std::unique_ptr<kv::TemplateAlbum> album, bool save);
  bool AddAlbumByName(const std::string& name, bool save);
  // Without `save` the result is false even though the album was removed.
  bool RemoveAlbum(kv::TemplateAlbum* album, bool deleteFiles, bool save);
  // Takes the first album of that name out of the list and hands it over; no save.
  std::unique_ptr<kv::TemplateAlbum> RemoveAlbumByName(const std::string& name);
  bool RenameAlbum(kv::TemplateAlbum* album, const std::string& name, bool save);
  void RenameAlbumByName(const std::string& oldName, const std::string& newName);
  // Key 1 sorts by name; every key writes the category file.
  void SortAlbums(int key, bool ascending);
  // A successful move answers the result of writing the category file.
  bool MoveAlbumToTop(kv::TemplateAlbum* album);
  bool MoveAlbumUp(kv::TemplateAlbum* album);
  bool MoveAlbumDown(kv::TemplateAlbum* album);
  bool MoveAlbumToBottom(kv::TemplateAlbum* album);
  // 0 when a is not listed; -1 when b stands after a; 1 otherwise.
  int CompareAlbumPositions(const kv::TemplateAlbum* a, const kv::TemplateAlbum* b) const;
  void DeleteAllAlbums();
  void DeleteTemplateFiles();
  int GetTemplateCount() const;
  kv::TemplateAlbum* GetOwnTemplatesAlbum() const { return m_pOwnTemplates.get(); }
  // Adds the template file to the own templates; the new family, or null when refused.
  CObject* AddOwnTemplate(const std::string& path);

  // Writes the category file of the type list the category is in (blank paper first).
  bool SaveCategoryFile() const;

 private:
  // The file of the list the category is in, blank paper, then design paper; true when
  // it is in neither.
  bool SaveListedCategoryFile() const;
  int FindAlbumIndex(const kv::TemplateAlbum* album) const;
  bool MoveAlbum(kv::TemplateAlbum* album, int to);

  int m_nId = 0;
  std::string m_version;
  std::string m_name;
  AlbumList m_albums;
  CPrjType* m_pPrjType = nullptr;  // not owned
  CSize m_size;
  std::string m_printFilePath;
  std::string m_overlayFilePath, m_overlayFullPath;
  std::string m_contourFilePath, m_contourFullPath;
  std::string m_shapeFilePath, m_shapeFullPath;
  std::string m_previewExtension;
  std::unique_ptr<kv::TemplateAlbum> m_pOwnTemplates;
  std::vector<CUnit> m_units;
  int m_nCurrentUnitId = -1;
  std::vector<ResourceEntry> m_resources;
  std::vector<CResType*> m_usedResTypes;  // not owned
  std::string m_previewFilePath, m_previewFullPath;
  std::string m_infoFilePath, m_infoFullPath;
  std::unique_ptr<CPictureInfo> m_pOverlayPicture;
  std::unique_ptr<CMetafile> m_pContour;
  std::unique_ptr<CShapeMetafile> m_pShape;
  std::unique_ptr<CTransPicture> m_pPreviewPicture;
};
