/*
 * Carries the format of a single-line text object: it measures the text, fits a font to the frame,
 * scales the object for output and paints the line with an optional mat over it. The text itself
 * is always fetched through GetDisplayText, so a derived class supplies its own and inherits the
 * rest. Format setters end in OnFormatChanged, which renews mask, shadow and blending. The
 * rotation is held both in m_nAngle and in the font's escapement, and the two have to be kept
 * equal. SerializeMat and PaintTextUnderMat work on a mat that the derived class owns.
 */
#include "pageobjects/DrawTextInfo.h"

#include "pageobjects/AlbumItems.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/Xml.h"
#include "pageobjects/DrawObjSheet.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/OutputRendering.h"
#include "pageobjects/ShapeDrawing.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"

IMPLEMENT_SERIAL(CDrawTextInfo, CDrawObj, 0)

namespace {

// DT_CALCRECT makes DrawText only size the rectangle without painting, and DT_NOPREFIX keeps "&"
// as an ordinary character, so that it is counted in the width.
constexpr unsigned kMeasureFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX;
// The tallest font the fitting starts from.
constexpr int kMaxFitHeight = 1000;

// A font selected into a context for as long as it lives.
class TextInfoFontScope {
 public:
  TextInfoFontScope(CDC& dc, const LOGFONT& font) : dc_(dc) {
    // If the font cannot be created, old_ stays null and the context keeps the font it had.
    if (font_.CreateFontIndirect(&font)) old_ = dc_.SelectObject(&font_);
  }
  ~TextInfoFontScope() {
    // Runs before the member font_ is destroyed, so the font is no longer selected when it is
    // deleted.
    if (old_) dc_.SelectObject(old_);
  }
  // A copy would put the old font back a second time, so copying is ruled out.
  TextInfoFontScope(const TextInfoFontScope&) = delete;
  TextInfoFontScope& operator=(const TextInfoFontScope&) = delete;

 private:
  CDC& dc_;
  CFont font_;
  CFont* old_ = nullptr;
};

// Sets one side of a frame to `size` kept at its start, its centre or its end, by the
// alignment; other alignments leave it.
void AnchorTextSpan(int32_t& start, int32_t& end, int size, int align, int atStart, int atCentre, int atEnd) {
  if (align == atStart) {
    end = start + size;
  } else if (align == atCentre) {
    // A span of 10..50 set to size 20 has its centre at 30 and becomes 20..40.
    const int c = (start + end) / 2;
    start = c - size / 2;
    end = c + size / 2;
  } else if (align == atEnd) {
    start = end - size;
  }
}

}  // namespace

namespace kv {

CSize MeasureTextLine(const std::string& text, const LOGFONT& font) {
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return CSize(0, 0);
  // Declared after `dc`, so the font is deselected while the context still exists.
  TextInfoFontScope scope(dc, font);
  RECT r{0, 0, 0, 0};
  dc.DrawText(text, &r, kMeasureFormat);
  return CSize(r.right - r.left, r.bottom - r.top);
}

}  // namespace kv

CDrawTextInfo::CDrawTextInfo() {
  // Has to run before the next line, since it creates the format object whose font is read there.
  InitFormat();
  m_nAngle = m_nTrackAngle = GetLogFont()->lfEscapement;
}

CDrawTextInfo::CDrawTextInfo(const CRect& rect) : CDrawObj(rect) {
  InitFormat();
  m_nAngle = m_nTrackAngle = GetLogFont()->lfEscapement;
}

CDrawTextInfo::~CDrawTextInfo() = default;

void CDrawTextInfo::InitFormat() {
  m_pTextInfo = std::make_unique<CTextInfo>();
  LOGFONT font{};
  // The system font only supplies the remaining fields, such as character set and quality; face,
  // height and width are replaced below.
  if (CFont* system = CDC::StockFont(SYSTEM_FONT)) system->GetLogFont(&font);
  std::strncpy(font.lfFaceName, "Arial", sizeof(font.lfFaceName) - 1);
  // A cell height of 6.7 mm.
  font.lfHeight = 67;
  font.lfWidth = 0;
  m_pTextInfo->SetLogFont(font);
  m_pTextInfo->SetFillColor(0);
  m_pTextInfo->SetOutlineColor(0);
  // Centred both ways: in CalcTextRect 1 is the centre among 0, 1, 2 across, and 4 the centre
  // among 0, 4, 8 down.
  m_pTextInfo->SetHAlign(1);
  m_pTextInfo->SetVAlign(4);
  m_pTextInfo->SetTextEffect(0);
  m_fittedFont = font;
}

void CDrawTextInfo::GetTextRect(CRect& rect) const { rect = kv::Normalized(m_rect); }

int CDrawTextInfo::GetFontSize() const {
  const LOGFONT& font = *GetLogFont();
  // A positive height is handed back unchanged. A negative one is measured and turned from tenths
  // of a millimetre into points, so a character height of 100 gives 28.
  if (font.lfHeight >= 0) return font.lfHeight;
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return 0;
  TextInfoFontScope scope(dc, font);
  TEXTMETRIC metrics{};
  if (!dc.GetTextMetrics(&metrics)) return 0;
  return (metrics.tmHeight - metrics.tmInternalLeading) * 72 / 254;
}

void CDrawTextInfo::OnFormatChanged(bool markSide) {
  UpdateMask();
  SetShadowDirty(true);
  SetBlendingDirty(true);
  // An object without a sheet can be changed as well; there is then nothing to mark.
  if (markSide && GetSheet()) GetSheet()->SetModified(true);
}

void CDrawTextInfo::SetHAlign(int align) {
  if (GetHAlign() == align) return;
  m_pTextInfo->SetHAlign(align);
  OnFormatChanged();
}

void CDrawTextInfo::SetVAlign(int align) {
  if (GetVAlign() == align) return;
  m_pTextInfo->SetVAlign(align);
  OnFormatChanged();
}

void CDrawTextInfo::SetLogFont(const LOGFONT& font) {
  m_pTextInfo->SetLogFont(font);
  OnFormatChanged();
}

void CDrawTextInfo::SetFaceName(const std::string& face) {
  if (kv::EqualsNoCase(GetFaceName(), face)) return;
  m_pTextInfo->SetFaceName(face);
  OnFormatChanged();
}

void CDrawTextInfo::SetFontHeight(int height) {
  LOGFONT* font = GetLogFont();
  if (font->lfHeight == height) return;
  font->lfHeight = height;
  // Width 0 lets the font mapper pick the width that suits the new height.
  font->lfWidth = 0;
  OnFormatChanged();
}

void CDrawTextInfo::SetFontSize(const std::string& points) {
  const double value = std::strtod(points.c_str(), nullptr);
  // Points become tenths of a millimetre: "12" gives 42.33, rounded to 42 and stored as -42,
  // negative because it is a character height. Text that is no number counts as 0.
  SetFontHeight(-int(std::floor(value * 254.0 / 72.0 + 0.5)));
}

void CDrawTextInfo::SetBold(bool bold) {
  const int weight = bold ? 700 : 400;
  if (GetLogFont()->lfWeight == weight) return;
  GetLogFont()->lfWeight = weight;
  OnFormatChanged();
}

void CDrawTextInfo::SetItalic(bool italic) {
  if (GetLogFont()->lfItalic == uint8_t(italic)) return;
  GetLogFont()->lfItalic = uint8_t(italic);
  OnFormatChanged();
}

void CDrawTextInfo::SetUnderline(bool underline) {
  if (GetLogFont()->lfUnderline == uint8_t(underline)) return;
  GetLogFont()->lfUnderline = uint8_t(underline);
  OnFormatChanged();
}

void CDrawTextInfo::SetTextAngle(int angle) {
  // The remainder keeps the sign in C++, so negative angles need the correction: -900 becomes
  // 2700, and 4500 becomes 900. Angles are in tenths of a degree.
  int a = angle % 3600;
  if (a < 0) a += 3600;
  m_nAngle = a;
  GetLogFont()->lfEscapement = a;
}

CRect CDrawTextInfo::CalcTextRect() const {
  std::string text;
  GetDisplayText(text);
  const LOGFONT& font = *GetLogFont();
  const CSize measured = kv::MeasureTextLine(text, font);
  // One font height is added in each direction in total. With height 60 and a measured text of 300
  // by 60 the size is 360 by 120; centred in a frame of 1000 by 200 at the origin, that gives
  // 320..680 across and 40..160 down.
  const int margin = std::abs(font.lfHeight);
  const int width = measured.cx + margin;
  const int height = measured.cy + margin;
  CRect r = kv::Normalized(m_rect);
  AnchorTextSpan(r.left, r.right, width, GetHAlign(), 0, 1, 2);
  AnchorTextSpan(r.top, r.bottom, height, GetVAlign(), 0, 4, 8);
  return r;
}

const LOGFONT* CDrawTextInfo::FitFont(CDC* dc, int scale) {
  std::string text;
  GetDisplayText(text);
  // Works on the member, so the returned pointer refers to this object and its content changes
  // with the next call.
  m_fittedFont = *GetLogFont();
  const int h0 = m_fittedFont.lfHeight;
  // With height 0 or no context there is nothing to fit, and the object's own font is returned as
  // it is.
  if (h0 == 0 || !dc) return &m_fittedFont;

  const CSize oldViewport = dc->SetViewportExt(scale, scale);
  const CSize oldWindow = dc->SetWindowExt(100, 100);
  const int oldMode = dc->SetMapMode(MM_TEXT);
  // The sign tells cell height from character height; the search runs on magnitudes and the sign
  // is put back at the end.
  const int sign = h0 < 0 ? -1 : 1;
  CRect target;
  GetTextRect(target);
  const int64_t dpi = dc->GetDeviceCaps(LOGPIXELSY);
  // The frame height is read as points and rounded to pixels: 100 at 96 dpi gives (9600 + 36) / 72
  // = 133. The 64-bit product cannot overflow for tall frames.
  const int64_t start = std::min<int64_t>((int64_t(target.Height()) * dpi + 36) / 72, kMaxFitHeight);

  auto fits = [&](int magnitude) {
    LOGFONT font = m_fittedFont;
    font.lfHeight = sign * magnitude;
    font.lfWidth = 0;
    TextInfoFontScope scope(*dc, font);
    const CSize extent = dc->GetTextExtent(text);
    return extent.cx <= target.Width() && extent.cy <= target.Height();
  };
  // Extents grow with the height: the largest height up to the start that fits, found by
  // halving, is what stepping down from the start finds; none fits: magnitude 1.
  int result = 1;
  // An empty frame gives start 0, so the search is skipped and the magnitude stays 1.
  if (start >= 1) {
    if (fits(int(start))) {
      result = int(start);
    } else {
      // The start itself has just failed, so the range ends one below it. If start is 10 and 6 is
      // the largest that fits, the middles are 5 (fits), 7 (too large) and 6 (fits), and the range
      // is then empty with result 6.
      int low = 1, high = int(start) - 1;
      while (low <= high) {
        const int mid = low + (high - low) / 2;
        if (fits(mid)) {
          result = mid;
          low = mid + 1;
        } else {
          high = mid - 1;
        }
      }
    }
  }
  // Fitting only ever shrinks: the font never becomes taller than the one the user chose.
  result = std::min(result, std::abs(h0));
  m_fittedFont.lfHeight = sign * result;
  m_fittedFont.lfWidth = 0;

  // Undone in the reverse order of the changes above, so the caller gets the context back as it
  // was.
  dc->SetMapMode(oldMode);
  dc->SetWindowExt(oldWindow);
  dc->SetViewportExt(oldViewport);
  return &m_fittedFont;
}

void CDrawTextInfo::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << int32_t(m_bJustified ? 1 : 0);
    m_pTextInfo->Serialize(ar);
    return;
  }
  // Read in the order of the storing branch: flag first, then the format.
  int32_t justified = 0;
  ar >> justified;
  m_bJustified = justified == 1;
  m_pTextInfo->Serialize(ar);
  // The angle has no entry of its own here; the font's escapement just read is the source.
  // SetTextAngle brings it into 0..3599 for both records, and the virtual SetAngle then lets base
  // and derived classes react.
  const int angle = GetLogFont()->lfEscapement;
  SetTextAngle(angle);
  SetAngle(angle);
}

bool CDrawTextInfo::DrawInClip(const CRect& clip, CDC* dc) {
  kv::DrawObjectInClip(*this, clip, dc);
  return true;
}

void CDrawTextInfo::ScaleFontAndFrame(float sx, float sy) {
  // The smaller factor is used for the font, so the text still fits a frame that grows unevenly.
  const float m = std::min(sx, sy);
  LOGFONT* font = GetLogFont();
  // Casting cuts toward zero, so a negative height is never enlarged by rounding: at factor 1.5,
  // -67 gives -100, while 67 gives 101.
  font->lfHeight = font->lfHeight < 0 ? int(float(font->lfHeight) * m) : int(float(font->lfHeight) * m + 0.5f);
  font->lfWidth = 0;
  CRect scaled(int(float(m_rect.left) * sx + 0.5f), int(float(m_rect.top) * sy + 0.5f),
               int(float(m_rect.right) * sx + 0.5f), int(float(m_rect.bottom) * sy + 0.5f));
  scaled.NormalizeRect();
  m_rect = scaled;
  m_trackRect = scaled;
}

void CDrawTextInfo::Scale(CDC* dc, float sx, float sy) {
  const LOGFONT savedFont = *GetLogFont();
  const CRect savedRect = m_rect;
  ScaleFontAndFrame(sx, sy);
  if (kv::IsPrintDialogOpen()) {
    Draw(dc, m_rect, false);
  } else {
    // Done with the scaled font already in place, so the frame encloses the text at the output
    // size.
    SetRect(CalcTextRect());
    Draw(dc, m_rect, true);
  }
  *GetLogFont() = savedFont;
  // Font first, then frame: whatever SetRect derives from the font finds the original one again.
  SetRect(savedRect);
}

std::unique_ptr<CDrawObj> CDrawTextInfo::Clone() const {
  auto copy = std::make_unique<CDrawTextInfo>();
  copy->CopyFrom(this);
  // An attached original yields an attached copy; a loose one stays loose.
  if (IsAttached()) copy->AttachToSheet(GetSheet());
  return copy;
}

void CDrawTextInfo::CopyTextFrom(const CDrawTextInfo& other) {
  m_pTextInfo->CopyFrom(*other.m_pTextInfo);
  m_bJustified = other.m_bJustified;
  m_fittedFont = other.m_fittedFont;
}

void CDrawTextInfo::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFrom(other);
  // Other kinds of page objects have no text format, so from them only the common part is taken
  // over.
  if (other->IsKindOf(RUNTIME_CLASS(CDrawTextInfo))) CopyTextFrom(*static_cast<const CDrawTextInfo*>(other));
}

XmlElement CDrawTextInfo::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "textinfo");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (properties) {
    SetAttribute(properties, "justified", m_bJustified ? "true" : "false");
    m_pTextInfo->WriteXmlAttributes(properties, doc);
    AddChild(element, properties, 4);
  }
  return element;
}

void CDrawTextInfo::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  if (!properties) return;
  std::string justified;
  // Only the exact word "true" sets the flag; a missing attribute leaves it as it was.
  if (GetAttribute(properties, "justified", justified)) m_bJustified = justified == "true";
  m_pTextInfo->ReadXmlAttributes(properties);
}

bool CDrawTextInfo::SetAngle(int angle) {
  if (!CDrawObj::SetAngle(angle)) return false;
  // Uses the angle as the base stored it, and before OnFormatChanged, so that the mask is built
  // with the new rotation.
  GetLogFont()->lfEscapement = m_nAngle;
  // The base marked the side already.
  OnFormatChanged(false);
  return true;
}

void CDrawTextInfo::CommitTrackAngle() {
  CDrawObj::CommitTrackAngle();
  // Read only after the base call, which settles m_nAngle.
  GetLogFont()->lfEscapement = m_nAngle;
}

bool CDrawTextInfo::ReplaceFontNames(const StringList& from, const StringList& to) {
  return m_pTextInfo->ReplaceFaceName(from, to);
}

std::unique_ptr<CPictureInfo> CDrawTextInfo::CreateMaskForRect(bool option, const CRect& rect) {
  const CRect box = GetContentBoundingRectOf(rect);
  if (box.IsRectEmpty()) return nullptr;
  // The text painted white on black is the object's shape.
  const COLORREF own = GetFillColor();
  SetTextColor(RGB(255, 255, 255));
  // DrawContent is virtual, so a derived class gets a mask of what it really draws, its mat
  // included.
  auto mask = kv::RenderWhiteOnBlackMask(box, [&](CDC& dc) { DrawContent(&dc, option, rect, box, false); });
  SetTextColor(own);
  return mask;
}

void CDrawTextInfo::PaintTextUnderMat(CDC* dc, const CRect& rect, const CRect& clip, bool output, kv::MatItem* mat,
                                      const CRect& matRect) {
  if (clip.IsRectEmpty() || !dc) return;
  std::string text;
  GetDisplayText(text);
  // Without any text the mat is not painted either.
  if (text.empty()) return;
  const bool matLoaded = mat && mat->IsDataLoaded();
  CRect content = kv::Normalized(rect);
  bool ellipse = false;
  if (matLoaded) {
    ellipse = mat->IsEllipse();
    // A copy is needed because MapWindowRect overwrites `content` with the mat's window while
    // still reading the frame.
    const CRect frame = content;
    mat->MapWindowRect(content, frame);
  }
  if (content.IsRectEmpty()) return;
  // The lines go first and the mat afterwards, so the mat's border covers text that reaches beyond
  // its window.
  PaintLines(dc, content, rect, ellipse, m_nAngle);
  if (matLoaded) {
    const CRect turned = kv::Normalized(matRect);
    mat->DrawMasked(dc, turned, turned, output);
  }
}

void CDrawTextInfo::SerializeMat(CArchive& ar, std::unique_ptr<kv::MatItem>& mat) const {
  constexpr int kMatResType = 2;
  if (ar.IsStoring()) {
    // The flag goes ahead of the mat, so that reading knows whether one follows.
    ar << int32_t(mat ? 1 : 0);
    if (mat) mat->Serialize(ar);
    return;
  }
  int32_t present = 0;
  ar >> present;
  // The old mat is given up before reading, so an archive without one, or a failed read, leaves
  // none behind.
  mat.reset();
  if (present == 0) return;
  auto read = kv::CreateEmptyAlbumItem<kv::MatItem>(kMatResType, SideItemSource());
  if (!read) throw kv::ArchiveError("no mat items to read into");
  read->Serialize(ar);
  // Handed over only once it has been read completely; an exception on the way never leaves a
  // half-read mat in the object.
  mat = std::move(read);
}
