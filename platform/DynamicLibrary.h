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

}  // namespace kv
