#pragma once
// Paper formats of a product category: pre-cut sheets of cards with their maker, the
// paper they are printed on, rows and columns, margins and gaps (centimetres). A print
// file holds one format per line: 20 fields, each followed by ";", numbers with a point
// as decimal separator whatever the user's locale.
#include <memory>
#include <string>
#include <vector>

class CPrinterPageType {
 public:
  // Fills the record from one line of a print file. Fields are taken in line order up to
  // each ";"; strings stay as they are, numbers take their leading part (0 when there is
  // none); fields after the last ";" become empty or 0.
  void Parse(const std::string& line);
  std::unique_ptr<CPrinterPageType> Clone() const;
  void CopyFrom(const CPrinterPageType& other);
  // Strings compared without regard to case, numbers exactly.
  bool IsEqual(const CPrinterPageType& other) const;
  // Portrait when the orientation text is "Hoch" in any case.
  bool IsPortrait() const;
  // The record as one line of a print file (without the line end), the reverse of Parse.
  // Numbers are written shortest ("0.5", "10") with a point whatever the locale.
  std::string FormatLine() const;
  // A text as a field may hold it: without ";" and line breaks, which would end the
  // field or the line.
  static std::string FieldText(const std::string& text);

  std::string m_strProducer;
  std::string m_strDescription;
  float m_fRowGap = 0;
  float m_fColumnGap = 0;
  std::string m_strPaperFormat;
  std::string m_strKind;
  float m_fLeftMargin = 0;
  int m_nColumns = 0;
  std::string m_strOrderNumber;
  std::string m_strShape;
  std::string m_strExtra;
  float m_fTopMargin = 0;
  float m_fHeight = 0;
  float m_fWidth = 0;
  std::string m_strContour;
  float m_fFoldLeft = 0;
  float m_fFoldTop = 0;
  std::string m_strOrientation;
  int m_nRows = 0;
  std::string m_strFormatType;
};

class CPrinterPageTypeList {
 public:
  void Add(std::unique_ptr<CPrinterPageType> type) { m_types.push_back(std::move(type)); }
  int GetCount() const { return int(m_types.size()); }
  CPrinterPageType* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_types[size_t(index)].get() : nullptr;
  }
  void RemoveAll() { m_types.clear(); }
  // Takes the format out of the list and answers it; null when it is not in the list.
  std::unique_ptr<CPrinterPageType> Remove(const CPrinterPageType* type);
  // The position of the format in the list; -1 when it is not there.
  int IndexOf(const CPrinterPageType* type) const;
  std::unique_ptr<CPrinterPageTypeList> Clone() const;
  // By description without regard to case; equal descriptions keep their order.
  void SortByDescription(bool ascending);

 private:
  std::vector<std::unique_ptr<CPrinterPageType>> m_types;
};

// The C library's atoi and atof, in the "C" locale whatever the process locale.
int ParseLeadingInt(const std::string& text);
double ParseLeadingDouble(const std::string& text);
