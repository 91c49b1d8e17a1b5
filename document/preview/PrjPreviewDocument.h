#pragma once
// The project preview's document: one picture per side of each sheet of paper of a
// project, rendered on first use at one pixel per tenth of a millimetre and kept, and the
// shown side at the current zoom in an off-screen bitmap for the view. The project is
// only read; a picture does not follow later edits of the project.
#include <memory>
#include <vector>

#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CBitmap;
class CDC;
class CPictureInfo;
class CPrjPreviewView;
class CXmlPage;
class CXmlProject;
class CXmlSheet;

// The pictures of one sheet of paper; `back` is null for a one-sided sheet, both are
// null for an index without a sheet.
struct tPagePreview {
  int page = 0;
  std::unique_ptr<CPictureInfo> front;
  std::unique_ptr<CPictureInfo> back;
};

class CPrjPreviewDocument : public CObject {
  DECLARE_DYNCREATE(CPrjPreviewDocument)

 public:
  CPrjPreviewDocument();
  ~CPrjPreviewDocument() override;
  CPrjPreviewDocument(const CPrjPreviewDocument&) = delete;
  CPrjPreviewDocument& operator=(const CPrjPreviewDocument&) = delete;

  // Frees the zoomed bitmap and every rendered sheet.
  virtual void DeleteContents();
  virtual bool OnNewDocument();

  // ---- views: the first one is the view the zoomed bitmap is made for
  void AddView(CPrjPreviewView* view);
  void RemoveView(CPrjPreviewView* view);
  CPrjPreviewView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
  void UpdateAllViews(CPrjPreviewView* sender);

  void SetProject(CXmlProject* project) { m_pProject = project; }
  CXmlProject* GetProject() const { return m_pProject; }
  int GetPageCount() const;
  // The record of a sheet, rendered on first use.
  virtual tPagePreview* GetPagePreview(int page);
  // How many sides were rendered so far.
  int GetRenderCount() const { return m_nRenders; }

  void GoToPage(int page);
  int GetCurrentPage() const { return m_nPage; }
  int GetCurrentSide() const { return m_nSide; }
  void SetSide(int side);
  // True when the shown sheet has a back.
  bool HasBack() const;

  void SetZoom(int zoom) { m_nZoom = zoom; }
  int GetZoom() const { return m_nZoom; }
  // Makes `picture` (owned by a record) the shown one and, with a preview view, renders.
  void SetPicture(CPictureInfo* picture);
  CPictureInfo* GetPicture() const { return m_pPicture; }
  // Draws the shown picture at the zoom (never larger than the picture) into the zoomed
  // bitmap; false leaves none.
  bool Render();
  bool RenderAndUpdate();
  CDC* GetZoomSurface() const { return m_pZoomDC.get(); }
  CSize GetZoomedSize() const { return m_sizeZoomed; }
  CSize GetPictureSize() const { return m_sizePicture; }

 protected:
  // One side of a sheet of paper as a picture (one pixel per tenth of a millimetre here).
  virtual std::unique_ptr<CPictureInfo> RenderSide(CXmlPage& sheet, CXmlSheet& side);
  // The next GoToPage renders its page even when it is the one shown.
  void ForgetCurrentPage() { m_nPage = -1; }

 private:
  void FreeZoomSurface();

  std::vector<std::unique_ptr<tPagePreview>> m_previews;
  CPictureInfo* m_pPicture = nullptr;
  CXmlProject* m_pProject = nullptr;
  std::unique_ptr<CDC> m_pZoomDC;
  std::unique_ptr<CBitmap> m_pZoomBitmap;
  CBitmap* m_pOldBitmap = nullptr;
  int m_nPage = -1;
  int m_nSide = 0;
  int m_nZoom = 100;
  int m_nRenders = 0;
  CSize m_sizeZoomed;
  CSize m_sizePicture;
  std::vector<CPrjPreviewView*> m_views;
};
