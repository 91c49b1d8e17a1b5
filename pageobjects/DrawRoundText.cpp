/*
 * Draws a text along the circle that fits its frame, turning and placing each character
 * separately, and keeps the orientation flag that chooses the side of the circle. DrawContent sets
 * up font, colour and background mode, then DrawTextOnCircle measures with that selected font, so
 * it relies on its caller's setup. Angles start at the bottom of the circle and grow
 * counter-clockwise. Without the flag the text runs that way through the bottom; with it,
 * clockwise over the top. Copying, archive and XML add the flag to what CDrawText handles.
 */
#include "pageobjects/DrawRoundText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/Log.h"
#include "foundation/Xml.h"
#include "pageobjects/Geometry.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"

IMPLEMENT_SERIAL(CDrawRoundText, CDrawText, 0)

namespace {

// The escapement of a character at `radians`: tenths of a degree, turned half round for
// upright characters, truncated toward zero.
int RoundTextEscapement(double radians, bool upright) {
  // An upright character at the top of the circle has radians = pi: 1800 + 1800 is a full turn, so
  // it stands level.
  return kv::TruncToInt(radians * 3600.0 / (2.0 * std::numbers::pi) + (upright ? 1800 : 0));
}

// The underline: the arc of radius `radius` about `centre` from angle `from` to angle
// `to` (from < to, counter-clockwise on the page), the angles measured as the characters'
// are (0 at the bottom of the circle). The end rays go through the points at radius
// `rayRadius`, truncated as the characters' places are.
void DrawRoundTextUnderline(CDC* dc, const CPoint& centre, double radius, double rayRadius, double from, double to) {
  const auto angleOf = [&](double a) {
    const double x = kv::TruncToInt(std::sin(a) * rayRadius), y = kv::TruncToInt(std::cos(a) * rayRadius);
    return std::atan2(x, y);
  };
  // atan2 answers between -pi and pi, so an arc across the top can return with b below a. From 3.0
  // to 3.5, b comes back as about -2.78 and one added turn makes it 3.5 again.
  double a = angleOf(from), b = angleOf(to);
  while (b < a) b += 2 * std::numbers::pi;
  // About one point per four units of arc, at least a straight piece.
  const int pieces = std::clamp(int((b - a) * radius / 4), 1, 720);
  std::vector<POINT> points;
  points.reserve(size_t(pieces) + 1);
  for (int i = 0; i <= pieces; ++i) {
    const double t = a + (b - a) * i / pieces;
    points.push_back(POINT{centre.x + kv::RoundHalfUp(std::sin(t) * radius),
                           centre.y + kv::RoundHalfUp(std::cos(t) * radius)});
  }
  dc->Polyline(points.data(), int(points.size()));
}

}  // namespace

CDrawRoundText::CDrawRoundText() = default;

CDrawRoundText::CDrawRoundText(const CRect& rect) : CDrawText(rect) {}

// Virtual calls made while CDrawText's constructor runs do not reach this class's overrides, so
// the mask is updated here, once they do.
CDrawRoundText::CDrawRoundText(const CRect& rect, const std::string& text) : CDrawText(rect, text) { UpdateMask(); }

// An unchanged value returns early, so it neither rebuilds the mask nor marks anything modified.
void CDrawRoundText::SetOrientation(bool orientation) {
  if (orientation == m_bOrientation) return;
  m_bOrientation = orientation;
  UpdateMask();
  SetShadowDirty(true);
  MarkModified();
}

// ---- drawing ------------------------------------------------------------------------

void CDrawRoundText::DrawContent(CDC* dc, bool, const CRect& rect, const CRect& clip, bool output) {
  if (!dc) return;
  if (output) WriteLog("Round text print : Start draw\n");
  if (clip.IsRectEmpty()) return;
  std::string text;
  GetPlainText(text);
  if (output) WriteLog("%s\n", text.c_str());
  const CRect frame = kv::Normalized(rect);
  if (frame.IsRectEmpty()) return;

  // The font is selected level because its widths are measured along a straight line;
  // DrawTextOnCircle turns copies of it.
  LOGFONT font = *GetLogFont();
  font.lfWidth = 0;
  font.lfEscapement = 0;
  font.lfOrientation = 0;
  CFont made;
  if (!made.CreateFontIndirect(&font)) return;
  CFont* oldFont = dc->SelectObject(&made);
  if (!oldFont) return;
  const COLORREF oldColor = dc->SetTextColor(GetTextColor());
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const bool drawn = DrawTextOnCircle(dc, text, font, frame);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
  // The old font goes back before made is destroyed, since a font must not be deleted while
  // selected.
  dc->SelectObject(oldFont);
  if (drawn && output) WriteLog("Round text print : End draw\n");
}

bool CDrawRoundText::DrawTextOnCircle(CDC* dc, const std::string& text, const LOGFONT& font, const CRect& frame) {
  WriteLog("Round text: start draw round text\n.Text is :\n%s\n", text.c_str());
  const CPoint centre((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  const CSize extent = dc->GetTextExtent(text);
  // A 400 by 300 frame with text 314 wide and 50 high gives outer 150, inner 100 and a span of
  // 3.14, about half the circle. At height 80 inner would be 70, less than the text's height, and
  // nothing is drawn.
  const int outer = std::min(frame.Width(), frame.Height()) / 2;  // R
  const int inner = outer - extent.cy;                              // r
  if (extent.cy > inner || inner <= 0) return false;

  const double theta = m_nAngle * 2.0 * std::numbers::pi / 3600.0;
  const double span = double(extent.cx) / inner;
  // The middle of the text lies at theta, or opposite it when upright. Upright text starts at the
  // larger angle and counts down, which reads left to right over the top.
  const double start = m_bOrientation ? theta + span / 2 + std::numbers::pi : theta - span / 2;
  const double end = m_bOrientation ? start - span : start + span;

  std::vector<int> cumulative;
  int fitBytes = 0;
  if (!dc->GetTextExtentExPoint(text, INT_MAX, &fitBytes, &cumulative) || fitBytes <= 0 || cumulative.empty())
    return false;

  // The characters stand on the outer circle when upright and hang from the inner one.
  const double place = m_bOrientation ? outer : inner;
  LOGFONT one = font;
  // The font's own underline would be a straight piece under each turned character; the arc drawn
  // after the loop replaces it.
  one.lfUnderline = 0;
  size_t pos = 0;
  // i counts characters while pos advances by UTF-8 bytes, so cumulative is read as one entry per
  // character; entry i - 1 is the width before character i.
  for (size_t i = 0; i < cumulative.size() && pos < text.size(); ++i) {
    const size_t first = pos;
    const char32_t cp = kv::DecodeUtf8(text, pos);
    const double before = i == 0 ? 0.0 : double(cumulative[i - 1]);
    const double phi = m_bOrientation ? start - before / inner : start + before / inner;
    one.lfEscapement = one.lfOrientation = RoundTextEscapement(phi, m_bOrientation);
    // A line break draws nothing, but pos has already passed it and its entry in cumulative still
    // counts for the next character.
    if (cp == U'\r' || cp == U'\n') continue;
    CFont turned;
    if (!turned.CreateFontIndirect(&one)) continue;
    CFont* previous = dc->SelectObject(&turned);
    dc->TextOut(centre.x + kv::TruncToInt(std::sin(phi) * place), centre.y + kv::TruncToInt(std::cos(phi) * place),
                std::string_view(text).substr(first, pos - first));
    dc->SelectObject(previous);
  }

  if (font.lfUnderline) {
    // Zeroed first, so a font that yields no outline metrics still gets a pen one unit wide.
    OUTLINETEXTMETRIC metrics{};
    dc->GetOutlineTextMetrics(&metrics);
    CPen pen(PS_SOLID, std::max(1, int(metrics.otmsUnderscoreSize)), dc->GetTextColor());
    CPen* oldPen = dc->SelectObject(&pen);
    const double radius = m_bOrientation ? inner : outer;
    // Upright text has end below start, while the arc needs the smaller angle first.
    DrawRoundTextUnderline(dc, centre, radius, inner, std::min(start, end), std::max(start, end));
    dc->SelectObject(oldPen);
  }
  WriteLog("Round text: end draw round text\n");
  return true;
}

// ---- copies and stored forms ------------------------------------------------------------

std::unique_ptr<CDrawObj> CDrawRoundText::Clone() const { return CloneAs<CDrawRoundText>(); }

void CDrawRoundText::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawText::CopyFrom(other);
  // Another kind of object has no orientation to give, so this one keeps its own.
  if (other->IsKindOf(RUNTIME_CLASS(CDrawRoundText)))
    m_bOrientation = static_cast<const CDrawRoundText*>(other)->m_bOrientation;
}

// The flag follows CDrawText's data as one 32-bit integer, and reading must keep that order. A
// stored value other than 1 reads as false.
void CDrawRoundText::Serialize(CArchive& ar) {
  CDrawText::Serialize(ar);
  if (ar.IsStoring()) {
    ar << int32_t(m_bOrientation ? 1 : 0);
    return;
  }
  int32_t orientation = 0;
  ar >> orientation;
  m_bOrientation = orientation == 1;
}

XmlElement CDrawRoundText::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawText::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "roundtext");
  // The flag is written only into a "properties" child that already exists after the base's call;
  // none is created here.
  if (XmlElement properties = GetChildElement(element, "properties"))
    SetAttribute(properties, "orientation", m_bOrientation ? "true" : "false");
  return element;
}

void CDrawRoundText::ReadXml(const XmlElement& element) {
  CDrawText::ReadXml(element);
  if (!element) return;
  // Without a "properties" child the orientation stays as it was.
  if (XmlElement properties = GetChildElement(element, "properties"))
    GetAttributeBool(properties, "orientation", m_bOrientation);
}
