#pragma once
// One initialisation file in the private-profile format: "[section]" lines and
// "key=value" lines below them, with typed values on top. Section and key names are
// compared without regard to case, the first match wins and values are trimmed of blanks.
// A missing file reads as empty; every write reads the file again, changes it and replaces
// it atomically, creating the file, section and key as needed. Text is kept as the bytes
// found in the file. Lines beginning with ";" are comments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CIni {
 public:
  struct Point {
    int32_t x = 0;
    int32_t y = 0;
  };
  struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
  };

  CIni() = default;
  explicit CIni(const char* pathName);
  virtual ~CIni();

  // A null path empties the current one.
  void SetFilePath(const char* pathName);
  std::string GetFilePath() const;

  // Buffer forms below copy at most `bufferSize` bytes including a terminating NUL and return
  // the length copied without it; with a null buffer they return the length needed (the
  // buffer then needs one byte more). List forms write each item followed by a NUL and end
  // the list with a second NUL; items that do not fit whole are left out.
  size_t GetFilePath(char* buffer, size_t bufferSize) const;

  // The value, or the default (empty when null) when the key is missing.
  std::string GetString(const char* section, const char* key, const char* defaultValue = nullptr) const;
  size_t GetString(const char* section, const char* key, char* buffer, size_t bufferSize,
                   const char* defaultValue = nullptr) const;
  // Fails for a null section or key and for names or values the file cannot hold (line
  // breaks, "]" in a section name, "=" in a key); a null value writes an empty one.
  bool WriteString(const char* section, const char* key, const char* value);
  bool AppendToString(const char* section, const char* key, const char* text);

  // The value split at `delimiter` (no splitting when it is null or empty); empty items are
  // left out. With `trim`, items lose surrounding spaces, tabs and line ends.
  size_t GetList(const char* section, const char* key, std::vector<std::string>& items,
                 const char* delimiter = ",", bool trim = true) const;
  size_t GetList(const char* section, const char* key, char* buffer, size_t bufferSize,
                 const char* delimiter = ",", bool trim = true) const;
  // Joins the first `count` items (all when negative) with `delimiter` ("," when null or empty).
  bool WriteList(const char* section, const char* key, const std::vector<std::string>& items,
                 int count = -1, const char* delimiter = nullptr);

  // Bases 2, 8, 16 and 10; any other base means 10. Values are read as unsigned 32-bit
  // numbers (so "-5" and "FFFFFFFB" in base 16 both read as -5); an empty value gives the
  // default. Base 16 is written in capitals, base 2 as a string of binary digits.
  int GetInt(const char* section, const char* key, int defaultValue, int base = 10) const;
  unsigned GetUInt(const char* section, const char* key, unsigned defaultValue, int base = 10) const;
  bool WriteInt(const char* section, const char* key, int value, int base = 10);
  bool WriteUInt(const char* section, const char* key, unsigned value, int base = 10);
  bool AddToInt(const char* section, const char* key, int increase, int base = 10);
  bool AddToUInt(const char* section, const char* key, unsigned increase, int base = 10);

  // "true", "yes" (any case) and non-zero numbers are true; written as 1 or 0.
  bool GetBool(const char* section, const char* key, bool defaultValue) const;
  bool WriteBool(const char* section, const char* key, bool value);
  bool ToggleBool(const char* section, const char* key);

  // Written with six decimals, or `precision` decimals when it is positive; always with a
  // decimal point, whatever the user's locale.
  double GetDouble(const char* section, const char* key, double defaultValue) const;
  bool WriteDouble(const char* section, const char* key, double value, int precision = -1);
  bool AddToDouble(const char* section, const char* key, double increase, int precision = -1);

  char GetChar(const char* section, const char* key, char defaultValue) const;
  bool WriteChar(const char* section, const char* key, char value);

  // Binary data as two capital hexadecimal digits per byte. Reading starts at byte
  // `offset` and gives 0 when the offset is at or past the end or when the value holds a
  // character that is not a hexadecimal digit; a null buffer gives the bytes available.
  size_t GetBinary(const char* section, const char* key, void* buffer, size_t bufferSize,
                   size_t offset = 0) const;
  bool WriteBinary(const char* section, const char* key, const void* data, size_t size);
  bool AppendBinary(const char* section, const char* key, const void* data, size_t size);

  // Stored as binary blocks of 8 and 16 bytes (little-endian 32-bit fields); the default
  // is returned unless exactly that many bytes are read.
  Point GetPoint(const char* section, const char* key, Point defaultValue) const;
  bool WritePoint(const char* section, const char* key, Point value);
  Rect GetRect(const char* section, const char* key, Rect defaultValue) const;
  bool WriteRect(const char* section, const char* key, Rect value);

  // Section names in file order (each once); key names of a section (the text before the
  // first "=" of each line; lines without "=" or starting with it are skipped); the
  // section's lines without blank lines and comments.
  size_t ListSections(std::vector<std::string>& names) const;
  size_t ListSections(char* buffer, size_t bufferSize) const;
  size_t ListKeys(const char* section, std::vector<std::string>& keys) const;
  size_t ListKeys(const char* section, char* buffer, size_t bufferSize) const;
  size_t ListSectionLines(const char* section, std::vector<std::string>& lines) const;
  size_t ListSectionLines(const char* section, char* buffer, size_t bufferSize) const;

  bool HasSection(const char* section) const;
  bool HasKey(const char* section, const char* key) const;

  // Removing what is not there succeeds and leaves the file untouched. Every section of
  // that name goes, and every line of that key in the section.
  bool RemoveSection(const char* section);
  bool RemoveKey(const char* section, const char* key);

  // Copies the lines of one section into another, which is emptied first. Fails when the
  // names are equal, the source is missing, or `failIfExists` is set and the target exists.
  // Renaming copies and removes the source in the same write.
  bool DuplicateSection(const char* source, const char* target, bool failIfExists);
  bool RenameSection(const char* source, const char* target, bool failIfExists);
  // The same for one key, possibly into another section.
  bool DuplicateKey(const char* sourceSection, const char* sourceKey, const char* targetSection,
                    const char* targetKey, bool failIfExists);
  bool RenameKey(const char* sourceSection, const char* sourceKey, const char* targetSection,
                 const char* targetKey, bool failIfExists);

 private:
  bool CopySection(const char* source, const char* target, bool failIfExists, bool move);
  bool CopyKey(const char* sourceSection, const char* sourceKey, const char* targetSection,
               const char* targetKey, bool failIfExists, bool move);

  std::string path_;
};
