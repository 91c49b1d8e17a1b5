/*
 * Remembers the folder for each kind of export and moves these settings to and from the profile.
 * The constructor fills the defaults, but LoadSettings replaces them with whatever the profile
 * holds, even empty texts, so SetDefaults has to run again after it.
 */
#include "output/ExportMgr.h"

#include "platform/Settings.h"
#include "platform/ui/Shell.h"

CExportMgr* g_pExportMgr = nullptr;

namespace {

constexpr std::string_view kExportSection = "Settings";

// The user's folder of the kind. It is not made here: an export makes its folder when
// the user exports into it.
void FillWhenEmpty(std::string& field, kv::UserFolderKind kind) {
  // Only an empty field is filled, so a folder the user has chosen survives repeated calls.
  if (field.empty()) field = kv::UserFolder(kind);
}

}  // namespace

CExportMgr::CExportMgr() {
  g_pExportMgr = this;
  SetDefaults();
}

CExportMgr::~CExportMgr() {
  // A manager created later may have taken over the pointer; it then stays registered.
  if (g_pExportMgr == this) g_pExportMgr = nullptr;
}

bool CExportMgr::LoadSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  m_strImageFolder = store.GetProfileString(kExportSection, "ImageExportFolder");
  m_strHtmlFolder = store.GetProfileString(kExportSection, "HTMLExportFolder");
  m_strPdfFolder = store.GetProfileString(kExportSection, "PDFExportFolder");
  m_strWordFolder = store.GetProfileString(kExportSection, "WordExportFolder");
  m_strWordSampleFile = store.GetProfileString(kExportSection, "WordSampleFile");
  return true;
}

// The Word sample file is only read from the profile, never written back.
bool CExportMgr::SaveSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  store.WriteProfileString(kExportSection, "ImageExportFolder", m_strImageFolder);
  store.WriteProfileString(kExportSection, "HTMLExportFolder", m_strHtmlFolder);
  store.WriteProfileString(kExportSection, "PDFExportFolder", m_strPdfFolder);
  store.WriteProfileString(kExportSection, "WordExportFolder", m_strWordFolder);
  return true;
}

bool CExportMgr::SetDefaults() {
  FillWhenEmpty(m_strImageFolder, kv::UserFolderKind::kPictures);
  FillWhenEmpty(m_strHtmlFolder, kv::UserFolderKind::kDocuments);
  FillWhenEmpty(m_strPdfFolder, kv::UserFolderKind::kDocuments);
  FillWhenEmpty(m_strWordFolder, kv::UserFolderKind::kDocuments);
  return true;
}
