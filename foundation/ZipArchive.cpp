#include "foundation/ZipArchive.h"

#include <zip.h>

#include <cstdio>

#include "foundation/ZipEntry.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Largest entry carried over from an old archive when one is rewritten.
constexpr uint64_t kMaxKeptEntry = uint64_t{256} << 20;

// Owns a libzip source until an archive or an explicit free takes it.
struct SourceHolder {
  zip_source_t* source = nullptr;
  ~SourceHolder() {
    if (source) zip_source_free(source);
  }
};

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The bytes of an in-memory source after its archive was closed.
bool TakeBytes(zip_source_t* source, std::string& bytes) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(source, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
  if (zip_source_open(source) != 0) return false;
  bytes.resize(size_t(st.size));
  size_t done = 0;
  while (done < bytes.size()) {
    const zip_int64_t n = zip_source_read(source, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  zip_source_close(source);
  return done == bytes.size();
}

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

}  // namespace

ZipReader::ZipReader(const fs::path& path) {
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
  const std::string cannotWrite = Format("Das Archiv \"%s\" kann nicht geschrieben werden.", target.string().c_str());

  // Entries kept from the old archive are read before anything is written, so the old
  // archive may be the target itself.
  std::vector<ZipEntryData> all;
  if (!keepFrom.empty()) {
    ZipReader old(keepFrom);
    if (!old.IsOpen())
      return Fail(error, Format("Das Archiv \"%s\" kann nicht gelesen werden.", keepFrom.string().c_str()));
    for (const std::string& name : old.EntryNames()) {
      bool replaced = false;
      for (const ZipEntryData& entry : entries) replaced = replaced || EqualsNoCase(entry.name, name);
      if (replaced || name.empty() || name.back() == '/') continue;
      ZipEntryData kept{name, {}};
      if (!old.ReadEntry(name, kept.bytes, kMaxKeptEntry))
        return Fail(error, Format("Der Eintrag \"%s\" des Archivs \"%s\" ist beschädigt.", name.c_str(),
                                  keepFrom.string().c_str()));
      all.push_back(std::move(kept));
    }
  }
  all.insert(all.end(), entries.begin(), entries.end());
  // libzip leaves no file at all for an archive without entries.
  if (all.empty()) return Fail(error, cannotWrite);

  zip_error_t zerror;
  zip_error_init(&zerror);
  SourceHolder memory;
  memory.source = zip_source_buffer_create(nullptr, 0, 0, &zerror);
  zip_error_fini(&zerror);
  if (!memory.source) return Fail(error, cannotWrite);
  zip_error_init(&zerror);
  zip_t* archive = zip_open_from_source(memory.source, ZIP_TRUNCATE, &zerror);
  zip_error_fini(&zerror);
  if (!archive) return Fail(error, cannotWrite);
  // The archive releases its source when it is closed; our own reference keeps the bytes.
  zip_source_keep(memory.source);
  for (const ZipEntryData& entry : all) {
    if (entry.name.empty() || !AddEntry(archive, entry)) {
      zip_discard(archive);
      return Fail(error, cannotWrite);
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return Fail(error, cannotWrite);
  }
  std::string bytes;
  if (!TakeBytes(memory.source, bytes)) return Fail(error, cannotWrite);
  return WriteFileAtomically(target, bytes, error);
}

}  // namespace kv
