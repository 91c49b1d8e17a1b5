/*
 * Keeps one album item in step across three forms: its fields, its XML document and its thumbnail
 * picture. LoadXml parses a block and fills the fields, CreateXml builds a document from them, and
 * SerializeProperties copies either way once a document exists. File paths come from the owner
 * when there is one, otherwise from the item's type folder. Owner and item hold pointers to each
 * other, so the link is changed through SetOwner, which detaches the old owner before it attaches
 * the new one.
 */
#include "albums/KVObj.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>

#include "foundation/BmpFile.h"
#include "foundation/PictureInfo.h"
#include "foundation/ZipEntry.h"
#include "foundation/Xml.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {
// A thumbnail is at most 100 by 100 pixels; anything far beyond that is no thumbnail of ours.
constexpr uint64_t kMaxThumbnailBytes = 4u << 20;

}  // namespace

IMPLEMENT_SERIAL(CKVObj, CObject, 0)

CKVObj::CKVObj() = default;

// Detaching makes the owner forget its pointers to the item before the memory goes; after
// DropOwner the call does nothing.
CKVObj::~CKVObj() { SetOwner(nullptr); }

void CKVObj::SetOwner(CKVObjOwner* owner) {
  // Setting the same owner again must not detach, because CKVObjMgr::DetachObj also takes the item
  // off the list of loaded items.
  if (owner == m_pOwner) return;
  if (m_pOwner) m_pOwner->DetachObj(this);
  m_pOwner = owner;
  if (m_pOwner) m_pOwner->AttachObj(this);
}

std::string CKVObj::GetFilePath() const {
  if (!m_bRelativePath) return m_strUrl;
  if (m_pOwner) return m_pOwner->ResolveObjPath(*this);
  return GetDataFilePath();
}

std::string CKVObj::GetDataFilePath() const {
  if (!m_bRelativePath || m_strTypeFolder.empty()) return m_strUrl;
  std::string rel = m_strUrl;
  // With a leading slash left in place, `folder / rel` would drop the folder. "\pics\a.jpg"
  // becomes "pics/a.jpg".
  std::replace(rel.begin(), rel.end(), '\\', '/');
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  const std::filesystem::path folder(m_strTypeFolder);
  if (folder.is_absolute()) return kv::ResolveCaseInsensitive(folder / rel).string();
  return kv::DataPathForReading(folder / rel).string();
}

void CKVObj::SetThumbnail(CPictureInfo* thumbnail) { m_pThumbnail.reset(thumbnail); }

bool CKVObj::IsThumbnailLoaded() const { return m_pThumbnail && m_pThumbnail->IsValid(); }

kv::GlobalMemory CKVObj::CreateThumbnailBmp(int* size) const {
  if (size) *size = 0;
  if (!IsThumbnailLoaded()) return {};
  return m_pThumbnail->CreateGlobalBmpFile(size);
}

bool CKVObj::LoadThumbnail(zip_t* archive) {
  if (IsThumbnailLoaded()) return true;
  std::string bytes;
  // The picture class checks the file image's headers against its bytes.
  if (!kv::ReadZipEntry(archive, m_strThumbnailName, bytes, kMaxThumbnailBytes, kv::kBmpFileHeaderSize + 12))
    return false;
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  auto picture = std::make_unique<CPictureInfo>();
  if (!block || !picture->SetFromGlobalBmpFile(block, int(bytes.size()))) return false;
  // The member is replaced only once the picture has been accepted, so a failed load changes
  // nothing.
  m_pThumbnail = std::move(picture);
  return true;
}

// The XML document is not copied, so SerializeProperties does nothing on a fresh copy until
// CreateXml or LoadXml gives it one.
void CKVObj::CopyValues(const CKVObj* other) {
  if (!other || other == this) return;
  m_strUrl = other->m_strUrl;
  m_bRelativePath = other->m_bRelativePath;
  m_bPersistent = other->m_bPersistent;
  m_strXmlName = other->m_strXmlName;
  m_strThumbnailName = other->m_strThumbnailName;
  m_nBitsPerPixel = other->m_nBitsPerPixel;
  m_nCrc32 = other->m_nCrc32;
  m_nFileSize = other->m_nFileSize;
  m_strTitle = other->m_strTitle;
  m_nWidth = other->m_nWidth;
  m_nHeight = other->m_nHeight;
  m_strTypeFolder = other->m_strTypeFolder;
  // A source without an owner leaves this item's own owner in place.
  if (other->m_pOwner) SetOwner(other->m_pOwner);
  m_pThumbnail.reset();
  if (other->IsThumbnailLoaded()) {
    int size = 0;
    // The picture goes through a BMP image so that both items own a separate one.
    kv::GlobalMemory bmp = other->CreateThumbnailBmp(&size);
    auto copy = std::make_unique<CPictureInfo>();
    if (bmp && copy->SetFromGlobalBmpFile(bmp, size)) m_pThumbnail = std::move(copy);
  }
}

CKVObj* CKVObj::Clone() const {
  auto* copy = new CKVObj;
  copy->CopyValues(this);
  return copy;
}

XmlElement CKVObj::PropertiesElement() const {
  if (!m_xmlRoot) return {};
  return GetChildElement(m_xmlRoot, "PROPERTIES");
}

bool CKVObj::CreateXml() {
  // An existing document is left as it is; changed fields reach it through
  // SerializeProperties(false).
  if (m_xmlDoc) return true;
  XmlDocument doc;
  if (!CreateXmlDocument(doc) || !InitXmlDocument(doc, "OBJECT", "ISO-8859-2")) return false;
  m_xmlDoc = doc;
  m_xmlRoot = GetRootElement(doc);
  XmlElement props = CreateElement(doc, XMLELEMTYPE_ELEMENT, "PROPERTIES");
  SetAttribute(props, "url", m_strUrl);
  SetAttribute(props, "thumbnail", m_strThumbnailName);
  SetAttribute(props, "title", m_strTitle);
  SetAttribute(props, "width", "0");
  SetAttribute(props, "height", "0");
  SetAttributeBool(props, "relativepath", m_bRelativePath ? 1 : 0);
  SetAttribute(props, "crc32", std::to_string(m_nCrc32));
  return AddChild(m_xmlRoot, props, 0);
}

void CKVObj::SerializeProperties(bool read) {
  XmlElement props = PropertiesElement();
  if (!props) return;
  if (read) {
    std::string value;
    // A missing attribute clears its field, so nothing remains from an earlier load.
    m_strUrl = GetAttributeAnyCase(props, "url", value) ? value : std::string();
    m_strThumbnailName = GetAttributeAnyCase(props, "thumbnail", value) ? value : std::string();
    m_strTitle = GetAttributeAnyCase(props, "title", value) ? value : std::string();
    m_bRelativePath = GetAttributeAnyCase(props, "relativepath", value) && kv::EqualsNoCase(value, "true");
    m_nCrc32 = 0;
    if (GetAttributeAnyCase(props, "crc32", value) && !value.empty())
      m_nCrc32 = uint32_t(std::strtoull(value.c_str(), nullptr, 10));
  } else {
    SetAttributeAnyCase(props, "url", m_strUrl);
    SetAttributeAnyCase(props, "thumbnail", m_strThumbnailName);
    SetAttributeAnyCase(props, "title", m_strTitle);
    SetAttributeAnyCase(props, "relativepath", m_bRelativePath ? "true" : "false");
    SetAttributeAnyCase(props, "crc32", std::to_string(m_nCrc32));
  }
}

bool CKVObj::LoadXml(const kv::GlobalMemory& block, size_t count) {
  XmlDocument doc = LoadXmlDocumentFromMemory(block, count);
  if (!doc) return false;
  XmlElement root = GetRootElement(doc);
  if (!root) return false;
  // Document and root are stored only after both were found, so a failed load keeps the old ones.
  m_xmlDoc = doc;
  m_xmlRoot = root;
  SerializeProperties(true);
  return true;
}

bool CKVObj::ReplaceUrlParts(const std::list<std::string>& find, const std::list<std::string>& replace) {
  // The url is put in lower case even when nothing gets replaced. The `find` texts are compared as
  // given and must be in lower case to match.
  m_strUrl = kv::ToLower(m_strUrl);
  if (find.size() != replace.size()) return false;
  bool replaced = false;
  auto r = replace.begin();
  for (auto f = find.begin(); f != find.end(); ++f, ++r) {
    if (f->empty()) continue;  // an empty text would never stop matching
    size_t pos = 0;
    while ((pos = m_strUrl.find(*f, pos)) != std::string::npos) {
      m_strUrl.replace(pos, f->size(), *r);
      // Steps over the inserted text. Replacing "a" by "aa" would otherwise find its own result
      // again and never end.
      pos += r->size();
      replaced = true;
    }
  }
  return replaced;
}

// An empty text in the list matches every url.
bool CKVObj::UrlContainsAny(const std::list<std::string>& texts) const {
  const std::string url = kv::ToLower(m_strUrl);
  for (const auto& text : texts)
    if (url.find(kv::ToLower(text)) != std::string::npos) return true;
  return false;
}
