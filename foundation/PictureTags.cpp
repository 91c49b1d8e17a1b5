/*
 * Extracts a fixed set of Exif tags from a photo with libexif. Both ReadPictureTags overloads feed
 * the input to a loader piece by piece until it wants no more, then pass the loader to ReadTags.
 * That parses the collected Exif block and looks up the entries named in kSources, and ReadTag
 * checks the stored format of each before converting it. A tag that fails its check is skipped
 * without affecting the others, and a failure earlier on gives an empty list.
 */
#include "foundation/PictureTags.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <libexif/exif-utils.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "foundation/StringHelpers.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace kv {

namespace {

struct TagSource {
  int type;
  ExifIfd ifd;
  ExifTag tag;
};

// Results come out in this sequence, so it has to stay the same as kPictureTagOrder. A tag is
// looked up only in the directory named beside it.
constexpr TagSource kSources[] = {
    {kPictureTagDateTime, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL},
    {kPictureTagDescription, EXIF_IFD_0, EXIF_TAG_IMAGE_DESCRIPTION},
    {kPictureTagMaker, EXIF_IFD_0, EXIF_TAG_MAKE},
    {kPictureTagModel, EXIF_IFD_0, EXIF_TAG_MODEL},
    {kPictureTagExifVersion, EXIF_IFD_EXIF, EXIF_TAG_EXIF_VERSION},
    {kPictureTagExposure, EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME},
    {kPictureTagFlash, EXIF_IFD_EXIF, EXIF_TAG_FLASH},
    {kPictureTagFocalLength, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH},
    {kPictureTagShutter, EXIF_IFD_EXIF, EXIF_TAG_SHUTTER_SPEED_VALUE},
};

// libexif counts references; exif_loader_new hands over the one released here.
struct LoaderDeleter {
  void operator()(ExifLoader* loader) const { exif_loader_unref(loader); }
};
struct DataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// `tag.type` must be set before the call, since it selects the format the entry has to have.
bool ReadTag(const ExifEntry& entry, ExifByteOrder order, PictureTag& tag) {
  if (!entry.data || entry.size == 0) return false;
  switch (tag.type) {
    case kPictureTagExposure:
    case kPictureTagFocalLength: {
      if (entry.format != EXIF_FORMAT_RATIONAL || entry.size < 8) return false;
      const ExifRational value = exif_get_rational(entry.data, order);
      tag.numerator = value.numerator;
      tag.denominator = value.denominator;
      return true;
    }
    case kPictureTagShutter: {
      if (entry.format != EXIF_FORMAT_SRATIONAL || entry.size < 8) return false;
      const ExifSRational value = exif_get_srational(entry.data, order);
      tag.numerator = value.numerator;
      tag.denominator = value.denominator;
      return true;
    }
    case kPictureTagFlash:
      if (entry.format != EXIF_FORMAT_SHORT || entry.size < 2) return false;
      // Bit 0 says whether the flash fired and the higher bits hold other details: 0x19 counts as
      // fired, 0x18 does not.
      tag.flashFired = (exif_get_short(entry.data, order) & 1) != 0;
      return true;
    default: {
      if (entry.format != EXIF_FORMAT_ASCII && entry.format != EXIF_FORMAT_UNDEFINED) return false;
      const char* bytes = reinterpret_cast<const char*>(entry.data);
      // Exif stores its version as four bytes without a terminator, so the search for the end must
      // stop at the entry's size.
      const size_t length = strnlen(bytes, entry.size);
      // The cut comes after the conversion because characters outside ASCII can take more bytes in
      // UTF-8.
      tag.text = CutUtf8Bytes(TextFileToUtf8(std::string_view(bytes, length)), kPictureTagMaxText);
      return !tag.text.empty();
    }
  }
}

std::vector<PictureTag> ReadTags(ExifLoader* loader) {
  std::vector<PictureTag> tags;
  const unsigned char* buffer = nullptr;
  unsigned int size = 0;
  exif_loader_get_buf(loader, &buffer, &size);
  if (!buffer || size == 0) return tags;
  std::unique_ptr<ExifData, DataDeleter> data(exif_data_new());
  if (!data) return tags;
  // Only what the file says: no tags made up to complete the set, none of the camera
  // maker's notes.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
  exif_data_load_data(data.get(), buffer, size);
  // Entry values stay in the file's own byte order, which is known only once the data is loaded.
  const ExifByteOrder order = exif_data_get_byte_order(data.get());
  for (const TagSource& source : kSources) {
    ExifContent* content = data->ifd[source.ifd];
    const ExifEntry* entry = content ? exif_content_get_entry(content, source.tag) : nullptr;
    PictureTag tag;
    tag.type = source.type;
    if (entry && ReadTag(*entry, order, tag)) tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace

std::vector<PictureTag> ReadPictureTags(const std::filesystem::path& path) {
  std::unique_ptr<ExifLoader, LoaderDeleter> loader(exif_loader_new());
  kv::RegularFile file(path);
  if (!loader || !file.IsOpen()) return {};
  // The loader takes its input in pieces and says when it has seen enough.
  unsigned char piece[65536];
  // A read error ends the loop just as the end of the file does; what the loader holds by then is
  // still parsed.
  for (ssize_t n; (n = ::read(file.Descriptor(), piece, sizeof piece)) > 0;)
    if (!exif_loader_write(loader.get(), piece, unsigned(n))) break;
  return ReadTags(loader.get());
}

std::vector<PictureTag> ReadPictureTags(const void* data, size_t size) {
  std::unique_ptr<ExifLoader, LoaderDeleter> loader(exif_loader_new());
  if (!loader || !data) return {};
  // The loader takes its input in pieces and says when it has seen enough.
  auto* bytes = static_cast<unsigned char*>(const_cast<void*>(data));
  while (size > 0) {
    // The loader counts in unsigned int, which may be narrower than size_t. 150000 bytes go in as
    // 65536, 65536 and 18928.
    const unsigned int piece = size > 65536 ? 65536u : unsigned(size);
    if (!exif_loader_write(loader.get(), bytes, piece)) break;
    bytes += piece;
    size -= piece;
  }
  return ReadTags(loader.get());
}

}  // namespace kv
