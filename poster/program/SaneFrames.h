#pragma once
// Scanner frames as the scanner library delivers them (the parameters of a frame and its
// bytes, line by line) turned into a picture. Three single-colour frames make one colour
// picture; a grey or colour frame makes one by itself.
#include <QByteArray>
#include <QImage>

namespace kv::poster {

enum SaneFrameFormat : int { kSaneGray = 0, kSaneRgb = 1, kSaneRed = 2, kSaneGreen = 3, kSaneBlue = 4 };

struct SaneFrameParams {
  int format = kSaneGray;
  bool lastFrame = true;
  int bytesPerLine = 0;
  int pixelsPerLine = 0;
  int lines = -1;  // -1: as many as the data holds
  int depth = 8;   // 1, 8 or 16 bits per sample
};

// Adds one frame to `picture`: a grey or colour frame replaces it, a red, green or blue
// frame fills that channel of it (a new black picture when its size differs). False, with
// `picture` unchanged, for parameters that make no picture or data shorter than they say.
bool AddSaneFrame(QImage& picture, const SaneFrameParams& params, const QByteArray& data);

}  // namespace kv::poster
