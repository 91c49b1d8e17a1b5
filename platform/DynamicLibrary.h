#pragma once
// Loading shared libraries by path and looking exports up by name.
#include <filesystem>
#include <string>

namespace kv {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  bool Open(const std::filesystem::path& path);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  // The export's address, or null (the reason is then in Error()).
  void* Symbol(const char* name);
  template <typename Fn>
  Fn Function(const char* name) {
    return reinterpret_cast<Fn>(Symbol(name));
  }
  // Looks the export up into `target`; false when it is missing (the reason in Error()).
  template <typename Fn>
  bool Bind(const char* name, Fn& target) {
    target = Function<Fn>(name);
    return target != nullptr;
  }
  const std::string& Error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// A table of a system library's functions, for a caller that keeps the result in a static
// of its own so that it is made once: the library is opened and kept for the run (never
// unloaded), and `bindAll(library, table)` looks each function up. Null when the library
// cannot be loaded or lacks one of them.
template <typename Table, typename BindAll>
const Table* LoadFunctionTable(const char* libraryName, BindAll bindAll) {
  static DynamicLibrary& library = *new DynamicLibrary;
  static Table table;
  if (!library.Open(libraryName)) return nullptr;
  return bindAll(library, table) ? &table : nullptr;
}

}  // namespace kv
