/*
 * Reads a skin's bitmap entry from its archive into an owned picture, and finds such pictures by
 * identifier.
 */
#include "foundation/BmpRes.h"

#include "foundation/ResourceSource.h"
#include "platform/GlobalMemory.h"
#include "platform/Text.h"

bool CBmpRes::Load(const kv::ResourceSource& archive) {
  const std::string entry = kv::Format("%s.%s", m_strBase.c_str(), m_strExt.c_str());
  // Replaced before anything can fail, so an earlier picture never survives a failed reload;
  // pointers from GetPicture become invalid here.
  m_pPicture = std::make_unique<CPictureInfo>();
  std::string bytes;
  if (!archive.IsOpen() || !archive.ReadEntry(entry, bytes) || bytes.size() > size_t(INT32_MAX)) return true;
  const kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(bytes);
  if (memory) m_pPicture->SetFromGlobalBmpFile(memory, int(bytes.size()));
  return true;
}

CPictureInfo* FindBmpResPicture(const std::vector<std::unique_ptr<CBmpRes>>& resources, std::string_view id) {
  for (const auto& resource : resources)
    if (resource && kv::EqualsNoCase(resource->GetId(), id)) return resource->GetPicture();
  return nullptr;
}
