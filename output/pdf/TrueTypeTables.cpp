/*
 * Locates tables in a TrueType file and reads big-endian numbers from them within their bounds.
 * The constructor finds the directory, Find looks up a table there, and U16 and U32 check their
 * range through Inside. A file too short for a directory keeps a table count of 0, so Find reports
 * its tables as absent.
 */
#include "output/pdf/TrueTypeTables.h"

#include <cstring>

namespace PDF {

namespace {

uint32_t TrueTypeU32At(std::span<const uint8_t> file, uint64_t at) {
  if (at + 4 > file.size()) return 0;
  return (uint32_t(file[at]) << 24) | (uint32_t(file[at + 1]) << 16) | (uint32_t(file[at + 2]) << 8) |
         uint32_t(file[at + 3]);
}

}  // namespace

CTrueTypeTables::CTrueTypeTables(std::span<const uint8_t> file) : m_file(file) {
  if (file.size() < 12) return;
  m_directory = 0;
  if (std::memcmp(file.data(), "ttcf", 4) == 0) {
    if (file.size() < 16) return;
    // Bytes 12 to 15 of a collection hold the offset of the first face's directory.
    m_directory = TrueTypeU32At(file, 12);
  }
  if (uint64_t(m_directory) + 12 > file.size()) return;
  // The count is the upper half of the four bytes read.
  m_tableCount = uint16_t(TrueTypeU32At(file, uint64_t(m_directory) + 4) >> 16);
}

CTrueTypeTables::Table CTrueTypeTables::Find(std::string_view tag) const {
  Table table;
  if (tag.size() != 4) return table;
  for (uint32_t i = 0; i < m_tableCount; ++i) {
    const uint64_t record = uint64_t(m_directory) + 12 + 16 * uint64_t(i);
    if (record + 16 > m_file.size()) break;
    if (std::memcmp(m_file.data() + record, tag.data(), 4) != 0) continue;
    table.offset = TrueTypeU32At(m_file, record + 8);
    table.length = TrueTypeU32At(m_file, record + 12);
    // The sum is taken in 64 bits, as two large 32-bit values would wrap and pass.
    table.present = uint64_t(table.offset) + table.length <= m_file.size();
    return table;
  }
  return table;
}

bool CTrueTypeTables::Inside(const Table& table, uint32_t at, uint32_t size) const {
  return table.present && uint64_t(at) + size <= table.length;
}

uint16_t CTrueTypeTables::U16(const Table& table, uint32_t at, bool& ok) const {
  // ok is cleared but not set, so a caller can set it once and test it after several reads.
  if (!Inside(table, at, 2)) {
    ok = false;
    return 0;
  }
  const uint8_t* p = m_file.data() + table.offset + at;
  return uint16_t((p[0] << 8) | p[1]);
}

uint32_t CTrueTypeTables::U32(const Table& table, uint32_t at, bool& ok) const {
  if (!Inside(table, at, 4)) {
    ok = false;
    return 0;
  }
  return TrueTypeU32At(m_file, uint64_t(table.offset) + at);
}

}  // namespace PDF
