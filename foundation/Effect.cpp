/*
 * Copies photo effects, changes their parameter values and stores them in two forms. The archive
 * form holds name, attached picture, zone, progress flag and the full parameters; the XML form
 * holds name, zone and bare parameter values. Reading XML therefore needs an effect whose
 * parameters already exist, while reading an archive rebuilds the list. Each Serialize holds both
 * directions, and their field order has to stay the same. The progress callback goes into neither
 * form.
 */
#include "foundation/Effect.h"

#include "foundation/PictureInfo.h"
#include "platform/Archive.h"

namespace {

// Every list element takes at least one byte of the archive, so a count larger than the
// bytes left is damage, not a list.
uint32_t ReadBoundedCount(CArchive& ar) {
  const uint32_t count = ar.ReadCount();
  if (count > ar.BytesLeft()) throw kv::ArchiveError("Anzahl reicht über das Ende des Archivs");
  return count;
}

}  // namespace

// ---- EffectParam ----------------------------------------------------------------------

std::unique_ptr<EffectParam> EffectParam::Clone() const {
  // Serialize reads the counts of values and names separately, so the lists can differ in length.
  // The copy takes pairs as far as both reach: 3 values and 2 names give 2 pairs.
  auto copy = std::make_unique<EffectParam>(m_nKind, m_nValue);
  for (size_t i = 0; i < m_values.size() && i < m_valueNames.size(); ++i) copy->AddValue(m_values[i], m_valueNames[i]);
  return copy;
}

void EffectParam::AddValue(int value, const std::string& name) {
  m_values.push_back(value);
  m_valueNames.push_back(name);
}

void EffectParam::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_nKind) << int32_t(m_nValue);
    ar.WriteCount(uint32_t(m_values.size()));
    for (int value : m_values) ar << int32_t(value);
    ar.WriteCount(uint32_t(m_valueNames.size()));
    for (const auto& name : m_valueNames) ar << name;
    return;
  }
  int32_t kind = 0, value = 0;
  ar >> kind >> value;
  m_nKind = kind;
  m_nValue = value;
  // Without clearing, reading into a parameter already in use would append to its old values.
  m_values.clear();
  m_valueNames.clear();
  for (uint32_t i = 0, n = ReadBoundedCount(ar); i < n; ++i) {
    int32_t v = 0;
    ar >> v;
    m_values.push_back(v);
  }
  for (uint32_t i = 0, n = ReadBoundedCount(ar); i < n; ++i) {
    std::string name;
    ar >> name;
    m_valueNames.push_back(std::move(name));
  }
}

void CEffectParamList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << uint32_t(size());
    for (const auto& param : *this) param->Serialize(ar);
    return;
  }
  // The old parameters go before the count is checked, so a damaged count leaves an empty list.
  DeleteAll();
  uint32_t count = 0;
  // The count is a plain 32-bit number here, not the WriteCount form. With 40 bytes left, at most
  // 5 parameters are accepted.
  ar >> count;
  // Each parameter takes at least its kind and value.
  if (count > ar.BytesLeft() / 8) throw kv::ArchiveError("Parameterzahl reicht über das Ende des Archivs");
  for (uint32_t i = 0; i < count; ++i) {
    auto param = std::make_unique<EffectParam>();
    param->Serialize(ar);
    push_back(std::move(param));
  }
}

// ---- CEffect ----------------------------------------------------------------------------

CEffect::~CEffect() = default;

// Builds a deep copy: parameters and zone rectangle are new objects, so changing the clone leaves
// the original alone. The result is a plain CEffect whatever class it is called on.
std::unique_ptr<CEffect> CEffect::Clone() const {
  auto copy = std::make_unique<CEffect>(m_strName);
  copy->m_nShape = m_nShape;
  copy->SetZoneRect(m_pZone.get());
  for (const auto& param : m_params) copy->m_params.push_back(param->Clone());
  copy->m_bProgress = m_bProgress;
  copy->m_pfnProgress = m_pfnProgress;
  return copy;
}

EffectParam* CEffect::GetParam(int index) const {
  return index >= 0 && size_t(index) < m_params.size() ? m_params[size_t(index)].get() : nullptr;
}

int CEffect::GetParamValue(int index) const {
  const EffectParam* param = GetParam(index);
  return param ? param->m_nValue : -1;
}

// The number of values decides about clamping, not the kind. With the values 0 and 100, a request
// for 130 stores 100 and sets the caller's variable to 100. A bad index leaves that variable
// untouched.
void CEffect::SetParamValue(int index, int& value) {
  EffectParam* param = GetParam(index);
  if (!param) return;
  if (param->m_values.size() == 2) {
    if (value < param->m_values[0]) value = param->m_values[0];
    if (value > param->m_values[1]) value = param->m_values[1];
  }
  param->m_nValue = value;
}

bool CEffect::ReportProgress(int percent) const { return !m_pfnProgress || m_pfnProgress(percent, 0) != 0; }

// The new rectangle is copied before the old one is released, so an effect's own GetZoneRect() may
// be passed in.
void CEffect::SetZoneRect(const CRect* rect) { m_pZone = rect ? std::make_unique<CRect>(*rect) : nullptr; }

XmlElement CEffect::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "effect");
  if (!element) return element;
  SetAttribute(element, "name", m_strName);
  XmlElement zone = CreateElement(doc, XMLELEMTYPE_ELEMENT, "zone");
  SetAttributeInt(zone, "shape", m_nShape);
  if (m_pZone) {
    SetAttributeInt(zone, "left", m_pZone->left);
    SetAttributeInt(zone, "top", m_pZone->top);
    SetAttributeInt(zone, "right", m_pZone->right);
    SetAttributeInt(zone, "bottom", m_pZone->bottom);
  }
  AddChild(element, zone, 0);
  XmlElement parameters = CreateElement(doc, XMLELEMTYPE_ELEMENT, "parameters");
  long position = 0;
  // Parameters carry no name in the XML; their position is what ties a value to its parameter in
  // ReadXml.
  for (const auto& param : m_params) {
    XmlElement child = CreateElement(doc, XMLELEMTYPE_ELEMENT, "parameter");
    SetAttributeInt(child, "value", param->m_nValue);
    AddChild(parameters, child, position++);
  }
  AddChild(element, parameters, 1);
  return element;
}

void CEffect::ReadXml(const XmlElement& element) {
  if (!element) return;
  const XmlCollection children = GetChildren(element);
  if (XmlElement zone = GetChildItemByName(children, "zone")) {
    int value = 0;
    if (GetAttributeInt(zone, "shape", value)) m_nShape = value;
    int left = 0;
    // "left" decides whether the element has a rectangle at all. With it, missing other sides
    // count as 0; without it, the effect keeps the zone it had.
    if (GetAttributeInt(zone, "left", left)) {
      CRect rect(left, 0, 0, 0);
      if (GetAttributeInt(zone, "top", value)) rect.top = value;
      if (GetAttributeInt(zone, "right", value)) rect.right = value;
      if (GetAttributeInt(zone, "bottom", value)) rect.bottom = value;
      m_pZone = std::make_unique<CRect>(rect);
    }
  }
  if (XmlElement parameters = GetChildItemByName(children, "parameters")) {
    const XmlCollection list = GetChildren(parameters);
    const long count = GetChildCount(list);
    // Stops at the shorter list: surplus XML values are ignored, and parameters without an entry
    // keep their value.
    for (long i = 0; i < count && size_t(i) < m_params.size(); ++i) {
      int value = 0;
      if (GetAttributeInt(GetChildItem(list, i), "value", value)) m_params[size_t(i)]->m_nValue = value;
    }
  }
}

void CEffect::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strName;
    ar << int32_t(m_pPicture ? 1 : 0);
    if (m_pPicture) m_pPicture->Serialize(ar);
    ar << int32_t(m_pZone ? 1 : 0);
    // The archive order is left, right, top, bottom, unlike the CRect constructor's, so the
    // reading side names each side before it builds the rectangle.
    if (m_pZone) ar << int32_t(m_pZone->left) << int32_t(m_pZone->right) << int32_t(m_pZone->top) << int32_t(m_pZone->bottom);
    ar << int32_t(m_nShape) << int32_t(m_bProgress ? 1 : 0);
    m_params.Serialize(ar);
    return;
  }
  ar >> m_strName;
  // Picture and zone are dropped first, so a flag other than 1 leaves the effect without them.
  m_pPicture.reset();
  m_pZone.reset();
  int32_t flag = 0;
  ar >> flag;
  if (flag == 1) {
    m_pPicture = std::make_unique<CPictureInfo>();
    m_pPicture->Serialize(ar);
  }
  ar >> flag;
  if (flag == 1) {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    ar >> left >> right >> top >> bottom;
    m_pZone = std::make_unique<CRect>(left, top, right, bottom);
  }
  int32_t shape = 0;
  ar >> shape >> flag;
  m_nShape = shape;
  m_bProgress = flag == 1;
  m_params.Serialize(ar);
}
