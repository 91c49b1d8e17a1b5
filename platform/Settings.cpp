/*
 * Keeps the settings of one user as a tree of keys and values in memory and in one text file that
 * several programs share. Each read goes through Cache::Refresh, which parses the file again when
 * its stamp has changed, and then copies the answer out under the mutex. Each write goes through
 * Cache::Modify, which takes the mutex, then the lock file, refreshes the tree, applies a small
 * change function and replaces the whole file. The tree is therefore only a copy of the file: code
 * that touches it must hold the mutex and refresh first. The profile methods at the end only put a
 * fixed key prefix before a section and call the general ones.
 */
#include "platform/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/FileStamp.h"
#include "platform/Paths.h"
#include "platform/Text.h"

// The file is plain text, one line per key or value:
//
//   [Software\Orlenhaus\Kolvane Lunavel 2008\Settings\Print\%5C%5Cserver%5CHP LaserJet 4/5]
//   "Name"=string:"text, with \" \\ \n \t \xHH escapes"
//   "thumbcx"=int:100
//   "Data"=binary:0a1b2c
//
// Inside a key name "%", "\", "[", "]" and control characters are written as %XX, so a
// backslash in the file always separates two names. Byte values above 0x7f are written
// as they are (UTF-8). Lines starting with "#" or ";" are comments. Every key is written,
// also the empty ones, so that a created key stays.

namespace kv {

namespace {

// Orders the subkeys without regard to case, so "Print" and "PRINT" are one map entry and the
// first spelling stored stays. The order is also the one in which subkeys are written and listed.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return CompareNoCase(a, b) < 0; }
};

// One key. Names compare without regard to case and keep the case they were created with.
struct Node {
  std::vector<std::pair<std::string, SettingValue>> values;  // in the order of creation
  std::map<std::string, Node, NoCaseLess> subkeys;

  // A linear search, which keeps the values in the order they were created. The pointer goes into
  // the vector, so adding or erasing a value makes it stale.
  const SettingValue* FindValue(const std::string& name) const {
    for (const auto& [n, v] : values)
      if (EqualsNoCase(n, name)) return &v;
    return nullptr;
  }
};

// An empty name could be put in the tree but not read back, because ParseKeyLine refuses empty
// parts. The changes that create keys check this before they touch the tree. An empty path passes:
// it means the root.
bool ValidKeyPath(const KeyPath& key) {
  for (const auto& part : key)
    if (part.empty()) return false;
  return true;
}

// Gives null at the first missing name and the root for an empty path. The result points into the
// tree, so it is good only while the cache lock is held and the node is neither erased nor
// reloaded.
const Node* FindNode(const Node& root, const KeyPath& key) {
  const Node* node = &root;
  for (const auto& part : key) {
    auto it = node->subkeys.find(part);
    if (it == node->subkeys.end()) return nullptr;
    node = &it->second;
  }
  return node;
}

Node* FindNode(Node& root, const KeyPath& key) {
  // Casting const away is allowed here because the caller passed a tree that is not const.
  return const_cast<Node*>(FindNode(static_cast<const Node&>(root), key));
}

Node& CreateNode(Node& root, const KeyPath& key) {
  Node* node = &root;
  // The map's operator[] adds an empty node for each missing name, so all missing parents come
  // into being too. A name that exists in another case is reused with its old spelling.
  for (const auto& part : key) node = &node->subkeys[part];
  return *node;
}

// Compares only the field that the type uses. Values of different types are never the same, so an
// int 5 replaces a string "5" and is written.
bool SameValue(const SettingValue& a, const SettingValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case SettingValue::Type::String: return a.text == b.text;
    case SettingValue::Type::Int32: return a.number == b.number;
    case SettingValue::Type::Binary: return a.bytes == b.bytes;
  }
  return false;
}

// ---- writing -------------------------------------------------------------------------

const char kHex[] = "0123456789abcdef";

void AppendKeyName(std::string& out, const std::string& name) {
  // The byte must be unsigned: as a signed char, the UTF-8 bytes above 0x7f would be negative,
  // count as control characters and index kHex below its start. A backslash, 0x5c, becomes "%5c"
  // from digits 5 and 12.
  for (unsigned char c : name) {
    if (c == '%' || c == '\\' || c == '[' || c == ']' || c < 0x20 || c == 0x7f) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Line breaks must be escaped because the reader splits the file at each newline before it looks
// at quotes. Control bytes without a short form get two hex digits, so byte 1 becomes \x01.
void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Writes a key, its values, then its subkeys depth first. The values must come before the first
// subkey, since a value line belongs to the last key line above it. The root is written as "[]".
void WriteNode(std::string& out, const Node& node, std::string& path) {
  out += '[';
  out += path;
  out += "]\n";
  for (const auto& [name, value] : node.values) {
    AppendQuoted(out, name);
    switch (value.type) {
      case SettingValue::Type::String:
        out += "=string:";
        AppendQuoted(out, value.text);
        break;
      case SettingValue::Type::Int32:
        // The number is unsigned, so a setting stored as -1 appears as 4294967295.
        out += "=int:" + std::to_string(value.number);
        break;
      case SettingValue::Type::Binary:
        out += "=binary:";
        for (uint8_t b : value.bytes) {
          out += kHex[b >> 4];
          out += kHex[b & 15];
        }
        break;
    }
    out += '\n';
  }
  for (const auto& [name, child] : node.subkeys) {
    // One path buffer serves the whole recursion: each child appends its name and the old length
    // is restored afterwards. With "A" in it, child "B" writes "A\B" and the next child starts
    // from "A" again.
    size_t keep = path.size();
    if (!path.empty()) path += '\\';
    AppendKeyName(path, name);
    WriteNode(out, child, path);
    path.resize(keep);
  }
}

// The text always ends with a newline, which Parse relies on to tell a whole file from a cut one.
std::string Serialize(const Node& root) {
  std::string out =
      "# Settings of the current user. Rewritten whole by the programs on every change.\n"
      "# [key\\subkey] with %XX for \"%\", \"\\\", \"[\", \"]\" and control characters in a name;\n"
      "# \"value name\"=string:\"text\" | int:<0..4294967295> | binary:<hex bytes>\n";
  std::string path;
  WriteNode(out, root, path);
  return out;
}

// ---- reading -------------------------------------------------------------------------

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits at backslashes and decodes %XX within a part, so "A\%5cB" gives the two names "A" and
// "\B". Leading, trailing and doubled backslashes fail as empty names. After a failure `key` may
// hold the parts read so far.
bool ParseKeyLine(std::string_view inner, KeyPath& key) {
  key.clear();
  if (inner.empty()) return true;  // the root
  std::string part;
  // The loop runs one step past the end so that the last name, which has no backslash after it, is
  // also stored.
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i == inner.size() || inner[i] == '\\') {
      if (part.empty()) return false;
      key.push_back(std::move(part));
      // A moved-from string has no certain content, so it is cleared before the next name.
      part.clear();
    } else if (inner[i] == '%') {
      // Both hex digits must lie inside the text: "%5c" at the very end passes, "%5" does not.
      if (i + 2 >= inner.size()) return false;
      int hi = HexDigit(inner[i + 1]), lo = HexDigit(inner[i + 2]);
      if (hi < 0 || lo < 0) return false;
      part += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (inner[i] == '[' || inner[i] == ']') {
      return false;
    } else {
      part += inner[i];
    }
  }
  return true;
}

// Reads a quoted text starting at `pos` (which must be at the opening quote).
bool ParseQuoted(std::string_view line, size_t& pos, std::string& out) {
  out.clear();
  if (pos >= line.size() || line[pos] != '"') return false;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') {
      // On success `pos` is left just behind the closing quote, where the caller goes on reading.
      ++pos;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character has nothing to escape, so the text counts as unfinished.
    if (++pos >= line.size()) return false;
    switch (line[pos]) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (pos + 2 >= line.size()) return false;
        int hi = HexDigit(line[pos + 1]), lo = HexDigit(line[pos + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        pos += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

// Takes 0 to 4294967295, and negative numbers down to -2147483648, which are stored as their
// 32-bit two's complement: "-1" gives 0xffffffff. `out` is set only on success.
bool ParseNumber(std::string_view text, uint32_t& out) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // Ten digits are enough for the largest value and cannot overflow the 64-bit sum, so the range
  // needs checking only once, after the loop.
  if (text.empty() || text.size() > 10) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  if (negative ? n > 0x80000000ull : n > 0xffffffffull) return false;
  out = negative ? static_cast<uint32_t>(0 - n) : static_cast<uint32_t>(n);
  return true;
}

bool ParseValueLine(std::string_view line, std::string& name, SettingValue& value) {
  size_t pos = 0;
  if (!ParseQuoted(line, pos, name)) return false;
  if (pos >= line.size() || line[pos] != '=') return false;
  std::string_view rest = line.substr(pos + 1);
  // The name and "=" are already behind, so the first colon ends the type; colons inside a string
  // value do no harm.
  size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view type = rest.substr(0, colon);
  std::string_view data = rest.substr(colon + 1);
  // Parse passes the same object for every line, so bytes or text left from an earlier line must
  // go first.
  value = SettingValue{};
  if (type == "string") {
    value.type = SettingValue::Type::String;
    size_t p = 0;
    if (!ParseQuoted(data, p, value.text)) return false;
    // Only blanks may follow the closing quote; anything else makes the whole line unreadable.
    return Trim(data.substr(p)).empty();
  }
  if (type == "int") {
    value.type = SettingValue::Type::Int32;
    return ParseNumber(Trim(data), value.number);
  }
  if (type == "binary") {
    value.type = SettingValue::Type::Binary;
    // Holds the first digit of a pair, or -1 between pairs. For "1b" it becomes 1, then 1 * 16 +
    // 11 stores 27. Spaces and commas are skipped even inside a pair; an odd number of digits
    // fails at the end.
    int high = -1;
    for (char c : data) {
      if (c == ' ' || c == ',') continue;
      int d = HexDigit(c);
      if (d < 0) return false;
      if (high < 0) {
        high = d;
      } else {
        value.bytes.push_back(static_cast<uint8_t>(high * 16 + d));
        high = -1;
      }
    }
    return high < 0;
  }
  return false;
}

// Loads what can be read; returns false when any line had to be skipped.
bool Parse(std::string_view text, Node& root) {
  bool clean = true;
  Node* current = nullptr;  // values before the first key or after a broken key are dropped
  KeyPath key;
  std::string name;
  SettingValue value;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      // A file we wrote always ends with a newline; a missing one means it was cut.
      end = text.size();
      clean = false;
    }
    std::string line = Trim(text.substr(start, end - start), " \t\r");
    // Without a final newline this lands one past the end of the text, which ends the loop after
    // the cut line. That line is still read if it is whole.
    start = end + 1;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // The test of the last character also keeps a lone "[" from reaching substr, where the
      // length 1 - 2 would wrap around.
      if (line.back() == ']' && ParseKeyLine(std::string_view(line).substr(1, line.size() - 2), key)) {
        // A key that appears twice is not an error: its second block adds to the same node.
        current = &CreateNode(root, key);
      } else {
        current = nullptr;
        clean = false;
      }
      continue;
    }
    if (current && ParseValueLine(line, name, value)) {
      bool replaced = false;
      for (auto& [n, v] : current->values) {
        // With a name given twice in one key, the later value wins but keeps the place and
        // spelling of the first.
        if (EqualsNoCase(n, name)) {
          v = std::move(value);
          replaced = true;
          break;
        }
      }
      if (!replaced) current->values.emplace_back(std::move(name), std::move(value));
      continue;
    }
    clean = false;
  }
  return clean;
}

// The side lock file serialises the writers of all programs that share the store.
class WriterLock {
 public:
  explicit WriterLock(const std::filesystem::path& path) {
    // The lock sits on a file of its own because the settings file is replaced on each write: a
    // lock on the old file would not stop a writer that opens the new one. O_CLOEXEC keeps a
    // started program from inheriting the descriptor and with it the lock.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Waits without a time limit until the other writer is done; a signal only restarts the wait.
    // Any other error leaves the object without the lock, so Held() must be asked before writing.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

struct SettingsStore::Cache {
  // Guards all fields below between threads of this program; WriterLock does the same between
  // programs. It is not recursive, so a method that holds it must let go before it calls Modify.
  std::mutex lock;
  Node root;
  FileStamp stamp;
  bool loaded = false;
  bool readable = true;   // false: the file exists but cannot be read; never overwrite it
  bool damaged = false;   // the loaded file had lines that could not be read
  bool tempsSwept = false;

  // Brings the tree up to date with the file when the file changed since the last look.
  void Refresh(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
      // Saved at once, since replacing the tree below may run calls that change errno.
      int err = errno;
      if (!loaded || stamp.exists) root = Node{};
      stamp = FileStamp{};
      loaded = true;
      // A file that is not there is an empty store that may be written. Any other failure, such as
      // a denied folder, may hide real settings, so Modify must not replace them.
      readable = (err == ENOENT || err == ENOTDIR);
      damaged = false;
      return;
    }
    if (loaded && stamp == FileStamp::Of(st)) return;

    // Read through one descriptor so that the stamp belongs to the bytes read.
    root = Node{};
    stamp = FileStamp{};
    loaded = true;
    damaged = false;
    // Set before the read and turned round only after all bytes have arrived, so that each early
    // return leaves an empty tree that Modify refuses to write.
    readable = false;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::string data;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[65536];
    while (ok) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok) return;
    readable = true;
    stamp = FileStamp::Of(st);
    // Bad lines do not make the file unreadable: the good ones are used, and Modify keeps a copy
    // of the file before it writes the rest.
    damaged = !Parse(data, root);
  }

  // A writer killed between creating its temporary file and renaming it leaves the file
  // behind; with the writer lock held no other writer can be using one.
  void SweepTemporaries(const std::filesystem::path& file) {
    if (tempsSwept) return;
    tempsSwept = true;
    RemoveLeftoverTemporaries(file, 0);
  }

  // Applies `change` to the newest state of the file and writes the result. `change`
  // returns false when it refuses, true when done; it sets `dirty` when it changed anything.
  template <typename Change>
  bool Modify(const std::filesystem::path& file, Change&& change) {
    // A change that cannot reach the file is told to the user (once for the file), after
    // the locks are let go: the message box lets other writes of settings run.
    struct Report {
      // Declared before both locks because locals are destroyed in reverse order, so the
      // destructor runs once they are released.
      const std::filesystem::path& file;
      int error = 0;
      bool due = false;
      ~Report() {
        if (due) ReportUnsavedUserFile(file, error);
      }
    } report{file};
    std::lock_guard guard(lock);
    // Takes errno as it stands, so it must be called directly after the step that failed.
    const auto unwritten = [&report] {
      report.error = errno;
      report.due = true;
      return false;
    };
    errno = 0;
    // The folder comes first because the lock file is created in it, and opening that file would
    // fail on a new profile.
    if (!CreateFolders(file.parent_path())) return unwritten();
    std::filesystem::path lockPath = file;
    lockPath += ".lock";
    WriterLock writer(lockPath);
    if (!writer.Held()) return unwritten();
    // Must follow the writer lock: another program may have written while this one waited, and a
    // change applied to the older tree would wipe out its work.
    Refresh(file);
    if (!readable) return false;
    bool dirty = false;
    // A change that refuses must leave the tree as it was, since the tree stays in use as the
    // file's content without being read again.
    if (!change(root, dirty)) return false;
    // Nothing is written when the value was already there, so setting the same value again leaves
    // the file and the other programs' copies alone.
    if (!dirty) return true;
    SweepTemporaries(file);
    if (damaged) {
      // Keep what could not be read, for the user to look at; the new file drops it.
      std::string old;
      std::filesystem::path keep = file;
      keep += ".damaged";
      if (ReadWholeFile(file, old)) WriteFileAtomically(keep, old);
    }
    if (!WriteFileAtomically(file, Serialize(root))) {
      loaded = false;  // the tree holds a change the file does not have: read it again
      return unwritten();
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
      // Records the new file as already known, so that the next Refresh does not parse what was
      // just written. The writer lock is still held, so no other writer using it can slip in
      // between.
      stamp = FileStamp::Of(st);
      damaged = false;
    } else {
      loaded = false;
    }
    return true;
  }
};

// Empty parts are dropped, so "\A\\B\" gives "A" and "B". There is no %XX decoding here: a name
// that itself holds a backslash has to be passed as a KeyPath part.
KeyPath ParseKeyPath(std::string_view path) {
  KeyPath key;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) key.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return key;
}

SettingsStore& SettingsStore::Instance() {
  static SettingsStore store(UserConfigFolder() / "registry.conf");
  return store;
}

SettingsStore::SettingsStore(std::filesystem::path file)
    : file_(std::move(file)), cache_(std::make_unique<Cache>()) {}

// Defined here because destroying the unique_ptr needs the full Cache type, which this file
// declares.
SettingsStore::~SettingsStore() = default;

// Returns a copy, because a pointer into the tree could go stale once the lock is released. A hive
// other than the current user's holds nothing, and a file that cannot be read looks empty.
std::optional<SettingValue> SettingsStore::GetValue(Hive hive, const KeyPath& key, const std::string& name) {
  if (hive != Hive::CurrentUser) return std::nullopt;
  std::lock_guard guard(cache_->lock);
  cache_->Refresh(file_);
  const Node* node = FindNode(cache_->root, key);
  if (!node) return std::nullopt;
  const SettingValue* value = node->FindValue(name);
  if (!value) return std::nullopt;
  return *value;
}

// A value of another type counts as missing, with no conversion, and `out` then keeps what the
// caller had in it. The int and binary forms follow the same rule.
bool SettingsStore::GetString(Hive hive, const KeyPath& key, const std::string& name, std::string& out) {
  auto value = GetValue(hive, key, name);
  if (!value || value->type != SettingValue::Type::String) return false;
  out = std::move(value->text);
  return true;
}

bool SettingsStore::GetInt(Hive hive, const KeyPath& key, const std::string& name, uint32_t& out) {
  auto value = GetValue(hive, key, name);
  if (!value || value->type != SettingValue::Type::Int32) return false;
  out = value->number;
  return true;
}

bool SettingsStore::GetBinary(Hive hive, const KeyPath& key, const std::string& name,
                              std::vector<uint8_t>& out) {
  auto value = GetValue(hive, key, name);
  if (!value || value->type != SettingValue::Type::Binary) return false;
  out = std::move(value->bytes);
  return true;
}

namespace {

// Builds the change that the three setters give to Modify. It refers to the caller's key and name,
// so it must run before the setter returns, and it moves its value into the tree, so it can run
// only once.
auto SetValueChange(const KeyPath& key, const std::string& name, SettingValue value) {
  return [&key, &name, value = std::move(value)](Node& root, bool& dirty) mutable {
    if (!ValidKeyPath(key)) return false;
    Node& node = CreateNode(root, key);
    for (auto& [n, v] : node.values) {
      if (EqualsNoCase(n, name)) {
        // An existing entry keeps its spelling and place; only a real difference marks the tree
        // for writing.
        if (!SameValue(v, value)) {
          v = std::move(value);
          dirty = true;
        }
        return true;
      }
    }
    node.values.emplace_back(name, std::move(value));
    dirty = true;
    return true;
  };
}

}  // namespace

bool SettingsStore::SetString(const KeyPath& key, const std::string& name, const std::string& value) {
  SettingValue v;
  v.type = SettingValue::Type::String;
  v.text = value;
  return cache_->Modify(file_, SetValueChange(key, name, std::move(v)));
}

bool SettingsStore::SetInt(const KeyPath& key, const std::string& name, uint32_t value) {
  SettingValue v;
  v.type = SettingValue::Type::Int32;
  v.number = value;
  return cache_->Modify(file_, SetValueChange(key, name, std::move(v)));
}

bool SettingsStore::SetBinary(const KeyPath& key, const std::string& name, const std::vector<uint8_t>& value) {
  SettingValue v;
  v.type = SettingValue::Type::Binary;
  v.bytes = value;
  return cache_->Modify(file_, SetValueChange(key, name, std::move(v)));
}

bool SettingsStore::KeyExists(Hive hive, const KeyPath& key) {
  if (hive != Hive::CurrentUser) return false;
  std::lock_guard guard(cache_->lock);
  cache_->Refresh(file_);
  return FindNode(cache_->root, key) != nullptr;
}

bool SettingsStore::CreateKey(const KeyPath& key) {
  {
    // This first look spares the lock file and its wait when the key exists. The inner braces
    // release the mutex before Modify takes it again; without them the thread would block itself.
    std::lock_guard guard(cache_->lock);
    cache_->Refresh(file_);
    if (FindNode(cache_->root, key)) return true;
  }
  return cache_->Modify(file_, [&](Node& root, bool& dirty) {
    if (!ValidKeyPath(key)) return false;
    // Looked up again, since another program may have created the key after the first look.
    if (!FindNode(root, key)) {
      CreateNode(root, key);
      dirty = true;
    }
    return true;
  });
}

// The names come sorted without regard to case, and a missing key gives an empty list, just like a
// key without subkeys. EnumValueNames keeps the order of creation instead.
std::vector<std::string> SettingsStore::EnumSubKeys(Hive hive, const KeyPath& key) {
  std::vector<std::string> names;
  if (hive != Hive::CurrentUser) return names;
  std::lock_guard guard(cache_->lock);
  cache_->Refresh(file_);
  if (const Node* node = FindNode(cache_->root, key))
    for (const auto& [name, child] : node->subkeys) names.push_back(name);
  return names;
}

std::vector<std::string> SettingsStore::EnumValueNames(Hive hive, const KeyPath& key) {
  std::vector<std::string> names;
  if (hive != Hive::CurrentUser) return names;
  std::lock_guard guard(cache_->lock);
  cache_->Refresh(file_);
  if (const Node* node = FindNode(cache_->root, key))
    for (const auto& [name, value] : node->values) names.push_back(name);
  return names;
}

bool SettingsStore::DeleteValue(const KeyPath& key, const std::string& name) {
  return cache_->Modify(file_, [&](Node& root, bool& dirty) {
    Node* node = FindNode(root, key);
    // Deleting what is not there reports false and writes nothing. The key itself stays, even when
    // its last value goes.
    if (!node) return false;
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
      if (EqualsNoCase(it->first, name)) {
        node->values.erase(it);
        dirty = true;
        return true;
      }
    }
    return false;
  });
}

bool SettingsStore::DeleteKeyTree(const KeyPath& key) {
  // The whole profile is never deleted in one go.
  if (key.empty()) return false;
  return cache_->Modify(file_, [&](Node& root, bool& dirty) {
    // The node is erased from its parent's map, which drops everything below it as well, so the
    // path is cut before the last name.
    KeyPath parentKey(key.begin(), key.end() - 1);
    Node* parent = FindNode(root, parentKey);
    if (!parent || parent->subkeys.erase(key.back()) == 0) return false;
    dirty = true;
    return true;
  });
}

namespace {

Node NodeFromContent(const SettingsKeyContent& content) {
  Node node;
  for (const auto& [name, value] : content.values) {
    bool replaced = false;
    for (auto& [n, v] : node.values)
      if (EqualsNoCase(n, name)) {
        v = value;
        replaced = true;
      }
    if (!replaced) node.values.emplace_back(name, value);
  }
  // When two subkeys differ only in case, the later one replaces the earlier one whole, while the
  // first spelling stays. Their values are not merged.
  for (const SettingsSubkey& sub : content.subkeys) node.subkeys[sub.name] = NodeFromContent(sub.content);
  return node;
}

}  // namespace

bool SettingsStore::ReplaceKeyTree(const KeyPath& key, const SettingsKeyContent& content) {
  if (key.empty()) return false;
  return cache_->Modify(file_, [&](Node& root, bool& dirty) {
    if (!ValidKeyPath(key)) return false;
    // Everything that was under the key goes, also what `content` does not name, but the key keeps
    // its own spelling. Old and new are not compared, so this writes each time. One change covers
    // the whole tree, so no other program sees half of it.
    CreateNode(root, key) = NodeFromContent(content);
    dirty = true;
    return true;
  });
}

// A section "Settings\Print" becomes the path "Software", maker, product, "Settings", "Print". An
// empty section gives the product's own key.
KeyPath SettingsStore::ProfileKey(std::string_view section) const {
  KeyPath key{"Software", AppMaker(), AppProduct()};
  for (auto& part : ParseKeyPath(section)) key.push_back(std::move(part));
  return key;
}

std::string SettingsStore::GetProfileString(std::string_view section, const std::string& entry,
                                            const std::string& defaultValue) {
  std::string value;
  // The default stands in for a missing value and for one of another type, but not for a stored
  // empty string, which is returned as it is.
  if (GetString(Hive::CurrentUser, ProfileKey(section), entry, value)) return value;
  return defaultValue;
}

int SettingsStore::GetProfileInt(std::string_view section, const std::string& entry, int defaultValue) {
  uint32_t value = 0;
  // Turns the stored bits back into a signed number: 4294967295 is read as -1, the reverse of the
  // cast in WriteProfileInt.
  if (GetInt(Hive::CurrentUser, ProfileKey(section), entry, value)) return static_cast<int>(value);
  return defaultValue;
}

bool SettingsStore::GetProfileBinary(std::string_view section, const std::string& entry,
                                     std::vector<uint8_t>& out) {
  return GetBinary(Hive::CurrentUser, ProfileKey(section), entry, out);
}

bool SettingsStore::WriteProfileString(std::string_view section, const std::string& entry,
                                       const std::string& value) {
  return SetString(ProfileKey(section), entry, value);
}

bool SettingsStore::WriteProfileInt(std::string_view section, const std::string& entry, int value) {
  return SetInt(ProfileKey(section), entry, static_cast<uint32_t>(value));
}

bool SettingsStore::WriteProfileBinary(std::string_view section, const std::string& entry,
                                       const std::vector<uint8_t>& value) {
  return SetBinary(ProfileKey(section), entry, value);
}

}  // namespace kv
