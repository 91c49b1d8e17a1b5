#pragma once
// Which paper of a print target's driver stands for a paper-format name ("A4"): answers
// remembered per driver, synonymous paper names from "Synonymous.dat" beside the program,
// and the user's own choice when nothing matches. The answers are kept in the settings
// under "PageMapping", one subkey per driver, one number per paper-format name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPrinterObject;
class CPrinterPageType;

struct _tPRINTER_MAPPING {
  uint16_t paperId = 0;
  std::string driverName;
  std::string formatName;  // trimmed
};

class CPrinterMappingList {
 public:
  // Lets the user pick one of the target's papers for a paper format; nothing when the
  // user cancels.
  using PaperChooser =
      std::function<std::optional<uint16_t>(const std::string& name, CPrinterObject& target, const CPrinterPageType*)>;

  // The record for the target's driver and the name; null when no paper was found (the
  // caller reports it).
  _tPRINTER_MAPPING* GetMapping(CPrinterObject& target, const std::string& name, const CPrinterPageType* format);
  _tPRINTER_MAPPING* FindMapping(const std::string& driverName, const std::string& formatName) const;
  const std::vector<std::string>* FindSynonyms(const std::string& name) const;
  // Appends one group per line of the file ("Synonymous.dat" beside the program when
  // empty); a missing file adds nothing.
  void LoadSynonyms(const std::filesystem::path& file = {});
  // One group from one line: the names before each ";", trimmed.
  static std::vector<std::string> ParseSynonymLine(const std::string& line);
  bool LoadFromRegistry();
  // Writes every record; the key ends up holding exactly the records. A failed write
  // keeps the records stored before.
  bool SaveToRegistry() const;
  void RemoveMapping(_tPRINTER_MAPPING* record);
  _tPRINTER_MAPPING* Add(const _tPRINTER_MAPPING& record);

  int GetCount() const { return int(m_records.size()); }
  _tPRINTER_MAPPING* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_records[size_t(index)].get() : nullptr;
  }
  int GetSynonymGroupCount() const { return int(m_synonyms.size()); }
  void SetPaperChooser(PaperChooser chooser) { m_chooser = std::move(chooser); }

 private:
  std::vector<std::unique_ptr<_tPRINTER_MAPPING>> m_records;
  std::vector<std::vector<std::string>> m_synonyms;
  PaperChooser m_chooser;
};
