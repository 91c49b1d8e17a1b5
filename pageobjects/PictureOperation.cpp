#include "pageobjects/PictureOperation.h"

#include "foundation/PictureInfo.h"
#include "platform/Archive.h"
#include "platform/GlobalMemory.h"
#include "platform/Text.h"

CPictureOperation::CPictureOperation(std::string typeName) : m_typeName(std::move(typeName)) {}
CPictureOperation::~CPictureOperation() = default;

void CPictureOperation::SetPicture(std::unique_ptr<CPictureInfo> picture) { m_pPicture = std::move(picture); }

void CPictureOperation::CopyPictureFrom(const CPictureOperation& other) {
  m_pPicture = other.m_pPicture ? other.m_pPicture->Clone() : nullptr;
}

std::unique_ptr<CPictureOperation> CPictureOperation::FromXml(const XmlElement& element) {
  std::string type;
  GetAttribute(element, "type", type);
  std::unique_ptr<CPictureOperation> operation;
  if (kv::EqualsNoCase(type, "crop"))
    operation = std::make_unique<CPictureOperationCrop>();
  else if (kv::EqualsNoCase(type, "effect"))
    operation = std::make_unique<CPictureOperationEffect>();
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

std::unique_ptr<CPictureOperation> CPictureOperationEffect::Clone() const {
  auto copy = std::make_unique<CPictureOperationEffect>();
  copy->CopyPictureFrom(*this);
  if (m_element) {
    CreateXmlDocument(copy->m_doc);
    copy->m_element = CopyElement(copy->m_doc, m_element);
  }
  return copy;
}

XmlElement CPictureOperationEffect::WriteXml(const XmlDocument& doc) const {
  if (m_element) return CopyElement(doc, m_element);
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "operation");
  if (element) SetAttribute(element, "type", "effect");
  return element;
}

void CPictureOperationEffect::ReadXml(const XmlElement& element) {
  if (!element) return;
  CreateXmlDocument(m_doc);
  m_element = CopyElement(m_doc, element);
}

void CPictureOperationEffect::KeepText(const std::string& text) {
  m_element = XmlElement();
  if (text.empty()) return;
  kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(text);
  m_doc = LoadXmlDocumentFromMemory(memory, text.size());
  m_element = GetRootElement(m_doc);
}

void CPictureOperationEffect::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    std::string text;
    if (m_element) {
      XmlDocument doc;
      CreateXmlDocument(doc);
      InitXmlDocument(doc, "root", "");
      XmlElement root = GetRootElement(doc);
      AddChild(root, CopyElement(doc, m_element), 0);
      size_t size = 0;
      kv::GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
      // Only the element itself: the text between the root's tags.
      const std::string whole(memory.View().substr(0, size));
      const size_t begin = whole.find("<operation");
      const size_t end = whole.rfind("</root>");
      if (begin != std::string::npos && end != std::string::npos && end > begin)
        text = whole.substr(begin, end - begin);
    }
    ar << text;
    return;
  }
  std::string text;
  ar >> text;
  KeepText(text);
}

// ---- list -------------------------------------------------------------------------

namespace kv {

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
  // Every operation takes at least its type name's length byte.
  if (count > ar.BytesLeft()) throw kv::ArchiveError("operation count past the data");
  for (uint32_t i = 0; i < count; ++i) {
    std::string type;
    ar >> type;
    std::unique_ptr<CPictureOperation> operation;
    if (type == "crop")
      operation = std::make_unique<CPictureOperationCrop>();
    else if (type == "effect")
      operation = std::make_unique<CPictureOperationEffect>();
    else
      throw kv::ArchiveError("unknown picture operation");
    operation->Serialize(ar);
    list.push_back(std::move(operation));
  }
}

}  // namespace kv
