#pragma once
// The file a PDF document is written to. The bytes go to a temporary file beside the
// target, which replaces the target only when the whole document was written; a write
// that fails is remembered, later writes do nothing, and the document's writers check
// Good() at each step.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"

namespace PDF {

class CPDFFile {
 public:
  bool Open(const std::filesystem::path& target);
  void Write(const void* data, size_t size);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  void Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // Byte position of the next byte written.
  uint64_t GetPosition() const { return m_writer.Position() + m_buffer.size(); }
  bool Good() const { return m_good; }
  // Descriptor of the file being written (for its status).
  int Descriptor() const { return m_writer.Descriptor(); }
  // Writes what is buffered and puts the file in the target's place.
  bool Commit();
  // The system's error number of the first failure.
  int LastError() const { return m_error; }

 private:
  bool Flush();

  kv::AtomicFileWriter m_writer;
  std::string m_buffer;
  bool m_good = false;
  int m_error = 0;
};

// Reads a whole input file (image, font); false after the file-error message when it
// cannot be read.
bool ReadInputFile(const std::string& path, std::string& bytes);

}  // namespace PDF
