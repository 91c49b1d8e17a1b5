#pragma once
// The track list of a CD on a page: a table of an optional CD-title row, an optional
// subtitle row and one row per track, with an optional running number, the track text
// and an optional playing time. The cells are never stored: the table is laid out again
// from the track list and the style bits whenever either changes.
#include <cstdint>
#include <memory>

#include "media/PlayListObject.h"
#include "tables/DrawTable.h"

class CDrawPlayList : public CDrawTable {
  DECLARE_SERIAL(CDrawPlayList)

 public:
  // Style bits.
  enum : uint32_t { kShowTitle = 1, kShowSubtitle = 2, kShowNumber = 4, kShowLength = 8, kAllParts = 15 };

  CDrawPlayList();
  CDrawPlayList(const CRect& rect, int rows, int columns);
  ~CDrawPlayList() override;

  // Takes the list (or none) and deletes the one held; the table stays as it was.
  void SetPlayList(std::unique_ptr<CPlayListObject> list);
  CPlayListObject* GetPlayList() const { return m_pPlayList.get(); }
  std::unique_ptr<CPlayListObject> DetachPlayList() { return std::move(m_pPlayList); }
  uint32_t GetStyle() const { return m_nStyle; }
  void SetStyle(uint32_t style) { m_nStyle = style; }

  // Lays the table out from the track list and the style; nothing without a list.
  void RebuildTable();

  void Serialize(CArchive& ar) override;
  // Null without a track list.
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool PrepareContent() override;
  bool IsPrepared() const override { return m_pPlayList && CDrawTable::IsPrepared(); }
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;
  void RebuildContent(bool redraw) override;
  void CommitTrackRect() override;

 private:
  uint32_t m_nStyle = kAllParts;
  std::unique_ptr<CPlayListObject> m_pPlayList;
};
