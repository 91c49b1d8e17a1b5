#pragma once
// The page object that shows a photo: a template's photo frame into which the user drops
// a picture. It holds the photo item, the photo operations recorded for it, a reduced
// working copy of the edited photo (the displayed picture, at most 800 x 800 pixels, kept
// in the project's shared picture store while the object lies on a side of a project),
// that picture turned to the object's angle, a stencil that cuts the photo through a grey
// mask, and a mat drawn over it. The full photo is used only while drawing for output.
//
// While the object lies on a side of a project, a loaded photo item is the project's
// shared instance (registered); otherwise the object owns its item.
#include <cstdint>
#include <memory>

#include "editor/LinkedPictureInfo.h"
#include "editor/Stencil.h"
#include "foundation/TransPicture.h"
#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/PictureOperation.h"

class CDrawPicture : public CDrawObj {
  DECLARE_SERIAL(CDrawPicture)

 public:
  // Displayed pictures built from the item fit into this many pixels a side; pictures
  // handed in through SetImage into kHandedInLimit.
  static constexpr int kPreviewLimit = 800;
  static constexpr int kHandedInLimit = 600;
  // Items larger than this in either direction are drawn from the full photo.
  static constexpr int kFullResolutionAbove = 600;
  static constexpr const char* kPlaceholderHint = "Um Ihr eigenes Foto einzufügen,hier bitte doppel-klicken.";

  CDrawPicture();
  // Takes the item and builds the displayed picture when the item is loaded.
  CDrawPicture(const CRect& rect, std::unique_ptr<kv::PhotoItem> item);
  ~CDrawPicture() override;

  void Serialize(CArchive& ar) override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  void Scale(CDC* dc, float sx, float sy) override;
  void DrawWithoutShadow(CDC* dc, const CRect& clip, bool output) override;
  // The placeholder overlay, outline and hint; only in the editor.
  void DrawDottedOutline(CDC* dc) override;
  void DrawPlaceholderHint(CDC* dc) const;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  void RebuildShadow() override;
  void SetContentPos(bool contentPos) override;
  bool ReadDataBlock(uint32_t handle, uint64_t& offset) override;
  bool WriteDataBlock(uint32_t& handle, uint64_t& offset) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  void RemoveFrameItem() override { m_pMat.reset(); }
  bool PrepareContent() override;
  bool SwapOutData() override;
  void AddResourceReference() override;
  void RemoveResourceReference() override;
  bool SetAngle(int angle) override;
  void SetMirrorV(bool mirror) override;
  void SetMirrorH(bool mirror) override;
  CRect GetContentRectOf(const CRect& rect) const override;
  void CommitTrackRect() override;
  void AttachToSheet(kv::DrawObjSheet* sheet) override;
  void DetachFromSheet() override;
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;
  uint64_t GetDataSize() const override;
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) override;

  // ---- item ---------------------------------------------------------------------------
  kv::PhotoItem* GetItem() const { return m_pItem; }
  // The photo a stored file names that no item may be made for (its path leads out of the
  // photo folder): it is never read, is named as not loaded and is stored again as it was.
  // Empty for none.
  const std::string& GetRefusedPhotoUrl() const { return m_refusedUrl; }
  bool IsRegistered() const { return m_bRegistered; }
  // Replaces the item, registering a loaded one with the side's project.
  void SetItem(std::unique_ptr<kv::PhotoItem> item, bool rebuild);
  // Puts a copy in place without registering it (the side gives every picture its own
  // copy of one item); a registered item is released at the project first.
  void ReplaceItem(std::unique_ptr<kv::PhotoItem> item);
  // The item for the caller; a registered one as a private copy.
  std::unique_ptr<kv::PhotoItem> DetachItem();

  const CPictureOperationList& GetOperations() const { return m_operations; }
  // Copies of the given operations in place of the held ones.
  void SetOperations(const CPictureOperationList& operations);
  void ClearOperations() {
    m_operations.clear();
    m_pFinished.reset();
  }
  // The full photo that the held operations made of the item's loaded photo (picture
  // editing hands it back): drawn for output in place of computing the operations again,
  // as long as the object keeps that photo and those operations. Never changed in place.
  void KeepFinishedPicture(std::shared_ptr<CPictureInfo> picture);
  // That photo while it still holds; null otherwise.
  CPictureInfo* GetFinishedPicture() const;

  // ---- stencil and mat ------------------------------------------------------------------
  CStencil& GetStencil() { return m_stencil; }
  kv::StencilItem* GetStencilItem() const { return m_stencil.GetItem(); }
  bool HasStencilItem() const { return m_stencil.HasItem(); }
  void SetStencilItem(std::unique_ptr<kv::StencilItem> item);
  std::unique_ptr<kv::StencilItem> DetachStencilItem() { return m_stencil.DetachItem(); }
  void DeleteStencilItem() { m_stencil.DeleteItem(); }
  CPictureInfo* GetStencilMask() const { return m_stencil.GetPreparedMask(); }
  bool SetStencilInvert(bool invert) { return m_stencil.SetInverted(invert); }
  bool GetStencilInvert() const { return m_stencil.IsInverted(); }
  void SetStencilIntensity(uint8_t percent) { m_stencil.SetIntensity(percent); }
  uint8_t GetStencilIntensity() const { return m_stencil.GetIntensity(); }
  bool IsStencilUsable() const { return m_stencil.HasItem() && m_stencil.IsReady(); }

  kv::MatItem* GetMatItem() const { return m_pMat.get(); }
  bool HasMat() const { return m_pMat != nullptr; }
  void SetMat(std::unique_ptr<kv::MatItem> mat);
  std::unique_ptr<kv::MatItem> DetachMat() { return std::move(m_pMat); }

  // ---- pictures -------------------------------------------------------------------------
  // Takes the picture as displayed picture: fitted into 600 x 600 unless kept as it is,
  // mirrored as the object is when asked.
  void SetImage(std::unique_ptr<CPictureInfo> picture, bool mirror, bool keepAsIs);
  // A copy of the picture as SetImage keeps it (fitted into 600 x 600), made without
  // copying a large picture whole first.
  static std::unique_ptr<CPictureInfo> FittedCopy(const CPictureInfo& picture);
  CPictureInfo* GetDisplayedImage() const { return m_displayed.GetPicture(); }
  bool HasDisplayedImage() const { return m_displayed.GetPicture() != nullptr; }
  std::unique_ptr<CPictureInfo> DetachDisplayedImage() { return m_displayed.DetachPicture(); }
  bool ReloadImage(bool applyOperations);
  bool BuildPreviewImage(bool applyOperations);
  // The displayed picture from what the operations made of the item's photo already (the
  // last step of picture editing, which keeps it): the same picture BuildPreviewImage
  // computes, without applying them again. False for an empty picture.
  bool ShowComputedPreview(const CPictureInfo& computed);
  bool BuildFullResolutionImage(bool applyOperations);
  void RebuildImage(bool skipStencil);
  // False only when a turn is needed and there is no picture.
  bool RebuildRotatedImage(const CPictureInfo* picture, int angle, bool skipStencil);
  void RebuildStencilMask();
  const CTransPicture& GetRotatedPicture() const { return m_rotated; }
  bool IsReady() const;
  // Draws the picture (and the mat) for the content rectangle `dest`; false when the mat
  // is not loaded or the masked drawing failed.
  bool DrawImage(CDC* dc, const CRect& dest, const CRect& clip, int angle, bool highQuality);
  // Draws the object from the full photo; false when that could not be built.
  bool DrawFullResolution(CDC* dc, const CRect& clip, bool highQuality);

 private:
  // The item's picture with the operations applied, scaled into `limit` (none for 0) at
  // 24 bits and mirrored as the object is.
  std::unique_ptr<CPictureInfo> BuildImage(bool applyOperations, int limit, unsigned sizeFlags, bool keepCrops);
  // A picture as the object displays it: scaled into `limit` (none for 0), 24 bits, mirrored.
  std::unique_ptr<CPictureInfo> DisplayedFrom(const CPictureInfo& picture, int limit, unsigned sizeFlags) const;
  // Takes the picture as the displayed preview; false for none.
  bool ShowPreview(std::unique_ptr<CPictureInfo> picture);
  bool MatLoaded() const { return m_pMat && m_pMat->IsDataLoaded(); }
  // The content rectangle, or the mat's window in it.
  CRect TargetRect() const;
  void MarkChanged();
  // Releases or deletes the held item as its owner requires.
  void DropItem();
  // Hands the held item to the project and goes on with the shared instance.
  void RegisterItem();
  // `source` stretched over `bounds` and blended through the stencil's prepared map, for
  // the part `visible` of it.
  bool DrawMasked(CDC* dc, const CPictureInfo& source, const CRect& bounds, const CRect& visible, bool highQuality);
  // An empty frame with a usable stencil shows its fill in the stencil's shape; false when
  // it has none to show it through.
  bool DrawFillThroughStencil(CDC* dc, const CRect& clip, bool highQuality);
  // The loaded mat over the frame rectangle `dest`, turned by `angle`.
  void DrawMat(CDC* dc, const CRect& dest, const CRect& clip, int angle, bool highQuality);

  kv::PhotoItem* m_pItem = nullptr;  // owned unless registered
  bool m_bRegistered = false;
  std::string m_refusedUrl;
  bool m_bRefusedRelative = false;
  CPictureOperationList m_operations;
  // KeepFinishedPicture's photo and the item's picture it was made from.
  std::shared_ptr<CPictureInfo> m_pFinished;
  const CPictureInfo* m_pFinishedFrom = nullptr;
  CLinkedPictureInfo m_displayed;
  uint32_t m_nMemHandle = 0;
  CTransPicture m_rotated;
  CStencil m_stencil;
  std::unique_ptr<kv::MatItem> m_pMat;
};
