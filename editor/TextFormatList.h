#pragma once
// The cell formats of one owner (a month calendar, a sudoku, a table), found by type id.
// The list owns its formats.
#include <list>
#include <memory>

#include "editor/TextFormat.h"

class CTextFormatList {
 public:
  using Items = std::list<std::unique_ptr<CTextFormat>>;

  CTextFormatList() = default;
  CTextFormatList(const CTextFormatList&) = delete;
  CTextFormatList& operator=(const CTextFormatList&) = delete;

  void AddTail(std::unique_ptr<CTextFormat> format) { m_formats.push_back(std::move(format)); }
  int GetCount() const { return static_cast<int>(m_formats.size()); }
  bool IsEmpty() const { return m_formats.empty(); }
  Items::const_iterator begin() const { return m_formats.begin(); }
  Items::const_iterator end() const { return m_formats.end(); }

  void DeleteAll() { m_formats.clear(); }
  std::unique_ptr<CTextFormatList> Clone() const;
  // Appends copies of the source's formats; this list is not emptied first.
  void CopyFrom(const CTextFormatList* source);
  // Element "textformats" with one "textformat" per format; null on failure.
  XmlElement WriteXml(const XmlDocument& doc, const XmlElement& context = {}) const;
  // The class library's object-list form: the count, then each format with its class.
  // Loading appends to the list; a count beyond the data is damage.
  void Serialize(CArchive& ar);
  // One format per child, whatever its tag; appended to the list.
  void ReadXml(const XmlElement& element);
  // The first format from the head with this id, or null.
  CTextFormat* FindByTypeId(int32_t typeId) const;

 private:
  Items m_formats;
};
