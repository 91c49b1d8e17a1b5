#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/RegularFile.h"

namespace kv {

namespace {

#if defined(__LP64__)
using ElfHeader = Elf64_Ehdr;
using ElfProgramHeader = Elf64_Phdr;
constexpr unsigned char kElfClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ElfProgramHeader = Elf32_Phdr;
constexpr unsigned char kElfClass = ELFCLASS32;
#endif

#if defined(__x86_64__)
constexpr unsigned kElfMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kElfMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned kElfMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned kElfMachine = EM_ARM;
#elif defined(__riscv)
constexpr unsigned kElfMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr unsigned kElfMachine = EM_PPC64;
#else
constexpr unsigned kElfMachine = EM_NONE;  // not checked on other machines
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kElfData = ELFDATA2LSB;
#else
constexpr unsigned char kElfData = ELFDATA2MSB;
#endif

// The loader maps a library's segments without looking at the file's length, and touching a
// page past the end of a cut-off file ends the process with SIGBUS. So a file is only handed to
// the loader when it is a shared object of this machine whose every loadable segment lies
// within the file. Empty text means the file may be loaded.
std::string IncompleteElfReason(const std::filesystem::path& path) {
  RegularFileStream in(path);
  if (!in) return "not found";
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  if (end < 0) return "not found";
  const auto size = static_cast<unsigned long long>(end);
  in.seekg(0);
  ElfHeader header{};
  if (size < sizeof header || !in.read(reinterpret_cast<char*>(&header), sizeof header))
    return "not found (file too short for a shared library)";
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kElfClass ||
      header.e_ident[EI_DATA] != kElfData || header.e_type != ET_DYN ||
      (kElfMachine != EM_NONE && header.e_machine != kElfMachine))
    return "not found (not a shared library of this machine)";
  if (header.e_phentsize != sizeof(ElfProgramHeader) || header.e_phnum == 0 ||
      header.e_phoff > size ||
      static_cast<unsigned long long>(header.e_phnum) * sizeof(ElfProgramHeader) >
          size - header.e_phoff)
    return "not found (damaged program headers)";
  std::vector<ElfProgramHeader> headers(header.e_phnum);
  in.seekg(static_cast<std::streamoff>(header.e_phoff));
  if (!in.read(reinterpret_cast<char*>(headers.data()),
               static_cast<std::streamsize>(headers.size() * sizeof(ElfProgramHeader))))
    return "not found (damaged program headers)";
  for (const auto& segment : headers) {
    if (segment.p_type != PT_LOAD) continue;
    if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
      return "not found (file is cut off)";
  }
  return {};
}

}  // namespace

DynamicLibrary::~DynamicLibrary() { Close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool DynamicLibrary::Open(const std::filesystem::path& path) {
  Close();
  // A bare name is looked up by the loader in the system's library folders; a path names a
  // file that is checked first.
  if (path.has_parent_path()) {
    if (auto reason = IncompleteElfReason(path); !reason.empty()) {
      error_ = path.string() + ": " + reason;
      return false;
    }
  }
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = ::dlerror();
    error_ = e ? e : "unbekannter Fehler";
    return false;
  }
  error_.clear();
  return true;
}

void DynamicLibrary::Close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) {
  if (!handle_) {
    error_ = "Bibliothek nicht geladen";
    return nullptr;
  }
  ::dlerror();
  void* p = ::dlsym(handle_, name);
  if (!p) {
    const char* e = ::dlerror();
    error_ = e ? e : std::string("Export fehlt: ") + name;
  }
  return p;
}

}  // namespace kv
