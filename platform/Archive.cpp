/*
 * Turns numbers, strings and graphs of objects into a flat byte string and back. Storing ends in
 * Write, which appends to the caller's string; loading moves a position through a view of the
 * caller's bytes. Objects go through WriteObject and ReadObjectImpl, which number classes and
 * objects in one shared sequence, so both sides must register entries in exactly the same order
 * for later references to match. Classes are found again by name in a registry filled during
 * static initialisation. Malformed data throws kv::ArchiveError, which StoreToFile and
 * LoadFromFile turn into false and a message.
 */
#include "platform/Archive.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/AtomicFile.h"
#include "platform/Text.h"

namespace {

// Tags of the object stream. A 16-bit tag is the null object, an object index, a class
// index with the high bit set, the start of a new class, or the escape to a 32-bit tag.
constexpr uint16_t kNullTag = 0x0000;
// Has the class bit set as well, so ReadClass must compare the whole 16-bit word before it treats
// the rest as a class index.
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// The short forms end at index 0x7FFE: 0x7FFF is this escape, and with the class bit added it
// would be 0xFFFF, the new-class tag.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
// Keeps indices far below bit 31, which kBigClassTag needs to tell classes from objects.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFEu;
// Stored class names are limited like the files' writer limited them.
constexpr size_t kMaxClassNameLength = 63;
// Objects nest through their Serialize calls; a damaged file must not exhaust the stack.
constexpr int kMaxObjectDepth = 1000;
// The same value that IMPLEMENT_DYNAMIC and IMPLEMENT_DYNCREATE put into m_wSchema.
constexpr unsigned kNotSerializable = 0xFFFF;

[[noreturn]] void Fail(const std::string& message) { throw kv::ArchiveError(message); }

// The mutex guards the map; the map only points to the class descriptions and doesn't own them.
struct ClassRegistry {
  std::mutex mutex;
  std::unordered_map<std::string, const CRuntimeClass*> byName;
};

ClassRegistry& Registry() {
  static ClassRegistry registry;  // built on first use: registrars run during static init
  return registry;
}

// Code points of the bytes 0x80..0xFF as the decoder reads them, for the way back.
const std::array<char32_t, 128>& HighCodePoints() {
  // Entry i belongs to byte 0x80 + i, so entry 0 holds U+20AC, the euro sign. Filling the table
  // through the decoder itself makes EncodeCp1252 its exact inverse.
  static const std::array<char32_t, 128> table = [] {
    std::array<char32_t, 128> t{};
    for (size_t i = 0; i < t.size(); ++i) {
      std::string utf8 = kv::Cp1252ToUtf8(std::string(1, static_cast<char>(0x80 + i)));
      size_t pos = 0;
      t[i] = kv::DecodeUtf8(utf8, pos);
    }
    return t;
  }();
  return table;
}

// Windows-1252 form of UTF-8 text; false when a character has none. Unlike the lossy
// conversion this keeps the code page's unassigned bytes, so old files write back as read.
bool EncodeCp1252(std::string_view utf8, std::string& out) {
  const auto& high = HighCodePoints();
  out.clear();
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = kv::DecodeUtf8(utf8, pos);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    size_t i = 0;
    while (i < high.size() && high[i] != cp) ++i;
    // The output then holds only the text before this character, so callers must not use it after
    // false.
    if (i == high.size()) return false;
    out += static_cast<char>(0x80 + i);
  }
  return true;
}

// Characters above U+FFFF become two units. U+1F600 minus 0x10000 is 0xF600; its upper ten bits
// 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = kv::DecodeUtf8(utf8, pos);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// UTF-16LE bytes to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                 (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  };
  for (size_t i = 0; i < units; ++i) {
    char32_t c = unit(i);
    // A high surrogate is joined only with a low one directly after it: 0xD83D, 0xDE00 gives
    // 0x10000 + 0xF400 + 0x200 = U+1F600. Otherwise the next unit isn't consumed and gets its own
    // turn.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
      char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    kv::AppendUtf8(out, c);  // lone surrogates come out as U+FFFD
  }
  return out;
}

// Class names are stored and looked up as raw bytes; only the text of a message needs them as
// UTF-8.
std::string ClassNameForMessage(std::string_view stored) { return kv::Cp1252ToUtf8(stored); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Run-time classes

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), kNotSerializable, nullptr,
                                             nullptr};

// Null for classes without a creation function, such as those of IMPLEMENT_DYNAMIC.
CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// Follows the base pointers up to the root. A class counts as derived from itself, and a null base
// gives false.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass) {
    if (cls == base) return true;
  }
  return false;
}

// Null when no class of that name is registered. The pointer stays usable after the lock is
// released, since entries are never removed.
const CRuntimeClass* CRuntimeClass::FromName(const std::string& name) {
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.byName.find(name);
  return it == registry.byName.end() ? nullptr : it->second;
}

void CRuntimeClass::Register(const CRuntimeClass* cls) {
  if (!cls || !cls->m_lpszClassName) return;
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.byName.emplace(cls->m_lpszClassName, cls);  // the first registration stays
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

// The base class has no data of its own, so an object whose class doesn't override this is stored
// as its tag alone.
void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

bool CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != kNotSerializable; }

// ---------------------------------------------------------------------------------------
// Archive: construction and raw bytes

CArchive::CArchive(const std::string& bytes) : CArchive(bytes.data(), bytes.size()) {}

// Keeps a view and copies nothing. Entry 0 is filled at once so that positions in loadTable_ equal
// the indices of the storing side, where nextIndex_ starts at 1.
CArchive::CArchive(const void* data, size_t size)
    : mode_(load), in_(static_cast<const char*>(data), size) {
  loadTable_.push_back({false, nullptr});  // index 0: the null object
}

CArchive::CArchive(std::string* out) : mode_(store), out_(out) {}

CArchive::~CArchive() = default;

// The subtraction can't wrap: every step that advances pos_ first checks or limits its size
// against the bytes left.
size_t CArchive::BytesLeft() const { return IsLoading() ? in_.size() - pos_ : 0; }

// Compares with the remainder instead of adding to pos_, so a huge count can't overflow and pass.
void CArchive::Need(size_t count) const {
  if (!IsLoading()) Fail("Das Archiv ist zum Schreiben geöffnet und kann nicht gelesen werden.");
  if (count > BytesLeft()) Fail("Unerwartetes Ende der Archivdaten.");
}

// Unlike the typed operators, this doesn't throw at the end of the data; callers must compare the
// returned count with the one they asked for.
size_t CArchive::Read(void* buffer, size_t count) {
  if (!IsLoading()) Fail("Das Archiv ist zum Schreiben geöffnet und kann nicht gelesen werden.");
  size_t n = std::min(count, BytesLeft());
  if (n) std::memcpy(buffer, in_.data() + pos_, n);
  pos_ += n;
  return n;
}

// The integer, string and count writers all end here, so this one check of the mode covers them.
void CArchive::Write(const void* buffer, size_t count) {
  if (!IsStoring()) Fail("Das Archiv ist zum Lesen geöffnet und kann nicht beschrieben werden.");
  out_->append(static_cast<const char*>(buffer), count);
}

namespace {

// Shifts an unsigned copy, so the result doesn't depend on the machine's byte order or the sign:
// uint16_t 0x1234 is written as 34 12.
template <typename T>
void PutLE(CArchive& ar, T value) {
  using U = std::make_unsigned_t<T>;
  U u = static_cast<U>(value);
  unsigned char bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * i));
  ar.Write(bytes, sizeof bytes);
}

}  // namespace

// Integers are read through a fixed-size helper so that every read checks the bytes left.
#define KV_ARCHIVE_INT(T)                                      \
  CArchive& CArchive::operator<<(T v) {                        \
    PutLE<T>(*this, v);                                        \
    return *this;                                              \
  }                                                            \
  CArchive& CArchive::operator>>(T& v) {                       \
    Need(sizeof(T));                                           \
    std::make_unsigned_t<T> u = 0;                             \
    for (size_t i = 0; i < sizeof(T); ++i)                     \
      u |= static_cast<std::make_unsigned_t<T>>(               \
               static_cast<uint8_t>(in_[pos_ + i]))            \
           << (8 * i);                                         \
    pos_ += sizeof(T);                                         \
    v = static_cast<T>(u);                                     \
    return *this;                                              \
  }

// The reading operator checks the length before it touches anything, so on a throw the target and
// the position are unchanged.
KV_ARCHIVE_INT(uint8_t)
KV_ARCHIVE_INT(int8_t)
KV_ARCHIVE_INT(uint16_t)
KV_ARCHIVE_INT(int16_t)
KV_ARCHIVE_INT(uint32_t)
KV_ARCHIVE_INT(int32_t)
KV_ARCHIVE_INT(uint64_t)
KV_ARCHIVE_INT(int64_t)
#undef KV_ARCHIVE_INT

CArchive& CArchive::operator<<(float v) { return *this << std::bit_cast<uint32_t>(v); }
// Floating-point values travel as their bit pattern through the integer operators, which gives
// them the same byte order and the same end-of-data check.
CArchive& CArchive::operator<<(double v) { return *this << std::bit_cast<uint64_t>(v); }

CArchive& CArchive::operator>>(float& v) {
  uint32_t bits;
  *this >> bits;
  v = std::bit_cast<float>(bits);
  return *this;
}

CArchive& CArchive::operator>>(double& v) {
  uint64_t bits;
  *this >> bits;
  v = std::bit_cast<double>(bits);
  return *this;
}

// ---------------------------------------------------------------------------------------
// Strings

uint64_t CArchive::ReadStringLength(bool& unicode) {
  // Each stage's highest value escapes to the next wider one. A length of 300 is stored as FF 2C
  // 01: the first byte escapes, then 0x012C is the length.
  unicode = false;
  uint8_t b;
  *this >> b;
  if (b < 0xFF) return b;
  uint16_t w;
  *this >> w;
  // Must come before the test for 0xFFFF below, or the marker would pass as a length of 65534.
  if (w == 0xFFFE) {
    // Unicode marker; the length that follows counts UTF-16 units.
    unicode = true;
    *this >> b;
    // After the marker the length starts afresh with its 8-bit stage. A 16-bit 0xFFFE read here is
    // a plain length, as the marker isn't looked for twice.
    if (b < 0xFF) return b;
    *this >> w;
  }
  if (w < 0xFFFF) return w;
  uint32_t d;
  *this >> d;
  if (d < 0xFFFFFFFFu) return d;
  uint64_t q;
  *this >> q;
  return q;
}

void CArchive::WriteStringLength(uint64_t length, bool unicode) {
  if (unicode) {
    *this << uint8_t{0xFF};
    *this << uint16_t{0xFFFE};
  }
  // The 16-bit form stops before 0xFFFE because that word after 0xFF is the Unicode marker. A
  // length of 65534 therefore takes the 32-bit form: FF FF FF FE FF 00 00.
  if (length < 0xFF) {
    *this << static_cast<uint8_t>(length);
  } else if (length < 0xFFFE) {
    *this << uint8_t{0xFF};
    *this << static_cast<uint16_t>(length);
  } else if (length < 0xFFFFFFFFu) {
    *this << uint8_t{0xFF};
    *this << uint16_t{0xFFFF};
    *this << static_cast<uint32_t>(length);
  } else {
    *this << uint8_t{0xFF};
    *this << uint16_t{0xFFFF};
    *this << uint32_t{0xFFFFFFFFu};
    *this << length;
  }
}

CArchive& CArchive::operator>>(std::string& s) {
  bool unicode;
  uint64_t length = ReadStringLength(unicode);
  // Compare before multiplying so that a huge stored length cannot wrap around.
  if (length > (unicode ? BytesLeft() / 2 : BytesLeft())) Fail("Unerwartetes Ende der Archivdaten.");
  // Can't lose bits: the check above has bounded the byte count by the size of the data in memory.
  size_t bytes = static_cast<size_t>(unicode ? length * 2 : length);
  std::string_view raw = in_.substr(pos_, bytes);
  pos_ += bytes;
  s = unicode ? Utf16LeToUtf8(raw) : kv::Cp1252ToUtf8(raw);
  return *this;
}

// One character missing from the code page sends the whole string to UTF-16. "Größe" fits and
// becomes 05 47 72 F6 DF 65, five bytes although its UTF-8 form has seven.
CArchive& CArchive::operator<<(const std::string& s) {
  std::string narrow;
  if (EncodeCp1252(s, narrow)) {
    WriteStringLength(narrow.size(), false);
    Write(narrow.data(), narrow.size());
  } else {
    WriteStringUnicode(s);
  }
  return *this;
}

void CArchive::WriteString8(const std::string& utf8) {
  std::string narrow;
  // The lossy conversion is only the fallback, since the strict one also keeps unassigned bytes.
  // It replaces whatever the failed attempt left in the buffer.
  if (!EncodeCp1252(utf8, narrow)) narrow = kv::Utf8ToCp1252(utf8);
  WriteStringLength(narrow.size(), false);
  Write(narrow.data(), narrow.size());
}

void CArchive::WriteStringUnicode(const std::string& utf8) {
  std::u16string wide = Utf8ToUtf16(utf8);
  // The length counts UTF-16 units, not characters or bytes: a character outside the basic plane
  // counts as two.
  WriteStringLength(wide.size(), true);
  for (char16_t c : wide) *this << static_cast<uint16_t>(c);
}

// ---------------------------------------------------------------------------------------
// Counts and objects

void CArchive::WriteCount(uint32_t count) {
  // 0xFFFF is the escape, so 65535 itself already takes the long form. A count of 70000 is stored
  // as FF FF 70 11 01 00.
  if (count < 0xFFFF) {
    *this << static_cast<uint16_t>(count);
  } else if (count < 0xFFFFFFFFu) {
    *this << uint16_t{0xFFFF};
    *this << count;
  } else {
    // 0xFFFFFFFF itself is the escape to 64 bits.
    *this << uint16_t{0xFFFF};
    *this << uint32_t{0xFFFFFFFFu};
    *this << uint64_t{count};
  }
}

uint32_t CArchive::ReadCount() {
  uint16_t w;
  *this >> w;
  if (w != 0xFFFF) return w;
  uint32_t d;
  *this >> d;
  if (d != 0xFFFFFFFFu) return d;
  // 64-bit writers escape once more; no collection here can hold that many.
  uint64_t q;
  *this >> q;
  // Exactly 0xFFFFFFFF is still accepted, because WriteCount stores that value in the 64-bit form.
  if (q > 0xFFFFFFFFu) Fail("Ungültige Anzahl im Archiv.");
  return static_cast<uint32_t>(q);
}

void CArchive::CheckMapCount() const {
  // Both expressions give the next free index; call this before an entry is added.
  uint64_t count = IsLoading() ? loadTable_.size() : nextIndex_;
  if (count >= kMaxMapCount) Fail("Das Archiv enthält zu viele Objekte.");
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
  if (!cls || cls->m_wSchema == kNotSerializable) {
    Fail(kv::Format("Objekte der Klasse \"%s\" können nicht gespeichert werden.",
                    cls ? cls->m_lpszClassName : "?"));
  }
  // Classes are recognised by the address of their description, in the same map that holds the
  // objects.
  auto it = storeMap_.find(cls);
  if (it != storeMap_.end()) {
    uint32_t index = it->second;
    if (index < kBigObjectTag) {
      *this << static_cast<uint16_t>(kClassTag | index);
    } else {
      *this << kBigObjectTag;
      *this << (kBigClassTag | index);
    }
    return;
  }
  *this << kNewClassTag;
  // The stored schema is 16 bits: the versionable flag stays in the program.
  *this << static_cast<uint16_t>(cls->m_wSchema);
  size_t length = std::strlen(cls->m_lpszClassName);
  *this << static_cast<uint16_t>(length);
  Write(cls->m_lpszClassName, length);
  CheckMapCount();
  // The class takes its index before its object does. In a fresh archive the first object's class
  // is 1 and the object 2; a second object of that class is written with tag 0x8001 and becomes 3.
  storeMap_[cls] = nextIndex_++;
}

void CArchive::WriteObject(const CObject* obj) {
  if (!IsStoring()) Fail("Das Archiv ist zum Lesen geöffnet und kann nicht beschrieben werden.");
  if (!obj) {
    *this << kNullTag;
    return;
  }
  // Identity is the address alone. Objects must stay alive until the archive is finished, or a new
  // object at a reused address would be written as a reference to the old one.
  auto it = storeMap_.find(obj);
  if (it != storeMap_.end()) {
    uint32_t index = it->second;
    if (index < kBigObjectTag) {
      *this << static_cast<uint16_t>(index);
    } else {
      *this << kBigObjectTag;
      *this << index;
    }
    return;
  }
  // An object has no tag of its own: the class tag announces it and its data follows directly.
  WriteClass(obj->GetRuntimeClass());
  CheckMapCount();
  // Registered before Serialize so that an object reachable from itself is written as a reference
  // instead of recursing without end. ReadObjectImpl adds its entry at the same point.
  storeMap_[obj] = nextIndex_++;
  // Serialize is the one operation for both directions, hence not const.
  const_cast<CObject*>(obj)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* expected, unsigned& schema,
                                         uint32_t& objectIndex) {
  uint16_t wordTag;
  *this >> wordTag;
  uint32_t tag;
  if (wordTag == kBigObjectTag) {
    *this >> tag;
  } else {
    // Widens a short tag to the 32-bit layout by moving the class bit from bit 15 to bit 31:
    // 0x8003 becomes 0x80000003, while the object reference 5 stays 5.
    tag = (static_cast<uint32_t>(wordTag & kClassTag) << 16) | (wordTag & ~kClassTag & 0xFFFF);
  }
  if (!(tag & kBigClassTag)) {
    // Null as the result means a reference or the null object; only then is objectIndex set, and
    // schema is left alone.
    objectIndex = tag;
    return nullptr;
  }

  const CRuntimeClass* cls;
  // Tests the original word, not the widened tag: a new class widens to 0x80007FFF, which is also
  // the long form of class index 0x7FFF.
  if (wordTag == kNewClassTag) {
    uint16_t stored, length;
    *this >> stored >> length;
    if (length > kMaxClassNameLength) Fail("Ungültiger Klassenname im Archiv.");
    Need(length);
    std::string name(in_.substr(pos_, length));
    pos_ += length;
    cls = CRuntimeClass::FromName(name);
    if (!cls) Fail(kv::Format("Unbekannte Klasse \"%s\" im Archiv.", ClassNameForMessage(name).c_str()));
    if (cls->m_wSchema == kNotSerializable || !cls->m_pfnCreateObject) {
      Fail(kv::Format("Objekte der Klasse \"%s\" können nicht gelesen werden.", cls->m_lpszClassName));
    }
    unsigned current = cls->m_wSchema & ~VERSIONABLE_SCHEMA;
    // A versionable class at schema 3 accepts 0 to 3 and refuses 4; without the flag only 3 itself
    // passes.
    if (stored != current && (!(cls->m_wSchema & VERSIONABLE_SCHEMA) || stored > current)) {
      Fail(kv::Format("Die Klasse \"%s\" liegt im Archiv in Version %u vor, erwartet ist %u.",
                      cls->m_lpszClassName, unsigned{stored}, current));
    }
    CheckMapCount();
    loadTable_.push_back({true, cls});
    // Later tags of this class carry only its index, so the schema has to be remembered for them.
    loadSchemas_[cls] = stored;
    schema = stored;
  } else {
    uint32_t index = tag & ~kBigClassTag;
    // Object and class indices share one table, so an index in range may still name an object;
    // without this test an object pointer would be used as a class.
    if (index == 0 || index >= loadTable_.size() || !loadTable_[index].isClass) {
      Fail("Ungültiger Klassenverweis im Archiv.");
    }
    cls = static_cast<const CRuntimeClass*>(loadTable_[index].ptr);
    auto it = loadSchemas_.find(cls);
    schema = it != loadSchemas_.end() ? it->second : (cls->m_wSchema & ~VERSIONABLE_SCHEMA);
  }
  // Applies to new and known classes alike, and comes before any object is created.
  if (expected && !cls->IsDerivedFrom(expected)) {
    Fail(kv::Format("Im Archiv steht ein Objekt der Klasse \"%s\", erwartet ist \"%s\".",
                    cls->m_lpszClassName, expected->m_lpszClassName));
  }
  return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected) { return ReadObjectImpl(expected, true); }

CObject* CArchive::ReadNewObject(const CRuntimeClass* expected) { return ReadObjectImpl(expected, false); }

CObject* CArchive::ReadObjectImpl(const CRuntimeClass* expected, bool allowReference) {
  if (!IsLoading()) Fail("Das Archiv ist zum Schreiben geöffnet und kann nicht gelesen werden.");
  // Checked on entry, so the 1001st object nested inside the others is refused before its tag is
  // read.
  if (depth_ >= kMaxObjectDepth) Fail("Die Objekte im Archiv sind zu tief verschachtelt.");

  unsigned schema = 0;
  uint32_t index = 0;
  const CRuntimeClass* cls = ReadClass(expected, schema, index);
  if (!cls) {
    if (index >= loadTable_.size() || loadTable_[index].isClass) Fail("Ungültiger Objektverweis im Archiv.");
    // Index 0 is the null object, which nobody owns.
    if (!allowReference && index != 0) Fail("Ein Objekt steht im Archiv an zwei Stellen.");
    // Objects are never stored as const; the table only holds them as untyped pointers.
    auto* obj = const_cast<CObject*>(static_cast<const CObject*>(loadTable_[index].ptr));
    // The class check for references is made on the object itself, since ReadClass returns before
    // comparing with the expected class.
    if (obj && expected && !obj->IsKindOf(expected)) {
      Fail(kv::Format("Im Archiv steht ein Verweis auf ein Objekt der Klasse \"%s\", erwartet ist \"%s\".",
                      obj->GetRuntimeClass()->m_lpszClassName, expected->m_lpszClassName));
    }
    return obj;
  }

  CheckMapCount();
  CObject* obj = cls->CreateObject();
  if (!obj) Fail(kv::Format("Objekte der Klasse \"%s\" können nicht gelesen werden.", cls->m_lpszClassName));
  // Remembers the position, not a reference to the entry: nested reads append to the vector and
  // may move its storage.
  size_t slot = loadTable_.size();
  // Entered before Serialize so that references back to this object from inside its own data
  // resolve, and so that nested objects get the indices the writer gave them.
  loadTable_.push_back({false, obj});
  // Nested objects set their own schema; saving it lets the outer object still ask for its own
  // after reading a member.
  unsigned savedSchema = schema_;
  schema_ = schema;
  ++depth_;
  try {
    obj->Serialize(*this);
  } catch (...) {
    --depth_;
    schema_ = savedSchema;
    // The entry stays, keeping the later indices in place, but no longer points to the object
    // about to be deleted.
    loadTable_[slot].ptr = nullptr;
    delete obj;
    throw;
  }
  --depth_;
  schema_ = savedSchema;
  return obj;
}

// A second call within the same Serialize gives 0xFFFFFFFF, so a class that needs the schema more
// than once must keep it in a variable.
unsigned CArchive::GetObjectSchema() {
  unsigned result = schema_;
  schema_ = 0xFFFFFFFFu;  // a Serialize asks once
  return result;
}

void CArchive::SetObjectSchema(unsigned schema) { schema_ = schema; }

// ---------------------------------------------------------------------------------------
// Files

bool CArchive::StoreToFile(const std::filesystem::path& path, const std::function<void(CArchive&)>& write,
                           std::string* error) {
  // Everything is collected in memory first; if writing fails with an exception, the file on disk
  // hasn't been touched.
  std::string bytes;
  try {
    CArchive ar(&bytes);
    write(ar);
  } catch (const kv::ArchiveError& e) {
    if (error) *error = kv::Format("Die Datei \"%s\" kann nicht geschrieben werden: %s", path.c_str(), e.what());
    return false;
  } catch (const std::bad_alloc&) {
    if (error) *error = kv::Format("Die Datei \"%s\" kann nicht geschrieben werden: zu wenig Speicher.", path.c_str());
    return false;
  }
  return kv::WriteFileAtomically(path, bytes, error);
}

bool CArchive::StoreUserFile(const std::filesystem::path& path, const std::function<void(CArchive&)>& write) {
  // Cleared first so that a failure that sets no system error, such as an ArchiveError, isn't
  // reported with a leftover code.
  errno = 0;
  if (StoreToFile(path, write)) return true;
  kv::ReportUnsavedUserFile(path, errno);
  return false;
}

bool CArchive::LoadFromFile(const std::filesystem::path& path, const std::function<void(CArchive&)>& read,
                            std::string* error) {
  // Declared outside the try block because the archive only views these bytes and they must
  // outlive it.
  std::string bytes;
  if (!kv::ReadWholeFile(path, bytes)) {
    if (error) *error = kv::Format("Die Datei \"%s\" kann nicht gelesen werden.", path.c_str());
    return false;
  }
  try {
    CArchive ar(bytes);
    // Bytes left over after this call are no error. If it throws, whatever the callback has
    // already filled in stays filled, so callers should discard it on false.
    read(ar);
  } catch (const kv::ArchiveError& e) {
    if (error) *error = kv::Format("Die Datei \"%s\" ist beschädigt: %s", path.c_str(), e.what());
    return false;
  } catch (const std::bad_alloc&) {
    if (error) *error = kv::Format("Die Datei \"%s\" kann nicht gelesen werden: zu wenig Speicher.", path.c_str());
    return false;
  }
  return true;
}
