#pragma once
// Layouts: a side of a template offered as an album item, so that the layout editor can
// lay a copy of it onto the side being edited. A layout item names the template, the
// category whose project type resolves that name, the page and the side of that page that
// is the layout (the front unless a back side is being edited); its data is the whole
// template project, loaded on first use. Layout albums are built in memory for the current
// category, page and side, never stored.
#include <functional>
#include <memory>
#include <string>

#include "albums/KVAlbum.h"
#include "albums/KVObj.h"

class CKVCategory;
class CXmlProject;
class CXmlSheet;

class CKVLayout : public CKVObj {
  DECLARE_SERIAL(CKVLayout)

 public:
  CKVLayout();
  ~CKVLayout() override;

  // Url, extra text and title; template, category, page and project are not stored.
  void Serialize(CArchive& ar) override;
  virtual void SerializeItem(CArchive& ar, void* unused) { Serialize(ar); }

  // The template's preview of the layout's side; true also when there is none.
  bool LoadThumbnail(zip_t* archive) override;
  bool IsDataLoaded() const override { return m_pProject != nullptr; }
  // The template project; a held project is not loaded again. False when the template
  // cannot be read.
  bool LoadData() override;
  // A clone holds its own copy of a loaded project, prepared for the layout's page, so
  // that applying it leaves this item's project intact.
  CKVObj* Clone() const override;

  const std::string& GetExtraText() const { return m_strExtra; }
  void SetExtraText(const std::string& text) { m_strExtra = text; }
  const std::string& GetTemplateName() const { return m_strTemplateName; }
  void SetTemplateName(const std::string& name) { m_strTemplateName = name; }
  CKVCategory* GetCategory() const { return m_pCategory; }
  void SetCategory(CKVCategory* category) { m_pCategory = category; }
  int GetPageIndex() const { return m_nPageIndex; }
  void SetPageIndex(int index) { m_nPageIndex = index; }
  // Which side of the page is the layout: 0 the front, 1 the back.
  int GetSideIndex() const { return m_nSideIndex; }
  void SetSideIndex(int index) { m_nSideIndex = index; }
  CXmlProject* GetProject() const { return m_pProject.get(); }
  // Takes ownership; the project held so far is deleted.
  void SetProject(CXmlProject* project);
  // The layout's side of its page; null without a project or when the project has no such
  // page or side.
  CXmlSheet* GetLayoutSheet() const;
  // The full path of the template file; "" without a resolvable name.
  std::string GetTemplatePath() const;

 private:
  std::string m_strExtra;
  std::string m_strTemplateName;
  CKVCategory* m_pCategory = nullptr;
  int m_nPageIndex = 0;
  int m_nSideIndex = 0;
  std::unique_ptr<CXmlProject> m_pProject;
};

// Filled by the object manager with the layouts of one template album.
class CKVLayoutAlbum : public CKVAlbum {
 public:
  bool LoadObjects(LoadProgressCallback, void*) override { return true; }
  bool IsLoaded() const override { return !m_objects.empty(); }
  CKVObj* CreateObj() const override { return new CKVLayout; }
  // Every item without thumbnail reads its own; the callback gets each thumbnail name.
  void LoadThumbnails(LoadProgressCallback callback, void* argument) override;
  void AppendObj(CKVObj* obj) { m_objects.push_back(obj); }
};

namespace kv::albums {
// How layouts read their templates. By default through the project files: the project as
// the file's category loads it, and the preview the template stores for the side, or the
// side drawn where it stores none. A reader missing either part puts that default back.
struct LayoutTemplateReader {
  // The project of the file, or null when it cannot be read.
  std::function<std::unique_ptr<CXmlProject>(const std::string& path)> loadProject;
  // The preview of the side of the page (the caller owns it), or null.
  std::function<CPictureInfo*(const std::string& path, int pageIndex, int sideIndex)> loadPagePreview;
};
void SetLayoutTemplateReader(LayoutTemplateReader reader);
}  // namespace kv::albums
