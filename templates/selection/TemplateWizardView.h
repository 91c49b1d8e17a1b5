#pragma once
// The thumbnails of the calendar print wizard's first page: the templates of the category
// album named by the setting "wizard_pct_album_name", one page of each, picked by a click.
// The view tells its parent (the wizard page) of the selection, progress and status with
// private messages and asks it for the current page index and the page count.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

class CKVCategory;
class CPictureInfo;
class CXmlProject;

// Messages to the parent; the two queries answer, the parent may ignore the others.
enum : UINT {
  WM_TPLWIZ_SELCHANGED = WM_USER + 5001,      // lParam: the selected project or 0
  WM_TPLWIZ_CATEGORY = WM_USER + 5002,        // wParam: more than one unit; lParam: category
  WM_TPLWIZ_PROGRESS_SETUP = WM_USER + 5003,  // wParam: position | maximum << 16; lParam: step | show << 16
  WM_TPLWIZ_PROGRESS_STEP = WM_USER + 5004,
  WM_TPLWIZ_SET_PAGE = WM_USER + 5005,        // wParam: page index
  WM_TPLWIZ_GET_PAGE = WM_USER + 5006,        // answers the current page index
  WM_TPLWIZ_GET_PAGE_COUNT = WM_USER + 5007,  // answers the page count
  WM_TPLWIZ_STATUS_TEXT = WM_USER + 303,      // lParam: the text (const char*, UTF-8)
  WM_TPLWIZ_PAGE_SHOWN = WM_USER + 9,         // wParam 2, lParam: page index
};

// One shown template: the loaded project, its thumbnail and where it lies (scroll
// coordinates).
struct tTEMPLATEWIZARDVIEW_DATA {
  std::unique_ptr<CXmlProject> project;
  std::unique_ptr<CPictureInfo> picture;
  CRect rect;
};

// Like every view it deletes itself when its window is gone.
class CTemplateWizardView : public CScrollView {
  DECLARE_DYNCREATE(CTemplateWizardView)

 public:
  // LoadTemplates results.
  enum : int { kLoaded = 0, kNothingLoaded = 2 };

  CTemplateWizardView();
  ~CTemplateWizardView() override;

  // 0 when the templates were loaded or there are none to show, 2 when nothing was
  // loaded (no category, no parent page, no album of the setting's name).
  int LoadTemplates(CObject* category, bool selectFirst);
  // The album the wizard shows ("wizard_pct_album_name", else the shipped default).
  static std::string WizardAlbumName();
  void ShowPage(int page);
  void ShowFirstPage();
  void ShowPreviousPage();
  void ShowNextPage();
  void ShowLastPage();
  // Renders every thumbnail for the parent's current page and lays the grid out again.
  void RenderAll();
  bool SelectByPath(const CXmlProject* project);

  CSize GetThumbnailSize() const { return m_thumbSize; }
  CSize GetSpacing() const { return m_spacing; }
  void SetSpacing(const CSize& spacing);
  CXmlProject* GetSelectedProject() const { return m_pSelected; }
  const std::vector<std::unique_ptr<tTEMPLATEWIZARDVIEW_DATA>>& GetRecords() const { return m_records; }
  int GetColumns() const;

 protected:
  void OnDraw(CDC* dc) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void PostNcDestroy() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;

 private:
  void DeleteAllRecords();
  // The thumbnail of side 0 of page `page`; false (nothing changed) without that page.
  bool RenderThumbnail(tTEMPLATEWIZARDVIEW_DATA& record, int page);
  // The rectangle of the thumbnail `index` of a picture of `size`.
  CRect CellRect(int index, const CSize& size) const;
  void UpdateScrollSize();
  LRESULT AskParent(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  CKVCategory* m_pCategory = nullptr;
  CSize m_thumbSize{100, 100};
  CSize m_spacing{10, 10};
  std::vector<std::unique_ptr<tTEMPLATEWIZARDVIEW_DATA>> m_records;
  CXmlProject* m_pSelected = nullptr;  // owned by its record
};
