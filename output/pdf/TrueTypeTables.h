#pragma once
// The table directory of a TrueType file and bounds-checked big-endian reads inside its
// tables. A read outside its table (or a table outside the file) clears the ok flag and
// answers 0, so a damaged file is refused instead of read past its end.
#include <cstdint>
#include <span>
#include <string_view>

namespace PDF {

class CTrueTypeTables {
 public:
  // Reads the directory of the file's first face (also of a font collection).
  explicit CTrueTypeTables(std::span<const uint8_t> file);

  struct Table {
    uint32_t offset = 0;
    uint32_t length = 0;
    bool present = false;
  };
  // A table whose tag is missing or that does not lie inside the file is absent.
  Table Find(std::string_view tag) const;

  uint16_t U16(const Table& table, uint32_t at, bool& ok) const;
  int16_t S16(const Table& table, uint32_t at, bool& ok) const { return int16_t(U16(table, at, ok)); }
  uint32_t U32(const Table& table, uint32_t at, bool& ok) const;

 private:
  bool Inside(const Table& table, uint32_t at, uint32_t size) const;

  std::span<const uint8_t> m_file;
  uint32_t m_directory = 0;
  uint16_t m_tableCount = 0;
};

}  // namespace PDF
