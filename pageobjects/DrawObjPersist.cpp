// The archive form and the XML element "object" of the page-object base, and its copies.
#include <cstdio>
#include <string>

#include "editor/LoadingVersion.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ObjectDefaults.h"

namespace {

// Files written by versions before "2.0" carry no angle; the test compares the version
// text byte by byte, so "10.0" counts as older than "2.0".
bool ArchiveHasAngle() { return kv::GetLoadingVersion().compare("2.0") >= 0; }

// A flag takes a full 32-bit integer in the archive, 1 or 0, so its stored size does not depend on
// the size of bool.
void StoreBool(CArchive& ar, bool value) { ar << int32_t(value ? 1 : 0); }

// Only the exact value 1 reads as true. Any other number, such as 2 or -1 from a damaged archive,
// becomes false.
bool LoadBool(CArchive& ar) {
  int32_t value = 0;
  ar >> value;
  return value == 1;
}

// The four edges go out in the order left, top, right, bottom, and LoadRect must take them back in
// that same order.
void StoreRect(CArchive& ar, const CRect& r) { ar << r.left << r.top << r.right << r.bottom; }

void LoadRect(CArchive& ar, CRect& r) {
  ar >> r.left >> r.top >> r.right >> r.bottom;
  // Each edge is limited on its own after all four have been read. Edges are not swapped here, so
  // a rectangle whose left lies beyond its right stays that way round.
  for (int32_t* v : {&r.left, &r.top, &r.right, &r.bottom}) *v = kv::ClampCoordinate(*v);
}

// Writes a presence flag and, only if there is a picture, its data. A null picture therefore costs
// one flag, and LoadPicture can tell from it whether picture data follows.
void StorePicture(CArchive& ar, const CPictureInfo* picture) {
  const bool present = picture != nullptr;
  StoreBool(ar, present);
  // Serialize is one non-const method for storing and loading, so the const has to be cast off
  // even though this call only stores.
  if (present) const_cast<CPictureInfo*>(picture)->Serialize(ar);
}

// A cached picture from the archive. Sizes beyond the data end the read (the archive
// throws); a damaged or empty picture, or one of another depth than the cache holds, is
// dropped so that the cache is built again before it is drawn.
bool LoadPicture(CArchive& ar, std::unique_ptr<CPictureInfo>& picture, int bitCount) {
  // A picture that was never stored counts as success. The caller then keeps the dirty flag it
  // read from the archive instead of forcing a rebuild.
  if (!LoadBool(ar)) return true;
  if (!picture) picture = std::make_unique<CPictureInfo>();
  picture->Serialize(ar);
  // The picture is judged only after Serialize has read it from the archive. The false answer is
  // what tells the caller to raise its dirty flag.
  if (!picture->IsValid() || picture->GetBitCount() != bitCount) {
    picture.reset();
    return false;
  }
  return true;
}

void ReadCoordinate(const XmlElement& element, const char* name, int32_t& field) {
  // The value goes through a local variable so that an unclamped coordinate never reaches the
  // field. When the attribute cannot be read, the field keeps what it held before.
  int value = 0;
  if (GetAttributeInt(element, name, value)) field = kv::ClampCoordinate(value);
}

}  // namespace

// Stores or loads the object as a plain sequence of values without names or tags. The two branches
// must list the same fields in the same order and width; a field added to one alone would shift
// everything read after it.
void CDrawObj::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    StoreRect(ar, m_rect);
    // The same version test guards the angle in both directions. If it answered differently for
    // storing and for loading the same data, every later field would be read one value out of
    // place.
    if (ArchiveHasAngle()) ar << m_nAngle;
    ar << m_logpen.lopnStyle << m_logpen.lopnWidth.x << m_logpen.lopnWidth.y << m_logpen.lopnColor;
    StoreBool(ar, m_bFill);
    StoreBool(ar, m_bPlaceholder);
    StoreBool(ar, m_bContentPos);
    ar << m_logbrush.lbStyle << m_logbrush.lbColor << m_logbrush.lbHatch;
    ar << m_fillEffect.type << m_fillEffect.color1 << m_fillEffect.color2;
    // The order of these seven flags is part of the format. The list of pointers in the loading
    // branch has to match it entry by entry.
    for (bool flag :
         {m_bMirrorH, m_bMirrorV, m_bGuide, m_bAlwaysOnTop, m_bAlwaysOnBottom, m_bFixedObjRect, m_bFixedSizeObjRect})
      StoreBool(ar, flag);
    // The dirty flag is stored along with the cached picture, so that a cache that was current
    // when stored can be used again after loading without being rebuilt.
    StoreBool(ar, m_bShadowDirty);
    StoreBool(ar, m_bShadowShow);
    StoreBool(ar, m_bShadowCustom);
    ar << m_shadowColor << m_nShadowDistance << m_nShadowSize << m_nShadowAngle << m_nShadowOpacity;
    StorePicture(ar, m_pShadowImage.get());
    StoreBool(ar, m_bBlendingDirty);
    StoreBool(ar, m_bBlendingEnable);
    ar << m_nBlendingMode << m_nBlendingPercent;
    StorePicture(ar, m_pBlendingAlpha.get());
    StorePicture(ar, m_pBlendingShapeMask.get());
    return;
  }

  LoadRect(ar, m_rect);
  // The tracking rectangle is not stored. It starts out equal to the loaded position, so no
  // half-finished drag carries over.
  m_trackRect = m_rect;
  if (ArchiveHasAngle()) {
    ar >> m_nAngle;
    // The stored angle is normalised before it is used, and the tracking angle is taken from the
    // normalised value. An archive without an angle leaves both members as they were.
    m_nAngle = kv::NormalizeAngle(m_nAngle);
    m_nTrackAngle = m_nAngle;
  }
  ar >> m_logpen.lopnStyle >> m_logpen.lopnWidth.x >> m_logpen.lopnWidth.y >> m_logpen.lopnColor;
  m_bFill = LoadBool(ar);
  m_bPlaceholder = LoadBool(ar);
  m_bContentPos = LoadBool(ar);
  ar >> m_logbrush.lbStyle >> m_logbrush.lbColor >> m_logbrush.lbHatch;
  ar >> m_fillEffect.type >> m_fillEffect.color1 >> m_fillEffect.color2;
  for (bool* flag : {&m_bMirrorH, &m_bMirrorV, &m_bGuide, &m_bAlwaysOnTop, &m_bAlwaysOnBottom, &m_bFixedObjRect,
                     &m_bFixedSizeObjRect})
    *flag = LoadBool(ar);
  // The flag is read before the picture. A failed picture can then only raise it, and nothing read
  // later lowers it again.
  m_bShadowDirty = LoadBool(ar);
  m_bShadowShow = LoadBool(ar);
  m_bShadowCustom = LoadBool(ar);
  ar >> m_shadowColor >> m_nShadowDistance >> m_nShadowSize >> m_nShadowAngle >> m_nShadowOpacity;
  // Stored clean caches are drawn as they are; one that did not survive is rebuilt.
  if (!LoadPicture(ar, m_pShadowImage, 8)) m_bShadowDirty = true;
  m_bBlendingDirty = LoadBool(ar);
  m_bBlendingEnable = LoadBool(ar);
  ar >> m_nBlendingMode >> m_nBlendingPercent;
  // Both pictures are read before either result is tested. Joining the two calls with || in one
  // condition would skip the second after a failure of the first, and its bytes would then be
  // taken for the fields that follow.
  const bool alphaRead = LoadPicture(ar, m_pBlendingAlpha, 8);
  // The shape mask must have 1 bit per pixel, whereas the alpha picture above must have 8. Losing
  // either one marks the whole blending cache for rebuilding.
  const bool shapeRead = LoadPicture(ar, m_pBlendingShapeMask, 1);
  if (!alphaRead || !shapeRead) m_bBlendingDirty = true;
}

// Builds the element with its children position, shadow, blending and fill_effect. Cached
// pictures, dirty flags, pen style, brush style and hatch are not written, so the object that
// reads the element must already have its own. The result is empty if the object or position
// element cannot be created.
XmlElement CDrawObj::WriteXml(const XmlDocument& doc) {
  XmlElement object = CreateElement(doc, XMLELEMTYPE_ELEMENT, "object");
  XmlElement position = CreateElement(doc, XMLELEMTYPE_ELEMENT, "position");
  if (!object || !position) return {};
  SetAttributeInt(position, "left", m_rect.left);
  SetAttributeInt(position, "top", m_rect.top);
  SetAttributeInt(position, "right", m_rect.right);
  SetAttributeInt(position, "bottom", m_rect.bottom);
  SetAttributeInt(position, "angle", m_nAngle);
  SetAttributeBool(position, "fixedObjRect", m_bFixedObjRect);
  SetAttributeBool(position, "fixedSizeObjRect", m_bFixedSizeObjRect);
  AddChild(object, position, 0);

  // Only the x part of the pen width is written, since a LOGPEN does not use the y part.
  SetAttributeInt(object, "borderWidth", m_logpen.lopnWidth.x);
  // COLORREF is unsigned, so the cast hands over a value with its top bit set as a negative
  // number, for example 0xFFFFFFFF as -1. ReadXml takes colours back through the unsigned reader.
  SetAttributeInt(object, "borderColor", int32_t(m_logpen.lopnColor));
  SetAttributeInt(object, "brushColor", int32_t(m_logbrush.lbColor));
  SetAttributeInt(object, "id", m_nId);
  SetAttributeBool(object, "fill", m_bFill);
  SetAttributeBool(object, "placeholder", m_bPlaceholder);
  SetAttributeBool(object, "contentpos", m_bContentPos);
  SetAttributeBool(object, "mirrorH", m_bMirrorH);
  SetAttributeBool(object, "mirrorV", m_bMirrorV);
  SetAttributeBool(object, "guide", m_bGuide);
  SetAttributeBool(object, "alwaysOnTop", m_bAlwaysOnTop);
  SetAttributeBool(object, "alwaysOnBottom", m_bAlwaysOnBottom);

  XmlElement shadow = CreateElement(doc, XMLELEMTYPE_ELEMENT, "shadow");
  SetAttributeBool(shadow, "show", m_bShadowShow);
  SetAttributeBool(shadow, "custom", m_bShadowCustom);
  SetAttributeInt(shadow, "distance", m_nShadowDistance);
  SetAttributeInt(shadow, "angle", m_nShadowAngle);
  SetAttributeInt(shadow, "opacity", m_nShadowOpacity);
  SetAttributeInt(shadow, "color", int32_t(m_shadowColor));
  SetAttributeInt(shadow, "size", m_nShadowSize);
  AddChild(object, shadow, 1);

  XmlElement blending = CreateElement(doc, XMLELEMTYPE_ELEMENT, "blending");
  SetAttributeBool(blending, "enable", m_bBlendingEnable);
  SetAttributeInt(blending, "mode", m_nBlendingMode);
  SetAttributeInt(blending, "percent", m_nBlendingPercent);
  AddChild(object, blending, 2);

  XmlElement fill = CreateElement(doc, XMLELEMTYPE_ELEMENT, "fill_effect");
  // The attribute called id holds the type of the fill record here. It has nothing to do with the
  // object's own id written above.
  SetAttributeInt(fill, "id", m_fillEffect.type);
  SetAttributeInt(fill, "color1", int32_t(m_fillEffect.color1));
  SetAttributeInt(fill, "color2", int32_t(m_fillEffect.color2));
  AddChild(object, fill, 3);
  return object;
}

// Reads over the present values of the object. A null element changes nothing, and a missing child
// element leaves its whole group of members untouched.
void CDrawObj::ReadXml(const XmlElement& element) {
  if (!element) return;
  if (XmlCollection children = GetChildren(element)) {
    // Children are found by name, so reading does not depend on the positions 0 to 3 at which
    // WriteXml adds them.
    if (XmlElement position = GetChildItemByName(children, "position")) {
      ReadCoordinate(position, "left", m_rect.left);
      ReadCoordinate(position, "top", m_rect.top);
      ReadCoordinate(position, "right", m_rect.right);
      ReadCoordinate(position, "bottom", m_rect.bottom);
      GetAttributeInt(position, "angle", m_nAngle);
      m_nAngle = kv::NormalizeAngle(m_nAngle);
      GetAttributeBool(position, "fixedObjRect", m_bFixedObjRect);
      GetAttributeBool(position, "fixedSizeObjRect", m_bFixedSizeObjRect);
      // The tracking values follow only after the rectangle and the normalised angle are complete,
      // so that both pairs agree.
      m_trackRect = m_rect;
      m_nTrackAngle = m_nAngle;
    }
    if (XmlElement shadow = GetChildItemByName(children, "shadow")) {
      GetAttributeBool(shadow, "show", m_bShadowShow);
      GetAttributeBool(shadow, "custom", m_bShadowCustom);
      // Files of every version carry the objects' own shadow values as the ones to use.
      m_bShadowCustom = true;
      GetAttributeInt(shadow, "distance", m_nShadowDistance);
      GetAttributeInt(shadow, "angle", m_nShadowAngle);
      GetAttributeInt(shadow, "opacity", m_nShadowOpacity);
      GetAttributeUInt32(shadow, "color", m_shadowColor);
      GetAttributeInt(shadow, "size", m_nShadowSize);
    }
    if (XmlElement blending = GetChildItemByName(children, "blending")) {
      GetAttributeBool(blending, "enable", m_bBlendingEnable);
      GetAttributeInt(blending, "mode", m_nBlendingMode);
      GetAttributeInt(blending, "percent", m_nBlendingPercent);
    }
    if (XmlElement fill = GetChildItemByName(children, "fill_effect")) {
      GetAttributeInt(fill, "id", m_fillEffect.type);
      GetAttributeUInt32(fill, "color1", m_fillEffect.color1);
      GetAttributeUInt32(fill, "color2", m_fillEffect.color2);
    }
  }
  GetAttributeInt(element, "id", m_nId);
  GetAttributeBool(element, "fill", m_bFill);
  GetAttributeBool(element, "placeholder", m_bPlaceholder);
  GetAttributeBool(element, "contentpos", m_bContentPos);
  GetAttributeBool(element, "mirrorH", m_bMirrorH);
  GetAttributeBool(element, "mirrorV", m_bMirrorV);
  GetAttributeInt(element, "borderWidth", m_logpen.lopnWidth.x);
  GetAttributeUInt32(element, "borderColor", m_logpen.lopnColor);
  // A solid fill the file does not name is the default grey, never the paint bucket's
  // colour of the moment; hatched kinds keep their own.
  if (m_logbrush.lbStyle == BS_SOLID) m_logbrush.lbColor = kv::kDefaultObjectFillColor;
  // This has to come after the default is set, so that a colour named in the file replaces the
  // grey. The brush style is not part of the XML; the test above sees the style the object had
  // before reading.
  GetAttributeUInt32(element, "brushColor", m_logbrush.lbColor);
  GetAttributeBool(element, "guide", m_bGuide);
  GetAttributeBool(element, "alwaysOnTop", m_bAlwaysOnTop);
  GetAttributeBool(element, "alwaysOnBottom", m_bAlwaysOnBottom);
}

// ---- copies -----------------------------------------------------------------------

void CDrawObj::CopyShadowAndBlendingSettings(const CDrawObj& other) {
  m_bShadowShow = other.m_bShadowShow;
  m_bShadowCustom = other.m_bShadowCustom;
  m_nShadowDistance = other.m_nShadowDistance;
  m_nShadowAngle = other.m_nShadowAngle;
  m_nShadowOpacity = other.m_nShadowOpacity;
  m_shadowColor = other.m_shadowColor;
  m_nShadowSize = other.m_nShadowSize;
  m_bBlendingEnable = other.m_bBlendingEnable;
  m_nBlendingMode = other.m_nBlendingMode;
  m_nBlendingPercent = other.m_nBlendingPercent;
  // Only settings are copied here, not the pictures made from them. Both caches are marked dirty
  // because they no longer match the new values.
  m_bShadowDirty = true;
  m_bBlendingDirty = true;
}

// Fills a newly made object with this one's state. The cached shadow and blending pictures are
// left out, and the settings call below marks them for rebuilding.
void CDrawObj::CloneInto(CDrawObj& copy, bool withIdAndSheet) const {
  copy.m_rect = m_rect;
  // The copy starts with its tracking rectangle at the real position, even while this object is
  // being dragged.
  copy.m_trackRect = m_rect;
  copy.m_logpen = m_logpen;
  copy.m_logbrush = m_logbrush;
  copy.m_bFill = m_bFill;
  copy.m_nAngle = m_nAngle;
  copy.m_nTrackAngle = m_nTrackAngle;
  copy.m_fillEffect = m_fillEffect;
  copy.m_bRotatable = m_bRotatable;
  copy.m_bPlaceholder = m_bPlaceholder;
  copy.m_bContentPos = m_bContentPos;
  copy.m_bRedrawMark = m_bRedrawMark;
  copy.m_bMirrorH = m_bMirrorH;
  copy.m_bMirrorV = m_bMirrorV;
  copy.m_bGuide = m_bGuide;
  copy.m_bAlwaysOnTop = m_bAlwaysOnTop;
  copy.m_bAlwaysOnBottom = m_bAlwaysOnBottom;
  copy.m_bFixedObjRect = m_bFixedObjRect;
  copy.m_bFixedSizeObjRect = m_bFixedSizeObjRect;
  // The mask is cloned so that each object owns its own picture and can change or release it
  // independently.
  copy.m_pMask = m_pMask ? m_pMask->Clone() : nullptr;
  copy.m_bMaskDeferred = m_bMaskDeferred;
  copy.CopyShadowAndBlendingSettings(*this);
  if (withIdAndSheet) {
    copy.m_nId = m_nId;
    // Attaching comes last, when the copy already holds its fill record and its id.
    if (m_bAttached) copy.AttachToSheet(m_pSheet);
  }
}

// The copy keeps the id and, if this object is attached, joins the same side. The caller owns the
// returned object.
std::unique_ptr<CDrawObj> CDrawObj::Clone() const {
  auto copy = std::make_unique<CDrawObj>(m_rect);
  CloneInto(*copy, true);
  return copy;
}

// The copy belongs to no side and keeps the id its constructor gave it, which suits a copy that is
// to be placed elsewhere.
std::unique_ptr<CDrawObj> CDrawObj::CloneWithoutSheet() const {
  auto copy = std::make_unique<CDrawObj>(m_rect);
  CloneInto(*copy, false);
  return copy;
}

void CDrawObj::CopyFromImpl(const CDrawObj& other, bool withIdAndBlendingPictures) {
  // An attached object keeps its side's count of gradient fills right when the record
  // changes; the side would otherwise release a record it never counted.
  if (m_bAttached && m_pSheet && m_fillEffect != other.m_fillEffect) {
    // Detaching must run while the old record is still in place, and attaching once the new one
    // is. Going from record A to record B thus gives back one use of A and counts one use of B.
    OnDetachFromSheet();
    m_fillEffect = other.m_fillEffect;
    OnAttachToSheet();
  } else {
    // Without a side there is no count to keep, and with equal records the count stays right, so a
    // plain assignment is enough.
    m_fillEffect = other.m_fillEffect;
  }
  m_bPlaceholder = other.m_bPlaceholder;
  m_rect = other.m_rect;
  // Unlike CloneInto, this takes over the running tracking state as well: the other object's
  // tracking rectangle, and whether its tracker is shown.
  m_trackRect = other.m_trackRect;
  m_bTrackerShown = other.m_bTrackerShown;
  m_bContentPos = other.m_bContentPos;
  m_nTrackAngle = other.m_nTrackAngle;
  m_nAngle = other.m_nAngle;
  m_nContentScale = other.m_nContentScale;
  m_logpen = other.m_logpen;
  m_logbrush = other.m_logbrush;
  m_bFill = other.m_bFill;
  m_bFixedObjRect = other.m_bFixedObjRect;
  m_bFixedSizeObjRect = other.m_bFixedSizeObjRect;
  m_bRotatable = other.m_bRotatable;
  m_bRedrawMark = other.m_bRedrawMark;
  m_bMirrorH = other.m_bMirrorH;
  m_bMirrorV = other.m_bMirrorV;
  m_bGuide = other.m_bGuide;
  m_bAlwaysOnTop = other.m_bAlwaysOnTop;
  m_bAlwaysOnBottom = other.m_bAlwaysOnBottom;
  m_pMask = other.m_pMask ? other.m_pMask->Clone() : nullptr;
  m_bMaskDeferred = other.m_bMaskDeferred;
  CopyShadowAndBlendingSettings(other);
  if (withIdAndBlendingPictures) {
    // The blending pictures are cloned after the settings call, which has already raised the dirty
    // flags; they stay raised. The shadow image is not copied in either mode.
    m_pBlendingShapeMask = other.m_pBlendingShapeMask ? other.m_pBlendingShapeMask->Clone() : nullptr;
    m_pBlendingAlpha = other.m_pBlendingAlpha ? other.m_pBlendingAlpha->Clone() : nullptr;
    m_nId = other.m_nId;
  }
}

// Makes this object equal to the other, id included, but leaves it on its own side. Null or the
// object itself is ignored.
void CDrawObj::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CopyFromImpl(*other, true);
}

// Keeps this object's id and its own blending pictures, which are marked dirty because the
// settings around them have changed.
void CDrawObj::CopyFromWithoutId(const CDrawObj* other) {
  if (!other || other == this) return;
  CopyFromImpl(*other, false);
}
