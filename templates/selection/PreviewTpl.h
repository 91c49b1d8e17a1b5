#pragma once
// Template items of the family, template and wizard views (see PreviewObj.h).
#include <memory>

#include "templates/selection/PreviewObj.h"

class CXmlProject;

class CPreviewTpl : public CPreviewObj {
  DECLARE_DYNCREATE(CPreviewTpl)

 public:
  CPreviewTpl();
  // Size and ownership follow the object: a family or occasion entry has its category's
  // preview size, a project (owned by the item) its category's, a sheet of paper 25 x 25.
  CPreviewTpl(CObject* object, int id);
  ~CPreviewTpl() override;

  // Renders side `side` of sheet `page` over `background`: a project directly, a family or
  // occasion entry through its master template; the overlay is laid over with AND and the
  // category's contour on top, mirrored for side 1.
  void CreatePreviewBitmap(COLORREF background, int page, int side, bool showGuides, const CPictureInfo* overlay);
  void UpdatePreview(const CUser* user, int page, int side, bool showGuides);
  // Takes the picture (null clears it).
  void SetBitmap(std::unique_ptr<CPictureInfo> picture);
  CPictureInfo* GetBitmap() const { return m_pPicture.get(); }
  // The 11 x 11 "+" button just right of the item's bottom-right corner; its id is the item's.
  void CreateExpandButton(CWnd* parent);
  CButton* GetExpandButton() const { return m_pButton.get(); }
  // Moves the button along, less the parent's scroll positions.
  void SetPosition(int x, int y) override;
  bool HasGuideObjects() const { return m_bHasGuides; }
  void Draw(CDC* dc) override;

 private:
  // Draws the project's side and what lies over it onto `dc`, sized to the item.
  void DrawProject(CXmlProject& project, CKVCategory* contourCategory, int page, int side, bool showGuides,
                   const CPictureInfo* overlay, COLORREF background);

  std::unique_ptr<CButton> m_pButton;
  std::unique_ptr<CPictureInfo> m_pPicture;
  bool m_bHasGuides = false;
};

class CPreviewWizTpl : public CPreviewTpl {
  DECLARE_DYNCREATE(CPreviewWizTpl)

 public:
  CPreviewWizTpl();
  CPreviewWizTpl(CObject* object, int id);

  void SetMaster(bool master) { m_bMaster = master; }
  bool IsMaster() const { return m_bMaster; }
  // The band with the caption "Master-Vorlage" just above the item, in the gap of this
  // height that the view leaves above its first row.
  static constexpr int kMasterCaptionHeight = 24;
  void DrawMasterCaption(CDC* dc);

 private:
  bool m_bMaster = false;
};
