/*
 * Sets the title and starting folder of the disk album and empties the user data album.
 */
#include "albums/AlbumKinds.h"

#include "platform/StringTable.h"
#include "platform/ui/Shell.h"

namespace {
const kv::StringEntry kTexts[] = {
    {31548, "- von Festplatte -"},
};
const kv::StringRegistrar registrar(kTexts);
}  // namespace

CVirtualHDDAlbum::CVirtualHDDAlbum() { m_strTitle = kv::LoadString(31548); }

CVirtualHDDAlbum::CVirtualHDDAlbum(int specialFolder) : CVirtualHDDAlbum() {
  // Every value other than 39 ends up at the documents folder, not just 5.
  m_strFolder = kv::UserFolder(specialFolder == 39 ? kv::UserFolderKind::kPictures : kv::UserFolderKind::kDocuments);
}

// Drops the pointers before the base destructor runs.
CUserDataAlbum::~CUserDataAlbum() { m_objects.clear(); }

bool CUserDataAlbum::DeleteObjects() {
  m_objects.clear();
  m_xmlRoot.Release();
  m_xmlDoc.Release();
  return true;
}
