#include "albums/EventRecords.h"

#include <cctype>
#include <cstdint>
#include <memory>
#include <new>

IMPLEMENT_DYNCREATE(CParticipant, CObject)
IMPLEMENT_DYNCREATE(CParticipantsList, CObject)
IMPLEMENT_DYNCREATE(CKVEvent, CObject)
IMPLEMENT_DYNCREATE(CKVEventsList, CObject)

namespace {

// The number of persons as the file keeps it: the text's leading digits (after blanks and
// a sign) as a decimal number, 0 when there are none; limited to 32 bits.
int32_t EventPersonsNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT32_MAX) {
      value = int64_t(INT32_MAX) + (negative ? 1 : 0);
      break;
    }
  }
  return int32_t(negative ? -value : value);
}

}  // namespace

namespace kv::albums {

template <class Record>
void RecordList<Record>::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_records.size());
    for (Record* record : m_records) record->Serialize(ar);
    return;
  }
  int32_t count = 0;
  ar >> count;
  // Every record takes at least one length byte per field: a larger count is damage.
  if (count > 0 && uint64_t(count) * 4 > ar.BytesLeft()) throw kv::ArchiveError("Zu viele Einträge.");
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<Record> record;
    try {
      record = std::make_unique<Record>();
      if (m_records.size() == m_records.capacity()) m_records.reserve(m_records.size() * 2 + 8);
    } catch (const std::bad_alloc&) {
      return;
    }
    record->Serialize(ar);
    m_records.push_back(record.release());
  }
}

template class RecordList<CParticipant>;
template class RecordList<CKVEvent>;

}  // namespace kv::albums

void CParticipant::Serialize(CArchive& ar) {
  for (int i = 0; i < kFieldCount; ++i) {
    if (ar.IsStoring()) {
      ar << GetField(i);
    } else {
      std::string value;
      ar >> value;
      SetField(i, value);
    }
  }
}

void CKVEvent::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    for (int i = 0; i < 6; ++i) ar << GetField(i);
    ar << EventPersonsNumber(GetField(6));
  } else {
    for (int i = 0; i < 6; ++i) {
      std::string value;
      ar >> value;
      SetField(i, value);
    }
    int32_t persons = 0;
    ar >> persons;
    SetField(6, std::to_string(persons));
  }
  m_participants.Serialize(ar);
}
