/*
 * Converts template albums between the category file's "album" element and lists of path and flag
 * records, and creates albums through a replaceable factory. Reading and writing go through two
 * free functions that know only the records, so StoredTemplateAlbum merely maps them to its own
 * families. The absolute-path mark lives in memory alone and is lost on writing.
 */
#include "document/TemplateAlbum.h"

#include "platform/Text.h"

namespace kv {

namespace {

TemplateAlbumFactory g_factory = nullptr;

}  // namespace

// The factory is consulted at each creation, so a change affects later albums only; existing ones
// keep their class.
void SetTemplateAlbumFactory(TemplateAlbumFactory factory) { g_factory = factory; }

std::unique_ptr<TemplateAlbum> CreateTemplateAlbum(const std::string& name, CKVCategory* category) {
  if (g_factory) return g_factory(name, category);
  return std::make_unique<StoredTemplateAlbum>(name, category);
}

std::vector<TemplateFamilyRef> ReadTemplateAlbumElement(const XmlElement& element, std::string& name) {
  std::vector<TemplateFamilyRef> families;
  if (!element) return families;
  GetAttribute(element, "name", name);
  XmlCollection children = GetChildren(element);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    XmlElement child = GetChildItem(children, i);
    if (!child) continue;
    TemplateFamilyRef family;
    GetAttribute(child, "path", family.path);
    GetAttributeBool(child, "tpl", family.singleTemplate);
    families.push_back(std::move(family));
  }
  return families;
}

// Null when the album element itself cannot be created; a family whose element fails is left out.
XmlElement WriteTemplateAlbumElement(const XmlDocument& doc, const std::string& name,
                                     const std::vector<TemplateFamilyRef>& families) {
  XmlElement album = CreateElement(doc, XMLELEMTYPE_ELEMENT, "album");
  if (!album) return album;
  SetAttribute(album, "name", name);
  long position = 0;
  for (const TemplateFamilyRef& family : families) {
    XmlElement child = CreateElement(doc, XMLELEMTYPE_ELEMENT, "family");
    if (!child) continue;
    SetAttribute(child, "path", family.path);
    SetAttributeBool(child, "tpl", family.singleTemplate ? 1 : 0);
    // The position advances only for children actually added, so a skipped family leaves no gap.
    AddChild(album, child, position++);
  }
  return album;
}

void StoredTemplateAlbum::ReadXml(const XmlElement& element) {
  // The returned vector lives until the loop ends, so paths can be moved out of it. Families are
  // appended unchecked: reading twice lists them twice.
  for (TemplateFamilyRef& ref : ReadTemplateAlbumElement(element, m_name)) {
    auto family = std::make_unique<Family>();
    family->path = std::move(ref.path);
    family->singleTemplate = ref.singleTemplate;
    m_families.push_back(std::move(family));
  }
}

XmlElement StoredTemplateAlbum::WriteXml(const XmlDocument& doc) const {
  std::vector<TemplateFamilyRef> refs;
  for (const auto& family : m_families) refs.push_back({family->path, family->singleTemplate});
  return WriteTemplateAlbumElement(doc, m_name, refs);
}

std::unique_ptr<TemplateAlbum> StoredTemplateAlbum::CloneHeader() const {
  return std::make_unique<StoredTemplateAlbum>(m_name, m_pCategory);
}

// Families from ReadXml start without the absolute mark, so they match only after
// SetPathsAbsolute.
bool StoredTemplateAlbum::ContainsTemplate(const std::string& fullPath) const {
  for (const auto& family : m_families)
    if (family->singleTemplate && family->absolutePaths && EqualsNoCase(family->path, fullPath)) return true;
  return false;
}

int StoredTemplateAlbum::GetTemplateCount() const {
  int count = 0;
  for (const auto& family : m_families)
    if (family->singleTemplate) ++count;
  return count;
}

CObject* StoredTemplateAlbum::AddOwnTemplate(const std::string& fullPath) {
  // The absolute mark is not consulted here: a stored path with the same text also blocks the
  // addition.
  for (const auto& family : m_families)
    if (family->singleTemplate && EqualsNoCase(family->path, fullPath)) return nullptr;
  auto family = std::make_unique<Family>();
  family->path = fullPath;
  family->singleTemplate = true;
  family->absolutePaths = true;
  m_families.push_back(std::move(family));
  // The pointer stays valid when the vector grows, since each family is a separate heap object.
  return m_families.back().get();
}

// Empty paths are dropped, so the result can be shorter than GetTemplateCount.
std::vector<std::string> StoredTemplateAlbum::GetTemplatePaths() {
  std::vector<std::string> paths;
  for (const auto& family : m_families)
    if (family->singleTemplate && !family->path.empty()) paths.push_back(family->path);
  return paths;
}

void StoredTemplateAlbum::SetPathsAbsolute() {
  for (const auto& family : m_families) family->absolutePaths = true;
}

}  // namespace kv
