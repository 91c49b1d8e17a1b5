// Loading a transparent picture through the plug-in host; apart from the rest of the
// class so that the plug-ins, which also hold such pictures, do not link the host.
#include "foundation/TransPicture.h"

#include "foundation/ExtMgr.h"
#include "foundation/ResourceSource.h"
#include "platform/GlobalMemory.h"
#include "platform/Paths.h"

bool CTransPicture::Load(const std::string& path) {
  Free();
  if (!g_pExtMgr) return false;
  m_pImage = g_pExtMgr->LoadFile(path, m_pMask, 0);
  return m_pImage != nullptr;
}

bool CTransPicture::LoadFromResource(const std::filesystem::path& moduleFolder, const std::string& type,
                                     const std::string& name) {
  Free();
  if (type.empty() || name.empty()) return false;
  const kv::FolderResourceSource resources((moduleFolder.empty() ? kv::ProgramFolder() : moduleFolder) / "res");
  std::string bytes;
  if (!resources.ReadEntry(name + "." + type, bytes)) return false;
  const kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(bytes);
  if (g_pExtMgr && memory) m_pImage = g_pExtMgr->LoadFromMemory(&memory, (unsigned long)bytes.size(), type, m_pMask);
  return true;
}
