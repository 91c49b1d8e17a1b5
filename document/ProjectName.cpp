#include "document/ProjectName.h"

#include <filesystem>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "platform/Text.h"

namespace kv {

std::string ProjectDisplayName(const CBaseProject* project) {
  static const std::string kUntitled = "Unbenannt";
  const auto* xml = dynamic_cast<const CXmlProject*>(project);
  if (!xml) return kUntitled;
  if (!xml->GetSecondPathName().empty()) return std::filesystem::path(xml->GetSecondPathName()).stem().string();
  const std::filesystem::path path = xml->GetPathName();
  if (path.empty()) return kUntitled;
  if (!ServicesOf(xml->GetCategory()).IsAuthoringMode()) {
    // The file is still the template the project was made from.
    const auto* category = dynamic_cast<const CKVCategory*>(xml->GetCategory());
    const CPrjType* type = category ? category->GetPrjType() : nullptr;
    std::string extension = path.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    if (type && ToLower(extension) == ToLower(type->GetTemplateExtension())) return kUntitled;
  }
  return path.stem().string();
}

}  // namespace kv
