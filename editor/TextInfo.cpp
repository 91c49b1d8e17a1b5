/*
 * Holds one text format record and moves it between memory, archives, XML and memory-manager
 * blocks. Each path carries the same font, effect, two alignments and two colours, but in its own
 * order, so a new field has to be added to every reader and writer as well as to CopyFrom. The
 * archive reader also depends on the loading version, which has to be set before Serialize runs.
 * Fonts that arrive as raw LOGFONT bytes get their face name terminated before they are stored.
 */
#include "editor/TextInfo.h"

#include <cstring>

#include "editor/LoadingVersion.h"
#include "foundation/MemMgr.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"

// The schema number plays no part in telling layouts apart; Serialize does that by the loading
// version.
IMPLEMENT_SERIAL(CTextInfo, CObject, 0)

namespace {

// The face name field holds at most 31 bytes and its terminator, whatever was read.
void TerminateFaceName(LOGFONT& font) { font.lfFaceName[LF_FACESIZE - 1] = '\0'; }

// Effect codes of files before "4.0".
int32_t TranslateOldEffect(int32_t code) {
  // The old codes are a plain enumeration, the new ones are bits. Old code 1 is relief and becomes
  // 0x04; taken over untranslated it would read as 0x01, shadow. Unknown codes give no effect.
  switch (code) {
    case 1: return kTextEffectRelief;
    case 2: return kTextEffectEngraved;
    case 3: return kTextEffectShadow;
    default: return 0;
  }
}

}  // namespace

CTextInfo::CTextInfo() {
  std::memset(&m_font, 0, sizeof m_font);
  // Without a stock font the record stays zeroed. The face, height and width are set afterwards
  // because GetLogFont fills the whole record.
  if (const CFont* system = CDC::StockFont(SYSTEM_FONT)) system->GetLogFont(&m_font);
  kv::SetLogFontFaceName(m_font, "Arial");
  m_font.lfHeight = -67;
  m_font.lfWidth = 0;
}

void CTextInfo::SetLogFont(const LOGFONT& font) {
  m_font = font;
  TerminateFaceName(m_font);
}

std::string CTextInfo::GetFaceName() const { return kv::LogFontFaceName(m_font); }

void CTextInfo::SetFaceName(const std::string& face) { kv::SetLogFontFaceName(m_font, face); }

void CTextInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Storing has a single layout, the one read for "4.0" and later: effect, font, fill, a zero,
    // both alignments, outline.
    ar << m_textEffect;
    ar.Write(&m_font, sizeof m_font);
    ar << uint32_t{m_fillColor} << int32_t{0} << m_hAlign << m_vAlign << uint32_t{m_outlineColor};
    return;
  }
  // Plain byte comparison of the version texts, as the files were always read.
  const std::string version = kv::GetLoadingVersion();
  // For older files nothing is read here and m_textEffect keeps the value it had before the call.
  if (version >= "2.0") {
    int32_t effect = 0;
    ar >> effect;
    m_textEffect = version < "4.0" ? TranslateOldEffect(effect) : effect;
  }
  // Read into a local first, so a short read throws with m_font unchanged, though the effect may
  // already be replaced.
  LOGFONT font;
  if (ar.Read(&font, sizeof font) != sizeof font) throw kv::ArchiveError("Das Textformat ist unvollständig.");
  TerminateFaceName(font);
  m_font = font;
  uint32_t fill = 0;
  // Takes up the zero that storing writes after the fill colour; without it the alignments would
  // be read four bytes too early.
  int32_t reserved = 0;
  ar >> fill >> reserved >> m_hAlign >> m_vAlign;
  m_fillColor = fill;
  if (version >= "4.0") {
    uint32_t outline = 0;
    ar >> outline;
    m_outlineColor = outline;
  }
}

void CTextInfo::WriteXmlAttributes(const XmlElement& element, const XmlDocument& doc) const {
  if (!element) return;
  SetAttributeInt(element, "h_align", m_hAlign);
  SetAttributeInt(element, "v_align", m_vAlign);
  SetAttributeInt(element, "text_effect", m_textEffect);
  SetAttributeInt(element, "fill_color", static_cast<int32_t>(m_fillColor));
  SetAttributeInt(element, "outline_color", static_cast<int32_t>(m_outlineColor));
  XmlElement font = CreateElement(doc, XMLELEMTYPE_ELEMENT, "font");
  if (!font) return;
  WriteFontXml(font);
  AddChild(element, font, 0);
}

void CTextInfo::ReadXmlAttributes(const XmlElement& element) {
  if (!element) return;
  int value = 0;
  if (GetAttributeInt(element, "h_align", value)) m_hAlign = value;
  if (GetAttributeInt(element, "v_align", value)) m_vAlign = value;
  // Taken as the current effect bits; the old codes are translated only when reading archives.
  if (GetAttributeInt(element, "text_effect", value)) m_textEffect = value;
  GetAttributeUInt32(element, "fill_color", m_fillColor);
  GetAttributeUInt32(element, "outline_color", m_outlineColor);
  if (XmlElement font = GetChildElement(element, "font")) ReadFontXml(font);
}

void WriteLogFontXml(const XmlElement& element, const LOGFONT& f) {
  if (!element) return;
  SetAttribute(element, "lfFaceName", kv::LogFontFaceName(f));
  SetAttributeInt(element, "lfCharSet", f.lfCharSet);
  SetAttributeInt(element, "lfClipPrecision", f.lfClipPrecision);
  SetAttributeInt(element, "lfEscapement", f.lfEscapement);
  SetAttributeInt(element, "lfHeight", f.lfHeight);
  SetAttributeInt(element, "lfItalic", f.lfItalic);
  SetAttributeInt(element, "lfOrientation", f.lfOrientation);
  SetAttributeInt(element, "lfOutPrecision", f.lfOutPrecision);
  SetAttributeInt(element, "lfPitchAndFamily", f.lfPitchAndFamily);
  SetAttributeInt(element, "lfQuality", f.lfQuality);
  SetAttributeInt(element, "lfStrikeOut", f.lfStrikeOut);
  SetAttributeInt(element, "lfUnderline", f.lfUnderline);
  SetAttributeInt(element, "lfWeight", f.lfWeight);
  SetAttributeInt(element, "lfWidth", f.lfWidth);
}

void ReadLogFontXml(const XmlElement& element, LOGFONT& f) {
  if (!element) return;
  int value = 0;
  // Keeps the low eight bits of the number, so 256 becomes 0 and -1 becomes 255. A missing
  // attribute leaves the field alone.
  auto readByte = [&](const char* name, uint8_t& field) {
    if (GetAttributeInt(element, name, value)) field = static_cast<uint8_t>(value & 0xFF);
  };
  GetAttributeInt(element, "lfHeight", f.lfHeight);
  GetAttributeInt(element, "lfWidth", f.lfWidth);
  GetAttributeInt(element, "lfEscapement", f.lfEscapement);
  GetAttributeInt(element, "lfOrientation", f.lfOrientation);
  GetAttributeInt(element, "lfWeight", f.lfWeight);
  readByte("lfItalic", f.lfItalic);
  readByte("lfUnderline", f.lfUnderline);
  readByte("lfStrikeOut", f.lfStrikeOut);
  readByte("lfCharSet", f.lfCharSet);
  readByte("lfOutPrecision", f.lfOutPrecision);
  readByte("lfClipPrecision", f.lfClipPrecision);
  readByte("lfQuality", f.lfQuality);
  readByte("lfPitchAndFamily", f.lfPitchAndFamily);
  std::string face;
  GetAttribute(element, "lfFaceName", face);
  kv::SetLogFontFaceName(f, face);
}

void CTextInfo::WriteFontXml(const XmlElement& element) const { WriteLogFontXml(element, m_font); }

void CTextInfo::ReadFontXml(const XmlElement& element) { ReadLogFontXml(element, m_font); }

// Pool record, little-endian: LOGFONT, effect, h_align, v_align, outline, fill.
bool CTextInfo::SaveToPool(uint32_t& handle, uint64_t& offset) const {
  CMemMgr* mgr = CMemMgr::Instance();
  if (!mgr) return false;
  // The size comes from a virtual method, so a derived record that reports more gets room for its
  // own data in the same block.
  const uint64_t size = static_cast<uint64_t>(GetStoredSize());
  bool allocated = false;
  if (handle != 0) {
    // The whole record must fit behind the offset: 80 bytes at offset 20 need a block of at least
    // 100.
    if (mgr->GetSize(handle) < offset + size) return false;
  } else {
    // The new block has exactly the record's size, so the record fits only if the caller starts at
    // offset 0.
    handle = mgr->Alloc(size, false);
    if (handle == 0) return false;
    allocated = true;
  }
  const int32_t outline = static_cast<int32_t>(m_outlineColor);
  const int32_t fill = static_cast<int32_t>(m_fillColor);
  const struct {
    const void* data;
    uint64_t size;
  } parts[] = {{&m_font, sizeof m_font}, {&m_textEffect, 4}, {&m_hAlign, 4},
               {&m_vAlign, 4},           {&outline, 4},      {&fill, 4}};
  // The offset moves part by part, 60 bytes for the font and five times 4, 80 in all. After a
  // failure it stands at the part that failed.
  for (const auto& part : parts) {
    if (!mgr->Write(handle, part.data, part.size, offset)) {
      // Only a block allocated in this call is freed; the caller's own block stays, with the parts
      // written so far.
      if (allocated) {
        mgr->Free(handle);
        handle = 0;
      }
      return false;
    }
    offset += part.size;
  }
  return true;
}

bool CTextInfo::LoadFromPool(uint32_t handle, uint64_t& offset) {
  CMemMgr* mgr = CMemMgr::Instance();
  if (!mgr || handle == 0 || mgr->GetSize(handle) == 0) return false;
  LOGFONT font;
  if (!mgr->Read(handle, &font, sizeof font, offset)) return false;
  TerminateFaceName(font);
  m_font = font;
  offset += sizeof font;
  int32_t outline = 0, fill = 0;
  // Same order as the parts in SaveToPool, outline before fill.
  int32_t* values[] = {&m_textEffect, &m_hAlign, &m_vAlign, &outline, &fill};
  for (int i = 0; i < 5; ++i) {
    const bool ok = mgr->Read(handle, values[i], 4, offset);
    // Entries 3 and 4 are locals, so each colour is stored as soon as it is read.
    if (i >= 3 && ok) (i == 3 ? m_outlineColor : m_fillColor) = static_cast<COLORREF>(*values[i]);
    if (!ok) return false;
    offset += 4;
  }
  return true;
}

std::unique_ptr<CTextInfo> CTextInfo::Clone() const {
  auto copy = std::make_unique<CTextInfo>();
  // Copy construction is deleted, so the fields go through the virtual CopyFrom.
  copy->CopyFrom(*this);
  return copy;
}

void CTextInfo::CopyFrom(const CTextInfo& source) {
  m_font = source.m_font;
  m_textEffect = source.m_textEffect;
  m_vAlign = source.m_vAlign;
  m_hAlign = source.m_hAlign;
  m_fillColor = source.m_fillColor;
  m_outlineColor = source.m_outlineColor;
}

bool CTextInfo::ReplaceFaceName(const std::vector<std::string>& from, const std::vector<std::string>& to) {
  const std::string face = GetFaceName();
  // The first match ends the search, so replacements do not chain: with from {A, B} and to {B, C},
  // face A becomes B, not C. Surplus names in the longer list are ignored.
  for (size_t k = 0; k < from.size() && k < to.size(); ++k) {
    if (kv::EqualsNoCase(from[k], face)) {
      SetFaceName(to[k]);
      return true;
    }
  }
  return false;
}
