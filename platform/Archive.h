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

  // Objects with tags, class names and schemas; references to an object written
  // earlier in the same archive are written as its index.
  void WriteObject(const CObject* obj);
  // Reads an object; it must be of class `expected` or derived from it (null allows any).
  CObject* ReadObject(const CRuntimeClass* expected);
  CArchive& operator<<(const CObject* obj) {
    WriteObject(obj);
    return *this;
  }
  // The schema of the object being read (from its class tag); 0xFFFFFFFF when unknown.
  unsigned GetObjectSchema();
  void SetObjectSchema(unsigned schema);

  // Stores by running `write` into a buffer and replacing the file atomically; loads by
  // reading the whole file and running `read`. False on file errors or ArchiveError
  // (the file is then left as it was).
  static bool StoreToFile(const std::filesystem::path& path, const std::function<void(CArchive&)>& write,
                          std::string* error = nullptr);
  static bool LoadFromFile(const std::filesystem::path& path, const std::function<void(CArchive&)>& read,
                           std::string* error = nullptr);

 private:
  Mode mode_;
  const std::string* in_ = nullptr;
  size_t pos_ = 0;
  std::string* out_ = nullptr;
  unsigned schema_ = 0xFFFFFFFFu;
  // Index tables shared by classes and objects (index 0 is the null object).
  std::unordered_map<const void*, uint32_t> storeMap_;
  std::vector<std::pair<bool, const void*>> loadTable_;  // (is class, pointer)
  uint32_t nextIndex_ = 1;
};
