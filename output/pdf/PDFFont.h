#pragma once
// TrueType fonts of the PDF writer: the metrics read from the font file and the font
// resource that becomes a Font, a FontDescriptor and (embedded) a FontFile2 object.
// Texts use WinAnsiEncoding; widths cover the codes up to 255.
#include <span>
#include <string>
#include <vector>

#include "output/pdf/PDFElement.h"

namespace PDF {

struct tFontInfo {
  std::string name;  // PostScript name, else full name, else "Unknown Font"
  int unitsPerEm = -1;
  int firstChar = -1;
  int lastChar = -1;
  int boundingBox[4] = {0, 0, 0, 0};  // xMin, yMax, xMax, yMin (font units)
  float italicAngle = -1.0f;          // degrees
  int ascent = -1;
  int descent = -1;
  int horizontalMetrics = -1;  // number of long metric records in 'hmtx'
  int weight = 400;
  std::vector<int> widths;  // one advance width per code from firstChar to lastChar
  bool fixedPitch = false;
  bool bold = false;
  bool italic = false;

  void CopyFrom(const tFontInfo& other) { *this = other; }
  // Reads the metrics from the tables of the font file `file`; `glyphs` holds the glyph of
  // each WinAnsi code from the font's Windows character map (MapWinAnsiGlyphs). False when
  // a required table is missing or damaged, or no code up to 255 has a glyph.
  bool ReadFontInfo(std::span<const uint8_t> file, const int (&glyphs)[256]);
};

class CPDFFont : public CPDFResource {
 public:
  void SetFilePath(const std::string& path) { m_filePath = path; }
  const std::string& GetFilePath() const { return m_filePath; }
  void SetFontType(const std::string& type) { m_fontType = type; }
  const std::string& GetFontType() const { return m_fontType; }
  void SetEmbedded(bool embedded) { m_embedded = embedded; }
  bool IsEmbedded() const { return m_embedded; }
  void SetFontInfo(const tFontInfo& info) { m_info.CopyFrom(info); }
  const tFontInfo& GetFontInfo() const { return m_info; }
  unsigned short GetDescriptorNumber() const { return m_descriptorNumber; }
  unsigned short GetFontFileNumber() const { return m_fontFileNumber; }
  // The metrics name without blanks.
  std::string GetFontName() const;

  // Parses the font file's bytes and reads its metrics; the bytes are kept for the
  // font program. False for a file that is no usable TrueType font (CFF-based
  // OpenType included).
  bool LoadFontData(std::string bytes);
  // The font program of an embedded font: the file's bytes, with length and length1
  // both their count.
  bool ReadFontFile(std::string& data, int& length, int& length1) const;

  bool Write(CPDFFile& file, CPDFDocument& document) override;
  bool IsEmpty() const override;
  void Number(unsigned short& next) override;
  void SetNameFromNumber(int number) override;

 private:
  std::string m_filePath;
  std::string m_fontType;
  tFontInfo m_info;
  unsigned short m_descriptorNumber = 0;
  unsigned short m_fontFileNumber = 0;
  bool m_embedded = false;
  std::string m_fileData;
};

// The TrueType file of an installed face (or of the family installed in its place):
// valueName gets the face's full name, fileName the file's path.
bool FindFontFile(const std::string& faceName, std::string& valueName, std::string& fileName);
// The full path of a font file found by FindFontFile; empty when there is none.
std::string GetFontsFolderPath(const std::string& fileName);
// Rounds half away from zero to `decimals` places, in single precision.
float RoundFloat(float value, int decimals);

}  // namespace PDF
