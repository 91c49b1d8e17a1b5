#pragma once
// The paper choice per product (project type and category): the producer and paper
// format the user last printed with, kept under "Paper Format" between runs. And the
// overfill percentages per printer driver in their stored form.
#include <map>
#include <memory>
#include <string>
#include <vector>

class CPrintSettings {
 public:
  void SetProjectTypeId(int id) { m_nProjectTypeId = id; }
  int GetProjectTypeId() const { return m_nProjectTypeId; }
  void SetCategoryId(int id) { m_nCategoryId = id; }
  int GetCategoryId() const { return m_nCategoryId; }
  void SetProducer(const std::string& producer) { m_strProducer = producer; }
  std::string GetProducer() const { return m_strProducer; }
  void SetFormat(const std::string& format) { m_strFormat = format; }
  std::string GetFormat() const { return m_strFormat; }

 private:
  int m_nProjectTypeId = -1;
  int m_nCategoryId = -1;
  std::string m_strProducer;
  std::string m_strFormat;
};

class CPrintSettingsList {
 public:
  CPrintSettings* Add(std::unique_ptr<CPrintSettings> settings);
  void Remove(CPrintSettings* settings);
  int GetCount() const { return int(m_list.size()); }
  CPrintSettings* GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_list[size_t(index)].get() : nullptr;
  }
  CPrintSettings* Find(int projectTypeId, int categoryId) const;
  // Appends the stored records; false without the key or its "Count". A record with a
  // value missing is left out.
  bool Load();
  // Replaces the stored records with the list; a failed write keeps the old ones.
  bool Save() const;

 private:
  std::vector<std::unique_ptr<CPrintSettings>> m_list;
};

// The "Overfill" value: a 32-bit count, then per entry the driver name as an archive
// string and the percent as a 32-bit number. Reading gives false for damaged data and
// leaves `map` with the entries read before the damage.
std::vector<uint8_t> WriteOverfillValue(const std::map<std::string, int>& map);
bool ReadOverfillValue(const std::vector<uint8_t>& bytes, std::map<std::string, int>& map);
