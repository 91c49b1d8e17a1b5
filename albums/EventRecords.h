#pragma once
// The records of the occasions-and-participants list: an occasion with seven text fields
// and its participants, a participant with ten. Positions outside the record read as
// empty texts. Both are stored in the occasions file "events_2.dat".
#include <array>
#include <string>
#include <vector>

#include "platform/Archive.h"

namespace kv::albums {

template <size_t N>
class TextRecord {
 public:
  static constexpr int kFieldCount = int(N);
  std::string GetFieldValueAt(int position) const {
    return position >= 0 && position < kFieldCount ? m_fields[size_t(position)] : std::string();
  }
  void SetFieldValueAt(int position, const std::string& value) {
    if (position >= 0 && position < kFieldCount) m_fields[size_t(position)] = value;
  }
  // The names the class library's records use for the same operations.
  std::string GetField(int position) const { return GetFieldValueAt(position); }
  void SetField(int position, const std::string& value) { SetFieldValueAt(position, value); }
  void InitFields() { Clear(); }
  void CopyFrom(const TextRecord& other) { m_fields = other.m_fields; }
  void Clear() { m_fields.fill(std::string()); }
  bool IsEmpty() const {
    for (const std::string& field : m_fields)
      if (!field.empty()) return false;
    return true;
  }

 private:
  std::array<std::string, N> m_fields;
};

// An owning list of records that reads and writes itself as a 32-bit count followed by
// the records. Reading appends; a memory shortage ends it with the records read so far.
template <class Record>
class RecordList : public CObject {
 public:
  RecordList() = default;
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;
  ~RecordList() override { RemoveAll(); }

  int GetCount() const { return int(m_records.size()); }
  bool IsEmpty() const { return m_records.empty(); }
  // Null outside the list.
  Record* GetAt(int index) const { return index >= 0 && index < GetCount() ? m_records[size_t(index)] : nullptr; }
  // Takes ownership.
  void AddTail(Record* record) { m_records.push_back(record); }
  // Deletes the record at `index`; nothing happens outside the list.
  void RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return;
    delete m_records[size_t(index)];
    m_records.erase(m_records.begin() + index);
  }
  void RemoveAll() {
    for (Record* record : m_records) delete record;
    m_records.clear();
  }
  const std::vector<Record*>& Records() const { return m_records; }
  auto begin() const { return m_records.begin(); }
  auto end() const { return m_records.end(); }

  void Serialize(CArchive& ar) override;

 private:
  std::vector<Record*> m_records;  // owned
};

}  // namespace kv::albums

// Participant: title, first name, last name, street, postcode, town, country, telephone,
// remarks 1 and 2.
class CParticipant : public CObject, public kv::albums::TextRecord<10> {
  DECLARE_DYNCREATE(CParticipant)

 public:
  // The ten fields as strings.
  void Serialize(CArchive& ar) override;
};

class CParticipantsList : public kv::albums::RecordList<CParticipant> {
  DECLARE_DYNCREATE(CParticipantsList)
};

// Occasion: name, date, first name, last name, title, telephone, number of persons; the
// contact person is fields 2 to 5. Owns its participants.
class CKVEvent : public CObject, public kv::albums::TextRecord<7> {
  DECLARE_DYNCREATE(CKVEvent)

 public:
  CKVEvent() = default;
  explicit CKVEvent(const std::string& name) { SetField(0, name); }
  // Fields 0 to 6 of `other`; the participants stay.
  void CopyFields(const CKVEvent& other) { CopyFrom(other); }
  CParticipantsList* GetParticipantList() { return &m_participants; }
  const CParticipantsList* GetParticipantList() const { return &m_participants; }
  // Fields 0 to 5 as strings, the number of persons (field 6) as a 32-bit integer, then
  // the participants.
  void Serialize(CArchive& ar) override;

 private:
  CParticipantsList m_participants;
};

class CKVEventsList : public kv::albums::RecordList<CKVEvent> {
  DECLARE_DYNCREATE(CKVEventsList)
};
