/*
 * Keeps the content, format, angle and mat of a multi-line text frame in step, and copies, scales,
 * searches and stores them. Setters change the content or the format object and then call
 * OnTextChanged, which renews what was derived from the text and marks the side. The rotation
 * lives twice, as m_nAngle and as the escapement of the format's font, so code that turns the
 * frame writes both. The mat's picture depends on frame and angle and is renewed through FitMat.
 * After ReadXml the object still needs PrepareContent, which loads the mat and rebuilds the mask.
 */
#include "pageobjects/DrawText.h"

#include <algorithm>
#include <cstring>

#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawObjSheet.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ShapeDrawing.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Wnd.h"

IMPLEMENT_SERIAL(CDrawText, CDrawObj, 0)

namespace {

// Used for both the archive and the XML route, so that a mat is looked up among the same kind of
// items either way.
constexpr int kTextMatResType = 2;
// A prepared frame is at least this large each way.
constexpr int kMinTextFrame = 20;

// Letters of any case, umlauts included ("ÄPFEL" finds "Bratäpfel").
std::string LowerText(const std::string& text) { return kv::ToLower(text); }

}  // namespace

CDrawText::CDrawText() : CDrawText(CRect()) {}

CDrawText::CDrawText(const CRect& rect) : CDrawObj(rect) {
  // Content and format exist from here on for every constructor, since the others delegate to this
  // one; the methods below use both pointers mostly without a check.
  m_pContent = std::make_unique<CTextContent>();
  m_pTextInfo = std::make_unique<CTextInfo>();
  m_fittedFont = *m_pTextInfo->GetLogFont();
  // Angle and preview angle start from the font's escapement, so the two records of the rotation
  // agree from the beginning.
  m_nAngle = m_nTrackAngle = GetLogFont()->lfEscapement;
}

CDrawText::CDrawText(const CRect& rect, const std::string& text) : CDrawText(rect) { m_pContent->SetText(text); }

CDrawText::~CDrawText() = default;

// ---- setters ------------------------------------------------------------------------

void CDrawText::OnTextChanged(bool layout) {
  UpdateMask();
  // Effect and alignment changes pass `layout` as true; text, face, weight, slant, underline and
  // angle changes pass false and leave the blending as it is.
  if (layout) SetBlendingDirty(true);
  SetShadowDirty(true);
  MarkModified();
}

void CDrawText::SetText(const std::string& text) {
  m_pContent->SetText(text);
  OnTextChanged(false);
}

void CDrawText::SetLogFont(const LOGFONT* font) {
  if (!font) return;
  m_pTextInfo->SetLogFont(*font);
  OnTextChanged(false);
}

void CDrawText::SetFaceName(const std::string& face) {
  if (kv::EqualsNoCase(m_pTextInfo->GetFaceName(), face)) return;
  m_pTextInfo->SetFaceName(face);
  OnTextChanged(false);
}

void CDrawText::SetFontHeight(int height) {
  GetLogFont()->lfHeight = height;
  // A width of 0 lets the font mapper choose the width that belongs to the new height; an old
  // explicit width would distort the letters.
  GetLogFont()->lfWidth = 0;
}

int CDrawText::GetFontSizePoints() const {
  const LOGFONT& font = *GetLogFont();
  // A positive height is returned as it stands. A negative one is measured on a real font:
  // document units are tenths of a millimetre, 254 to the inch, so a character height of 100 gives
  // 100 * 72 / 254 = 28 points.
  if (font.lfHeight >= 0) return font.lfHeight;
  CDC dc;
  CFont made;
  if (!dc.CreateCompatibleDC(nullptr) || !made.CreateFontIndirect(&font)) return 0;
  CFont* old = dc.SelectObject(&made);
  TEXTMETRIC metrics{};
  const bool read = dc.GetTextMetrics(&metrics);
  // The font must be out of the context before `made` is destroyed, and `made` goes before `dc`.
  dc.SelectObject(old);
  return read ? (metrics.tmHeight - metrics.tmInternalLeading) * 72 / 254 : 0;
}

void CDrawText::SetBold(bool bold) {
  const int weight = bold ? 700 : 400;
  if (GetLogFont()->lfWeight == weight) return;
  GetLogFont()->lfWeight = weight;
  OnTextChanged(false);
}

void CDrawText::SetItalic(bool italic) {
  if (GetLogFont()->lfItalic == uint8_t(italic)) return;
  GetLogFont()->lfItalic = uint8_t(italic);
  OnTextChanged(false);
}

void CDrawText::SetUnderline(bool underline) {
  if (GetLogFont()->lfUnderline == uint8_t(underline)) return;
  GetLogFont()->lfUnderline = uint8_t(underline);
  OnTextChanged(false);
}

void CDrawText::SetTextColor(COLORREF color) {
  if (m_pTextInfo->GetFillColor() == color) return;
  m_pTextInfo->SetFillColor(color);
  MarkModified();
}

void CDrawText::SetTextEffect(int effect) {
  if (GetTextEffect() == effect) return;
  m_pTextInfo->SetTextEffect(effect);
  OnTextChanged(true);
}

void CDrawText::SetVAlign(int align) {
  if (GetVAlign() == align) return;
  m_pTextInfo->SetVAlign(align);
  OnTextChanged(true);
}

void CDrawText::SetHAlign(int align) {
  if (GetHAlign() == align) return;
  m_pTextInfo->SetHAlign(align);
  OnTextChanged(true);
}

void CDrawText::SetTextAngle(int angle) {
  const int a = kv::NormalizeAngle(angle);
  if (a == m_nAngle) return;
  // Escapement and object angle are written together, before the mask is rebuilt from them.
  GetLogFont()->lfEscapement = a;
  m_nAngle = a;
  OnTextChanged(false);
}

// ---- mat ----------------------------------------------------------------------------

void CDrawText::FitMat() {
  if (!m_pMat) return;
  const CRect frame = kv::Normalized(m_rect);
  m_pMat->RotateImage(CSize(frame.Width(), frame.Height()), m_nAngle);
}

void CDrawText::SetMat(std::unique_ptr<kv::MatItem> mat) {
  m_pMat = std::move(mat);
  FitMat();
}

// The cast gives null for an empty m_pMat as well, so no separate check is needed.
CObject* CDrawText::GetFrameItem() const { return dynamic_cast<CObject*>(m_pMat.get()); }

CRect CDrawText::WorkingRect(const CRect& frame) const {
  const CRect normal = kv::Normalized(frame);
  CRect area = normal;
  // MapWindowRect changes `area` in place and reads the frame from its second argument, hence the
  // two copies.
  if (MatLoaded()) m_pMat->MapWindowRect(area, normal);
  return area;
}

// ---- page-object slots ----------------------------------------------------------------

bool CDrawText::PrepareContent() {
  // Normalising has to come before the size checks. A frame from 300 to 100 has width -200 and
  // would otherwise be cut to 300..320 instead of becoming 100..300.
  m_rect.NormalizeRect();
  if (m_rect.Width() < kMinTextFrame) m_rect.right = m_rect.left + kMinTextFrame;
  if (m_rect.Height() < kMinTextFrame) m_rect.bottom = m_rect.top + kMinTextFrame;
  m_trackRect = m_rect;
  if (m_pMat) {
    m_pMat->LoadData();
    // Fitted only after the frame has its final size and the data is loaded, as the picture is
    // made for exactly this size and angle.
    FitMat();
  }
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  return true;
}

bool CDrawText::SetAngle(int angle) {
  if (!CDrawObj::SetAngle(angle)) return false;
  // Takes m_nAngle, the value the base has stored, and not the argument, so that font and object
  // cannot differ.
  GetLogFont()->lfEscapement = m_nAngle;
  FitMat();
  UpdateMask();
  SetBlendingDirty(true);
  SetShadowDirty(true);
  return true;
}

void CDrawText::CommitTrackAngle() {
  CDrawObj::CommitTrackAngle();
  // The escapement follows the committed angle before UpdateMask, so that the mask is made with
  // the new rotation.
  GetLogFont()->lfEscapement = m_nAngle;
  UpdateMask();
  SetShadowDirty(true);
  MarkModified();
}

bool CDrawText::DrawInClip(const CRect& clip, CDC* dc) {
  kv::DrawObjectInClip(*this, clip, dc);
  return true;
}

void CDrawText::Scale(CDC* dc, float sx, float sy) {
  if (!dc) return;
  const LOGFONT savedFont = *GetLogFont();
  const CRect savedRect = m_rect;
  LOGFONT font = savedFont;
  // With width 0 the metrics report the natural average width of the face, which is the base for
  // the horizontal scaling below.
  font.lfWidth = 0;
  CFont made;
  if (!made.CreateFontIndirect(&font)) return;
  CFont* old = dc->SelectObject(&made);
  TEXTMETRIC metrics{};
  dc->GetTextMetrics(&metrics);
  dc->SelectObject(old);
  // The character height rounded through whole points.
  const int em = MulDiv(MulDiv(metrics.tmHeight - metrics.tmInternalLeading, 72, 254), 254, 72);
  // Height and width are scaled apart, so unequal factors stretch the letters. With a character
  // height of 100 the rounding gives 28 points and then 99 units; sy = 2 makes that -198. The
  // minus sign asks for a character height without internal leading, which is what was measured.
  GetLogFont()->lfHeight = -int(float(em) * sy + 0.5f);
  GetLogFont()->lfWidth = int(float(metrics.tmAveCharWidth) * sx + 0.5f);
  CRect scaled(int(float(m_rect.left) * sx + 0.5f), int(float(m_rect.top) * sy + 0.5f),
               int(float(m_rect.right) * sx + 0.5f), int(float(m_rect.bottom) * sy + 0.5f));
  scaled.NormalizeRect();
  m_rect = scaled;
  Draw(dc, scaled, false);
  // Goes straight to the format object: the class's own SetLogFont would rebuild the mask and mark
  // the side for a mere output.
  m_pTextInfo->SetLogFont(savedFont);
  m_rect = savedRect;
}

std::unique_ptr<CDrawObj> CDrawText::Clone() const { return CloneAs<CDrawText>(); }

void CDrawText::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFrom(other);
  if (!other->IsKindOf(RUNTIME_CLASS(CDrawText))) return;
  const auto* text = static_cast<const CDrawText*>(other);
  // Copies into the existing objects, so pointers obtained from GetTextContent or GetTextInfo stay
  // valid.
  m_pContent->CopyFrom(*text->m_pContent);
  m_pTextInfo->CopyFrom(*text->m_pTextInfo);
  m_bJustified = text->m_bJustified;
  m_fittedFont = text->m_fittedFont;
  if (text->m_pMat) m_pMat = text->m_pMat->CloneMat();
}

std::unique_ptr<CDrawText> CDrawText::CreateCopy() const {
  auto copy = std::make_unique<CDrawText>(m_rect);
  copy->m_logpen = m_logpen;
  copy->m_logbrush = m_logbrush;
  copy->m_pContent->CopyFrom(*m_pContent);
  copy->m_nAngle = m_nAngle;
  copy->m_nTrackAngle = m_nTrackAngle;
  // The format stays at its defaults except for the escapement, which has to match the copied
  // angle.
  copy->GetLogFont()->lfEscapement = GetLogFont()->lfEscapement;
  copy->m_bJustified = m_bJustified;
  copy->m_fittedFont = m_fittedFont;
  if (m_pMat) copy->m_pMat = m_pMat->CloneMat();
  return copy;
}

bool CDrawText::ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool, bool ignoreCase) const {
  if (!searchTexts) return false;
  // The text is converted once, each keyword in the loop. An empty list finds nothing, while an
  // empty keyword is found in any text.
  const std::string text = ignoreCase ? LowerText(m_pContent->GetText()) : m_pContent->GetText();
  for (const std::string& keyword : keywords)
    if (text.find(ignoreCase ? LowerText(keyword) : keyword) != std::string::npos) return true;
  return false;
}

bool CDrawText::GetText(std::string& text) const {
  if (!m_pContent) return false;
  text = m_pContent->GetText();
  return true;
}

bool CDrawText::ReplaceText(const StringList& find, const StringList& replace, bool wholeText) {
  // Reports what the content object returns and does not go through OnTextChanged, so neither mask
  // nor side is touched here.
  return m_pContent && m_pContent->ReplaceText(find, replace, wholeText);
}

bool CDrawText::ReplaceFontNames(const StringList& from, const StringList& to) {
  return m_pTextInfo && m_pTextInfo->ReplaceFaceName(from, to);
}

std::unique_ptr<CPictureInfo> CDrawText::CreateMaskForRect(bool option, const CRect& rect) {
  // The box encloses the turned frame and serves as both the size of the mask and the clip; an
  // empty one yields no mask.
  const CRect box = GetContentBoundingRectOf(rect);
  if (box.IsRectEmpty()) return nullptr;
  // Straight on the format: preparing a page must not mark the side modified.
  const COLORREF color = m_pTextInfo->GetFillColor();
  m_pTextInfo->SetFillColor(0xFFFFFF);
  auto mask = kv::RenderWhiteOnBlackMask(box, [&](CDC& dc) { DrawContent(&dc, option, rect, box, false); });
  m_pTextInfo->SetFillColor(color);
  return mask;
}

// ---- persistence ----------------------------------------------------------------------

void CDrawText::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    // Order on disk: justified flag, content, format, angle, mat flag, mat. The reading branch
    // below must keep to it.
    ar << int32_t(m_bJustified ? 1 : 0);
    m_pContent->Serialize(ar);
    m_pTextInfo->Serialize(ar);
    ar << int32_t(m_nAngle) << int32_t(m_pMat ? 1 : 0);
    if (m_pMat) m_pMat->Serialize(ar);
    return;
  }
  int32_t justified = 0, angle = 0, hasMat = 0;
  ar >> justified;
  m_bJustified = justified != 0;
  m_pContent->Serialize(ar);
  m_pTextInfo->Serialize(ar);
  ar >> angle;
  m_nAngle = angle;
  // Done after the format has been read, because both setters write into its font and reading
  // would overwrite that.
  SetTextAngle(angle);
  SetAngle(angle);
  m_pMat.reset();
  ar >> hasMat;
  if (hasMat != 0) {
    auto mat = kv::CreateEmptyAlbumItem<kv::MatItem>(kTextMatResType, SideItemSource());
    // The mat's data cannot be stepped over without an object to read it, and everything after it
    // in the archive would be misread, so reading stops here.
    if (!mat) throw kv::ArchiveError("no mat items to read into");
    mat->Serialize(ar);
    m_pMat = std::move(mat);
  }
  // Frame, angle and mat are all known only at this point.
  FitMat();
}

XmlElement CDrawText::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "text");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  // ReadXml compares with "true" exactly; any other value counts as false, and a missing attribute
  // leaves the flag alone.
  SetAttribute(properties, "justified", m_bJustified ? "true" : "false");
  m_pContent->WriteXmlAttributes(properties);
  m_pTextInfo->WriteXmlAttributes(properties, doc);
  if (m_pMat) AddChild(properties, kv::WriteItemReference(doc, "frame", *m_pMat), -1);
  AddChild(element, properties, -1);
  return element;
}

void CDrawText::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  if (!properties) return;
  std::string justified;
  if (GetAttribute(properties, "justified", justified)) m_bJustified = justified == "true";
  m_pContent->ReadXmlAttributes(properties);
  m_pTextInfo->ReadXmlAttributes(properties);
  if (XmlElement frame = GetChildItemByName(GetChildren(properties), "frame")) {
    m_pMat.reset();
    // Only a reference is resolved here; PrepareContent loads the data and fits the picture to the
    // frame.
    m_pMat = kv::ReadItemReference<kv::MatItem>(frame, kTextMatResType, SideItemSource());
  }
}
