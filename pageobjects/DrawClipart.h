#pragma once
// The page object that shows a clipart: a picture with its own transparency mask, which
// can be mirrored and turned, can carry a mat whose window frames it, and can be marked
// as a wizard object (a clipart that template authoring treats apart; it shows a dashed
// blue outline in the editor while its mark is shown). The object owns its item and mat.
#include <memory>

#include "foundation/TransPicture.h"
#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawObj.h"

class CDrawClipart : public CDrawObj {
  DECLARE_SERIAL(CDrawClipart)

 public:
  CDrawClipart();
  // Takes the item; the content picture is built when the object is prepared.
  CDrawClipart(const CRect& rect, std::unique_ptr<kv::ClipartItem> item);
  ~CDrawClipart() override;

  void Serialize(CArchive& ar) override;
  void RebuildContentImage() override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  void Scale(CDC* dc, float sx, float sy) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  void SetTrackRect(const CRect& rect, kv::DrawObjView* view) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  void RebuildShadow() override;
  void SetContentPos(bool contentPos) override;
  bool ReadDataBlock(uint32_t handle, uint64_t& offset) override;
  bool WriteDataBlock(uint32_t& handle, uint64_t& offset) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  void DrawScaled(CDC* dc, const CRect& rect, float sx, float sy, int flags) override;
  void RemoveFrameItem() override { m_pMat.reset(); }
  bool PrepareContent() override;
  std::unique_ptr<CRgn> CreateContentRegion() const override;
  CRect GetExtentWithShadow() const override;
  bool SetAngle(int angle) override;
  void TrackResize(const CRect& rect) override;
  void SetMirrorV(bool mirror) override;
  void SetMirrorH(bool mirror) override;
  CRect GetContentRectOf(const CRect& rect) const override;
  void CommitTrackRect() override;
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;
  uint64_t GetDataSize() const override;
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) override;
  // The dashed blue outline of a wizard object.
  virtual void DrawWizardMark(CDC* dc, const CRect& clip, bool output);

  kv::ClipartItem* GetItem() const { return m_pItem.get(); }
  // Nothing for null.
  void SetItem(std::unique_ptr<kv::ClipartItem> item);
  std::unique_ptr<kv::ClipartItem> DetachItem() { return std::move(m_pItem); }
  const CTransPicture& GetContentPicture() const { return m_content; }

  kv::MatItem* GetMatItem() const { return m_pMat.get(); }
  bool HasMat() const { return m_pMat != nullptr; }
  void SetMat(std::unique_ptr<kv::MatItem> mat);
  std::unique_ptr<kv::MatItem> DetachMat() { return std::move(m_pMat); }
  // Turns a loaded mat to the content size and angle.
  void FitMat();

  bool IsWizardObject() const { return m_bWizardObject; }
  void SetWizardObject(bool wizard);
  bool GetShowWizardMark() const { return m_bShowWizardMark; }
  void SetShowWizardMark(bool show) { m_bShowWizardMark = show; }
  bool IsReady() const { return m_pItem && m_pItem->IsDataLoaded(); }

  // The rectangle inside `rect` that a loaded mat's window covers; `round` rounds the
  // inset instead of truncating it.
  CRect InsetToMatWindow(const CRect& rect, bool round) const;

 private:
  bool MatLoaded() const { return m_pMat && m_pMat->IsDataLoaded(); }
  // The mat's turned picture when there is one, else its own.
  const CTransPicture& MatPicture() const;
  void MarkChanged();
  // Draws the item's own picture into `rect` clipped to an ellipse there when the mat is
  // oval; false when item or mat is not loaded. Then the mat into `matRect`.
  bool DrawPlain(CDC* dc, const CRect& rect, const CRect& matRect);

  std::unique_ptr<kv::ClipartItem> m_pItem;
  CTransPicture m_content;
  std::unique_ptr<kv::MatItem> m_pMat;
  bool m_bWizardObject = false;
  bool m_bShowWizardMark = false;
};
