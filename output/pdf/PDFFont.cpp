/*
 * Turns a TrueType file into the objects a PDF needs to show text in that font. LoadFontData maps
 * the 256 character codes to glyphs, has ReadFontInfo take the names and metrics in font units,
 * and keeps the bytes. Number must run before Write, since it hands out the object numbers and the
 * resource name that Write prints. Write scales the metrics to thousandths of the em and, for an
 * embedded font, adds the file's bytes as a stream.
 */
#include "output/pdf/PDFFont.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFFile.h"
#include "output/pdf/PDFStrings.h"
#include "output/pdf/TrueTypeGlyphs.h"
#include "output/pdf/TrueTypeTables.h"
#include "platform/Text.h"
#include "platform/gfx/FontFiles.h"

namespace PDF {

namespace {

// A name-table string: 16-bit units, each giving its low byte.
bool ReadNameString(const CTrueTypeTables& tables, const CTrueTypeTables::Table& name, uint32_t at, uint32_t length,
                    std::string& out) {
  // A last odd byte is ignored: a length of 5 reads the units at 0 and 2. The caller's string
  // changes only when the reads succeeded.
  bool ok = true;
  std::string text;
  for (uint32_t i = 0; i + 1 < length && ok; i += 2) text += char(tables.U16(name, at + i, ok) & 0xFF);
  if (ok) out = text;
  return ok;
}

}  // namespace

bool tFontInfo::ReadFontInfo(std::span<const uint8_t> file, const int (&glyphs)[256]) {
  const CTrueTypeTables tables(file);
  bool ok = true;

  // Names
  std::string postScriptName, fullName;
  const CTrueTypeTables::Table nameTable = tables.Find("name");
  // A font without a name table is still accepted under a fallback name, but a damaged table
  // rejects the font.
  if (nameTable.present) {
    const uint16_t count = tables.U16(nameTable, 2, ok);
    const uint16_t storage = tables.U16(nameTable, 4, ok);
    for (uint32_t i = 0; i < count && ok; ++i) {
      const uint32_t record = 6 + 12 * i;
      const uint16_t platform = tables.U16(nameTable, record, ok);
      const uint16_t encoding = tables.U16(nameTable, record + 2, ok);
      const uint16_t nameId = tables.U16(nameTable, record + 6, ok);
      const uint16_t length = tables.U16(nameTable, record + 8, ok);
      const uint16_t offset = tables.U16(nameTable, record + 10, ok);
      if (!ok || platform != 3 || (nameId != 6 && nameId != 4) || encoding > 1) continue;
      std::string& target = nameId == 6 ? postScriptName : fullName;
      // A record of encoding 1 overwrites what was found before, while one of encoding 0 only
      // fills an empty name. Of several encoding 1 records the last one wins.
      if (encoding == 0 && !target.empty()) continue;
      if (!ReadNameString(tables, nameTable, uint32_t(storage) + offset, length, target)) ok = false;
    }
    if (!ok) return false;
  }
  name = !postScriptName.empty() ? postScriptName : fullName;
  if (name.empty()) name = "Unknown Font";

  const CTrueTypeTables::Table head = tables.Find("head");
  const CTrueTypeTables::Table post = tables.Find("post");
  const CTrueTypeTables::Table hhea = tables.Find("hhea");
  const CTrueTypeTables::Table os2 = tables.Find("OS/2");
  const CTrueTypeTables::Table hmtx = tables.Find("hmtx");
  if (!head.present || !post.present || !hhea.present || !os2.present || !hmtx.present) return false;

  unitsPerEm = tables.U16(head, 18, ok);
  const uint16_t macStyle = tables.U16(head, 44, ok);
  bold = macStyle & 1;
  italic = macStyle & 2;
  const int xMin = tables.S16(head, 36, ok), yMin = tables.S16(head, 38, ok);
  const int xMax = tables.S16(head, 40, ok), yMax = tables.S16(head, 42, ok);
  boundingBox[0] = xMin;
  boundingBox[1] = yMax;
  boundingBox[2] = xMax;
  boundingBox[3] = yMin;

  // The angle is a 16.16 fixed-point number: a signed whole part plus an unsigned fraction. So
  // -12.5 is stored as -13 and 32768, and -13 + 0.5 gives it back.
  italicAngle = float(tables.S16(post, 4, ok)) + float(tables.U16(post, 6, ok)) / 65536.0f;
  fixedPitch = tables.U32(post, 12, ok) != 0;

  ascent = tables.S16(hhea, 4, ok);
  descent = tables.S16(hhea, 6, ok);
  horizontalMetrics = tables.U16(hhea, 34, ok);
  weight = tables.U16(os2, 4, ok);
  // Widths are scaled by the units per em, and a glyph needs a metric record.
  if (!ok || unitsPerEm == 0 || horizontalMetrics == 0) return false;

  // 256 stands for "no code with a glyph found yet". As lastChar is fixed at 255, a first code of
  // 32 gives 224 widths, and codes in between that lack a glyph take the width of glyph 0.
  firstChar = 256;
  for (int code = 0; code < 256 && firstChar == 256; ++code)
    if (glyphs[code] != 0) firstChar = code;
  if (firstChar == 256) return false;
  lastChar = 255;
  widths.clear();
  for (int code = firstChar; code <= lastChar; ++code) {
    const uint32_t glyph = uint32_t(std::max(glyphs[code], 0));
    // Glyphs past the last long metric record share its advance width. With 3 records, glyph 7
    // reads record 2, at byte 8 of the table.
    const uint32_t record = std::min<uint32_t>(glyph, uint32_t(horizontalMetrics) - 1);
    widths.push_back(tables.U16(hmtx, 4 * record, ok));
  }
  return ok;
}

// --- Font resource -----------------------------------------------------------------------

// Spaces, NUL and other control bytes cannot stand in a font's name in the file; a name-table
// name made only of those gives way to the font file's name.
std::string CPDFFont::GetFontName() const {
  auto usable = [](std::string name) {
    // The cast matters where char is signed: without it, bytes from 0x80 up would compare as
    // negative and be erased too.
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
    return name;
  };
  std::string name = usable(m_info.name);
  if (name.empty()) name = usable(std::filesystem::path(m_filePath).stem().string());
  if (name.empty()) name = m_name;
  return name;
}

bool CPDFFont::LoadFontData(std::string bytes) {
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return false;
  const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  int glyphs[256];
  if (!MapWinAnsiGlyphs(file, glyphs)) return false;
  // Metrics go into a local first, so a file that fails leaves the font's earlier metrics and
  // bytes in place. The bytes are moved last because the span used for parsing points into them.
  tFontInfo info;
  if (!info.ReadFontInfo(file, glyphs)) return false;
  m_info = std::move(info);
  m_fileData = std::move(bytes);
  return true;
}

bool CPDFFont::ReadFontFile(std::string& data, int& length, int& length1) const {
  if (!m_embedded || IsEmpty() || m_fileData.empty()) return false;
  data = m_fileData;
  length = length1 = int(m_fileData.size());
  return true;
}

// Number and Write both skip an empty font. An embedded font needs a file path as well as a name;
// one that is not embedded needs only the name.
bool CPDFFont::IsEmpty() const { return (m_filePath.empty() && m_embedded) || m_info.name.empty(); }

void CPDFFont::SetNameFromNumber(int number) { m_name = kv::Format("F%d", number); }

void CPDFFont::Number(unsigned short& next) {
  if (IsEmpty()) return;
  // The numbers are consecutive. Starting at 10, an embedded font takes 10, 11 and 12 and is named
  // F10; one that is not embedded takes 10 and 11. The embedding flag must not change between here
  // and Write.
  m_number = next;
  SetNameFromNumber(m_number);
  m_descriptorNumber = uint16_t(next + 1);
  m_fontFileNumber = m_embedded ? uint16_t(next + 2) : 0;
  next = uint16_t(next + (m_embedded ? 3 : 2));
}

bool CPDFFont::Write(CPDFFile& file, CPDFDocument& document) {
  if (IsEmpty()) return true;
  const float unitsPerEm = float(m_info.unitsPerEm);
  // With 2048 units per em, a width of 1139 becomes 556.15 and is written as 556.
  auto scaled = [&](int value) { return int(RoundFloat(float(value) * 1000.0f / unitsPerEm, 0)); };
  const std::string fontName = EscapeName(GetFontName());
  std::string baseFont = fontName;
  if (m_embedded) {
    if (m_info.bold && m_info.italic)
      baseFont += ",BoldItalic";
    else if (m_info.italic)
      baseFont += ",Italic";
    else if (m_info.bold)
      baseFont += ",Bold";
  }

  // The position has to be taken before the object is printed, because the cross-reference entry
  // points at the object's first byte.
  document.AddXrefEntry(file.GetPosition(), m_number, true, true);
  file.Printf(
      "%u 0 obj\r<<\r/Type /Font\r/Subtype /%s\r/Name /%s\r/BaseFont /%s\r/Encoding /WinAnsiEncoding\r"
      "/FirstChar %d\r/LastChar %d\r",
      m_number, "TrueType", m_name.c_str(), baseFont.c_str(), m_info.firstChar, m_info.lastChar);
  file.Write("/Widths [\r");
  for (int width : m_info.widths) file.Printf("%d\r", scaled(width));
  file.Printf("]\r/FontDescriptor %u 0 R\r>>\rendobj\r", m_descriptorNumber);

  std::string program;
  int length = 0, length1 = 0;
  const bool delivered = ReadFontFile(program, length, length1);
  const int* box = m_info.boundingBox;
  document.AddXrefEntry(file.GetPosition(), m_descriptorNumber, true, true);
  file.Printf(
      "%u 0 obj\r<<\r/Type /FontDescriptor\r/FontName /%s\r/FontBBox [%d %d %d %d]\r/Flags %d\r"
      "/ItalicAngle %d\r/Ascent %d\r/Descent %d\r/FontWeight %d\r",
      m_descriptorNumber, fontName.c_str(), scaled(box[0]), scaled(box[3]), scaled(box[2]), scaled(box[1]),
      32 + (m_info.fixedPitch ? 1 : 0), int(m_info.italicAngle), scaled(m_info.ascent), scaled(m_info.descent),
      m_info.weight);
  if (delivered) file.Printf("/FontFile2 %u 0 R\r", m_fontFileNumber);
  file.Write(">>\rendobj\r");

  if (delivered) {
    document.AddXrefEntry(file.GetPosition(), m_fontFileNumber, true, true);
    file.Printf("%u 0 obj\r<<\r/Length %d\r/Length1 %d\r>>\rstream\r\n", m_fontFileNumber, length, length1);
    // /Length was already printed from the plain size, so the encrypted copy must have as many
    // bytes as the original.
    file.Write(document.EncryptedCopy(program, m_fontFileNumber));
    file.Write("\rendstream\rendobj\r");
  }
  return file.Good();
}

// --- Lookup and rounding -----------------------------------------------------------------

bool FindFontFile(const std::string& faceName, std::string& valueName, std::string& fileName) {
  return kv::FindTrueTypeFontFile(faceName, valueName, fileName);
}

std::string GetFontsFolderPath(const std::string& fileName) { return kv::InstalledFontFilePath(fileName); }

float RoundFloat(float value, int decimals) {
  // One digit more than wanted is kept, 5 is added to it away from zero, and the digit is cut off.
  // For 0 decimals, 2.5 becomes 25, then 30, then 3; -2.5 gives -3.
  float t = value * std::pow(10.0f, float(decimals + 1));
  t = value < 0 ? t - 5.0f : t + 5.0f;
  t = std::trunc(t / 10.0f);
  return t / std::pow(10.0f, float(decimals));
}

}  // namespace PDF
