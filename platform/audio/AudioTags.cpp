#include "platform/audio/AudioTags.h"

#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>
#include <taglib/tag.h>

namespace kv {

namespace {

void ReadStream(TagLib::IOStream& stream, AudioTags& tags) {
  tags = AudioTags{};
  TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true,
                          TagLib::AudioProperties::Average);
  if (!file.isValid()) return;
  if (const TagLib::Tag* tag = file.tag()) {
    tags.title = tag->title().to8Bit(true);
    tags.artist = tag->artist().to8Bit(true);
    tags.album = tag->album().to8Bit(true);
  }
  if (const TagLib::AudioProperties* properties = file.audioProperties())
    tags.seconds = properties->lengthInMilliseconds() > 0 ? properties->lengthInMilliseconds() / 1000 : 0;
}

}  // namespace

bool ReadMp3Tags(const std::string& path, AudioTags& tags) {
  tags = AudioTags{};
  if (path.empty()) return false;
  TagLib::FileStream stream(path.c_str(), true);
  if (!stream.isOpen()) return false;
  ReadStream(stream, tags);
  return true;
}

void ReadMp3TagsFromMemory(const void* data, size_t size, AudioTags& tags) {
  const TagLib::ByteVector bytes(static_cast<const char*>(data), static_cast<unsigned int>(size));
  TagLib::ByteVectorStream stream(bytes);
  ReadStream(stream, tags);
}

}  // namespace kv
