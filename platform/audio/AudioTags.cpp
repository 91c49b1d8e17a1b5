#include "platform/audio/AudioTags.h"

#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>

#include <algorithm>
#include <cstring>

#include "platform/RegularFile.h"

namespace kv {

namespace {

// What reading one file may take beyond its ID3v2 tag: the searches for a frame header
// (forwards from the tag, backwards from the end) and the headers a duration needs. A
// file of zeros or of noise would otherwise be searched through from end to end.
constexpr unsigned long kScanBudget = 1u << 20;
// What is read of an ID3v2 tag. Title, artist and album stand at its start in the tags of
// the common writers; a tag of many megabytes (a large cover picture, thousands of
// comments) is read no further than this, and frames beyond it count as absent.
constexpr unsigned long kMaxTagBytes = 4u << 20;
// The tag is read in pieces of this size, each after a look at the cancel flag.
constexpr unsigned long kReadPiece = 256u << 10;

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

struct Id3v2Header {
  int major = 0;
  unsigned char flags = 0;
  unsigned long bodySize = 0;   // the frames and an extended header, without header and footer
  unsigned long totalSize = 0;  // everything the tag takes at the file's start
};

unsigned long SyncSafe(const TagLib::ByteVector& bytes, unsigned offset) {
  unsigned long value = 0;
  for (unsigned i = offset; i < offset + 4; ++i) value = (value << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7F);
  return value;
}

unsigned long BigEndian(const TagLib::ByteVector& bytes, unsigned offset, unsigned count) {
  unsigned long value = 0;
  for (unsigned i = offset; i < offset + count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The header of an ID3v2 tag at the start of `stream`; false without one.
bool ReadId3v2Header(TagLib::IOStream& stream, Id3v2Header& header) {
  stream.seek(0);
  const TagLib::ByteVector bytes = stream.readBlock(10);
  if (bytes.size() < 10 || !bytes.startsWith("ID3")) return false;
  header.major = static_cast<unsigned char>(bytes[3]);
  header.flags = static_cast<unsigned char>(bytes[5]);
  if (header.major < 2 || header.major > 4) return false;
  for (unsigned i = 6; i < 10; ++i)
    if (static_cast<unsigned char>(bytes[i]) & 0x80) return false;
  header.bodySize = SyncSafe(bytes, 6);
  const bool footer = header.major == 4 && (header.flags & 0x10);
  header.totalSize = 10 + header.bodySize + (footer ? 10 : 0);
  return true;
}

// Up to `count` bytes from the stream's position, read piece by piece; less when the
// stream ends or the reading is cancelled.
TagLib::ByteVector ReadPieces(TagLib::IOStream& stream, unsigned long count, const std::atomic<bool>* cancel) {
  TagLib::ByteVector bytes;
  while (count > 0 && !Cancelled(cancel)) {
    const TagLib::ByteVector piece = stream.readBlock(std::min(count, kReadPiece));
    if (piece.isEmpty()) break;
    bytes.append(piece);
    count -= std::min<unsigned long>(count, piece.size());
  }
  return bytes;
}

// Undoes the unsynchronisation of ID3v2: every 0xFF 0x00 was written for a plain 0xFF.
TagLib::ByteVector WithoutUnsynchronisation(const TagLib::ByteVector& bytes) {
  TagLib::ByteVector out;
  out.resize(bytes.size());
  unsigned kept = 0;
  for (unsigned i = 0; i < bytes.size(); ++i) {
    out[kept++] = bytes[i];
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0) ++i;
  }
  out.resize(kept);
  return out;
}

// The text of a text frame's data (encoding byte, then the text); the first of several
// values.
std::string FrameText(const TagLib::ByteVector& data) {
  if (data.size() < 2) return {};
  TagLib::String::Type type = TagLib::String::Latin1;
  switch (data[0]) {
    case 1: type = TagLib::String::UTF16; break;
    case 2: type = TagLib::String::UTF16BE; break;
    case 3: type = TagLib::String::UTF8; break;
    default: break;
  }
  return TagLib::String(data.mid(1), type).to8Bit(true);
}

// Title, artist and album from the ID3v2 tag at the start of `stream`, reading at most
// kMaxTagBytes of it; `tagEnd` gets where the tag ends (0 without one).
void ReadId3v2(TagLib::IOStream& stream, AudioTags& tags, unsigned long& tagEnd, const std::atomic<bool>* cancel) {
  tagEnd = 0;
  Id3v2Header header;
  if (!ReadId3v2Header(stream, header)) return;
  tagEnd = header.totalSize;
  // A compressed tag of the oldest form is not read.
  if (header.major == 2 && (header.flags & 0x40)) return;
  const TagLib::ByteVector read = ReadPieces(stream, std::min(header.bodySize, kMaxTagBytes), cancel);
  // Const: a changeable vector copies itself on every indexing while a part of it is shared.
  const TagLib::ByteVector body = header.major < 4 && (header.flags & 0x80) ? WithoutUnsynchronisation(read) : read;

  unsigned long pos = 0;
  if (header.major >= 3 && (header.flags & 0x40) && body.size() >= 4)
    pos = header.major == 3 ? 4 + BigEndian(body, 0, 4) : SyncSafe(body, 0);
  const unsigned idLength = header.major == 2 ? 3 : 4;
  const unsigned frameHeader = header.major == 2 ? 6 : 10;
  struct Wanted {
    const char* id;
    std::string AudioTags::*field;
  };
  static const Wanted kOld[] = {{"TT2", &AudioTags::title}, {"TP1", &AudioTags::artist}, {"TAL", &AudioTags::album}};
  static const Wanted kNew[] = {{"TIT2", &AudioTags::title}, {"TPE1", &AudioTags::artist}, {"TALB", &AudioTags::album}};
  const Wanted* wanted = header.major == 2 ? kOld : kNew;
  bool found[3] = {};
  // Indexing a TagLib vector costs a call each; the frames are walked over its bytes.
  const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
  const unsigned long length = body.size();
  while (pos + frameHeader <= length && !(found[0] && found[1] && found[2]) && !Cancelled(cancel)) {
    const unsigned char* frame = bytes + pos;
    // Padding, or something that is no frame: the frames end here.
    if (!std::all_of(frame, frame + idLength,
                     [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }))
      break;
    unsigned long size = 0;
    for (unsigned i = idLength; i < (header.major == 2 ? 6u : 8u); ++i)
      size = header.major == 4 ? (size << 7) | (frame[i] & 0x7F) : (size << 8) | frame[i];
    const unsigned char flags = header.major == 2 ? 0 : frame[9];
    pos += frameHeader;
    // A frame that reaches past what was read is not read.
    if (size > length - pos) break;
    const unsigned long start = pos;
    pos += size;
    int index = -1;
    for (int i = 0; i < 3; ++i)
      if (std::memcmp(frame, wanted[i].id, idLength) == 0) index = i;
    if (index < 0 || found[index]) continue;
    unsigned long skip = 0;
    bool unsynchronised = false;
    if (header.major == 3) {
      if (flags & 0xC0) continue;  // compressed or encrypted
      if (flags & 0x20) skip = 1;  // group
    } else if (header.major == 4) {
      if (flags & 0x0C) continue;   // compressed or encrypted
      if (flags & 0x40) skip += 1;  // group
      if (flags & 0x01) skip += 4;  // data length
      unsynchronised = (flags & 0x02) || (header.flags & 0x80);
    }
    if (skip > size) continue;
    TagLib::ByteVector data = body.mid(start + skip, size - skip);
    if (unsynchronised) data = WithoutUnsynchronisation(data);
    found[index] = true;
    tags.*(wanted[index].field) = FrameText(data);
  }
}

// A read-only view of a stream from `base` on (the part behind the ID3v2 tag) that hands
// out at most a budget of bytes; after that it reads as the end of the file, while the
// file keeps its length (a duration from the bit rate and the stream length stays right).
// A cancelled reading reads as the end at once.
class WindowStream : public TagLib::IOStream {
 public:
  WindowStream(TagLib::IOStream& inner, long base, unsigned long budget, const std::atomic<bool>* cancel)
      : inner_(inner), base_(std::min(base, inner.length())), budget_(budget), cancel_(cancel) {}

  TagLib::FileName name() const override { return inner_.name(); }
  TagLib::ByteVector readBlock(unsigned long length) override {
    if (Cancelled(cancel_)) return {};
    const unsigned long granted = length < budget_ ? length : budget_;
    budget_ -= granted;
    return granted ? inner_.readBlock(granted) : TagLib::ByteVector();
  }
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return inner_.isOpen(); }
  void seek(long offset, Position p) override {
    if (p == Beginning) {
      inner_.seek(base_ + std::max(offset, 0L), Beginning);
    } else {
      inner_.seek(offset, p);
      if (inner_.tell() < base_) inner_.seek(base_, Beginning);
    }
  }
  void clear() override { inner_.clear(); }
  long tell() const override { return inner_.tell() - base_; }
  long length() override { return inner_.length() - base_; }
  void truncate(long) override {}

 private:
  TagLib::IOStream& inner_;
  const long base_;
  unsigned long budget_;
  const std::atomic<bool>* cancel_;
};

void ReadStream(TagLib::IOStream& whole, AudioTags& tags, const std::atomic<bool>* cancel) {
  tags = AudioTags{};
  unsigned long tagEnd = 0;
  ReadId3v2(whole, tags, tagEnd, cancel);
  // Behind the tag: the MPEG stream for the duration, and the tags at the end (ID3v1,
  // APE) for what the ID3v2 tag did not give.
  WindowStream stream(whole, long(std::min<unsigned long>(tagEnd, 0x7FFFFFFFul)), kScanBudget, cancel);
  TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true, TagLib::AudioProperties::Average);
  if (!file.isValid() || Cancelled(cancel)) return;
  if (const TagLib::Tag* tag = file.tag()) {
    if (tags.title.empty()) tags.title = tag->title().to8Bit(true);
    if (tags.artist.empty()) tags.artist = tag->artist().to8Bit(true);
    if (tags.album.empty()) tags.album = tag->album().to8Bit(true);
  }
  if (const TagLib::AudioProperties* properties = file.audioProperties())
    tags.seconds = properties->lengthInMilliseconds() > 0 ? properties->lengthInMilliseconds() / 1000 : 0;
}

}  // namespace

bool ReadMp3Tags(const std::string& path, AudioTags& tags, const std::atomic<bool>* cancel) {
  tags = AudioTags{};
  if (path.empty()) return false;
  RegularFile file(path);
  if (!file.IsOpen()) return false;
  // The stream closes the descriptor.
  TagLib::FileStream stream(file.Release(), true);
  if (!stream.isOpen()) return false;
  ReadStream(stream, tags, cancel);
  return true;
}

void ReadMp3TagsFromMemory(const void* data, size_t size, AudioTags& tags) {
  const TagLib::ByteVector bytes(static_cast<const char*>(data), static_cast<unsigned int>(size));
  TagLib::ByteVectorStream stream(bytes);
  ReadStream(stream, tags, nullptr);
}

}  // namespace kv
