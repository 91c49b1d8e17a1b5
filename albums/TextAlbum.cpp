/*
 * Stores text items and orders the albums holding them. An item passes through one of two archive
 * layouts, where writing and reading must keep the same field order, or through its XML
 * properties, where NeedsEncoding decides whether the text goes in plain or as Base64. Sort
 * rearranges the album's object pointers and then saves the index.
 */
#include "albums/TextAlbum.h"

#include <cstdlib>
#include <vector>

#include "foundation/Base64.h"
#include "foundation/Xml.h"
#include "platform/Text.h"


IMPLEMENT_SERIAL(CTextKVObj, CKVObj, 0)

void CTextKVObj::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_strUrl << m_strTitle << int32_t(m_bRelativePath ? 1 : 0);
  } else {
    int32_t relative = 0;
    ar >> m_strUrl >> m_strTitle >> relative;
    // A stored value other than 1 loads as false.
    m_bRelativePath = relative == 1;
  }
}

void CTextKVObj::SerializeWithText(CArchive& ar, void* /*unused*/) {
  if (ar.IsStoring())
    ar << m_strUrl << m_strTitle << m_strText;
  else
    ar >> m_strUrl >> m_strTitle >> m_strText;
}

// A carriage return with its line feed gives one mark, and a carriage return alone is copied as it
// is: "a\r\nb\tc" becomes "a¶b c".
std::string CTextKVObj::ListText(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      shown += "\u00b6";
      ++i;
    } else if (c == '\n') {
      shown += "\u00b6";
    } else {
      shown += c == '\t' ? ' ' : c;
    }
  }
  return shown;
}

// The caller owns the returned object.
CKVObj* CTextKVObj::Clone() const {
  auto* copy = new CTextKVObj;
  copy->SetUrl(m_strUrl);
  copy->SetTitle(m_strTitle);
  copy->SetRelativePath(m_bRelativePath);
  copy->m_strText = m_strText;
  return copy;
}

bool CTextKVObj::NeedsEncoding() const {
  return m_strText.find('\n') != std::string::npos || m_strText.find("  ") != std::string::npos;
}

void CTextKVObj::SerializeProperties(bool read) {
  XmlElement props = PropertiesElement();
  if (!props) return;
  if (read) {
    std::string value;
    // A missing attribute resets its field, so an item read a second time keeps no value from
    // before.
    m_strUrl = GetAttributeAnyCase(props, "url", value) ? value : std::string();
    m_strThumbnailName = GetAttributeAnyCase(props, "thumbnail", value) ? value : std::string();
    m_strTitle = GetAttributeAnyCase(props, "title", value) ? value : std::string();
    m_bRelativePath = GetAttributeAnyCase(props, "relativepath", value) && kv::EqualsNoCase(value, "true");
    m_nCrc32 = GetAttributeAnyCase(props, "crc32", value) ? uint32_t(std::strtoull(value.c_str(), nullptr, 10)) : 0;
    std::string encoding;
    GetAttributeAnyCase(props, "encoding", encoding);
    std::string text;
    GetAttributeAnyCase(props, "text", text);
    m_strText = kv::EqualsNoCase(encoding, "base64") ? DecodeBase64TextToUtf8(text) : text;
  } else {
    SetAttributeAnyCase(props, "url", m_strUrl);
    SetAttributeAnyCase(props, "thumbnail", m_strThumbnailName);
    SetAttributeAnyCase(props, "title", m_strTitle);
    SetAttributeAnyCase(props, "relativepath", m_bRelativePath ? "true" : "false");
    SetAttributeAnyCase(props, "crc32", std::to_string(m_nCrc32));
    if (NeedsEncoding()) {
      SetAttributeAnyCase(props, "encoding", "base64");
      SetAttributeAnyCase(props, "text", EncodeBase64Text(m_strText));
    } else {
      // The empty mark replaces a "base64" left by an earlier save; with that still in place,
      // reading would decode plain text.
      SetAttributeAnyCase(props, "encoding", "");
      SetAttributeAnyCase(props, "text", m_strText);
    }
  }
}

bool CKVTextAlbum::Sort(int& kind, bool& ascending) {
  if (kind == 1 || kind == 2) {
    std::vector<CKVObj*> items(m_objects.begin(), m_objects.end());
    // For kind 2 an object that is not a text item gets an empty key.
    auto key = [&](const CKVObj* o) -> std::string {
      if (kind == 1) return o->GetTitle();
      auto* text = dynamic_cast<const CTextKVObj*>(o);
      return text ? text->GetText() : std::string();
    };
    // Exchange sort: pass i leaves the right item at position i. Ascending, titles c, a, b become
    // a, c, b after the first pass and a, b, c after the second.
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j) {
        const int c = kv::CompareNoCase(key(items[i]), key(items[j]));
        if (ascending ? c > 0 : c < 0) std::swap(items[i], items[j]);
      }
    m_objects.assign(items.begin(), items.end());
  }
  SerializeObjectList(false);
  return SaveIndex();
}
