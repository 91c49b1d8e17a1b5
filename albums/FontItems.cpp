/*
 * Supplies the items of the font and the colour album, which are made in memory instead of being
 * read from an album archive. The font album takes its faces from an XML list when one is set and
 * has a root element, otherwise from fontconfig; the colour album turns the fixed table into
 * items. Both fill m_objects once and return at once while it holds anything.
 */
#include "albums/FontItems.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "foundation/Xml.h"
#include "platform/GdiTypes.h"
#include "platform/Text.h"

namespace {
struct NamedColor {
  uint8_t r, g, b;
  const char* name;
};
constexpr NamedColor kColors[] = {
    {0, 0, 0, "Schwarz"},           {165, 42, 0, "Baun"},           {0, 64, 64, "Dunkel olivgrün"},
    {0, 85, 0, "Dunkelgrün"},       {0, 0, 94, "Dunkel Teal"},      {0, 0, 139, "Dunkelblau"},
    {75, 0, 130, "Indigo"},         {40, 40, 40, "Dunkelgrau"},     {139, 0, 0, "Dunkelrot"},
    {255, 104, 32, "Orange"},       {139, 139, 0, "Dunkelgelb"},    {0, 147, 0, "Grün"},
    {0, 128, 128, "Teal"},          {0, 0, 255, "Blau"},            {123, 123, 192, "Blau-Grau"},
    {102, 102, 102, "Grau - 40"},   {255, 0, 0, "Rot"},             {255, 173, 91, "Hellorange"},
    {50, 205, 50, "Zitronegelb"},   {60, 179, 113, "Seegrün"},      {127, 255, 212, "Aqua"},
    {125, 158, 192, "Hellblau"},    {128, 0, 128, "Violett"},       {127, 127, 127, "Grau - 50"},
    {255, 192, 203, "Pink"},        {255, 215, 0, "Gold"},          {255, 255, 0, "Gelb"},
    {0, 255, 0, "Leuchtend grün"},  {64, 224, 208, "Türkis"},       {192, 255, 255, "Himmelblau"},
    {72, 0, 72, "Pflaume"},         {192, 192, 192, "Hellgrau"},    {255, 228, 225, "Rosa"},
    {210, 180, 140, "Hellbraun"},   {255, 255, 224, "Hellgelb"},    {152, 251, 152, "Blaßgrün"},
    {175, 238, 238, "Blaßtürkis"},  {104, 131, 139, "Blaßblau"},    {230, 230, 250, "Lavendel"},
    {255, 255, 255, "Weiß"},
};
// Adding or removing a colour means changing this number too.
static_assert(std::size(kColors) == 40);
}  // namespace

IMPLEMENT_SERIAL(CFontKVObj, CKVObj, 0)
IMPLEMENT_SERIAL(CColorKVObj, CKVObj, 0)

namespace {
// Shared by both item classes. The order url, extra text, title is the stored form, so changing it
// makes existing archives unreadable.
void SerializeNamed(CArchive& ar, std::string& url, std::string& extra, std::string& title) {
  if (ar.IsStoring())
    ar << url << extra << title;
  else
    ar >> url >> extra >> title;
}
}  // namespace

void CFontKVObj::Serialize(CArchive& ar) { SerializeNamed(ar, m_strUrl, m_strExtra, m_strTitle); }

void CColorKVObj::Serialize(CArchive& ar) { SerializeNamed(ar, m_strUrl, m_strExtra, m_strTitle); }

CKVObj* CFontKVObj::Clone() const {
  auto* copy = new CFontKVObj;
  copy->SetUrl(m_strUrl);
  copy->SetTitle(m_strTitle);
  copy->m_strExtra = m_strExtra;
  return copy;
}

// Copies the colour and its name by hand, as a trip through Serialize would lose them.
CKVObj* CColorKVObj::Clone() const {
  auto* copy = new CColorKVObj;
  copy->SetUrl(m_strUrl);
  copy->SetTitle(m_strTitle);
  copy->m_strExtra = m_strExtra;
  copy->m_color = m_color;
  copy->m_strColorName = m_strColorName;
  return copy;
}

namespace kv::albums {
std::vector<std::string> InstalledTrueTypeFamilies() {
  std::vector<std::string> families;
  // This loads a configuration of its own, separate from fontconfig's current one, so it has to be
  // destroyed below.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return families;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
  if (FcFontSet* set = FcFontList(config, pattern, objects)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* family = nullptr;
      // The string belongs to the pattern in the set; it is copied into name before the set is
      // destroyed.
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
      std::string name(reinterpret_cast<const char*>(family));
      // Only the first family name of an entry is used, so entries with the names "Foo" and "Foo",
      // "Foo Light" both yield "Foo". The search keeps the first and preserves the order.
      if (std::find(families.begin(), families.end(), name) == families.end()) families.push_back(name);
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return families;
}
}  // namespace kv::albums

bool CKVFontTextAlbum::LoadObjects(LoadProgressCallback, void*) {
  if (!m_objects.empty()) return true;
  if (!m_strFontList.empty()) {
    XmlDocument doc = LoadXmlDocument(m_strFontList);
    // A document with a root but no children still counts as read: the album stays empty, the
    // installed faces are not consulted, and the next call reads the file again.
    if (XmlElement root = GetRootElement(doc)) {
      XmlCollection children = GetChildren(root);
      // The cap bounds the number of items a huge list can create.
      const long count = std::min(GetChildCount(children), 100000L);
      for (long i = 0; i < count; ++i) {
        std::string face;
        GetAttributeAnyCase(GetChildItem(children, i), "facename", face);
        auto* font = new CFontKVObj;
        font->SetTitle(face);
        m_objects.push_back(font);
      }
      return true;
    }
  }
  for (const std::string& family : kv::albums::InstalledTrueTypeFamilies()) {
    auto* font = new CFontKVObj;
    font->SetTitle(family);
    m_objects.push_back(font);
  }
  return true;
}

bool CKVFontColorAlbum::LoadObjects(LoadProgressCallback, void*) {
  if (!m_objects.empty()) return true;
  for (const NamedColor& c : kColors) {
    auto* color = new CColorKVObj;
    // RGB puts red in the lowest byte: 165, 42, 0 becomes 0x00002AA5.
    color->SetColor(RGB(c.r, c.g, c.b));
    color->SetColorName(c.name);
    m_objects.push_back(color);
  }
  return true;
}
