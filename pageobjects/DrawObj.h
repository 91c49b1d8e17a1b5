#pragma once
// The base of every object on a printable side: frame and rotation, pen and brush, flags,
// gradient fill, id, the 8-bit shape mask, shadow and blending with their cached
// pictures, and the operations through which sides, the layout editor, undo commands and
// output draw, hit-test, drag, store and copy objects without knowing their kind.
//
// Frames are in document units (tenths of a millimetre, y down) and are kept as given: a
// left edge right of the right one is a mirrored frame. Angles are tenths of a degree,
// counter-clockwise on the page; the shadow angle alone is in whole degrees. Every stored
// change marks the owner side modified.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/FillEffect.h"
#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawObjSheet.h"
#include "pageobjects/DrawObjView.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"
#include "platform/gfx/GdiDefs.h"

class CDC;
class CRgn;
class CPictureInfo;
class CTransPicture;

// An empty property record that the property records of some kinds derive from.
class CDrawObjProperties : public CObject {
  DECLARE_SERIAL(CDrawObjProperties)

 public:
  CDrawObjProperties() = default;
};

class CDrawObj : public CObject {
  DECLARE_SERIAL(CDrawObj)

 public:
  CDrawObj();
  explicit CDrawObj(const CRect& rect);
  ~CDrawObj() override;
  CDrawObj(const CDrawObj&) = delete;
  CDrawObj& operator=(const CDrawObj&) = delete;

  // The binary archive form (class library archive, schema 0).
  void Serialize(CArchive& ar) override;

  // ---- the side the object lies on --------------------------------------------------
  kv::DrawObjSheet* GetSheet() const { return m_pSheet; }
  // The side's sources of album and stencil items; null (the program's) off a side.
  kv::AlbumItemSource* SideItemSource() const { return m_pSheet ? m_pSheet->GetAlbumItemSource() : nullptr; }
  kv::StencilItemSource* SideStencilSource() const { return m_pSheet ? m_pSheet->GetStencilItemSource() : nullptr; }
  bool IsAttached() const { return m_bAttached; }
  // Records the side once and registers the fill with it; nothing when attached already.
  virtual void AttachToSheet(kv::DrawObjSheet* sheet);
  // Releases the fill at the side and forgets the side; nothing unless attached.
  virtual void DetachFromSheet();
  virtual void OnAttachToSheet();
  virtual void OnDetachFromSheet();

  // ---- kind hooks -------------------------------------------------------------------
  virtual void RebuildContentImage() {}
  // Counter objects move their value by `steps` (may be negative) or back to the start;
  // every other object stays as it is.
  virtual void AdvanceCounter(int steps) {}
  virtual void ResetCounter() {}
  virtual bool HitTestInterior(const CPoint& point) { return true; }
  // Draws the object when it meets the clip; false when drawing failed.
  virtual bool DrawInClip(const CRect& clip, CDC* dc) { return true; }

  // ---- handles and colours ----------------------------------------------------------
  virtual int GetHandleCount() const { return 8; }
  // Handles 1 to 8 run clockwise from the top-left corner of the unturned frame; 9 is
  // the rotation handle. Other numbers give (0, 0).
  virtual CPoint GetHandle(int handle) const;
  virtual kv::HandleCursor GetHandleCursor(int handle) const;
  virtual void SetLineColor(COLORREF color);
  virtual COLORREF GetLineColor() const { return m_logpen.lopnColor; }
  virtual void SetFillColor(COLORREF color);
  virtual COLORREF GetFillColor() const { return m_logbrush.lbColor; }

  // ---- hit tests (document units) ----------------------------------------------------
  virtual bool Intersects(const CRect& rect);
  virtual bool IntersectsVisible(const CRect& rect);
  virtual bool HitTestPoint(const CPoint& point);
  virtual bool HitTestVisiblePoint(const CPoint& point);
  virtual int GetMinWidth() const { return 20; }
  virtual int GetMinHeight() const { return 20; }

  // ---- dragging ---------------------------------------------------------------------
  // Resizes the tracking rect by dragging a handle, or turns the preview by handle 9.
  virtual void MoveHandleTo(int handle, CPoint point, kv::DrawObjView* view, bool keepRatio);
  virtual void SetTrackRect(const CRect& rect, kv::DrawObjView* view);
  virtual void MoveTo(const CRect& rect, kv::DrawObjView* view);
  // 1 to GetHandleCount for a handle under the point, GetHandleCount + 1 for the rotation
  // handle of a rotatable object, 0 for none.
  virtual int HitTestHandles(const CPoint& point, bool selected) const;
  virtual bool CanResizeTo(const CRect& rect) const { return true; }

  // ---- drawing (the drawing chain ends in DrawContent with the frame rect) -----------
  virtual void Scale(CDC* dc, float sx, float sy) {}
  virtual void Draw(CDC* dc, const CRect& clip, bool output);
  virtual void DrawWithoutShadow(CDC* dc, const CRect& clip, bool output);
  virtual void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) {}
  virtual void DrawBlended(CDC* dc, const CRect& clip, bool output);
  virtual void DrawFilledRect(CDC* dc);
  virtual void DrawDottedOutline(CDC* dc);
  virtual void DrawTracker(kv::DrawObjView* view);
  virtual void DrawHandles(CDC* dc, bool withRotation);
  virtual void DrawRotationHandle(CDC* dc);
  virtual void DrawCenterCross(CDC* dc);
  virtual void DrawScaled(CDC* dc, const CRect& rect, float sx, float sy, int flags) {}

  // ---- copies -----------------------------------------------------------------------
  // A copy with the id, attached to the same side when this object is attached.
  virtual std::unique_ptr<CDrawObj> Clone() const;
  // A copy without id and side.
  virtual std::unique_ptr<CDrawObj> CloneWithoutSheet() const;
  virtual void CopyFrom(const CDrawObj* other);
  virtual void CopyFromWithoutId(const CDrawObj* other);
  // The object rendered on white with its mask; owned by the caller.
  virtual std::unique_ptr<CTransPicture> CreateSnapshot();

  // ---- shadow, blending and mask ------------------------------------------------------
  virtual void RebuildShadow();
  virtual void DrawShadow(CDC* dc, const CRect& clip);
  virtual std::unique_ptr<CPictureInfo> CreateBlendedMask();
  virtual void RebuildBlending();
  // Drops the mask, to be made again when a drawing next needs it.
  virtual void UpdateMask();
  virtual std::unique_ptr<CPictureInfo> CreateMask();
  // Makes the mask now when it was left to be made when first needed.
  void EnsureMask();
  // Whether the mask waits to be made when a drawing first needs it (a shadow or blending).
  bool IsMaskDeferred() const { return m_bMaskDeferred; }
  // A new 8-bit picture of the content bounding box of the rect, 0xFF where the kind's
  // shape covers a pixel; the base has no shape.
  virtual std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) { return nullptr; }
  // 24-bit pictures of the object (without shadow and blending) and of its mask, for a
  // rect relative to the content bounding box; and of the whole box over a colour.
  virtual std::unique_ptr<CPictureInfo> RenderToDib(const CRect& rect);
  virtual std::unique_ptr<CPictureInfo> GetMaskDib24(const CRect& rect);
  virtual std::unique_ptr<CPictureInfo> RenderToDibOnColor(COLORREF color);

  // ---- persistence ------------------------------------------------------------------
  // Parking of bulky data in the memory manager at a running offset (handle 0: none
  // yet). The base holds none.
  virtual bool ReadDataBlock(uint32_t handle, uint64_t& offset) { return true; }
  virtual bool WriteDataBlock(uint32_t& handle, uint64_t& offset) { return true; }
  // The element "object", not yet attached; kinds add "type" and "properties".
  virtual XmlElement WriteXml(const XmlDocument& doc);
  virtual void ReadXml(const XmlElement& element);

  // ---- resources --------------------------------------------------------------------
  // The mat album item (XML "frame") of kinds that have one.
  virtual CObject* GetFrameItem() const { return nullptr; }
  virtual void RemoveFrameItem() {}
  virtual bool HasFrameItem() const { return false; }
  // Resolves and loads what the object shows; false when a resource is missing.
  virtual bool PrepareContent() { return true; }
  virtual bool SwapOutData() { return true; }
  virtual void AddResourceReference() {}
  virtual void RemoveResourceReference() {}
  // Bytes of image data held.
  virtual uint64_t GetDataSize() const { return 0; }

  // ---- rectangles -------------------------------------------------------------------
  virtual CRect GetBoundingRect() const;
  virtual CRect GetBoundingRectOf(const CRect& rect) const;
  virtual CRect GetContentBoundingRect() const;
  virtual CRect GetContentBoundingRectOf(const CRect& rect) const;
  virtual std::unique_ptr<CRgn> CreateObjectRegion() const;
  virtual std::unique_ptr<CRgn> CreateContentRegion() const;
  // The polygon that the hit tests use in place of the object's (or with `content` its
  // content's) region, so that their cost does not grow with the object's size: the
  // frame turned by the angle. It is built into `scratch`, or is one the object keeps;
  // null when the shape is no polygon, and its region answers.
  virtual const std::vector<POINT>* GetHitOutline(bool content, std::vector<POINT>& scratch) const;
  virtual CRect GetRotatedRect() const;
  virtual CRect GetRotatedRectOf(const CRect& rect) const;
  virtual CRect GetTrackBoundingRect() const;
  virtual CRect GetExtentWithShadow() const;
  virtual CRect GetOutlineBounds() const;
  virtual CRect GetContentRect() const { return GetContentRectOf(m_rect); }
  virtual CRect GetContentRectOf(const CRect& rect) const { return rect; }

  // ---- angles -----------------------------------------------------------------------
  // Normalises; true when the current angle changed.
  virtual bool SetAngle(int angle);
  // Only the preview angle; false (and the preview kept) when it equals the current one.
  virtual bool SetTrackAngle(int angle);
  virtual void CommitTrackAngle();
  int GetAngle() const { return m_nAngle; }
  int GetTrackAngle() const { return m_nTrackAngle; }

  // ---- frame changes ----------------------------------------------------------------
  // Honours the locks: nothing with fixedObjRect, nothing for a new size with
  // fixedSizeObjRect.
  virtual void SetRect(const CRect& rect);
  virtual void TrackResize(const CRect& rect);
  virtual void Offset(const CSize& delta);
  virtual void CommitTrackRect();
  // False when the width is the pen's already.
  virtual bool SetBorderWidth(int width);
  virtual int GetBorderWidth() const { return m_logpen.lopnWidth.x; }
  virtual void SetMirrorV(bool mirror);
  virtual void SetMirrorH(bool mirror);
  virtual void SetContentPos(bool contentPos);
  virtual bool CanRotate() const { return m_bRotatable; }
  virtual void OnMoved() {}
  virtual void OnResized() {}
  // The angle of the turned box's diagonal in radians.
  virtual double GetDiagonalAngle() const;

  // ---- texts and search -------------------------------------------------------------
  virtual bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                                  bool ignoreCase) const {
    return false;
  }
  virtual bool GetText(std::string& text) const { return false; }
  virtual bool ReplaceText(const StringList& find, const StringList& replace, bool ignoreCase) { return false; }
  virtual bool ReplaceFontNames(const StringList& from, const StringList& to) { return false; }

  // ---- plain fields -----------------------------------------------------------------
  void SetId(int32_t id) { m_nId = id; }
  int32_t GetId() const { return m_nId; }
  void GetRect(CRect& rect) const { rect = m_rect; }
  const CRect& GetRect() const { return m_rect; }
  void GetTrackRect(CRect& rect) const { rect = m_trackRect; }
  const CRect& GetTrackRect() const { return m_trackRect; }
  void GetFillEffect(CFillEffectData& data) const { data = m_fillEffect; }
  const CFillEffectData& GetFillEffect() const { return m_fillEffect; }
  // Neither marks modified nor registers the record with the side.
  void SetFillEffect(const CFillEffectData& data) { m_fillEffect = data; }
  const LOGPEN& GetLogPen() const { return m_logpen; }
  const LOGBRUSH& GetLogBrush() const { return m_logbrush; }
  bool IsFilled() const { return m_bFill; }
  void SetFill(bool fill);

  void SetShadowDirty(bool dirty) { m_bShadowDirty = dirty; }
  void SetBlendingDirty(bool dirty) { m_bBlendingDirty = dirty; }
  bool IsShadowDirty() const { return m_bShadowDirty; }
  bool IsBlendingDirty() const { return m_bBlendingDirty; }
  void SetShadowShow(bool show);
  void SetShadowCustom(bool custom);
  void SetShadowSize(int32_t size);
  void SetShadowAngle(int32_t angleDegrees);
  void SetShadowDistance(int32_t distance);
  void SetShadowOpacity(int32_t percent);
  void SetShadowColor(COLORREF color);
  bool IsShadowShown() const { return m_bShadowShow; }
  bool IsShadowCustom() const { return m_bShadowCustom; }
  int32_t GetShadowSize() const { return m_nShadowSize; }
  int32_t GetShadowAngle() const { return m_nShadowAngle; }
  int32_t GetShadowDistance() const { return m_nShadowDistance; }
  int32_t GetShadowOpacity() const { return m_nShadowOpacity; }
  COLORREF GetShadowColor() const { return m_shadowColor; }
  void SetBlendingEnable(bool enable);
  void SetBlendingMode(int32_t mode);
  void SetBlendingPercent(int32_t percent);
  bool IsBlendingEnabled() const { return m_bBlendingEnable; }
  int32_t GetBlendingMode() const { return m_nBlendingMode; }
  int32_t GetBlendingPercent() const { return m_nBlendingPercent; }

  void SetFixedObjRect(bool fixed);
  void SetFixedSizeObjRect(bool fixed);
  void SetPlaceholder(bool placeholder);
  void SetGuide(bool guide);
  void SetAlwaysOnTop(bool onTop);
  bool IsPositionFixed() const { return m_bFixedObjRect; }
  bool IsSizeFixed() const { return m_bFixedSizeObjRect; }
  bool IsPlaceholder() const { return m_bPlaceholder; }
  bool IsGuide() const { return m_bGuide; }
  bool IsAlwaysOnTop() const { return m_bAlwaysOnTop; }
  bool IsAlwaysOnBottom() const { return m_bAlwaysOnBottom; }
  bool GetContentPos() const { return m_bContentPos; }
  bool IsMirroredH() const { return m_bMirrorH; }
  bool IsMirroredV() const { return m_bMirrorV; }
  void SetRedrawMark(bool mark) { m_bRedrawMark = mark; }
  bool GetRedrawMark() const { return m_bRedrawMark; }
  int32_t GetContentScale() const { return m_nContentScale; }
  void SetTrackerShown(bool shown) { m_bTrackerShown = shown; }
  bool IsTrackerShown() const { return m_bTrackerShown; }

  // Centre from the edge handles (integer division).
  void GetCenter(CPoint& center) const;
  // Hit rect of a handle: 20 units around handle 9, 15 around the others.
  void GetHandleRect(CRect& rect, int handle) const;
  // One step of a rotation drag.
  void RotateTracker(CPoint point, kv::DrawObjView* view);
  // The shadow's offset from the object and its rect, by the effective values.
  void GetShadowOffset(CPoint& offset) const;
  void GetShadowRect(CRect& rect) const;
  // Regions of a rect turned by the current angle; the caller owns them.
  std::unique_ptr<CRgn> CreateRotatedRegion(const CRect& rect) const;
  std::unique_ptr<CRgn> CreateRotatedRegionDC(CDC* dc, const CRect& rect) const;

  // The cached pictures (null when not built).
  const CPictureInfo* GetMask() const { return m_pMask.get(); }
  const CPictureInfo* GetShadowImage() const { return m_pShadowImage.get(); }
  const CPictureInfo* GetBlendingAlpha() const { return m_pBlendingAlpha.get(); }
  const CPictureInfo* GetBlendingShapeMask() const { return m_pBlendingShapeMask.get(); }

  // The shadow values that apply: the object's own when the global custom switch is on
  // and the object's custom flag is set, else the global ones.
  struct EffectiveShadow {
    int32_t size;
    int32_t angle;
    int32_t opacity;
    int32_t distance;
    COLORREF color;
  };
  EffectiveShadow GetEffectiveShadow() const;

 protected:
  // Marks the owner side modified.
  void MarkModified();
  // What Clone copies into a new object of the kind; the id and the side only when asked.
  void CloneInto(CDrawObj& copy, bool withIdAndSheet) const;
  // A new object of the kind with this one's values, attached to the same side when this
  // one is: what the kinds' Clone does.
  template <class Kind>
  std::unique_ptr<CDrawObj> CloneAs() const {
    auto copy = std::make_unique<Kind>();
    copy->CopyFrom(this);
    if (IsAttached()) copy->AttachToSheet(GetSheet());
    return copy;
  }
  // Copies the common shadow and blending settings and sets both dirty flags.
  void CopyShadowAndBlendingSettings(const CDrawObj& other);
  void CopyFromImpl(const CDrawObj& other, bool withIdAndBlendingPictures);
  // The point (or else the rectangle) against the object's or its content's shape.
  bool HitTestShape(bool content, const CPoint* point, const CRect* rect) const;

  bool m_bContentPos = false;
  bool m_bFixedObjRect = false;
  bool m_bFixedSizeObjRect = false;
  bool m_bPlaceholder = false;
  bool m_bGuide = false;
  bool m_bRotatable = true;
  kv::DrawObjSheet* m_pSheet = nullptr;
  LOGPEN m_logpen{PS_INSIDEFRAME, {1, 1}, 0};
  LOGBRUSH m_logbrush{BS_SOLID, 0, 0};
  CRect m_rect;
  CRect m_trackRect;
  bool m_bTrackerShown = false;
  int32_t m_nTrackAngle = 0;
  int32_t m_nAngle = 0;
  bool m_bFill = true;
  CFillEffectData m_fillEffect;
  bool m_bAttached = false;
  CPoint m_dragAnchor;
  int32_t m_nId = -1;
  bool m_bRedrawMark = false;
  int32_t m_nContentScale = 100;
  bool m_bMirrorV = false;
  bool m_bMirrorH = false;
  bool m_bAlwaysOnTop = false;
  bool m_bAlwaysOnBottom = false;
  std::unique_ptr<CPictureInfo> m_pMask;
  // The mask costs a drawing of the whole object: it is dropped at a change and made again
  // when a drawing next needs it (a shadow or blending), never while a project is read.
  bool m_bMaskDeferred = false;
  bool m_bShadowDirty = true;
  bool m_bShadowShow = false;
  bool m_bShadowCustom = true;
  int32_t m_nShadowDistance = 25;
  int32_t m_nShadowAngle = 135;
  int32_t m_nShadowOpacity = 75;
  COLORREF m_shadowColor = 0;
  int32_t m_nShadowSize = 10;
  std::unique_ptr<CPictureInfo> m_pShadowImage;
  bool m_bBlendingDirty = true;
  bool m_bBlendingEnable = false;
  int32_t m_nBlendingPercent = 75;
  int32_t m_nBlendingMode = 0;
  std::unique_ptr<CPictureInfo> m_pBlendingShapeMask;
  std::unique_ptr<CPictureInfo> m_pBlendingAlpha;
};

namespace kv {
// Draws the part of the object (with its shadow) that meets `clip`, with the output flag
// of the current rendering; nothing when they are disjoint.
void DrawObjectInClip(CDrawObj& object, const CRect& clip, CDC* dc);
}  // namespace kv
