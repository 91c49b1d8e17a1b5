#include "albums/LayoutAlbum.h"

#include <filesystem>

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"

IMPLEMENT_SERIAL(CKVLayout, CKVObj, 0)

namespace kv::albums {
namespace {
LayoutTemplateReader& Reader() {
  static LayoutTemplateReader reader;
  return reader;
}
}  // namespace
void SetLayoutTemplateReader(LayoutTemplateReader reader) { Reader() = std::move(reader); }
}  // namespace kv::albums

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
  const CKVObjMgr* manager = CKVObjMgr::Of(this);
  if (isPath || !manager) return isPath ? m_strTemplateName : std::string();
  return manager->GetTemplateFilePath(m_strTemplateName, m_pCategory ? m_pCategory->GetPrjType() : nullptr, false);
}

bool CKVLayout::LoadThumbnail(zip_t*) {
  if (IsThumbnailLoaded()) return true;
  const auto& reader = kv::albums::Reader();
  const std::string path = GetTemplatePath();
  if (reader.loadPagePreview && !path.empty())
    if (CPictureInfo* preview = reader.loadPagePreview(path, m_nPageIndex)) SetThumbnail(preview);
  return true;
}

bool CKVLayout::LoadData() {
  if (m_pProject) return true;
  const auto& reader = kv::albums::Reader();
  const std::string path = GetTemplatePath();
  if (!reader.loadProject || path.empty()) return false;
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
  copy->m_pCategory = m_pCategory;
  copy->m_strTemplateName = m_strTemplateName;
  if (m_pProject) {
    copy->m_pProject = m_pProject->Clone(nullptr);
    if (copy->m_pProject) copy->m_pProject->Initialize(m_nPageIndex, -1, nullptr);
  }
  return copy;
}

CXmlSheet* CKVLayout::GetLayoutSheet() const {
  if (!m_pProject) return nullptr;
  CXmlPage* page = m_pProject->GetPage(m_nPageIndex);
  return page ? page->GetSheet(0) : nullptr;
}

void CKVLayoutAlbum::LoadThumbnails(LoadProgressCallback callback, void* argument) {
  for (CKVObj* obj : m_objects) {
    if (!obj->IsThumbnailLoaded()) obj->LoadThumbnail(nullptr);
    if (callback) {
      std::string text = obj->GetThumbnailName();
      callback(argument, text);
    }
  }
}
