/*
 * Keeps the edits of a photo as objects that can be stored, copied and applied again to a picture.
 * FromTypeName is the way in for both stored forms: a type name selects the kind, and the new
 * object then reads its own data. The picture an operation carries goes into the archive but not
 * into the XML. ApplyPictureOperation works on the caller's picture and returns a new one.
 * Painting uses the same stamping code twice: live, where BeginStroke must come before StampAt,
 * and as a replay in PaintOn.
 */
#include "pageobjects/PictureOperation.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "foundation/EffMgr.h"
#include "foundation/Effect.h"
#include "foundation/PictureInfo.h"
#include "platform/Archive.h"
#include "platform/ParseNumber.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace {

// The painting tools: the pencil 80 % picture and 20 % colour, the clone stamp half and
// half, both in 10 x 10 squares; the fill brightens by 40 per channel.
constexpr int kPencilOpacity = 80;
constexpr int kPencilHalfSize = 5;
constexpr int kCloneOpacity = 50;
constexpr int kFillStep = 40;

constexpr unsigned kIdsOriginalPhoto = 345;
constexpr unsigned kIdsCrop = 913;
const kv::StringEntry kTexts[] = {{kIdsOriginalPhoto, "Original Foto"}, {kIdsCrop, "ausschneiden"}};
const kv::StringRegistrar kRegistrar(kTexts);

}  // namespace

CPictureOperation::CPictureOperation(std::string typeName) : m_typeName(std::move(typeName)) {}
CPictureOperation::~CPictureOperation() = default;

void CPictureOperation::SetPicture(std::unique_ptr<CPictureInfo> picture) { m_pPicture = std::move(picture); }

void CPictureOperation::CopyPictureFrom(const CPictureOperation& other) {
  m_pPicture = other.m_pPicture;
}

// The common head of each kind's archive form: flag, picture if flagged, type name. The derived
// kinds that add data call this first in both directions, so their own fields follow it.
void CPictureOperation::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // A picture that is present but not valid is stored as if there were none, so the flag and the
    // bytes after it agree.
    const bool picture = m_pPicture && m_pPicture->IsValid();
    ar << int32_t(picture ? 1 : 0);
    if (picture) m_pPicture->Serialize(ar);
    ar << m_typeName;
    return;
  }
  m_pPicture.reset();
  int32_t flag = 0;
  ar >> flag;
  if (flag == 1) {
    auto picture = std::make_unique<CPictureInfo>();
    picture->Serialize(ar);
    // An invalid picture is dropped only after its data has been read, so the type name is still
    // read from the right place.
    if (picture->IsValid()) m_pPicture = std::move(picture);
  }
  std::string type;
  // The name is read only to move past it; the constructor has already set m_typeName. Leaving
  // this out would shift whatever the derived kind reads next.
  ar >> type;
}

// A new kind needs a line here to be loadable from XML or from an archive, and a branch in
// ApplyPictureOperation to have an effect on a picture.
std::unique_ptr<CPictureOperation> CPictureOperation::FromTypeName(const std::string& type) {
  if (kv::EqualsNoCase(type, "crop")) return std::make_unique<CPictureOperationCrop>();
  if (kv::EqualsNoCase(type, "effect")) return std::make_unique<CPictureOperationEffect>();
  if (kv::EqualsNoCase(type, "null")) return std::make_unique<CPictureOperationNull>();
  if (kv::EqualsNoCase(type, "paint")) return std::make_unique<CPictureOperationPaint>();
  return nullptr;
}

std::unique_ptr<CPictureOperation> CPictureOperation::FromXml(const XmlElement& element) {
  std::string type;
  GetAttribute(element, "type", type);
  // The null operation has no XML form.
  if (kv::EqualsNoCase(type, "null")) return nullptr;
  std::unique_ptr<CPictureOperation> operation = FromTypeName(type);
  if (operation) operation->ReadXml(element);
  return operation;
}

// ---- crop -------------------------------------------------------------------------

CPictureOperationCrop::CPictureOperationCrop() : CPictureOperation("crop") {}
CPictureOperationCrop::CPictureOperationCrop(const CRect& rect) : CPictureOperation("crop"), m_rect(rect) {}

std::unique_ptr<CPictureOperation> CPictureOperationCrop::Clone() const {
  auto copy = std::make_unique<CPictureOperationCrop>(m_rect);
  copy->CopyPictureFrom(*this);
  return copy;
}

std::string CPictureOperationCrop::GetName() const { return kv::LoadString(kIdsCrop); }

XmlElement CPictureOperationCrop::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "operation");
  if (!element) return element;
  SetAttribute(element, "type", "crop");
  XmlElement position = CreateElement(doc, XMLELEMTYPE_ELEMENT, "position");
  SetAttributeInt(position, "left", m_rect.left);
  SetAttributeInt(position, "top", m_rect.top);
  SetAttributeInt(position, "right", m_rect.right);
  SetAttributeInt(position, "bottom", m_rect.bottom);
  AddChild(element, position, 0);
  return element;
}

// Each side is replaced on its own: one whose attribute cannot be read keeps the value it had. The
// rectangle is not compared with any picture here; that has to wait until ApplyPictureOperation
// crops one and looks at the result.
void CPictureOperationCrop::ReadXml(const XmlElement& element) {
  XmlElement position = GetChildItemByName(GetChildren(element), "position");
  if (!position) return;
  int value = 0;
  if (GetAttributeInt(position, "left", value)) m_rect.left = value;
  if (GetAttributeInt(position, "top", value)) m_rect.top = value;
  if (GetAttributeInt(position, "right", value)) m_rect.right = value;
  if (GetAttributeInt(position, "bottom", value)) m_rect.bottom = value;
}

void CPictureOperationCrop::Serialize(CArchive& ar) {
  CPictureOperation::Serialize(ar);
  if (ar.IsStoring()) {
    // The casts fix each side at four bytes in the archive. Loading must read them in this same
    // order: left, top, right, bottom.
    ar << int32_t(m_rect.left) << int32_t(m_rect.top) << int32_t(m_rect.right) << int32_t(m_rect.bottom);
    return;
  }
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  ar >> left >> top >> right >> bottom;
  m_rect = CRect(left, top, right, bottom);
}

// ---- effect -----------------------------------------------------------------------

CPictureOperationEffect::CPictureOperationEffect() : CPictureOperation("effect") {}

CPictureOperationEffect::CPictureOperationEffect(std::unique_ptr<CEffect> effect, std::unique_ptr<CPictureInfo> picture)
    : CPictureOperation("effect"), m_pEffect(std::move(effect)) {
  SetPicture(std::move(picture));
}

CPictureOperationEffect::~CPictureOperationEffect() = default;

std::unique_ptr<CPictureOperation> CPictureOperationEffect::Clone() const {
  // The effect is cloned, so changing the copy's parameters leaves this operation alone. The
  // picture is passed as null here because the next line shares the existing one instead of
  // duplicating it.
  auto copy = std::make_unique<CPictureOperationEffect>(m_pEffect ? m_pEffect->Clone() : nullptr, nullptr);
  copy->CopyPictureFrom(*this);
  return copy;
}

std::string CPictureOperationEffect::GetName() const { return m_pEffect ? m_pEffect->GetName() : std::string(); }

XmlElement CPictureOperationEffect::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "operation");
  if (!element) return element;
  SetAttribute(element, "type", "effect");
  if (m_pEffect) AddChild(element, m_pEffect->WriteXml(doc), 0);
  return element;
}

void CPictureOperationEffect::ReadXml(const XmlElement& element) {
  XmlElement child = GetChildItemByName(GetChildren(element), "effect");
  if (!child) return;
  std::string name;
  GetAttribute(child, "name", name);
  const CEffMgr* manager = CEffMgr::Instance();
  // Without a manager the lookup counts as a miss, and the stand-alone effect below takes over. In
  // both cases ReadXml at the end fills in what the element stores.
  m_pEffect = manager ? manager->FindEffect(name) : nullptr;
  if (!m_pEffect) {
    // Offered by no plug-in here: an effect of that name with one parameter per stored
    // value keeps everything the element says, so it is written back unchanged.
    m_pEffect = std::make_unique<CEffect>(name);
    const XmlCollection values = GetChildren(GetChildItemByName(GetChildren(child), "parameters"));
    for (long i = 0, n = GetChildCount(values); i < n; ++i) m_pEffect->GetParams().push_back(std::make_unique<EffectParam>());
  }
  m_pEffect->ReadXml(child);
}

void CPictureOperationEffect::Serialize(CArchive& ar) {
  CPictureOperation::Serialize(ar);
  if (ar.IsStoring()) {
    ar << int32_t(m_pEffect ? 1 : 0);
    if (m_pEffect) m_pEffect->Serialize(ar);
    return;
  }
  // Dropped before the flag is read, so an operation that is loaded again cannot keep its former
  // effect when the archive has none.
  m_pEffect.reset();
  int32_t flag = 0;
  ar >> flag;
  if (flag != 1) return;
  // Unlike ReadXml, this does not ask the manager for an effect of that name; a blank CEffect
  // reads itself from the archive.
  auto effect = std::make_unique<CEffect>();
  effect->Serialize(ar);
  m_pEffect = std::move(effect);
}

// ---- painted strokes ------------------------------------------------------------------

namespace {

// Links a tool's number with its two names. `xml` is part of the file form: after a change to it,
// ReadXml would leave out strokes stored under the former name. `shown` appears only in the name
// for the history.
struct ToolName {
  kv::PaintStroke::Tool tool;
  const char* xml;
  const char* shown;
};
constexpr ToolName kToolNames[] = {{kv::PaintStroke::kPencil, "pencil", "Stift"},
                                   {kv::PaintStroke::kCloneStamp, "stamp", "Stempel"},
                                   {kv::PaintStroke::kFill, "fill", "Aufhellen"}};

// Takes a plain int so that a number read from an archive can be tested before it is cast to the
// enum. Null means there is no such tool.
const ToolName* FindTool(int tool) {
  for (const ToolName& name : kToolNames)
    if (name.tool == tool) return &name;
  return nullptr;
}

// "x,y x,y ..."; pairs that are not two integers are left out.
std::string FormatPoints(const std::vector<CPoint>& points) {
  std::string text;
  for (const CPoint& p : points) {
    if (!text.empty()) text += ' ';
    text += std::to_string(p.x) + ',' + std::to_string(p.y);
  }
  return text;
}

// The reverse of FormatPoints. Pieces are cut at spaces and judged one by one, so "3,4 7 5,6"
// gives (3,4) and (5,6): the piece "7" has no comma and is passed over. Doubled spaces only
// produce empty pieces, which go the same way.
std::vector<CPoint> ParsePoints(const std::string& text) {
  std::vector<CPoint> points;
  size_t at = 0;
  while (at < text.size()) {
    // After the last space find answers npos, which min turns into the text's length. The last
    // pair then ends with the text, and the next start lies past it, which ends the loop.
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string pair = text.substr(at, end - at);
    // Has to move on before the `continue` below, or a piece without a comma would be examined
    // forever.
    at = end + 1;
    const size_t comma = pair.find(',');
    if (comma == std::string::npos) continue;
    int x = 0, y = 0;
    if (kv::ParseInt(pair.substr(0, comma), x) && kv::ParseInt(pair.substr(comma + 1), y)) points.emplace_back(x, y);
  }
  return points;
}

// One stamp of a stroke. The fill matches neither branch, so points stored with a fill stroke
// paint nothing when PaintOn passes them through here.
void Stamp(const kv::PaintStroke& stroke, const CPoint& point, CPictureInfo& target, const CPictureInfo& reference) {
  if (stroke.tool == kv::PaintStroke::kPencil)
    target.ColorBrush(reference, point, stroke.color, kPencilOpacity, kPencilHalfSize);
  else if (stroke.tool == kv::PaintStroke::kCloneStamp)
    target.CloneStamp(reference, stroke.offset, point, kCloneOpacity);
}

// The stamps of a stroke at its `index`th point. The pencil draws a line: the mouse
// reports points far apart when it moves fast, so the stamps go from the point before to
// this one a pixel apart; the clone stamp stamps where the mouse was.
void StampPoint(const kv::PaintStroke& stroke, size_t index, CPictureInfo& target, const CPictureInfo& reference) {
  const CPoint to = stroke.points[index];
  // The first point of a pencil stroke has no point before it to draw from, so it gets a single
  // stamp, as every clone stamp point does.
  if (stroke.tool != kv::PaintStroke::kPencil || index == 0) {
    Stamp(stroke, to, target, reference);
    return;
  }
  const CPoint from = stroke.points[index - 1];
  const int dx = to.x - from.x, dy = to.y - from.y;
  // The longer of the two distances sets the number of stamps, so neither coordinate moves by more
  // than one pixel between stamps.
  const int steps = std::max(std::abs(dx), std::abs(dy));
  // When the mouse reports the same point twice the loop below would not run at all; this case
  // still stamps it.
  if (steps == 0) {
    Stamp(stroke, to, target, reference);
    return;
  }
  // Rounded to the nearest pixel, halves away from the start.
  auto along = [steps](int start, int delta, int i) {
    // Adding half the divisor before a division that cuts towards zero rounds to nearest. From
    // (0,0) to (4,2) steps is 4; for y at i = 1 this is 2*2*1 + 4 = 8, divided by 8 gives 1, so
    // the exact 0.5 goes up. The stamps are (1,1), (2,1), (3,2), (4,2). A negative delta subtracts
    // the half and mirrors this. The products are formed in 64 bits, as they can outgrow an int on
    // long lines.
    const long long scaled = 2LL * delta * i + (delta >= 0 ? steps : -steps);
    return start + int(scaled / (2LL * steps));
  };
  // Starts at 1 because the point before was stamped on its own turn; at i = steps the formula
  // lands exactly on `to`.
  for (int i = 1; i <= steps; ++i)
    Stamp(stroke, CPoint(along(from.x, dx, i), along(from.y, dy, i)), target, reference);
}

// The tools work on 24-bit pictures: blended colours need no colour table.
std::unique_ptr<CPictureInfo> Copy24Bit(const CPictureInfo& picture) {
  // The result is a separate picture in every case, so the caller may paint on it. If the
  // conversion fails, the clone keeps the original colour depth.
  if (picture.GetBitCount() == 24) return picture.Clone();
  auto converted = picture.ConvertTo24Bit();
  return converted && converted->IsValid() ? std::move(converted) : picture.Clone();
}

}  // namespace

CPictureOperationPaint::CPictureOperationPaint() : CPictureOperation("paint") {}

std::unique_ptr<CPictureOperation> CPictureOperationPaint::Clone() const {
  auto copy = std::make_unique<CPictureOperationPaint>();
  copy->m_strokes = m_strokes;
  copy->CopyPictureFrom(*this);
  return copy;
}

// Each tool is named once, at its first use: strokes with pencil, fill and pencil again give
// "Stift, Aufhellen". Strokes without points are named too, so PaintsAnything is the test for a
// visible change.
std::string CPictureOperationPaint::GetName() const {
  std::string name;
  std::vector<int> named;
  for (const kv::PaintStroke& stroke : m_strokes) {
    const ToolName* tool = FindTool(stroke.tool);
    if (!tool || std::find(named.begin(), named.end(), int(stroke.tool)) != named.end()) continue;
    named.push_back(stroke.tool);
    name += (name.empty() ? "" : ", ") + std::string(tool->shown);
  }
  return name;
}

bool CPictureOperationPaint::PaintsAnything() const {
  return std::any_of(m_strokes.begin(), m_strokes.end(), [](const kv::PaintStroke& stroke) {
    return stroke.tool == kv::PaintStroke::kFill || !stroke.points.empty();
  });
}

// The live half of painting. `target` must follow what PaintOn would later produce from the same
// strokes, so the fill step and the stamping code are shared with it, and a change to one side has
// to be made on the other.
void CPictureOperationPaint::BeginStroke(const kv::PaintStroke& stroke, CPictureInfo& target) {
  m_strokes.push_back(stroke);
  // Points come in only through StampAt, which paints each one as it records it; points kept from
  // the argument would be replayed without having been shown.
  m_strokes.back().points.clear();
  if (stroke.tool == kv::PaintStroke::kFill) target.AdjustBrightness(kFillStep);
}

void CPictureOperationPaint::StampAt(const CPoint& point, CPictureInfo& target, const CPictureInfo& reference) {
  if (m_strokes.empty() || m_strokes.back().tool == kv::PaintStroke::kFill) return;
  // Recorded before it is painted: StampPoint takes both this point and the one before it from the
  // stroke.
  m_strokes.back().points.push_back(point);
  StampPoint(m_strokes.back(), m_strokes.back().points.size() - 1, target, reference);
}

std::unique_ptr<CPictureInfo> CPictureOperationPaint::PaintOn(const CPictureInfo& picture) const {
  // `reference` stays unpainted for the whole replay while `target` collects the strokes. Stamps
  // therefore blend with the picture as it was before the first stroke, whatever has been painted
  // at that place since.
  const std::unique_ptr<CPictureInfo> reference = Copy24Bit(picture);
  std::unique_ptr<CPictureInfo> target = reference ? reference->Clone() : nullptr;
  if (!target || !target->IsValid()) return nullptr;
  // The order of the strokes matters, as a fill acts on what `target` holds at that moment: a
  // stamp made before it is brightened, a stamp made after it is not.
  for (const kv::PaintStroke& stroke : m_strokes) {
    if (stroke.tool == kv::PaintStroke::kFill) target->AdjustBrightness(kFillStep);
    for (size_t i = 0; i < stroke.points.size(); ++i) StampPoint(stroke, i, *target, *reference);
  }
  return target;
}

XmlElement CPictureOperationPaint::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "operation");
  if (!element) return element;
  SetAttribute(element, "type", "paint");
  // Writes only what the tool uses: the pencil's colour, the clone stamp's offset, and no points
  // for a fill. The other members of the stroke return from XML with their defaults.
  for (const kv::PaintStroke& stroke : m_strokes) {
    const ToolName* tool = FindTool(stroke.tool);
    if (!tool) continue;
    XmlElement child = CreateElement(doc, XMLELEMTYPE_ELEMENT, "stroke");
    SetAttribute(child, "tool", tool->xml);
    // Written as a signed number; ReadXml goes back through uint32_t and keeps the low 24 bits.
    if (stroke.tool == kv::PaintStroke::kPencil) SetAttributeInt(child, "color", int32_t(stroke.color));
    if (stroke.tool == kv::PaintStroke::kCloneStamp) {
      SetAttributeInt(child, "offsetx", stroke.offset.x);
      SetAttributeInt(child, "offsety", stroke.offset.y);
    }
    if (stroke.tool != kv::PaintStroke::kFill) SetAttribute(child, "points", FormatPoints(stroke.points));
    AddChild(element, child, -1);
  }
  return element;
}

// Replaces the strokes held so far and rebuilds them in the order of the child elements, which is
// the order PaintOn paints them in.
void CPictureOperationPaint::ReadXml(const XmlElement& element) {
  m_strokes.clear();
  const XmlCollection children = GetChildren(element);
  for (long i = 0, n = GetChildCount(children); i < n; ++i) {
    const XmlElement child = GetChildItem(children, i);
    if (GetTagName(child) != "stroke") continue;
    std::string toolName;
    GetAttribute(child, "tool", toolName);
    const auto tool = std::find_if(std::begin(kToolNames), std::end(kToolNames),
                                   [&](const ToolName& t) { return kv::EqualsNoCase(toolName, t.xml); });
    // A tool of a later build: its stroke is left out, the others still paint.
    if (tool == std::end(kToolNames)) continue;
    kv::PaintStroke stroke;
    stroke.tool = tool->tool;
    int value = 0;
    if (GetAttributeInt(child, "color", value)) stroke.color = COLORREF(uint32_t(value)) & 0xFFFFFFu;
    if (GetAttributeInt(child, "offsetx", value)) stroke.offset.x = value;
    if (GetAttributeInt(child, "offsety", value)) stroke.offset.y = value;
    // The offsets and the colour are accepted for any tool, but points are kept out of a fill,
    // which has no stamps.
    if (stroke.tool != kv::PaintStroke::kFill) stroke.points = ParsePoints(GetAttributeText(child, "points"));
    m_strokes.push_back(std::move(stroke));
  }
}

void CPictureOperationPaint::Serialize(CArchive& ar) {
  CPictureOperation::Serialize(ar);
  if (ar.IsStoring()) {
    ar << uint32_t(m_strokes.size());
    for (const kv::PaintStroke& stroke : m_strokes) {
      // Unlike the XML, the archive holds colour and offset for every tool. The head of a stroke
      // is thus always five values of four bytes, the 20 bytes that the check on loading counts
      // with.
      ar << int32_t(stroke.tool) << uint32_t(stroke.color) << int32_t(stroke.offset.x) << int32_t(stroke.offset.y);
      ar << uint32_t(stroke.points.size());
      for (const CPoint& p : stroke.points) ar << int32_t(p.x) << int32_t(p.y);
    }
    return;
  }
  m_strokes.clear();
  uint32_t count = 0;
  // The count is compared with the data that is left before any stroke is read: with 100 bytes
  // left, at most 5 strokes are accepted.
  ar >> count;
  // A stroke takes at least 20 bytes, a point 8.
  if (count > ar.BytesLeft() / 20) throw kv::ArchiveError("stroke count past the data");
  for (uint32_t i = 0; i < count; ++i) {
    int32_t tool = 0, x = 0, y = 0;
    uint32_t color = 0, points = 0;
    ar >> tool >> color >> x >> y >> points;
    // ReadXml skips a tool it does not know, but here it counts as damage. The test also has to
    // precede the cast to the enum below.
    if (!FindTool(tool)) throw kv::ArchiveError("unknown paint tool");
    // Must come before the reserve, which would otherwise request memory for whatever number was
    // read. With 80 bytes left, 10 points pass and 11 throw.
    if (points > ar.BytesLeft() / 8) throw kv::ArchiveError("point count past the data");
    kv::PaintStroke stroke;
    stroke.tool = kv::PaintStroke::Tool(tool);
    stroke.color = color & 0xFFFFFFu;
    // Taken before the loop below, which uses x and y again for the points.
    stroke.offset = CPoint(x, y);
    stroke.points.reserve(points);
    for (uint32_t k = 0; k < points; ++k) {
      ar >> x >> y;
      stroke.points.emplace_back(x, y);
    }
    m_strokes.push_back(std::move(stroke));
  }
}

// ---- null -------------------------------------------------------------------------

CPictureOperationNull::CPictureOperationNull() : CPictureOperation("null") {}

CPictureOperationNull::CPictureOperationNull(std::unique_ptr<CPictureInfo> picture) : CPictureOperation("null") {
  SetPicture(std::move(picture));
}

std::unique_ptr<CPictureOperation> CPictureOperationNull::Clone() const {
  auto copy = std::make_unique<CPictureOperationNull>();
  copy->CopyPictureFrom(*this);
  return copy;
}

std::string CPictureOperationNull::GetName() const { return kv::LoadString(kIdsOriginalPhoto); }

// ---- list -------------------------------------------------------------------------

namespace kv {

// The kind is found by dynamic_cast, not by type name. The null operation matches no branch and
// ends at the last return, so the caller's picture stays as it is. The picture stored in the
// operation is not consulted.
std::unique_ptr<CPictureInfo> ApplyPictureOperation(const CPictureInfo& picture, const CPictureOperation& operation) {
  if (const auto* crop = dynamic_cast<const CPictureOperationCrop*>(&operation)) {
    auto cropped = picture.Crop(crop->GetRect());
    // A crop that yields an invalid picture is reported as null, so the caller has one test for
    // failure; painting below does the same.
    return cropped && cropped->IsValid() ? std::move(cropped) : nullptr;
  }
  if (const auto* paint = dynamic_cast<const CPictureOperationPaint*>(&operation)) {
    auto painted = paint->PaintOn(picture);
    return painted && painted->IsValid() ? std::move(painted) : nullptr;
  }
  if (const auto* effect = dynamic_cast<const CPictureOperationEffect*>(&operation)) {
    const CEffMgr* manager = CEffMgr::Instance();
    // An operation without an effect, or a program without a manager, gives null, which means no
    // change to the caller.
    if (!manager || !effect->GetEffect()) return nullptr;
    // The plug-in is handed a clone: it must never see the operation's own effect change.
    const std::unique_ptr<CEffect> clone = effect->GetEffect()->Clone();
    return manager->ApplyEffect(&picture, *clone);
  }
  return nullptr;
}

void SerializeOperations(CArchive& ar, CPictureOperationList& list) {
  if (ar.IsStoring()) {
    ar << uint32_t(list.size());
    // Entries must not be null, since each one is used without a test.
    for (const auto& operation : list) {
      // This name goes ahead of the operation because loading needs it to create the right kind.
      // The base Serialize writes the name a second time, inside the operation's own data.
      ar << operation->GetTypeName();
      operation->Serialize(ar);
    }
    return;
  }
  uint32_t count = 0;
  // The limit of 6 bytes is four for the picture flag and one for each of the two names at the
  // least. With 60 bytes left, a count of 11 is refused.
  ar >> count;
  // The former operations are gone from here on, even if reading then throws; the list is left
  // with those read up to that point.
  list.clear();
  // Every operation takes at least its two type names and its picture flag.
  if (count > ar.BytesLeft() / 6) throw kv::ArchiveError("operation count past the data");
  for (uint32_t i = 0; i < count; ++i) {
    std::string type;
    ar >> type;
    std::unique_ptr<CPictureOperation> operation = CPictureOperation::FromTypeName(type);
    // Reading cannot step over an unknown kind: only the kind's own Serialize knows how much data
    // belongs to it.
    if (!operation) throw kv::ArchiveError("unknown picture operation");
    operation->Serialize(ar);
    list.push_back(std::move(operation));
  }
}

}  // namespace kv
