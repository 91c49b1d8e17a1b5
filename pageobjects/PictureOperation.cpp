#include "pageobjects/PictureOperation.h"

#include "foundation/EffMgr.h"
#include "foundation/Effect.h"
#include "foundation/PictureInfo.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"
#include "platform/Text.h"

namespace {

constexpr unsigned kIdsOriginalPhoto = 345;
constexpr unsigned kIdsCrop = 913;
const kv::StringEntry kTexts[] = {{kIdsOriginalPhoto, "Original Foto"}, {kIdsCrop, "ausschneiden"}};
const kv::StringRegistrar kRegistrar(kTexts);

}  // namespace

CPictureOperation::CPictureOperation(std::string typeName) : m_typeName(std::move(typeName)) {}
CPictureOperation::~CPictureOperation() = default;

void CPictureOperation::SetPicture(std::unique_ptr<CPictureInfo> picture) { m_pPicture = std::move(picture); }

void CPictureOperation::CopyPictureFrom(const CPictureOperation& other) {
  m_pPicture = other.m_pPicture ? other.m_pPicture->Clone() : nullptr;
}

void CPictureOperation::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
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
    if (picture->IsValid()) m_pPicture = std::move(picture);
  }
  std::string type;
  ar >> type;
}

std::unique_ptr<CPictureOperation> CPictureOperation::FromTypeName(const std::string& type) {
  if (kv::EqualsNoCase(type, "crop")) return std::make_unique<CPictureOperationCrop>();
  if (kv::EqualsNoCase(type, "effect")) return std::make_unique<CPictureOperationEffect>();
  if (kv::EqualsNoCase(type, "null")) return std::make_unique<CPictureOperationNull>();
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
  m_pEffect.reset();
  int32_t flag = 0;
  ar >> flag;
  if (flag != 1) return;
  auto effect = std::make_unique<CEffect>();
  effect->Serialize(ar);
  m_pEffect = std::move(effect);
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

std::unique_ptr<CPictureInfo> ApplyPictureOperation(const CPictureInfo& picture, const CPictureOperation& operation) {
  if (const auto* crop = dynamic_cast<const CPictureOperationCrop*>(&operation)) {
    auto cropped = picture.Crop(crop->GetRect());
    return cropped && cropped->IsValid() ? std::move(cropped) : nullptr;
  }
  if (const auto* effect = dynamic_cast<const CPictureOperationEffect*>(&operation)) {
    const CEffMgr* manager = CEffMgr::Instance();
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
    for (const auto& operation : list) {
      ar << operation->GetTypeName();
      operation->Serialize(ar);
    }
    return;
  }
  uint32_t count = 0;
  ar >> count;
  list.clear();
  // Every operation takes at least its two type names and its picture flag.
  if (count > ar.BytesLeft() / 6) throw kv::ArchiveError("operation count past the data");
  for (uint32_t i = 0; i < count; ++i) {
    std::string type;
    ar >> type;
    std::unique_ptr<CPictureOperation> operation = CPictureOperation::FromTypeName(type);
    if (!operation) throw kv::ArchiveError("unknown picture operation");
    operation->Serialize(ar);
    list.push_back(std::move(operation));
  }
}

}  // namespace kv
