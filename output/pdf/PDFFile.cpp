/*
 * Gathers output in memory and hands it to the atomic writer in large pieces, so many small prints
 * cost few writes. The methods share one state: the first failure clears m_good and keeps its
 * error number, and nothing more is written until Open succeeds again. Commit flushes before it
 * replaces the target.
 */
#include "output/pdf/PDFFile.h"

#include <cerrno>
#include <cstdarg>

#include "platform/FileError.h"
#include "platform/Text.h"

namespace PDF {

namespace {
constexpr size_t kPdfFileBufferSize = size_t{1} << 16;
}

bool CPDFFile::Open(const std::filesystem::path& target) {
  m_buffer.clear();
  m_good = m_writer.Open(target);
  m_error = m_good ? 0 : m_writer.LastError();
  return m_good;
}

bool CPDFFile::Flush() {
  if (!m_good) return false;
  if (!m_buffer.empty() && !m_writer.Write(m_buffer)) {
    m_good = false;
    m_error = m_writer.LastError();
  }
  m_buffer.clear();
  return m_good;
}

void CPDFFile::Write(const void* data, size_t size) {
  if (!m_good) return;
  // Flushing before a block that would not fit keeps the bytes in order; a block above 65536 bytes
  // then goes straight to the writer.
  if (m_buffer.size() + size > kPdfFileBufferSize) {
    if (!Flush()) return;
    if (size > kPdfFileBufferSize) {
      if (!m_writer.Write(data, size)) {
        m_good = false;
        m_error = m_writer.LastError();
      }
      return;
    }
  }
  m_buffer.append(static_cast<const char*>(data), size);
}

void CPDFFile::Printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const std::string text = kv::FormatV(fmt, args);
  va_end(args);
  Write(text);
}

bool CPDFFile::Commit() {
  if (!Flush()) return false;
  if (!m_writer.Commit()) {
    m_good = false;
    m_error = m_writer.LastError();
  }
  return m_good;
}

bool ReadInputFile(const std::string& path, std::string& bytes) {
  errno = 0;
  if (kv::ReadWholeFile(path, bytes)) return true;
  // A folder opens but is no regular file.
  kv::ReportFileError(path, errno == 0 ? EISDIR : errno);
  return false;
}

}  // namespace PDF
