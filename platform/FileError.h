#pragma once
// The standard message for a file that cannot be opened, read or written: one German
// sentence for the kind of failure (the system's error number), naming the file.
#include <string>

namespace kv {

std::string FileErrorText(const std::string& path, int errorNumber);
// Shows FileErrorText in an error box.
void ReportFileError(const std::string& path, int errorNumber);

}  // namespace kv
