#pragma once
// The facts a camera writes into a photo (its Exif tags) that the details of a photo
// list: when it was taken, the camera, exposure, flash and focal length. Nothing else of
// the file is read or changed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {

// The kinds of tag, by the numbers the details dialog knows them under.
enum PictureTagType : int {
  kPictureTagDescription = 3,   // "ImageDescription", text
  kPictureTagMaker = 5,         // "Make", text
  kPictureTagModel = 6,         // "Model", text
  kPictureTagExifVersion = 21,  // "ExifVersion", text
  kPictureTagDateTime = 22,     // "DateTimeOriginal", text
  kPictureTagExposure = 24,     // "ExposureTime", a fraction
  kPictureTagFlash = 32,        // "Flash": whether it fired
  kPictureTagFocalLength = 33,  // "FocalLength", a fraction
  kPictureTagShutter = 34,      // "ShutterSpeedValue", a signed fraction
};

// The order in which the details list them.
inline constexpr int kPictureTagOrder[9] = {
    kPictureTagDateTime,   kPictureTagDescription, kPictureTagMaker,       kPictureTagModel,   kPictureTagExifVersion,
    kPictureTagExposure,   kPictureTagFlash,       kPictureTagFocalLength, kPictureTagShutter,
};

// The longest text kept of a tag, in bytes; a longer one is cut at a character boundary.
inline constexpr size_t kPictureTagMaxText = 1023;

struct PictureTag {
  int type = 0;
  // The text tags, as UTF-8 (8-bit text of other origin is read as Windows-1252).
  std::string text;
  // The fractions, as stored: two unsigned numbers for the exposure and the focal length,
  // two signed ones for the shutter speed. The denominator may be 0.
  int64_t numerator = 0;
  int64_t denominator = 0;
  bool flashFired = false;
};

// The tags of the kinds above the file carries, in the order of kPictureTagOrder; a tag
// that is missing, empty or of an unexpected form is left out. Empty for a file without
// tags, of no known kind or unreadable.
std::vector<PictureTag> ReadPictureTags(const std::filesystem::path& path);
// The same from the bytes of a file in memory.
std::vector<PictureTag> ReadPictureTags(const void* data, size_t size);

}  // namespace kv
