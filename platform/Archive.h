#pragma once
// The binary archive of the record files and of objects stored inside project and
// album files. Byte-compatible with the format the program has always written:
// little-endian integers, 8-bit strings (Windows-1252 on disk, UTF-8 in memory) with a
// length prefix that escapes to 16 and 32 bits, UTF-16 strings behind a marker, and
// object tags (null, new class with schema and name, class index, object reference).
//
// Reading past the end or meeting malformed data throws kv::ArchiveError; the operation
// that opened the file catches it and reports a false result.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CArchive;
class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  unsigned m_wSchema;  // 0xFFFF: not serialisable
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
  // Dynamic creation by name: every class declared with DECLARE_SERIAL or
  // DECLARE_DYNCREATE registers itself at start.
  static const CRuntimeClass* FromName(const std::string& name);
  static void Register(const CRuntimeClass* cls);
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual void Serialize(CArchive& ar);
  bool IsKindOf(const CRuntimeClass* cls) const;
  bool IsSerializable() const;
  static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)          \
 public:                               \
  static const CRuntimeClass class##name; \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name) \
  DECLARE_DYNAMIC(name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(name)  \
  DECLARE_DYNCREATE(name)     \
  friend CArchive& operator>>(CArchive& ar, name*& obj);

namespace kv::detail {
struct ClassRegistrar {
  explicit ClassRegistrar(const CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};
}  // namespace kv::detail

#define KV_IMPLEMENT_RUNTIMECLASS(name, base, schema, create)                          \
  const CRuntimeClass name::class##name = {#name, sizeof(name), schema, create,         \
                                           RUNTIME_CLASS(base)};                       \
  const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }   \
  static const kv::detail::ClassRegistrar kv_registrar_##name(RUNTIME_CLASS(name));

#define IMPLEMENT_DYNAMIC(name, base) KV_IMPLEMENT_RUNTIMECLASS(name, base, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)                      \
  CObject* name::CreateObject() { return new name; }         \
  KV_IMPLEMENT_RUNTIMECLASS(name, base, 0xFFFF, name::CreateObject)

#define IMPLEMENT_SERIAL(name, base, schema)                                           \
  CObject* name::CreateObject() { return new name; }                                   \
  KV_IMPLEMENT_RUNTIMECLASS(name, base, schema, name::CreateObject)                    \
  CArchive& operator>>(CArchive& ar, name*& obj) {                                     \
    obj = static_cast<name*>(ar.ReadObject(RUNTIME_CLASS(name)));                      \
    return ar;                                                                         \
  }

// Schema flag of classes that accept older schemas (GetObjectSchema tells which).
constexpr unsigned VERSIONABLE_SCHEMA = 0x80000000u;

namespace kv {
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
}  // namespace kv

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  // Loading from bytes held by the caller (they must outlive the archive).
  explicit CArchive(const std::string& bytes);
  CArchive(const void* data, size_t size);
  explicit CArchive(std::string&&) = delete;  // the bytes would be gone before the reads
  // Storing: bytes are appended to `out`.
  explicit CArchive(std::string* out);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return mode_ == load; }
  bool IsStoring() const { return mode_ == store; }

  // Raw bytes. Read returns the count read (less at the end of the data).
  size_t Read(void* buffer, size_t count);
  void Write(const void* buffer, size_t count);
  // Bytes left to read (loading) — lets readers refuse sizes larger than the data.
  size_t BytesLeft() const;

  CArchive& operator<<(uint8_t v);
  CArchive& operator<<(int8_t v);
  CArchive& operator<<(uint16_t v);
  CArchive& operator<<(int16_t v);
  CArchive& operator<<(uint32_t v);
  CArchive& operator<<(int32_t v);
  CArchive& operator<<(uint64_t v);
  CArchive& operator<<(int64_t v);
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);
  CArchive& operator<<(bool v) = delete;  // the format has no bool: say BYTE or int
  CArchive& operator>>(uint8_t& v);
  CArchive& operator>>(int8_t& v);
  CArchive& operator>>(uint16_t& v);
  CArchive& operator>>(int16_t& v);
  CArchive& operator>>(uint32_t& v);
  CArchive& operator>>(int32_t& v);
  CArchive& operator>>(uint64_t& v);
  CArchive& operator>>(int64_t& v);
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);

  // Strings: UTF-8 in memory. Stored as 8-bit Windows-1252 text, or behind the Unicode
  // marker as UTF-16 when the text holds characters the code page lacks.
  CArchive& operator<<(const std::string& s);
  CArchive& operator>>(std::string& s);
  void WriteString8(const std::string& utf8);   // always the 8-bit form
  void WriteStringUnicode(const std::string& utf8);  // always the Unicode form

  // Element counts of the class library's collections: 16 bits, escaping to 32 (and
  // from 0xFFFFFFFF on to 64).
  void WriteCount(uint32_t count);
  uint32_t ReadCount();

  // Objects with tags, class names and schemas; references to an object written
  // earlier in the same archive are written as its index.
  void WriteObject(const CObject* obj);
  // Reads an object; it must be of class `expected` or derived from it (null allows any).
  // A new object belongs to the caller; a reference gives the pointer read before. When
  // the object's Serialize fails, the archive deletes the object before passing the
  // error on, so destructors must cope with a half-read object. Objects nested more than
  // 1000 deep count as damage.
  CObject* ReadObject(const CRuntimeClass* expected);
  // The same for an object the caller takes as its own: a reference to an object read
  // before counts as damage, so that no object gets two owners.
  CObject* ReadNewObject(const CRuntimeClass* expected);
  CArchive& operator<<(const CObject* obj) {
    WriteObject(obj);
    return *this;
  }
  CArchive& operator>>(CObject*& obj) {
    obj = ReadObject(nullptr);
    return *this;
  }
  // The schema of the object being read (from its class tag); 0xFFFFFFFF when unknown.
  // A versionable class may find an older schema here than its own; it is answered once
  // per object.
  unsigned GetObjectSchema();
  void SetObjectSchema(unsigned schema);

  // Stores by running `write` into a buffer and replacing the file atomically; loads by
  // reading the whole file and running `read`. False on file errors or ArchiveError
  // (the file is then left as it was).
  static bool StoreToFile(const std::filesystem::path& path, const std::function<void(CArchive&)>& write,
                          std::string* error = nullptr);
  static bool LoadFromFile(const std::filesystem::path& path, const std::function<void(CArchive&)>& read,
                           std::string* error = nullptr);
  // StoreToFile for a file of the user's own data: a failure is also told to the user
  // (kv::ReportUnsavedUserFile).
  static bool StoreUserFile(const std::filesystem::path& path, const std::function<void(CArchive&)>& write);

 private:
  void Need(size_t count) const;
  CObject* ReadObjectImpl(const CRuntimeClass* expected, bool allowReference);
  void WriteClass(const CRuntimeClass* cls);
  // Reads a tag: a class (new or seen) with its stored schema, or else an object index.
  const CRuntimeClass* ReadClass(const CRuntimeClass* expected, unsigned& schema, uint32_t& objectIndex);
  uint64_t ReadStringLength(bool& unicode);
  void WriteStringLength(uint64_t length, bool unicode);
  void CheckMapCount() const;

  Mode mode_;
  std::string_view in_;
  size_t pos_ = 0;
  std::string* out_ = nullptr;
  unsigned schema_ = 0xFFFFFFFFu;
  int depth_ = 0;  // objects being read inside each other
  // Index tables shared by classes and objects (index 0 is the null object).
  std::unordered_map<const void*, uint32_t> storeMap_;
  struct LoadEntry {
    bool isClass;
    const void* ptr;
  };
  std::vector<LoadEntry> loadTable_;
  std::unordered_map<const CRuntimeClass*, unsigned> loadSchemas_;  // schema as stored
  uint32_t nextIndex_ = 1;
};
