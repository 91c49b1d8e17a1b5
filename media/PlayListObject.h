#pragma once
// The track list of a CD: title, subtitle (the CD's artist for a CD of one artist), disc
// id and category (only carried along), the kind of CD, the tracks in playing order and
// the look of the table the track-list page object builds from it. Stored as the XML
// element "cdtitleobject" and in a binary archive form.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/gfx/GdiDefs.h"
#include "tables/TableBackground.h"

class CCDTrackItem : public CObject {
  DECLARE_SERIAL(CCDTrackItem)

 public:
  CCDTrackItem() = default;
  CCDTrackItem(std::string title, std::string artist, std::string length)
      : m_strLength(std::move(length)), m_strArtist(std::move(artist)), m_strTitle(std::move(title)) {}

  void SetTitle(const std::string& title) { m_strTitle = title; }
  std::string GetTitle() const { return m_strTitle; }
  void SetArtist(const std::string& artist) { m_strArtist = artist; }
  std::string GetArtist() const { return m_strArtist; }
  // The playing time as shown, e.g. "3:45".
  void SetLength(const std::string& length) { m_strLength = length; }
  std::string GetLength() const { return m_strLength; }

  std::unique_ptr<CCDTrackItem> Clone() const;
  // Title, artist, length, then the two reserved values.
  void Serialize(CArchive& ar) override;
  // The artist, then the title.
  bool ContainsAnyKeyword(const StringList& keywords, bool ignoreCase) const;
  bool SameAs(const CCDTrackItem& other) const;

 private:
  int32_t m_nReserved1 = 0;
  int32_t m_nReserved2 = 0;
  std::string m_strLength;
  std::string m_strArtist;
  std::string m_strTitle;
};

class CPlayListObject : public CObject {
  DECLARE_SERIAL(CPlayListObject)

 public:
  // Kinds of CD.
  enum : int32_t { kOneArtist = 0, kSeveralArtists = 1 };

  // Arial at the height of a new object on the current page (-67 without one).
  CPlayListObject();
  ~CPlayListObject() override;
  CPlayListObject(const CPlayListObject&) = delete;
  CPlayListObject& operator=(const CPlayListObject&) = delete;

  void SetType(const int32_t* type) { m_nType = *type; }
  int32_t GetType() const { return m_nType; }
  void SetTitle(const std::string* title) { m_strTitle = *title; }
  std::string GetTitle() const { return m_strTitle; }
  void SetSubtitle(const std::string* subtitle) { m_strSubtitle = *subtitle; }
  std::string GetSubtitle() const { return m_strSubtitle; }
  void SetDiscId(const std::string* id) { m_strDiscId = *id; }
  std::string GetDiscId() const { return m_strDiscId; }
  void SetCategory(const std::string* category) { m_strCategory = *category; }
  std::string GetCategory() const { return m_strCategory; }
  void SetBorder(const LOGPEN* pen) { m_border = *pen; }
  LOGPEN GetBorder() const { return m_border; }
  // The face name is kept ending in a zero.
  void SetFont(const LOGFONT* font);
  LOGFONT GetFont() const { return m_font; }
  void SetTextColor(const COLORREF* color) { m_textColor = *color; }
  COLORREF GetTextColor() const { return m_textColor; }
  void SetHAlign(const int32_t* align) { m_nHAlign = *align; }
  int32_t GetHAlign() const { return m_nHAlign; }
  void SetVAlign(const int32_t* align) { m_nVAlign = *align; }
  int32_t GetVAlign() const { return m_nVAlign; }
  void SetEffect(const int32_t* effect) { m_nEffect = *effect; }
  int32_t GetEffect() const { return m_nEffect; }
  CTableBackground* GetBackground() { return &m_background; }
  const CTableBackground* GetBackground() const { return &m_background; }

  // ---- tracks (the list owns them) ---------------------------------------------------
  int GetCount() const { return int(m_tracks.size()); }
  CCDTrackItem* GetTrack(int index) const;
  void AddTail(std::unique_ptr<CCDTrackItem> track);
  void RemoveAt(int index);
  void RemoveAll() { m_tracks.clear(); }

  // A new "cdtitleobject" element; the caller adds it to its own element.
  XmlElement WriteXml(const XmlDocument& doc) const;
  // Reads into this list; tracks of the element come after those already there.
  void ReadXml(const XmlElement& element);
  std::unique_ptr<CPlayListObject> Clone() const;
  void Serialize(CArchive& ar) override;
  // Title, subtitle and each track; never the disc id, category or lengths.
  bool ContainsAnyKeyword(const StringList& keywords, bool ignoreCase) const;
  // Never parked: both do nothing.
  bool LoadFromPool(uint32_t, uint64_t*) { return true; }
  bool SaveToPool(uint32_t*, uint64_t*) { return true; }

  // Every stored field equal, the background by type, colour and path.
  bool SameAs(const CPlayListObject& other) const;

 private:
  std::vector<std::unique_ptr<CCDTrackItem>> m_tracks;
  CTableBackground m_background;
  LOGPEN m_border{5, {0, 0}, 0};
  LOGFONT m_font{};
  COLORREF m_textColor = 0;
  int32_t m_nHAlign = 1;
  int32_t m_nVAlign = 4;
  int32_t m_nEffect = 0;
  int32_t m_nType = 0;
  std::string m_strCategory;
  std::string m_strDiscId;
  std::string m_strSubtitle;
  std::string m_strTitle;
};
