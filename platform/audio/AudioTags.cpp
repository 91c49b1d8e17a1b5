#include "platform/audio/AudioTags.h"

#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>
#include <taglib/tag.h>

namespace kv {

namespace {

// What reading one file may take beyond its ID3v2 tag: the searches for a frame header
// (forwards from the tag, backwards from the end) and the headers a duration needs. A
// file of zeros or of noise would otherwise be searched through from end to end.
constexpr unsigned long kScanBudget = 1u << 20;
// The largest ID3v2 tag read (cover pictures make tags of a few megabytes).
constexpr unsigned long kMaxTagBytes = 64u << 20;

// The declared size of an ID3v2 tag at the start of `stream`, header included; 0 without one.
unsigned long Id3v2Size(TagLib::IOStream& stream) {
  stream.seek(0);
  const TagLib::ByteVector header = stream.readBlock(10);
  stream.seek(0);
  if (header.size() < 10 || !header.startsWith("ID3")) return 0;
  unsigned long size = 0;
  for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(header[i]) & 0x7F);
  return size + 20;  // header and a possible footer
}

// A read-only view of a stream that hands out at most a budget of bytes; after that it
// reads as the end of the file, while the file keeps its length (a duration from the bit
// rate and the stream length stays right).
class BoundedStream : public TagLib::IOStream {
 public:
  BoundedStream(TagLib::IOStream& inner, unsigned long budget) : inner_(inner), budget_(budget) {}

  TagLib::FileName name() const override { return inner_.name(); }
  TagLib::ByteVector readBlock(unsigned long length) override {
    const unsigned long granted = length < budget_ ? length : budget_;
    budget_ -= granted;
    return granted ? inner_.readBlock(granted) : TagLib::ByteVector();
  }
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return inner_.isOpen(); }
  void seek(long offset, Position p) override { inner_.seek(offset, p); }
  void clear() override { inner_.clear(); }
  long tell() const override { return inner_.tell(); }
  long length() override { return inner_.length(); }
  void truncate(long) override {}

 private:
  TagLib::IOStream& inner_;
  unsigned long budget_;
};

void ReadStream(TagLib::IOStream& whole, AudioTags& tags) {
  tags = AudioTags{};
  const unsigned long tagBytes = Id3v2Size(whole);
  BoundedStream stream(whole, (tagBytes < kMaxTagBytes ? tagBytes : kMaxTagBytes) + kScanBudget);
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
