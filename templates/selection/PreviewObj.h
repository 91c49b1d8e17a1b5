#pragma once
// The thumbnail items of the selection views: each knows its place and size in the view,
// an id (also of its tooltip and its "+" button), the object it stands for and its selected
// and hot states, and draws itself.
//  - CPreviewObj draws pictures its object holds (project types, occasions);
//  - CPreviewCategory renders the category's preview picture once into its own picture;
//  - CPreviewTpl renders a template (a family's master, an occasion entry's or a project)
//    and may carry a small "+" button;
//  - CPreviewWizTpl is a template item whose master item is captioned "Master-Vorlage".
// Rendered pictures are 24-bit bottom-up packed bitmaps of the item's size.
#include <memory>

#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CButton;
class CDC;
class CKVCategory;
class CPictureInfo;
class CUser;
class CWnd;

constexpr unsigned IDS_MASTER_TEMPLATE = 334;

class CPreviewObj : public CObject {
  DECLARE_DYNCREATE(CPreviewObj)

 public:
  // Size of an item whose object has no size of its own.
  static constexpr int kDefaultWidth = 238;
  static constexpr int kDefaultHeight = 76;

  CPreviewObj();
  // The size follows the object (a project type's or occasion's normal picture).
  CPreviewObj(CObject* object, int id);
  ~CPreviewObj() override;
  CPreviewObj(const CPreviewObj&) = delete;
  CPreviewObj& operator=(const CPreviewObj&) = delete;

  int GetId() const { return m_nId; }
  void SetId(int id) { m_nId = id; }
  CObject* GetObject() const { return m_pObject; }
  // Neither deletes a previous object nor changes ownership.
  void SetObject(CObject* object) { m_pObject = object; }
  bool OwnsObject() const { return m_bOwnsObject; }
  void SetOwnsObject(bool owns) { m_bOwnsObject = owns; }
  CPoint GetPosition() const { return m_position; }
  virtual void SetPosition(int x, int y);
  int GetLeft() const { return m_position.x; }
  int GetTop() const { return m_position.y; }
  CSize GetSize() const { return m_size; }
  void SetSize(const CSize& size) { m_size = size; }
  CRect GetRect() const { return CRect(m_position, m_size); }
  bool IsSelected() const { return m_bSelected; }
  void SetSelected(bool selected) { m_bSelected = selected; }
  bool IsHot() const { return m_bHot; }
  void SetHot(bool hot) { m_bHot = hot; }
  // `point` relative to the item's top-left corner; true only when the mouse enters.
  bool UpdateHover(const CPoint& point);

  virtual void DrawStatePicture(CDC* dc, const CRect& rect);
  virtual void Draw(CDC* dc);

 protected:
  bool m_bSelected = false;
  bool m_bHot = false;
  CPoint m_position;
  CSize m_size;
  int m_nId = 0;
  CObject* m_pObject = nullptr;
  bool m_bOwnsObject = false;
};

class CPreviewCategory : public CPreviewObj {
  DECLARE_DYNCREATE(CPreviewCategory)

 public:
  CPreviewCategory();
  explicit CPreviewCategory(CKVCategory* category);
  ~CPreviewCategory() override;

  // Renders the category's preview picture, centred and scaled to fit, over `background`.
  void CreateBitmap(COLORREF background);
  CPictureInfo* GetPicture() const { return m_pPicture.get(); }
  void Draw(CDC* dc) override;

 private:
  CKVCategory* m_pCategory = nullptr;
  std::unique_ptr<CPictureInfo> m_pPicture;
};

namespace kv::templates {
// A new 24-bit packed picture of `size` filled with `color`; null for an empty size.
std::unique_ptr<CPictureInfo> MakeFilledPreview(const CSize& size, COLORREF color);
}  // namespace kv::templates
