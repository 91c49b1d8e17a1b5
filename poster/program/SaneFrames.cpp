/*
 * Checks a scanner frame's parameters against its bytes, then writes the samples into a 32-bit
 * picture. Every check comes before the first pixel is written, and the result is built in a
 * separate image that replaces the caller's only at the end. Red, green and blue frames each fill
 * one channel, so successive calls with the same picture build up the colours.
 */
#include "poster/program/SaneFrames.h"

#include <cstdint>
#include <cstring>

#include "poster/program/PosterPicture.h"

namespace kv::poster {

namespace {

int SamplesPerPixel(int format) { return format == kSaneRgb ? 3 : 1; }

// One sample as 8 bits; 16-bit samples come in the machine's byte order.
int SaneSample(const uint8_t* line, int index, int depth) {
  switch (depth) {
    case 1: return (line[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255;  // a set bit is black
    case 8: return line[index];
    default: {
      // memcpy reads the two bytes without needing an aligned address; the shift keeps the high
      // byte, so 0x1234 becomes 0x12.
      uint16_t value;
      std::memcpy(&value, line + 2 * index, 2);
      return value >> 8;
    }
  }
}

}  // namespace

bool AddSaneFrame(QImage& picture, const SaneFrameParams& p, const QByteArray& data) {
  if (p.format < kSaneGray || p.format > kSaneBlue || p.pixelsPerLine <= 0 || p.bytesPerLine <= 0) return false;
  if (p.depth != 1 && p.depth != 8 && p.depth != 16) return false;
  if (p.depth == 1 && p.format == kSaneRgb) return false;
  // Counted in 64 bits, because three samples per pixel can exceed an int.
  const int64_t samples = int64_t(p.pixelsPerLine) * SamplesPerPixel(p.format);
  // The least bytes a line needs: 10 one-bit pixels take (10 + 7) / 8 = 2, 10 RGB pixels of 16
  // bits take 30 * 2 = 60. Longer lines are accepted and their padding is skipped.
  const int64_t needed = p.depth == 1 ? (samples + 7) / 8 : samples * (p.depth / 8);
  if (p.bytesPerLine < needed) return false;
  // Whole lines only; a partial last line does not count. Any negative `lines` takes this number.
  const int64_t available = data.size() / p.bytesPerLine;
  const int64_t lines = p.lines < 0 ? available : p.lines;
  if (lines <= 0 || lines > available) return false;
  // Four bytes per RGB32 pixel, tested before anything is allocated.
  if (uint64_t(p.pixelsPerLine) * uint64_t(lines) * 4 > kMaxPictureBytes) return false;

  const int width = p.pixelsPerLine, height = int(lines);
  const bool channel = p.format >= kSaneRed;
  QImage out;
  if (channel && picture.width() == width && picture.height() == height &&
      picture.format() == QImage::Format_RGB32) {
    // Shares the pixels until scanLine() detaches `out`, so the other channels carry over while
    // `picture` keeps its own data.
    out = picture;
  } else {
    out = QImage(width, height, QImage::Format_RGB32);
    if (out.isNull()) return false;
    // Black, so channels that have not arrived yet read as 0.
    out.fill(qRgb(0, 0, 0));
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = bytes + int64_t(y) * p.bytesPerLine;
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      switch (p.format) {
        case kSaneGray: {
          const int v = SaneSample(line, x, p.depth);
          row[x] = qRgb(v, v, v);
          break;
        }
        case kSaneRgb:
          row[x] = qRgb(SaneSample(line, 3 * x, p.depth), SaneSample(line, 3 * x + 1, p.depth),
                        SaneSample(line, 3 * x + 2, p.depth));
          break;
        case kSaneRed: row[x] = qRgb(SaneSample(line, x, p.depth), qGreen(row[x]), qBlue(row[x])); break;
        case kSaneGreen: row[x] = qRgb(qRed(row[x]), SaneSample(line, x, p.depth), qBlue(row[x])); break;
        default: row[x] = qRgb(qRed(row[x]), qGreen(row[x]), SaneSample(line, x, p.depth)); break;
      }
    }
  }
  picture = out;
  return true;
}

}  // namespace kv::poster
