#pragma once
// Safe replacement of files: the new content goes to a temporary file in the target's
// folder, is flushed to disk and then renamed over the target, so a failed or
// interrupted write leaves the old file as it was. A target that is a symbolic link
// stays a link: the file it points to (followed when the write begins, through any
// number of links) is the one replaced, by a temporary file in that file's folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// Writes `data` to `target` atomically. A read-only target is replaced (its other
// permission bits are kept). On failure the old file is untouched and `error`, when
// given, receives a German description.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view data, std::string* error = nullptr);
inline bool WriteFileAtomically(const std::filesystem::path& target, const void* data, size_t size,
                                std::string* error = nullptr) {
  return WriteFileAtomically(target, std::string_view(static_cast<const char*>(data), size), error);
}

// The same for content written in pieces: the pieces go to a temporary file in the
// target's folder, and Commit renames it over the target. Destroying the writer before
// a successful Commit removes the temporary file and leaves the target as it was.
// Every failure keeps the system's error number (LastError) for the caller's message.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file; false when the folder cannot take it.
  bool Open(const std::filesystem::path& target, std::string* error = nullptr);
  bool Write(const void* data, size_t size, std::string* error = nullptr);
  bool Write(std::string_view data, std::string* error = nullptr) { return Write(data.data(), data.size(), error); }
  // Moves the write position (within what was written, or past it); writers whose format
  // fills in a header after its data (ZIP archives) go back to it.
  bool Seek(uint64_t offset, std::string* error = nullptr);
  // The write position: the bytes written so far, unless Seek moved it.
  uint64_t Position() const { return position_; }
  // The temporary file's descriptor (for its status), -1 when not open.
  int Descriptor() const { return fd_; }
  // Flushes the file to disk and renames it over the target.
  bool Commit(std::string* error = nullptr);
  // Removes the temporary file; the target stays as it was.
  void Discard();
  int LastError() const { return lastError_; }

 private:
  bool Fail(const char* what, std::string* error);

  std::filesystem::path named_;   // as the caller named it, for messages
  std::filesystem::path target_;  // the file replaced: `named_` with its links followed
  std::string temp_;
  int fd_ = -1;
  uint64_t position_ = 0;
  int lastError_ = 0;
};

// Seconds after which a temporary file of a write counts as left over by a write that
// was killed: no write lasts that long without touching its file.
constexpr long kLeftoverTemporaryAge = 60;

// Removes what killed writes of `target` left in its folder: files named as the
// temporaries of the atomic writes (".name." and six letters or digits; a name too long
// for that is shortened to fit the folder's longest name), owned by this
// user and at least `minimumAge` seconds old. Every atomic write of a file calls it
// before it begins; a writer that holds a lock no other writer passes may take all (0).
void RemoveLeftoverTemporaries(const std::filesystem::path& target, long minimumAge = kLeftoverTemporaryAge);

// Why a write of `file` failed with the system's error number `error`: one German
// sentence that does not name the file (for a folder missing on the way, why it could
// not be made); empty for an error without words of its own.
std::string WriteFailureReason(const std::filesystem::path& file, int error);

// Tells the user in German that a file of their own data or settings could not be
// written (naming the file, and the cause when `error` is a system error number), so
// that a failed save never passes for a good one. Each file is told once per run: the
// program goes on with what it holds, and the next writes of the same file stay quiet.
void ReportUnsavedUserFile(const std::filesystem::path& file, int error);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace kv
