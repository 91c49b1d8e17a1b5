#pragma once
// The contents of table cells: the text with the cell's own background and an owner's
// tag, and the calendar cell that adds a kind and a value for the month object.
#include <cstdint>
#include <memory>

#include "editor/TextContent.h"
#include "tables/PoolRecords.h"

class CPoolStream;

class CTableCellContent : public CTextContent {
  DECLARE_SERIAL(CTableCellContent)

 public:
  // A new cell shows the default text and has a default background of its own.
  CTableCellContent();
  ~CTableCellContent() override = default;

  // Releases the current background (deleted only when owned), then keeps this one.
  void SetBackground(CTableBackground* background, bool owns) { m_background.Set(background, owns); }
  CTableBackground* GetBackground() const { return m_background.Get(); }
  bool OwnsBackground() const { return m_background.Owns(); }
  // A reference of the table's owner; never copied or stored.
  void SetTag(uintptr_t tag) { m_tag = tag; }
  uintptr_t GetTag() const { return m_tag; }

  // The text, then an empty background form (a cell without one gets a default one).
  void Serialize(CArchive& ar) override;
  // Text, a has-background byte and the background's record; parking drops the background.
  uint32_t GetStoredSize() const override;
  bool LoadFromPool(uint32_t handle, uint64_t& offset) override;
  bool SaveToPool(uint32_t& handle, uint64_t& offset) override;
  std::unique_ptr<CTextContent> Clone() const override;
  // The text; from another table cell also its background (an owned one cloned, a shared
  // one shared). The tag stays.
  void CopyFrom(const CTextContent& source) override;

  // The pool record at the stream's offset; nothing is dropped.
  virtual bool WritePoolRecord(CPoolStream& out) const;
  // Drops what parking releases.
  void ReleaseParked() { m_background.Release(); }

  // A new element "cellobject" with the text attributes and the background as child.
  XmlElement WriteXml(const XmlDocument& doc) const;
  void ReadXml(const XmlElement& element);

 private:
  kv::tables::BackgroundSlot m_background;
  uintptr_t m_tag = 0;
};

// Month cells; kind 1 title, 2 weekday heading, 3 outside day, 4 day of the month.
// Pool and XML forms are those of a plain cell.
class CCalendarCellContent : public CTableCellContent {
  DECLARE_SERIAL(CCalendarCellContent)

 public:
  CCalendarCellContent() = default;

  void SetKind(int32_t kind) { m_nKind = kind; }
  int32_t GetKind() const { return m_nKind; }
  void SetValue(int32_t value) { m_nValue = value; }
  int32_t GetValue() const { return m_nValue; }

  // The plain cell's form, then the value and the kind.
  void Serialize(CArchive& ar) override;
  std::unique_ptr<CTextContent> Clone() const override;
  void CopyFrom(const CTextContent& source) override;

 private:
  int32_t m_nKind = 0;
  int32_t m_nValue = 0;
};
