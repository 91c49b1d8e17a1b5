#include "document/ProjectName.h"

#include <filesystem>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "platform/Text.h"

namespace kv {

namespace {

const char kUntitled[] = "Unbenannt";

// The file the project was saved to or opened from; empty while it has none of its own.
std::filesystem::path OwnFile(const CBaseProject* project) {
  const auto* xml = dynamic_cast<const CXmlProject*>(project);
  if (!xml) return {};
  if (!xml->GetSecondPathName().empty()) return xml->GetSecondPathName();
  const std::filesystem::path path = xml->GetPathName();
  if (path.empty() || ServicesOf(xml->GetCategory()).IsAuthoringMode()) return path;
  // A file that is still the template the project was made from is not the project's.
  const auto* category = dynamic_cast<const CKVCategory*>(xml->GetCategory());
  const CPrjType* type = category ? category->GetPrjType() : nullptr;
  std::string extension = path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  if (type && ToLower(extension) == ToLower(type->GetTemplateExtension())) return {};
  return path;
}

}  // namespace

std::string ProjectDisplayName(const CBaseProject* project) {
  const std::filesystem::path file = OwnFile(project);
  return file.empty() ? kUntitled : file.stem().string();
}

std::string ProjectFileName(const CBaseProject* project) {
  const std::filesystem::path file = OwnFile(project);
  return file.empty() ? kUntitled : file.filename().string();
}

std::string ProjectOwnPath(const CBaseProject* project) { return OwnFile(project).string(); }

}  // namespace kv
