// Pictures written as placeable Windows metafiles: a window of the picture's size and
// one stretched bitmap record holding the picture.
#include <cstring>

#include "plugins/metlane/Metlane.h"

namespace kv::metlane {

namespace {

// 96 units per inch: a pixel of the picture is a pixel of the screen.
constexpr uint16_t kUnitsPerInch = 96;
constexpr int kMaxSide = 32767;  // coordinates are 16 bits

void Put16(std::string& out, uint16_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, uint16_t(v & 0xFFFF));
  Put16(out, uint16_t(v >> 16));
}

void PutRecord(std::string& out, uint16_t function, std::initializer_list<uint16_t> words, std::string_view tail = {}) {
  Put32(out, uint32_t(3 + words.size() + (tail.size() + 1) / 2));
  Put16(out, function);
  for (uint16_t w : words) Put16(out, w);
  out.append(tail);
  if (tail.size() % 2) out += '\0';
}

}  // namespace

int EncodeWmf(const CPictureInfo& picture, int bitsPerPixel, std::string& out) {
  if (!picture.IsValid() || picture.GetBitCount() <= 0) return plugin::kSaveBadPicture;
  if (bitsPerPixel == 0) bitsPerPixel = picture.GetBitCount() == 8 ? 8 : 24;
  if (bitsPerPixel != 8 && bitsPerPixel != 24) return plugin::kSaveBadDepth;
  const int width = picture.GetWidth(), height = std::abs(picture.GetHeight());
  if (width <= 0 || height <= 0) return plugin::kSaveBadPicture;
  if (width > kMaxSide || height > kMaxSide) return plugin::kSaveTooLarge;
  // Converted (and decoded) into a plain bottom-up bitmap of the depth asked for.
  auto converted = picture.Trim(CRect(0, 0, width, height), bitsPerPixel);
  if (!converted || !converted->IsValid() || converted->GetHeight() <= 0) return plugin::kSaveBadPicture;
  const std::string_view dib(reinterpret_cast<const char*>(converted->GetInfoHeader()), size_t(converted->GetSize()));

  std::string records;
  const uint16_t w = uint16_t(width), h = uint16_t(height);
  PutRecord(records, 0x020B, {0, 0});                                            // window origin (y, x)
  PutRecord(records, 0x020C, {h, w});                                            // window extent (y, x)
  PutRecord(records, 0x0107, {3});                                               // colour on colour
  PutRecord(records, 0x0F43, {0x0020, 0x00CC, 0, h, w, 0, 0, h, w, 0, 0}, dib);  // the bitmap, copied
  const size_t largest = 3 + 11 + (dib.size() + 1) / 2;
  PutRecord(records, 0x0000, {});

  std::string file;
  Put32(file, 0x9AC6CDD7u);
  Put16(file, 0);
  for (uint16_t v : {uint16_t(0), uint16_t(0), w, h, kUnitsPerInch}) Put16(file, v);
  Put32(file, 0);
  uint16_t checksum = 0;
  for (size_t i = 0; i < file.size(); i += 2) checksum ^= uint16_t(uint8_t(file[i]) | (uint8_t(file[i + 1]) << 8));
  Put16(file, checksum);
  Put16(file, 1);       // in memory
  Put16(file, 9);       // header words
  Put16(file, 0x0300);  // version
  Put32(file, uint32_t((18 + records.size()) / 2));
  Put16(file, 0);  // no objects
  Put32(file, uint32_t(largest));
  Put16(file, 0);
  file += records;
  out.swap(file);
  return plugin::kSaveOk;
}

}  // namespace kv::metlane
