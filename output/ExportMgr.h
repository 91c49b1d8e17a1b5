#pragma once
// The export manager: the folder last used for each kind of export (pictures, HTML, PDF,
// Word) and the name of the Word sample document, kept in the profile ("Settings").
// Empty folders get defaults: the user's picture folder for pictures, the documents
// folder for HTML, PDF and Word (created for the last two when missing).
#include <string>

class CExportMgr {
 public:
  // Registers the object as g_pExportMgr and fills the defaults.
  CExportMgr();
  ~CExportMgr();
  CExportMgr(const CExportMgr&) = delete;
  CExportMgr& operator=(const CExportMgr&) = delete;

  // Reads the five profile values (an absent value gives an empty text).
  bool LoadSettings();
  // Writes the four folders.
  bool SaveSettings();
  // Fills every empty folder with its default.
  bool SetDefaults();

  std::string GetImageExportFolder() const { return m_strImageFolder; }
  void SetImageExportFolder(const std::string& folder) { m_strImageFolder = folder; }
  std::string GetHtmlExportFolder() const { return m_strHtmlFolder; }
  void SetHtmlExportFolder(const std::string& folder) { m_strHtmlFolder = folder; }
  std::string GetPdfExportFolder() const { return m_strPdfFolder; }
  void SetPdfExportFolder(const std::string& folder) { m_strPdfFolder = folder; }
  std::string GetWordExportFolder() const { return m_strWordFolder; }
  void SetWordExportFolder(const std::string& folder) { m_strWordFolder = folder; }
  std::string GetWordSampleFile() const { return m_strWordSampleFile; }

 private:
  std::string m_strImageFolder;
  std::string m_strHtmlFolder;
  std::string m_strPdfFolder;
  std::string m_strWordFolder;
  std::string m_strWordSampleFile;
};

extern CExportMgr* g_pExportMgr;
