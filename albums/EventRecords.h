#pragma once
// The records of the occasions-and-participants list as the user manager keeps them: an
// occasion with seven text fields and a participant with ten. Positions outside the
// record read as empty texts.
#include <array>
#include <string>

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

}  // namespace kv::albums

// Occasion: name, date, first name, last name, title, telephone, number of persons.
class CKVEvent : public kv::albums::TextRecord<7> {};
// Participant: title, first name, last name, street, postcode, town, country, telephone,
// remarks 1 and 2.
class CParticipant : public kv::albums::TextRecord<10> {};
