#include "albums/AlbumKinds.h"

#include <cstdlib>

#include "platform/StringTable.h"

namespace {
const kv::StringEntry kTexts[] = {
    {31548, "- von Festplatte -"},
};
const kv::StringRegistrar registrar(kTexts);

std::string HomeFolder(const char* sub) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  std::string folder = std::string(home) + "/" + sub;
  return folder;
}
}  // namespace

CVirtualHDDAlbum::CVirtualHDDAlbum() { m_strTitle = kv::LoadString(31548); }

CVirtualHDDAlbum::CVirtualHDDAlbum(int specialFolder) : CVirtualHDDAlbum() {
  // The XDG folders where the desktop names them, the home folder's usual ones otherwise.
  const char* xdg = std::getenv(specialFolder == 39 ? "XDG_PICTURES_DIR" : "XDG_DOCUMENTS_DIR");
  m_strFolder = xdg && *xdg ? std::string(xdg) : HomeFolder(specialFolder == 39 ? "Bilder" : "Dokumente");
}

CUserDataAlbum::~CUserDataAlbum() { m_objects.clear(); }

bool CUserDataAlbum::DeleteObjects() {
  m_objects.clear();
  m_xmlRoot.Release();
  m_xmlDoc.Release();
  return true;
}
