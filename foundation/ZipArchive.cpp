#include "foundation/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/ZipEntry.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Kept entries are read through once before they are copied, so a damaged one refuses the
// write instead of being carried on; the check stops after this many unpacked bytes, as
// entries that claim to unpack to gigabytes would otherwise make every save take that
// long. Entries past it are copied unread, byte for byte as they were.
constexpr uint64_t kMaxCheckedKeptBytes = uint64_t{256} << 20;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The temporary file of an atomic write as the place libzip writes a new archive to, as
// it makes it. libzip goes back to fill in the sizes in a header after an entry's data.
class FileSink {
 public:
  explicit FileSink(AtomicFileWriter& writer) : writer_(writer) { zip_error_init(&error_); }
  ~FileSink() { zip_error_fini(&error_); }

  zip_source_t* Source(zip_error_t* error) { return zip_source_function_create(&FileSink::Call, this, error); }

 private:
  static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<FileSink*>(state)->Handle(data, length, command);
  }

  zip_int64_t Failed() {
    zip_error_set(&error_, ZIP_ER_WRITE, writer_.LastError());
    return -1;
  }

  bool Flush() {
    if (buffer_.empty()) return true;
    const bool written = writer_.Write(buffer_);
    buffer_.clear();
    return written;
  }

  zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      // The archive is made new: there is nothing to read.
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_READ:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_TELL:
      case ZIP_SOURCE_FREE:
      case ZIP_SOURCE_BEGIN_WRITE:
      case ZIP_SOURCE_ROLLBACK_WRITE:  // the writer removes its temporary file
      case ZIP_SOURCE_REMOVE: return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
        if (!st) return -1;
        zip_stat_init(st);
        st->size = 0;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_WRITE:
        buffer_.append(static_cast<const char*>(data), size_t(length));
        if (buffer_.size() >= kBufferSize && !Flush()) return Failed();
        end_ = std::max(end_, writer_.Position() + buffer_.size());
        return zip_int64_t(length);
      case ZIP_SOURCE_TELL_WRITE: return zip_int64_t(writer_.Position() + buffer_.size());
      case ZIP_SOURCE_SEEK_WRITE: {
        if (!Flush()) return Failed();
        const zip_int64_t offset = zip_source_seek_compute_offset(writer_.Position(), end_, data, length, &error_);
        if (offset < 0) return -1;
        return writer_.Seek(uint64_t(offset)) ? 0 : Failed();
      }
      case ZIP_SOURCE_COMMIT_WRITE:
        // The file replaces the target only when the whole archive is written.
        if (!Flush() || !writer_.Seek(end_)) return Failed();
        return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
            ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
            ZIP_SOURCE_REMOVE, ZIP_SOURCE_SUPPORTS, -1);
      default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  static constexpr size_t kBufferSize = size_t{1} << 18;
  AtomicFileWriter& writer_;
  std::string buffer_;
  uint64_t end_ = 0;  // the file's length so far
  zip_error_t error_;
};

bool AddEntry(zip_t* archive, const ZipEntryData& entry) {
  zip_source_t* data = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
  if (!data) return false;
  const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(data);
    return false;
  }
  return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0;
}

// Reads an entry through to its end, where its checksum is compared, without keeping it.
// `budget` is what may still be unpacked; an entry beyond it counts as sound.
bool EntryReadsThrough(zip_t* archive, zip_uint64_t index, uint64_t& budget) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
  if (st.size > budget) return true;
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) return false;
  char piece[65536];
  uint64_t read = 0;
  zip_int64_t n = 0;
  while ((n = zip_fread(file, piece, sizeof piece)) > 0 && read <= st.size) read += uint64_t(n);
  zip_fclose(file);
  budget -= st.size;
  return n == 0 && read == st.size;
}

// Copies entry `index` of `from` into `archive` as it is stored.
bool CopyEntry(zip_t* archive, zip_t* from, zip_uint64_t index, const char* name) {
  zip_source_t* data = zip_source_zip(archive, from, index, ZIP_FL_COMPRESSED, 0, -1);
  if (!data) return false;
  if (zip_file_add(archive, name, data, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(data);
    return false;
  }
  return true;
}

}  // namespace

ZipReader::ZipReader(const fs::path& path) : path_(path) {
  std::FILE* stream = OpenRegularFileStream(path);
  if (!stream) return;
  zip_error_t error;
  zip_error_init(&error);
  // The source closes the stream when it is freed, by the archive or here.
  zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
  if (!source) {
    std::fclose(stream);
  } else if (!(archive_ = zip_open_from_source(source, ZIP_RDONLY, &error))) {
    zip_source_free(source);
  }
  zip_error_fini(&error);
}

ZipReader::~ZipReader() {
  if (archive_) zip_discard(archive_);
}

bool ZipReader::HasEntry(const std::string& name) const {
  if (!archive_ || name.empty()) return false;
  return zip_name_locate(archive_, name.c_str(), 0) >= 0 || zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE) >= 0;
}

bool ZipReader::ReadEntry(const std::string& name, std::string& bytes, uint64_t maxSize) const {
  return ReadZipEntry(archive_, name, bytes, maxSize);
}

bool ZipReader::ReadEntryInPieces(const std::string& name, uint64_t maxSize,
                                  const std::function<bool(std::string_view piece)>& take) const {
  return ReadZipEntryInPieces(archive_, name, maxSize, 0, [&take](std::string_view piece, uint64_t) { return take(piece); });
}

std::vector<std::string> ZipReader::EntryNames() const {
  std::vector<std::string> names;
  if (!archive_) return names;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, zip_uint64_t(i), 0);
    if (name) names.emplace_back(name);
  }
  return names;
}

bool WriteZipArchive(const fs::path& target, const std::vector<ZipEntryData>& entries, const fs::path& keepFrom,
                     std::string* error) {
  if (keepFrom.empty()) return WriteZipArchive(target, entries, ZipReader(), {}, error);
  const ZipReader old(keepFrom);
  if (!old.IsOpen())
    return Fail(error, Format("Das Archiv \"%s\" kann nicht gelesen werden.", keepFrom.string().c_str()));
  std::string damaged;
  if (WriteZipArchive(target, entries, old, {}, error, &damaged)) return true;
  if (!damaged.empty())
    Fail(error, Format("Der Eintrag \"%s\" des Archivs \"%s\" ist beschädigt.", damaged.c_str(),
                       keepFrom.string().c_str()));
  return false;
}

bool WriteZipArchive(const fs::path& target, const std::vector<ZipEntryData>& entries, const ZipReader& keep,
                     const std::vector<std::string>& dropped, std::string* error, std::string* damagedEntry) {
  // The caller names the file: the text tells only what went wrong.
  const std::string cannotWrite = "Die Datei kann nicht geschrieben werden.";
  const auto becauseOf = [&](int cause) {
    if (cause == 0) return cannotWrite;
    const std::string reason = WriteFailureReason(target, cause);
    return cannotWrite + " " + (reason.empty() ? std::string(std::strerror(cause)) : reason);
  };
  for (const ZipEntryData& entry : entries)
    if (entry.name.empty()) return Fail(error, cannotWrite);

  // The old archive stays open for reading until the new one is complete, so it may be
  // the target itself: the target is replaced only at the end.
  std::vector<std::pair<zip_uint64_t, std::string>> kept;
  if (keep.IsOpen()) {
    const zip_int64_t count = zip_get_num_entries(keep.Handle(), 0);
    uint64_t budget = kMaxCheckedKeptBytes;
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* found = zip_get_name(keep.Handle(), zip_uint64_t(i), 0);
      const std::string name = found ? found : "";
      if (name.empty() || name.back() == '/') continue;
      bool replaced = false;
      for (const ZipEntryData& entry : entries) replaced = replaced || EqualsNoCase(entry.name, name);
      for (const std::string& drop : dropped) replaced = replaced || EqualsNoCase(drop, name);
      if (replaced) continue;
      if (!EntryReadsThrough(keep.Handle(), zip_uint64_t(i), budget)) {
        if (damagedEntry) *damagedEntry = name;
        return Fail(error, Format("Der Eintrag \"%s\" ist beschädigt.", name.c_str()));
      }
      kept.emplace_back(zip_uint64_t(i), name);
    }
  }
  // libzip leaves no file at all for an archive without entries.
  if (kept.empty() && entries.empty()) return Fail(error, cannotWrite);

  AtomicFileWriter file;
  if (!file.Open(target)) return Fail(error, becauseOf(file.LastError()));
  FileSink sink(file);
  zip_error_t zerror;
  zip_error_init(&zerror);
  zip_source_t* source = sink.Source(&zerror);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_TRUNCATE, &zerror) : nullptr;
  zip_error_fini(&zerror);
  if (!archive) {
    if (source) zip_source_free(source);
    return Fail(error, cannotWrite);
  }
  bool added = true;
  for (const auto& [index, name] : kept) added = added && CopyEntry(archive, keep.Handle(), index, name.c_str());
  for (const ZipEntryData& entry : entries) added = added && AddEntry(archive, entry);
  if (!added || zip_close(archive) != 0) {
    zip_discard(archive);
    return Fail(error, becauseOf(file.LastError()));
  }
  return file.Commit() || Fail(error, becauseOf(file.LastError()));
}

}  // namespace kv
