#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <set>

#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/Text.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The six letters or digits a temporary file's name ends in.
bool IsTemporarySuffix(std::string_view suffix) {
  if (suffix.size() != 6) return false;
  for (char c : suffix)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// How a temporary file of a write of `target` begins: a dot, the target's name and a dot;
// six letters or digits follow. A name the folder takes whole may leave no room for those
// eight bytes more: its end is left out then (at a character's boundary), so that the
// temporary file fits beside it.
std::string TemporaryPrefix(const fs::path& target, const fs::path& folder) {
  std::string name = target.filename().string();
  long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = 255;
  const size_t room = longest > 8 ? size_t(longest - 8) : 0;
  if (name.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return "." + name + ".";
}

// The file a write of `target` replaces: `target` itself, or when it is a symbolic link
// the file the chain of links ends at (which need not exist yet). False (errno set) for
// a loop of links or a link that cannot be read.
bool ResolveWriteTarget(const fs::path& target, fs::path& resolved) {
  // As many links in a row as the kernel follows itself.
  constexpr int kMaxLinks = 40;
  resolved = target;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(resolved, ec);
    if (ec || !fs::is_symlink(status)) return true;
    const fs::path link = fs::read_symlink(resolved, ec);
    if (ec) {
      errno = ec.value();
      return false;
    }
    resolved = link.is_absolute() ? link : resolved.parent_path() / link;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

void RemoveLeftoverTemporaries(const fs::path& target, long minimumAge) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string prefix = TemporaryPrefix(target, folder);
  if (prefix.size() < 3) return;
  const time_t now = ::time(nullptr);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
        !IsTemporarySuffix(std::string_view(name).substr(prefix.size())))
      continue;
    // Only a plain file of this user that no write can still be busy with.
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (now - st.st_mtime < minimumAge) continue;
    ::unlink(it->path().c_str());
  }
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Fail(const char* what, std::string* error) {
  lastError_ = errno;
  if (error) *error = Format("%s \"%s\": %s", what, named_.string().c_str(), std::strerror(lastError_));
  errno = lastError_;
  return false;
}

bool AtomicFileWriter::Open(const fs::path& target, std::string* error) {
  Discard();
  named_ = target;
  position_ = 0;
  lastError_ = 0;
  // Through a symbolic link the file it points to is written, beside that file, and the
  // link stays; the link is followed now, when the write begins.
  if (!ResolveWriteTarget(target, target_)) {
    if (errno == 0) errno = EINVAL;
    return Fail("Die Datei kann nicht geschrieben werden", error);
  }
  fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
  // A write killed half-way left its temporary file; the next write of the file clears it.
  RemoveLeftoverTemporaries(target_);
  // A new file gets the usual 0666 under the umask, which the kernel applies when it
  // creates the temporary file; the process-wide umask is never touched, since another
  // thread may be creating files at the same moment.
  // The name is the target's behind a dot, with six random letters or digits after it,
  // the form the settings store's sweep recognises.
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  const std::string prefix = TemporaryPrefix(target_, folder);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    std::string suffix(6, ' ');
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
    temp_ = (folder / (prefix + suffix)).string();
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temp_.clear();
    return Fail("Die Datei kann nicht geschrieben werden", error);
  }
  // Keep the old file's permissions (without its read-only state).
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, (st.st_mode & 07777) | S_IWUSR);
  return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size, std::string* error) {
  if (fd_ < 0) {
    errno = EBADF;
    return Fail("Fehler beim Schreiben der Datei", error);
  }
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("Fehler beim Schreiben der Datei", error);
    }
    p += n;
    left -= static_cast<size_t>(n);
    position_ += static_cast<uint64_t>(n);
  }
  return true;
}

bool AtomicFileWriter::Seek(uint64_t offset, std::string* error) {
  if (fd_ < 0) {
    errno = EBADF;
    return Fail("Fehler beim Schreiben der Datei", error);
  }
  if (offset > uint64_t(INT64_MAX)) errno = EOVERFLOW;
  if (offset > uint64_t(INT64_MAX) || ::lseek(fd_, off_t(offset), SEEK_SET) < 0)
    return Fail("Fehler beim Schreiben der Datei", error);
  position_ = offset;
  return true;
}

bool AtomicFileWriter::Commit(std::string* error) {
  if (fd_ < 0) {
    errno = EBADF;
    return Fail("Fehler beim Schreiben der Datei", error);
  }
  const bool synced = ::fsync(fd_) == 0;
  int saved = errno;
  const bool closed = ::close(fd_) == 0;
  if (synced) saved = errno;
  fd_ = -1;
  if (!synced || !closed) {
    errno = saved;
    Fail("Fehler beim Schreiben der Datei", error);
    Discard();
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail("Die Datei kann nicht ersetzt werden", error);
    Discard();
    return false;
  }
  temp_.clear();
  // Make the rename itself durable.
  fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void AtomicFileWriter::Discard() {
  const int saved = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  errno = saved;
}

bool WriteFileAtomically(const fs::path& target, std::string_view data, std::string* error) {
  AtomicFileWriter writer;
  return writer.Open(target, error) && writer.Write(data, error) && writer.Commit(error);
}

namespace {

// A folder missing for a file could not be made: the nearest folder that is there tells
// why (a read-only file system, no permission), which the last step's ENOENT does not.
int CauseOfMissingFolder(const fs::path& file, int error) {
  if (error != ENOENT && error != ENOTDIR) return error;
  std::error_code ec;
  fs::path folder = file.parent_path();
  while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path()) folder = folder.parent_path();
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) return error;
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return EROFS;
  if (::access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) return errno;
  return error;
}

// The cause of a failed write in the user's words.
std::string WriteFailureCause(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return " Es fehlt die Berechtigung, dort zu schreiben.";
    case EROFS: return " Der Ordner liegt auf einem schreibgeschützten Datenträger.";
    case ENOSPC:
    case EDQUOT: return " Auf dem Datenträger ist nicht genug Platz.";
    case ENOTDIR:
    case ENOENT: return " Der Ordner dafür fehlt und kann nicht angelegt werden.";
    default: return {};
  }
}

}  // namespace

std::string WriteFailureReason(const fs::path& file, int error) {
  const std::string cause = WriteFailureCause(CauseOfMissingFolder(file, error));
  return cause.empty() ? cause : cause.substr(1);
}

void ReportUnsavedUserFile(const fs::path& file, int error) {
  static std::mutex lock;
  static std::set<std::string> told;
  {
    std::lock_guard guard(lock);
    if (!told.insert(file.lexically_normal().string()).second) return;
  }
  ShowMessage(Format("Die Datei \"%s\" konnte nicht gespeichert werden.%s Ihre Änderungen gelten nur, bis das "
                     "Programm beendet wird.",
                     file.string().c_str(), WriteFailureCause(CauseOfMissingFolder(file, error)).c_str()),
              MB_OK | MB_ICONWARNING);
}

bool ReadWholeFile(const fs::path& path, std::string& out) {
  RegularFile file(path);
  if (!file.IsOpen()) return false;
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(file.Descriptor(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  out = std::move(data);
  return true;
}

}  // namespace kv
