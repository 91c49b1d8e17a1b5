#pragma once
// The application object of Kolvane. It owns every manager of the program, runs start-up
// (InitInstance), the idle processing of the event loop (OnIdle) and shut-down
// (ExitInstance), and keeps the current project and the few settings read at start-up.
//
// Start-up creates the managers in a fixed order; a step that fails ends start-up at
// once and shut-down then deletes what was created, in its own fixed order, skipping
// whatever was never made. With "-log" every step of both is written to the log.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/InstanceLock.h"
#include "platform/ui/WindowDefs.h"
#include "shell/app/AppSettings.h"

class CBaseProject;
class CCreateTplMgr;
class CDeviceMgr;
class CExportMgr;
class COnlineUpdateMgr;
class CMailMgr;
class CEffMgr;
class CPrjMgr;
class CExtMgr;
class CSpellCheckerMgr;
class CHolidayManager;
class CSudokuManager;
class CTwainMgr;
class CWIAMgr;
class CInterfaceMgr;
class CKVCategory;
class CKVDictionaryMgr;
class CKVObjMgr;
class CMainWnd;
class CMemMgr;
class CPictureProject;
class CPrintManager;
class CMThreadedJobQMgr;
class CShapeMgr;
class CSkinMgr;
class CUserMgr;
class CXmlProject;
namespace UndoRedo {
class CManager;
}
namespace kv {
class DynamicLibrary;
}

class CPavrinoApp {
 public:
  // `arguments`: the command line without the program name.
  explicit CPavrinoApp(std::vector<std::string> arguments = {});
  virtual ~CPavrinoApp();
  CPavrinoApp(const CPavrinoApp&) = delete;
  CPavrinoApp& operator=(const CPavrinoApp&) = delete;

  // The one application object, or null.
  static CPavrinoApp* Instance();

  // True when the program is to enter its event loop.
  virtual bool InitInstance();
  // Deletes what start-up created; answers the program's exit code.
  virtual int ExitInstance();
  // True asks for another call before the loop sleeps.
  virtual bool OnIdle(long count);
  // Start-up, the event loop until the main window is gone, shut-down; the exit code.
  int Run();

  // On a compact installation: asks for the data CD until its label file is there; false
  // when the user gives up.
  bool CheckDataCD();

  // ---- projects
  CBaseProject* GetCurrentProject() const { return m_pCurrentProject.get(); }
  // Deletes the previous project (also for null) and takes the new one.
  void SetCurrentProject(CBaseProject* project);
  CBaseProject* GetMasterProject() const { return m_pMasterProject.get(); }
  void SetMasterProject(CBaseProject* project);
  // Opens a project file as the current project; false, leaving the current project as
  // it is, when the file is no project of a known type and category or does not load.
  bool OpenProject(const std::string& path);
  // A project file read and loaded (first page prepared) as a project of the file's
  // category, not yet current; null when the file is no project of a known type and
  // category or does not load.
  static std::unique_ptr<CXmlProject> LoadProjectFile(const std::string& path);
  // A new project of the category as the current project; false for no category.
  bool NewProject(CKVCategory* category);

  // The photo being retouched in picture editing; null when there is none. Setting
  // deletes the previous one.
  CPictureProject* GetPictureProject() const { return m_pPictureProject.get(); }
  void SetPictureProject(std::unique_ptr<CPictureProject> project);

  // ---- settings and services
  std::string GetFileFormatVersion() const;
  void SetLoadingVersion(const std::string& version) { m_strLoadingVersion = version; }
  std::string GetLoadingVersion() const { return m_strLoadingVersion; }
  std::string GetHelpFile() const { return m_settings.helpFile; }
  std::string GetInkBuyWebAddress() const { return m_settings.inkBuyWebAddress; }
  std::string GetHoroscopeExeFile() const { return m_settings.horoscopeExeFile; }
  // Absolute once start-up has passed the data-CD test; empty when not set.
  std::string GetSaveProjectPath() const { return m_strSaveProjectPath; }
  CSize GetPreviewSize() const { return CSize(m_settings.previewWidth, m_settings.previewHeight); }
  int GetDataCD() const { return m_settings.dataCD; }
  // The resampling library, null when it was not found.
  kv::DynamicLibrary* GetResampleModule() const;
  // The folder of the running program file.
  static std::string GetAppFolder();
  // The product version ("4.0"); needs no application object.
  static std::string GetProgramVersion();
  // An icon of the program's resources by name; null when it is missing or damaged.
  // Needs no application object.
  static HICON LoadAppIcon(const std::string& name);
  bool WriteProfileIntSlashed(const std::string& section, const std::string& entry, int value);
  int GetProfileIntSlashed(const std::string& section, const std::string& entry, int defaultValue);
  void LoadAppSettings();

  const std::string& GetAppName() const { return m_strAppName; }
  CMainWnd* GetMainWnd() const { return m_pMainWnd; }

  // How long start-up shows the splash before it goes on (tests shorten it).
  void SetSplashPauseMs(int ms) { m_splashPauseMs = ms; }

 private:
  // Ends start-up: the exit code the program will return.
  bool EndStartUp(int exitCode, const char* why);
  void InstallSkinServices();
  void RemoveSkinServices();
  void OpenCommandLineProject(const std::string& named);

  std::string m_strAppName;
  std::vector<std::string> m_arguments;
  kv::InstanceLock m_instanceLock;
  int m_nExitCode = 0;
  int m_splashPauseMs = -1;  // -1: the interface manager's own pause
  CMainWnd* m_pMainWnd = nullptr;  // destroys itself with its window

  // Managers, each null until created.
  std::unique_ptr<CMThreadedJobQMgr> m_pJobQMgr;
  std::unique_ptr<CMemMgr> m_pMemMgr;
  std::unique_ptr<CWIAMgr> m_pWIAMgr;
  std::unique_ptr<CExtMgr> m_pExtMgr;
  std::unique_ptr<CEffMgr> m_pEffMgr;
  std::unique_ptr<CPrjMgr> m_pPrjMgr;
  std::unique_ptr<CUserMgr> m_pUserMgr;
  std::unique_ptr<CKVObjMgr> m_pObjMgr;
  std::unique_ptr<CDeviceMgr> m_pDeviceMgr;
  std::unique_ptr<CExportMgr> m_pExportMgr;
  std::unique_ptr<COnlineUpdateMgr> m_pOnlineUpdateMgr;
  std::unique_ptr<CCreateTplMgr> m_pCreateTplMgr;
  std::unique_ptr<CSkinMgr> m_pSkinMgr;
  std::unique_ptr<CInterfaceMgr> m_pInterfaceMgr;
  std::unique_ptr<UndoRedo::CManager> m_pUndoMgr;
  std::unique_ptr<CShapeMgr> m_pShapeMgr;
  std::unique_ptr<CKVDictionaryMgr> m_pDictionaryMgr;
  std::unique_ptr<CPrintManager> m_pPrintManager;
  std::unique_ptr<CMailMgr> m_pMailMgr;
  std::unique_ptr<CHolidayManager> m_pHolidayMgr;
  std::unique_ptr<CSudokuManager> m_pSudokuMgr;
  std::unique_ptr<CTwainMgr> m_pTwainMgr;
  std::unique_ptr<CSpellCheckerMgr> m_pSpellCheckerMgr;
  bool m_bResampleLoaded = false;

  std::unique_ptr<CBaseProject> m_pCurrentProject;
  std::unique_ptr<CBaseProject> m_pMasterProject;
  std::unique_ptr<CPictureProject> m_pPictureProject;

  CAppSettings m_settings;
  std::string m_strLoadingVersion;
  std::string m_strSaveProjectPath;
};
