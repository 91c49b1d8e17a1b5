/*
 * Finds, loads, previews and copies the template project behind a layout item. The template name
 * becomes a file path, through the object manager unless it is already a full path, and that path
 * goes to a replaceable reader shared by all layouts. Thumbnails and projects are loaded
 * separately: the default preview reads the template for itself and leaves the item's project
 * alone. GetLayoutSheet only looks into a project already held, so LoadData or SetProject has to
 * come first.
 */
#include "albums/LayoutAlbum.h"

#include <algorithm>
#include <filesystem>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"

IMPLEMENT_SERIAL(CKVLayout, CKVObj, 0)

namespace kv::albums {
namespace {

// Thumbnails drawn from a page are this many pixels on their longer edge.
constexpr int kDrawnThumbnailPx = 120;

// The template as the project files read it, without a message of its own.
std::unique_ptr<CXmlProject> ReadTemplateFile(const std::string& path) {
  return CXmlProject::LoadFile(path, false, true);
}

// The preview the template stores for the side; a side without one is drawn instead, with
// its years and months, from the template prepared as an opened project is: a month builds
// its table only then.
CPictureInfo* ReadPagePreview(const std::string& path, int pageIndex, int sideIndex) {
  std::unique_ptr<CXmlProject> project = ReadTemplateFile(path);
  CXmlPage* page = project ? project->GetPage(pageIndex) : nullptr;
  if (!page || !page->GetSheet(sideIndex)) return nullptr;
  if (std::unique_ptr<CPictureInfo> stored = project->LoadStoredPreview(pageIndex, sideIndex)) return stored.release();
  const CSize size = page->GetSize();
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  project->Initialize(pageIndex, sideIndex, nullptr);
  // The longer edge sets the scale for both: a 960 × 480 page gives 0.125 and a bitmap of 120 ×
  // 60. On a 960 × 4 strip the short edge would truncate to 0, so it is raised to 1.
  const double scale = double(kDrawnThumbnailPx) / std::max(size.cx, size.cy);
  const CSize pixels(std::max(1, int(size.cx * scale)), std::max(1, int(size.cy * scale)));
  return project->GetSheetBitmap(pageIndex, sideIndex, pixels, false).release();
}

LayoutTemplateReader ProjectFileReader() { return {ReadTemplateFile, ReadPagePreview}; }

// Built on first use, so a reader can be set even while other static objects are still being
// constructed.
LayoutTemplateReader& Reader() {
  static LayoutTemplateReader reader = ProjectFileReader();
  return reader;
}

}  // namespace

void SetLayoutTemplateReader(LayoutTemplateReader reader) {
  Reader() = reader.loadProject && reader.loadPagePreview ? std::move(reader) : ProjectFileReader();
}

}  // namespace kv::albums

// Serialize does not store this flag, so a layout read from an archive keeps the value set here.
CKVLayout::CKVLayout() { m_bRelativePath = true; }

CKVLayout::~CKVLayout() = default;

void CKVLayout::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_strUrl << m_strExtra << m_strTitle;
  else
    ar >> m_strUrl >> m_strExtra >> m_strTitle;
}

void CKVLayout::SetProject(CXmlProject* project) { m_pProject.reset(project); }

std::string CKVLayout::GetTemplatePath() const {
  if (m_strTemplateName.empty()) return {};
  // The user's own templates are listed with their full path.
  const bool isPath = std::filesystem::path(m_strTemplateName).is_absolute();
  // A full path needs no manager. A plain name cannot be resolved without one and gives an empty
  // path, which both load methods take as nothing to read.
  const CKVObjMgr* manager = CKVObjMgr::Of(this);
  if (isPath || !manager) return isPath ? m_strTemplateName : std::string();
  return manager->GetTemplateFilePath(m_strTemplateName, m_pCategory ? m_pCategory->GetPrjType() : nullptr, false);
}

bool CKVLayout::LoadThumbnail(zip_t*) {
  if (IsThumbnailLoaded()) return true;
  const auto& reader = kv::albums::Reader();
  const std::string path = GetTemplatePath();
  if (reader.loadPagePreview && !path.empty())
    if (CPictureInfo* preview = reader.loadPagePreview(path, m_nPageIndex, m_nSideIndex)) SetThumbnail(preview);
  return true;
}

bool CKVLayout::LoadData() {
  if (m_pProject) return true;
  const auto& reader = kv::albums::Reader();
  const std::string path = GetTemplatePath();
  if (!reader.loadProject || path.empty()) return false;
  // A failed read leaves the project null, so the next call tries again.
  m_pProject = reader.loadProject(path);
  return m_pProject != nullptr;
}

CKVObj* CKVLayout::Clone() const {
  auto* copy = new CKVLayout;
  copy->m_strUrl = m_strUrl;
  copy->m_strTitle = m_strTitle;
  copy->m_strExtra = m_strExtra;
  copy->m_bRelativePath = m_bRelativePath;
  copy->m_nPageIndex = m_nPageIndex;
  copy->m_nSideIndex = m_nSideIndex;
  copy->m_pCategory = m_pCategory;
  copy->m_strTemplateName = m_strTemplateName;
  // An item without a project gives a copy without one, which can read the template through its
  // own LoadData.
  if (m_pProject) {
    copy->m_pProject = m_pProject->Clone(nullptr);
    if (copy->m_pProject) copy->m_pProject->Initialize(m_nPageIndex, -1, nullptr);
  }
  return copy;
}

CXmlSheet* CKVLayout::GetLayoutSheet() const {
  if (!m_pProject) return nullptr;
  CXmlPage* page = m_pProject->GetPage(m_nPageIndex);
  return page ? page->GetSheet(m_nSideIndex) : nullptr;
}

void CKVLayoutAlbum::LoadThumbnails(LoadProgressCallback callback, void* argument) {
  for (CKVObj* obj : m_objects) {
    // Layouts ignore the archive argument, so null is enough. The callback below runs once per
    // item, also for those loaded earlier or left without a preview.
    if (!obj->IsThumbnailLoaded()) obj->LoadThumbnail(nullptr);
    if (callback) {
      std::string text = obj->GetThumbnailName();
      callback(argument, text);
    }
  }
}
