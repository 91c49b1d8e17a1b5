#include "albums/Occasion.h"

#include "albums/KVObjMgr.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "foundation/ZipArchive.h"
#include "platform/GlobalMemory.h"
#include "platform/Text.h"

namespace {
// An occasion's description is a few attributes; anything bigger is not one.
constexpr uint64_t kMaxOccasionIndexBytes = 1u << 20;

COccasion::PrjTypeEntryMaker& EntryMaker() {
  static COccasion::PrjTypeEntryMaker maker;
  return maker;
}

COccPrjType* MakeEntryOfAllCategories(CPrjType& type, COccasion& occasion) {
  CKVCategoryList& categories = type.GetCategories(true);
  if (categories.GetCount() == 0) return nullptr;
  auto* entry = new COccPrjType(type.GetId(), &occasion);
  for (int i = 0; i < categories.GetCount(); ++i)
    if (CKVCategory* category = categories.GetAt(i)) entry->AddCategory(new COccCategory(category->GetId()));
  return entry;
}

XmlElement ChildByName(const XmlElement& element, const char* name) {
  const XmlCollection children = GetChildren(element);
  for (long i = 0; i < GetChildCount(children); ++i) {
    XmlElement child = GetChildItem(children, i);
    if (kv::EqualsNoCase(GetTagName(child), name)) return child;
  }
  return {};
}
}  // namespace

XmlElement COccCategory::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "category");
  if (!element) return {};
  SetAttribute(element, "id", std::to_string(m_nId));
  XmlElement albums = CreateElement(doc, XMLELEMTYPE_ELEMENT, "albums");
  if (albums) AddChild(element, albums, 0);
  return element;
}

void COccCategory::ReadXml(const XmlElement& element) {
  if (element) GetAttributeInt(element, "id", m_nId);
}

COccPrjType::~COccPrjType() {
  for (COccCategory* category : m_categories) delete category;
}

void COccPrjType::AddCategory(COccCategory* category) {
  if (category) m_categories.push_back(category);
}

XmlElement COccPrjType::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "prjtype");
  XmlElement list = CreateElement(doc, XMLELEMTYPE_ELEMENT, "categories");
  if (!element || !list) return {};
  SetAttribute(element, "id", std::to_string(m_nId));
  long index = 0;
  for (const COccCategory* category : m_categories)
    if (XmlElement child = category->WriteXml(doc)) AddChild(list, child, index++);
  AddChild(element, list, 0);
  return element;
}

void COccPrjType::ReadXml(const XmlElement& element) {
  if (!element) return;
  GetAttributeInt(element, "id", m_nId);
  const XmlCollection children = GetChildren(ChildByName(element, "categories"));
  for (long i = 0; i < GetChildCount(children); ++i) {
    auto* category = new COccCategory;
    category->ReadXml(GetChildItem(children, i));
    AddCategory(category);
  }
}

COccasion::COccasion(const std::string& path, const CKVObjMgr* manager) : m_strPath(path) {
  if (Load()) LoadPrjTypes(manager);
}

COccasion::~COccasion() { ClearPrjTypes(); }

bool COccasion::Load() {
  kv::ZipReader zip(m_strPath);
  std::string bytes;
  if (!zip.IsOpen() || !zip.ReadEntry("index.xml", bytes, kMaxOccasionIndexBytes)) return false;
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  if (!block) return false;
  XmlDocument doc = LoadXmlDocumentFromMemory(block, bytes.size());
  XmlElement root = GetRootElement(doc);
  if (!root) return false;
  auto text = [&](const char* name) {
    std::string value;
    return GetAttribute(root, name, value) ? value : std::string();
  };
  m_strName = text("name");
  m_strDatFile = text("dat_file");
  m_nId = -1;
  if (!GetAttributeInt(root, "id", m_nId)) m_nId = -1;
  return true;
}

bool COccasion::LoadPrjTypes(const CKVObjMgr* manager) {
  ClearPrjTypes();
  if (!manager) manager = CKVObjMgr::Instance();
  const std::string path = manager ? manager->GetOccasionDatFilePath(this) : std::string();
  if (path.empty()) return true;
  XmlDocument doc = LoadXmlDocument(path);
  const XmlCollection children = GetChildren(GetRootElement(doc));
  for (long i = 0; i < GetChildCount(children); ++i) {
    auto* entry = new COccPrjType;
    entry->ReadXml(GetChildItem(children, i));
    m_prjTypes.push_back(entry);
  }
  return true;
}

void COccasion::ClearPrjTypes() {
  for (COccPrjType* entry : m_prjTypes) delete entry;
  m_prjTypes.clear();
}

void COccasion::ResetPrjTypes(const std::list<CPrjType*>& types) {
  ClearPrjTypes();
  const PrjTypeEntryMaker& maker = EntryMaker();
  for (CPrjType* type : types) {
    if (!type) continue;
    COccPrjType* entry = maker ? maker(*type, *this) : MakeEntryOfAllCategories(*type, *this);
    if (entry) m_prjTypes.push_back(entry);
  }
}

void COccasion::SetPrjTypeEntryMaker(PrjTypeEntryMaker maker) { EntryMaker() = std::move(maker); }
