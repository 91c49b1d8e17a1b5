/*
 * Implements a product category: its size, its picture files, its units, the albums it may use and
 * its own templates. The data comes from ReadXml or Serialize with paths relative to the folder of
 * the project type; ResolvePaths turns them into full paths, which the Load methods then read.
 * SetPrjType therefore has to come before ResolvePaths, and ResolvePaths before loading or
 * drawing. The type also decides which services answer questions about resource types and albums,
 * and the list of resource entries is kept in step with them. WriteXml and ReadXml carry the
 * category along with its units, resource usage and albums, while the user's own templates travel
 * in an element of their own.
 */
#include "document/KVCategory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/StringTable.h"
#include "platform/ParseNumber.h"
#include "platform/Text.h"

IMPLEMENT_DYNCREATE(CKVCategory, CObject)

namespace {

const kv::StringEntry kCategoryTexts[] = {
    {IDS_OWN_TEMPLATES, "Eigene Vorlagen"},
};
// Its constructor runs during static initialisation. The category constructor asks for this text
// by id, so categories should be made after that.
const kv::StringRegistrar kCategoryTextsRegistrar(kCategoryTexts);

// A category's picture files are read only when they are plain files: a full path that
// names the type folder itself (a category without shape path) or anything else that is
// not a file loads nothing.
bool IsPictureFile(const std::string& path) {
  // With an error code the test answers false for a path that cannot be examined, instead of
  // throwing.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// ---- units ------------------------------------------------------------------------------

void CKVCategory::CUnit::ReadXml(const XmlElement& element) {
  // The verso flag read here does not last when the unit belongs to a category element:
  // CKVCategory::ReadXml then sets the category's flag on it.
  GetAttributeInt(element, "id", m_nId);
  GetAttribute(element, "name", m_name);
  GetAttribute(element, "ContourFilePath", m_contourFilePath);
  GetAttribute(element, "ShapeFilePath", m_shapeFilePath);
  GetAttributeInt(element, "size_x", m_size.cx);
  GetAttributeInt(element, "size_y", m_size.cy);
  GetAttributeBool(element, "verso", m_bVerso);
}

XmlElement CKVCategory::CUnit::WriteXml(const XmlDocument& doc) const {
  // The verso flag is not written with the unit, since the category writes one flag for all its
  // units.
  XmlElement sheet = CreateElement(doc, XMLELEMTYPE_ELEMENT, "SHEET");
  SetAttributeInt(sheet, "id", m_nId);
  SetAttribute(sheet, "name", m_name);
  return sheet;
}

// ---- construction -------------------------------------------------------------------------

CKVCategory::CKVCategory() : m_pPreviewPicture(std::make_unique<CTransPicture>()) {
  // No type is attached yet, so the entries start from the program's services, each with used type
  // 0 and no titles. SetPrjType rebuilds them for the services of the type.
  m_pOwnTemplates = kv::CreateTemplateAlbum(kv::LoadString(IDS_OWN_TEMPLATES), this);
  for (int id : kv::GetProductServices().GetResTypeIds()) m_resources.push_back(ResourceEntry{0, id, {}});
}

// Delegating keeps the own templates and the resource entries the same for named and unnamed
// categories.
CKVCategory::CKVCategory(const std::string& name) : CKVCategory() { m_name = name; }

void CKVCategory::SetPrjType(CPrjType* type) {
  // The type has to be stored first, because GetServices below answers through it.
  m_pPrjType = type;
  std::vector<ResourceEntry> entries;
  for (int id : GetServices().GetResTypeIds()) {
    // Used type and titles survive for ids that the new services know as well; entries for other
    // ids are dropped. With entries 1, 2, 3 and services listing 2, 3, 4, the result is 2 and 3 as
    // they were and a fresh 4. The pointer leads into m_resources, which is why the new list is
    // built apart and moved in only after the loop.
    const ResourceEntry* kept = FindResourceEntry(id);
    entries.push_back(kept ? *kept : ResourceEntry{0, id, {}});
  }
  m_resources = std::move(entries);
}

const kv::ProductServices& CKVCategory::GetServices() const {
  // Looked up at every call, so a category without a type works with the program's services and
  // changes over as soon as a type is set.
  return m_pPrjType ? m_pPrjType->GetServices() : kv::GetProductServices();
}

// The albums were made with this category as their owner, so they go while its members still
// exist.
CKVCategory::~CKVCategory() { DeleteAllAlbums(); }

std::unique_ptr<CXmlProject> CKVCategory::CreateProject() { return std::make_unique<CXmlProject>(this); }

std::unique_ptr<CXmlProject> CKVCategory::CreateEmptyProject() const { return std::make_unique<CXmlProject>(); }

std::unique_ptr<CKVCategory> CKVCategory::Clone() const {
  auto copy = std::make_unique<CKVCategory>();
  copy->m_version = m_version;
  copy->m_name = m_name;
  copy->m_size = m_size;
  copy->m_printFilePath = m_printFilePath;
  copy->m_overlayFilePath = m_overlayFilePath;
  copy->m_overlayFullPath = m_overlayFullPath;
  copy->m_contourFilePath = m_contourFilePath;
  copy->m_contourFullPath = m_contourFullPath;
  copy->m_shapeFilePath = m_shapeFilePath;
  copy->m_shapeFullPath = m_shapeFullPath;
  copy->m_previewFilePath = m_previewFilePath;
  copy->m_previewFullPath = m_previewFullPath;
  copy->m_infoFilePath = m_infoFilePath;
  copy->m_infoFullPath = m_infoFullPath;
  copy->m_nId = m_nId;
  // Goes through SetPrjType rather than a plain assignment, so that the resource entries of the
  // copy follow the services of the type.
  copy->SetPrjType(m_pPrjType);
  copy->m_previewExtension = m_previewExtension;
  // The album headers keep naming this category as their owner, as the authoring tools
  // expect of a copy that is not yet placed.
  for (const auto& album : m_albums) copy->m_albums.push_back(album->CloneHeader());
  return copy;
}

void CKVCategory::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The archive holds bare values without names, so both branches must list the same fields in
    // the same order; a field added to one only would shift everything after it. Full paths are
    // not stored, so ResolvePaths has to run after reading.
    ar << m_version << m_name << m_size.cx << m_size.cy << m_contourFilePath << m_shapeFilePath << m_overlayFilePath
       << m_printFilePath << m_previewFilePath << m_infoFilePath;
  } else {
    ar >> m_version >> m_name >> m_size.cx >> m_size.cy >> m_contourFilePath >> m_shapeFilePath >> m_overlayFilePath >>
        m_printFilePath >> m_previewFilePath >> m_infoFilePath;
  }
}

CSize CKVCategory::GetPreviewSize() const {
  const CSize box = GetServices().GetPreviewBoxSize();
  // Guards the divisions below; a category or a box without area has the preview size 0 x 0.
  if (m_size.cx <= 0 || m_size.cy <= 0 || box.cx <= 0 || box.cy <= 0) return CSize(0, 0);
  const double sx = double(m_size.cx) / box.cx;
  const double sy = double(m_size.cy) / box.cy;
  // The larger ratio wins, so both sides fit the box and the proportions stay. A size of 300 x 100
  // in a box of 200 x 100 gives ratios 1.5 and 1, hence 200 x 67 after rounding. Smaller sizes are
  // enlarged: 100 x 50 in a box of 200 x 200 divides by 0.5 and gives 200 x 100.
  const double s = sx > sy ? sx : sy;
  return CSize(int(m_size.cx / s + 0.5), int(m_size.cy / s + 0.5));
}

void CKVCategory::ResolvePaths() {
  if (!m_pPrjType) return;
  const std::string folder = kv::GetPrjTypeFolder(m_pPrjType);
  auto resolve = [&](const std::string& relative) {
    // An empty relative path stays empty, which the overlay, preview and contour loaders take as
    // "there is none" and answer with true. Folder and path are joined as they are, so the
    // separator must come from one of them.
    return relative.empty() ? std::string() : kv::DataFileForReading(folder + relative).string();
  };
  m_overlayFullPath = resolve(m_overlayFilePath);
  m_contourFullPath = resolve(m_contourFilePath);
  m_previewFullPath = resolve(m_previewFilePath);
  m_infoFullPath = resolve(m_infoFilePath);
  // Without a shape path this names the type folder itself, which loads as no shape.
  m_shapeFullPath = kv::DataFileForReading(folder + m_shapeFilePath).string();
}

// ---- pictures --------------------------------------------------------------------------------

bool CKVCategory::LoadFiles() {
  // Each result is kept in a variable so that all three pictures are tried; calls chained with &&
  // would stop at the first failure. A category without a shape file makes the answer false, while
  // a missing overlay or preview path does not.
  const bool shape = LoadShape();
  const bool overlay = LoadOverlayPicture();
  const bool preview = LoadPreviewPicture();
  return shape && overlay && preview;
}

bool CKVCategory::LoadShape() {
  if (!IsPictureFile(m_shapeFullPath)) return false;
  auto shape = std::make_unique<CShapeMetafile>();
  // A shape that does not load stays absent, so that nobody clips to an empty picture.
  if (!shape->LoadFile(m_shapeFullPath)) return false;
  // Handed over only after a successful load, so a failed attempt to load again leaves an earlier
  // shape in place.
  m_pShape = std::move(shape);
  return true;
}

bool CKVCategory::LoadOverlayPicture() {
  if (m_overlayFullPath.empty()) return true;
  // After a failed load an invalid placeholder remains, so the pointer alone does not mean that
  // there is a picture. The next call finds it invalid and tries again.
  if (!m_pOverlayPicture)
    m_pOverlayPicture = std::make_unique<CPictureInfo>();
  else if (m_pOverlayPicture->IsValid())
    return true;
  if (!g_pExtMgr) return false;
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> picture = g_pExtMgr->LoadFile(m_overlayFullPath, mask, 24);
  if (!picture || !picture->IsValid()) return false;
  m_pOverlayPicture = std::move(picture);
  return true;
}

bool CKVCategory::LoadPreviewPicture() {
  // The preview object exists from construction on, so only its validity tells whether the picture
  // was loaded.
  if (m_previewFullPath.empty() || m_pPreviewPicture->IsValid()) return true;
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> picture = g_pExtMgr ? g_pExtMgr->LoadFile(m_previewFullPath, mask, 0) : nullptr;
  if (!picture || !picture->IsValid()) {
    m_pPreviewPicture->Free();
    return false;
  }
  // Without a mask of its own the whole picture is opaque.
  if (!mask) {
    // The mask needs the plain extent, so the sign of the height is dropped.
    const CSize size(picture->GetWidth(), std::abs(picture->GetHeight()));
    mask = CPictureInfo::CreateFilled(size, RGB(255, 255, 255), 1);
  }
  if (!mask) {
    m_pPreviewPicture->Free();
    return false;
  }
  // Picture and mask are set together at the very end, so a preview never holds a new picture with
  // an old mask or none.
  m_pPreviewPicture->m_pImage = std::move(picture);
  m_pPreviewPicture->m_pMask = std::move(mask);
  return true;
}

bool CKVCategory::LoadContour() {
  if (m_contourFullPath.empty()) return true;
  // The file is checked before the loaded contour, so the answer is false once the file is gone,
  // even if the contour is still in memory. IsContourLoaded tells whether there is something to
  // draw.
  if (!IsPictureFile(m_contourFullPath)) return false;
  if (!m_pContour)
    m_pContour = std::make_unique<CMetafile>();
  else if (m_pContour->IsValid())
    return true;
  return m_pContour->LoadFile(m_contourFullPath);
}

bool CKVCategory::IsContourLoaded() const { return m_pContour && m_pContour->IsValid(); }

void CKVCategory::DrawContour(CDC* dc, int /*unitId*/, const CRect& rect, bool mirror) {
  if (!dc) return;
  // The contour is loaded at the first drawing. The result is not used, because the next line asks
  // for the contour itself, and a category without one draws nothing.
  if (!m_contourFullPath.empty()) LoadContour();
  if (!IsContourLoaded()) return;
  CRect target = rect;
  // A target with its left and right edges exchanged plays the picture mirrored.
  if (mirror) std::swap(target.left, target.right);
  m_pContour->Draw(dc, target, CMetafile::kFitStretchDefault);
}

// Without a loaded shape both region methods answer false, which lets callers go on without
// clipping.
bool CKVCategory::HasShapeRegion(const CSize& sizePx) const { return m_pShape && m_pShape->HasRegion(sizePx); }

bool CKVCategory::BuildShapeRegion(const CSize& sizePx, COLORREF color) {
  return m_pShape && m_pShape->BuildRegion(sizePx, color);
}

// ---- units ----------------------------------------------------------------------------------

CKVCategory::CUnit* CKVCategory::GetUnit(int index) {
  // Null for an index outside the list. The pointer leads into m_units and must not be kept across
  // ReadXml, which clears the list.
  return index >= 0 && index < GetUnitCount() ? &m_units[size_t(index)] : nullptr;
}

const CKVCategory::CUnit* CKVCategory::GetUnit(int index) const {
  return index >= 0 && index < GetUnitCount() ? &m_units[size_t(index)] : nullptr;
}

CKVCategory::CUnit* CKVCategory::FindUnitById(int id) {
  for (CUnit& unit : m_units)
    if (unit.GetId() == id) return &unit;
  return nullptr;
}

std::vector<int> CKVCategory::GetUnitIds() const {
  std::vector<int> ids;
  for (const CUnit& unit : m_units) ids.push_back(unit.GetId());
  return ids;
}

// The current unit is remembered by id and not by position, so the answer is null when no unit
// carries that id. Ids need to be distinct: with two units of id 4, choosing index 1 makes
// GetCurrentUnitIndex answer 0, the first match.
CKVCategory::CUnit* CKVCategory::GetCurrentUnit() { return FindUnitById(m_nCurrentUnitId); }

int CKVCategory::GetCurrentUnitIndex() const {
  for (size_t i = 0; i < m_units.size(); ++i)
    if (m_units[i].GetId() == m_nCurrentUnitId) return int(i);
  return -1;
}

void CKVCategory::SetCurrentUnitByIndex(int index) {
  // An index outside the list leaves the current unit as it was.
  if (const CUnit* unit = GetUnit(index)) m_nCurrentUnitId = unit->GetId();
}

int CKVCategory::GetMaxUnitId() const {
  // Starting at -1 means that one more than the answer is a free id even without units: 0 for an
  // empty list, 8 for the ids 3, 7, 5.
  int maxId = -1;
  for (const CUnit& unit : m_units)
    if (unit.GetId() > maxId) maxId = unit.GetId();
  return maxId;
}

void CKVCategory::AddUnit(const CUnit& unit) {
  CUnit copy;
  copy.CopyFrom(unit);
  m_units.push_back(copy);
}

// The first unit speaks for all, which holds because SetVerso and ReadXml give all units the same
// flag. Without units the answer is false.
bool CKVCategory::IsVerso() const { return !m_units.empty() && m_units.front().IsVerso(); }

void CKVCategory::SetVerso(bool verso) {
  for (CUnit& unit : m_units) unit.SetVerso(verso);
}

// ---- resource usage -----------------------------------------------------------------------

CKVCategory::ResourceEntry* CKVCategory::FindResourceEntry(int resTypeId) {
  for (ResourceEntry& entry : m_resources)
    if (entry.resTypeId == resTypeId) return &entry;
  return nullptr;
}

const CKVCategory::ResourceEntry* CKVCategory::FindResourceEntry(int resTypeId) const {
  // The other overload only searches, so casting the const away changes nothing.
  return const_cast<CKVCategory*>(this)->FindResourceEntry(resTypeId);
}

int CKVCategory::GetUsedType(int resTypeId) const {
  const ResourceEntry* entry = FindResourceEntry(resTypeId);
  return entry ? entry->usedType : 0;
}

bool CKVCategory::SetUsedType(int resTypeId, int usedType) {
  ResourceEntry* entry = FindResourceEntry(resTypeId);
  if (!entry) return false;
  entry->usedType = usedType;
  return true;
}

bool CKVCategory::AddUsedAlbum(int resTypeId, const std::string& title) {
  ResourceEntry* entry = FindResourceEntry(resTypeId);
  if (!entry) return false;
  for (const std::string& listed : entry->titles)
    if (kv::EqualsNoCase(listed, title)) return false;
  entry->titles.push_back(title);
  return true;
}

bool CKVCategory::RemoveUsedAlbum(int resTypeId, const std::string& title) {
  ResourceEntry* entry = FindResourceEntry(resTypeId);
  if (!entry) return false;
  for (auto it = entry->titles.begin(); it != entry->titles.end(); ++it) {
    if (kv::EqualsNoCase(*it, title)) {
      entry->titles.erase(it);
      return true;
    }
  }
  return false;
}

void CKVCategory::GetUsedResTypes(std::vector<CResType*>& types) const {
  const kv::ProductServices& services = GetServices();
  for (const ResourceEntry& entry : m_resources) {
    // Used type 1 shuts a resource type out. With the used types 0, 1 and 2 on three entries, the
    // first and the third are appended; `types` is not cleared first.
    if (entry.usedType == 1) continue;
    if (CResType* type = services.FindResType(entry.resTypeId)) types.push_back(type);
  }
}

void CKVCategory::GetUsedAlbums(int resTypeId, std::vector<CKVAlbum*>& albums) const {
  const kv::ProductServices& services = GetServices();
  const ResourceEntry* entry = FindResourceEntry(resTypeId);
  CResType* type = services.FindResType(resTypeId);
  if (!entry || !type) return;
  // Used type 0 takes the album list of the services as it is, and 2 takes only the albums named
  // in the entry. Any other value, 1 included, adds nothing.
  if (entry->usedType == 0) {
    services.GetAlbumList(*type, albums);
  } else if (entry->usedType == 2) {
    for (const std::string& title : entry->titles)
      if (CKVAlbum* album = services.FindAlbumByTitle(*type, title)) albums.push_back(album);
    // The user's own albums cannot be in the list of titles, so they are added to it except in
    // authoring mode.
    if (!services.IsAuthoringMode()) services.GetUserAlbums(*type, albums);
  }
}

// ---- XML ----------------------------------------------------------------------------------

XmlElement CKVCategory::WriteProperties(const XmlDocument& doc) const {
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "PROPERTIES");
  if (!properties) return {};
  XmlElement used = CreateElement(doc, XMLELEMTYPE_ELEMENT, "USED_RESOURCES");
  if (!used) return properties;
  long position = 0;
  for (const ResourceEntry& entry : m_resources) {
    XmlElement resource = CreateElement(doc, XMLELEMTYPE_ELEMENT, "resource");
    // Positions are counted only for elements that are really added, so a skipped entry leaves no
    // gap.
    if (!resource) continue;
    SetAttributeInt(resource, "id", entry.resTypeId);
    SetAttributeInt(resource, "used_type", entry.usedType);
    if (XmlElement albums = CreateElement(doc, XMLELEMTYPE_ELEMENT, "used_albums")) {
      long albumPosition = 0;
      for (const std::string& title : entry.titles) {
        XmlElement album = CreateElement(doc, XMLELEMTYPE_ELEMENT, "album");
        if (!album) continue;
        SetAttribute(album, "title", title);
        AddChild(albums, album, albumPosition++);
      }
      AddChild(resource, albums, 0);
    }
    AddChild(used, resource, position++);
  }
  AddChild(properties, used, 0);
  return properties;
}

void CKVCategory::ReadProperties(const XmlElement& element) {
  if (!element) return;
  // An empty "PROPERTIES" means every resource type, as one without "USED_RESOURCES".
  XmlElement used = GetChildElement(element, "used_resources");
  if (!used) {
    // These pointers come from the services in force now. A later SetPrjType rebuilds the entries
    // but not m_usedResTypes, so the type should be set before reading.
    GetUsedResTypes(m_usedResTypes);
    return;
  }
  const kv::ProductServices& services = GetServices();
  XmlCollection resources = GetChildren(used);
  const long count = GetChildCount(resources);
  for (long i = 0; i < count; ++i) {
    XmlElement resource = GetChildItem(resources, i);
    std::string idText;
    if (!GetAttribute(resource, "id", idText)) continue;
    // A text that is no number, or one too long for an int, is the type 0.
    int id = 0;
    kv::ParseInt(idText, id);
    if (CResType* type = services.FindResType(id)) m_usedResTypes.push_back(type);
    ResourceEntry* entry = FindResourceEntry(id);
    // An id that the services do not know has no entry, so its used type and titles are not kept.
    if (!entry) continue;
    GetAttributeInt(resource, "used_type", entry->usedType);
    XmlCollection albums = GetChildren(GetChildElement(resource, "used_albums"));
    const long albumCount = GetChildCount(albums);
    for (long j = 0; j < albumCount; ++j) {
      std::string title;
      // Titles are appended to those the entry already has, without the check for duplicates that
      // AddUsedAlbum makes.
      if (GetAttribute(GetChildItem(albums, j), "title", title)) entry->titles.push_back(title);
    }
  }
}

XmlElement CKVCategory::WriteXml(const XmlDocument& doc) const {
  XmlElement category = CreateElement(doc, XMLELEMTYPE_ELEMENT, "category");
  if (!category) return {};
  SetAttributeInt(category, "id", m_nId);
  SetAttribute(category, "name", m_name);
  SetAttribute(category, "version", m_version);
  SetAttribute(category, "ContourFilePath", m_contourFilePath);
  SetAttribute(category, "ShapeFilePath", m_shapeFilePath);
  SetAttribute(category, "PrintFilePath", m_printFilePath);
  SetAttribute(category, "PreviewFilePath", m_previewFilePath);
  SetAttribute(category, "InfoFilePath", m_infoFilePath);
  SetAttributeInt(category, "size_x", m_size.cx);
  SetAttributeInt(category, "size_y", m_size.cy);
  SetAttribute(category, "tpl_preview_ext", m_previewExtension);
  // One flag stands for all units, and ReadXml hands it back to each of them.
  SetAttributeBool(category, "verso", IsVerso() ? 1 : 0);

  if (XmlElement properties = WriteProperties(doc)) AddChild(category, properties, 0);
  if (XmlElement sheets = CreateElement(doc, XMLELEMTYPE_ELEMENT, "SHEETS")) {
    long position = 0;
    for (const CUnit& unit : m_units)
      if (XmlElement sheet = unit.WriteXml(doc)) AddChild(sheets, sheet, position++);
    AddChild(category, sheets, 0);
  }
  // ReadXml finds the sheets and the properties by name and the albums by their tag, so only the
  // order among the sheets and among the albums carries meaning.
  long position = 1;
  for (const auto& album : m_albums)
    if (XmlElement element = album->WriteXml(doc)) AddChild(category, element, position++);
  return category;
}

void CKVCategory::ReadXml(const XmlElement& element) {
  if (!element) return;
  bool verso = false;
  GetAttributeInt(element, "id", m_nId);
  GetAttribute(element, "name", m_name);
  GetAttribute(element, "version", m_version);
  GetAttribute(element, "ContourFilePath", m_contourFilePath);
  GetAttribute(element, "ShapeFilePath", m_shapeFilePath);
  GetAttribute(element, "PrintFilePath", m_printFilePath);
  GetAttribute(element, "PreviewFilePath", m_previewFilePath);
  GetAttribute(element, "InfoFilePath", m_infoFilePath);
  GetAttributeInt(element, "size_x", m_size.cx);
  GetAttributeInt(element, "size_y", m_size.cy);
  GetAttribute(element, "tpl_preview_ext", m_previewExtension);
  GetAttributeBool(element, "verso", verso);

  // Every category has at least one unit, also one whose element has no children.
  XmlCollection children = GetChildren(element);
  XmlCollection sheets = GetChildren(GetChildItemByName(children, "SHEETS"));
  const long count = GetChildCount(sheets);
  m_units.clear();
  if (count > 0) {
    // The list gets its full length first, so a sheet that cannot be fetched leaves a default unit
    // in its place and the later units keep their index.
    m_units.resize(size_t(count));
    for (long i = 0; i < count; ++i) {
      if (XmlElement sheet = GetChildItem(sheets, i)) {
        m_units[size_t(i)].ReadXml(sheet);
        m_units[size_t(i)].SetVerso(verso);
      }
    }
    // Reading resets the current unit to the first one, whatever was chosen before.
    m_nCurrentUnitId = m_units.front().GetId();
  } else {
    CUnit unit;
    unit.SetVerso(verso);
    m_units.push_back(unit);
    m_nCurrentUnitId = 0;
  }
  if (XmlElement properties = GetChildItemByName(children, "PROPERTIES")) ReadProperties(properties);

  const long childCount = GetChildCount(children);
  for (long i = 0; i < childCount; ++i) {
    XmlElement child = GetChildItem(children, i);
    if (!kv::EqualsNoCase(GetTagName(child), "ALBUM")) continue;
    // The name stays empty here because the element supplies it; the album is read completely
    // before it is added.
    auto album = kv::CreateTemplateAlbum("", this);
    album->ReadXml(child);
    AddAlbum(std::move(album), false);
  }
}

XmlElement CKVCategory::WriteOwnTemplatesXml(const XmlDocument& doc) const {
  if (!m_pOwnTemplates) return {};
  XmlElement album = m_pOwnTemplates->WriteXml(doc);
  // The album element carries the id of the category, which ties the templates to it;
  // ReadOwnTemplatesXml itself does not check that id.
  SetAttributeInt(album, "id", m_nId);
  return album;
}

void CKVCategory::ReadOwnTemplatesXml(const XmlElement& element) {
  if (!element) return;
  // A new album replaces the one from the constructor, so templates read earlier are not mixed
  // with these.
  m_pOwnTemplates = kv::CreateTemplateAlbum("", this);
  m_pOwnTemplates->ReadXml(element);
  // Set after reading, so that the text of the program wins over a name stored in the element. The
  // paths are made absolute last, as they too come from the element.
  m_pOwnTemplates->SetName(kv::LoadString(IDS_OWN_TEMPLATES));
  m_pOwnTemplates->SetPathsAbsolute();
}
