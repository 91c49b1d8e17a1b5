#include "shell/app/PavrinoApp.h"
#include "shell/editing/TemplatesView.h"
#include "platform/RegularFile.h"
#include "shell/photo/TwainMgr.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "albums/KVObjMgr.h"
#include "photo/PictureProject.h"
#include "albums/UserMgr.h"
#include "calendar/HolidayManager.h"
#include "calendar/KVDictionary.h"
#include "document/BaseProject.h"
#include "document/XmlPage.h"
#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "document/PrjMgr.h"
#include "foundation/EffMgr.h"
#include "foundation/ExtMgr.h"
#include "foundation/WIAMgr.h"
#include "foundation/Helpers.h"
#include "foundation/Ini.h"
#include "foundation/JobQueue.h"
#include "foundation/Log.h"
#include "foundation/MemMgr.h"
#include "foundation/Resample.h"
#include "foundation/Xml.h"
#include "document/PdfExport.h"
#include "output/ExportMgr.h"
#include "output/mail/MailMgr.h"
#include "output/OnlineUpdateMgr.h"
#include "output/PDFExportDlg.h"
#include "output/PrintManager.h"
#include "output/print/CardPrinting.h"
#include "output/print/ChoosePageDialog.h"
#include "pageobjects/ShapeMgr.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/WindowReport.h"
#include "platform/ui/Wnd.h"
#include "puzzles/SudokuManager.h"
#include "shell/app/DeviceMgr.h"
#include "shell/app/Globals.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/CommandButtons.h"
#include "shell/app/MainWnd.h"
#include "shell/commands/ProjectManagerCommand.h"
#include "shell/spelling/SpellCheckerMgr.h"
#include "templates/catalogue/CreateTplMgr.h"
#include "templates/catalogue/TplAlbum.h"
#include "ui/XMLGroupWnd.h"
#include "ui/Skin.h"
#include "ui/SkinControls.h"
#include "ui/XMLDialog.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLMenuButton.h"
#include "ui/XMLWndData.h"
#include "tables/NewObjectFont.h"
#include "shell/app/ProgramSideServices.h"
#include "undo/UndoManager.h"

namespace {

CPavrinoApp* g_pApp = nullptr;

// Ids of the data-CD dialogs.
constexpr UINT kDlgInsertInstallCD = 385;
constexpr UINT kDlgInsertDataCD = 6088;
constexpr UINT kDlgWrongCD = 842;
constexpr UINT kDlgWrongDataCD = 6087;
constexpr UINT kIdcText1 = 1000;
constexpr UINT kIdcText2 = 1001;

// A signal of the session's end came during start-up: the program ends in order, as
// when it is closed.
constexpr const char* kSessionEnded = "the session ended";

constexpr DWORD kCdDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

DialogTemplate CdDialog(const char* text, const char* secondText) {
  DialogTemplate t{kCdDialogStyle, 0, 0, 0, 276, short(secondText ? 112 : 76), "Kolvane Lunavel 2008", nullptr, 0, {}};
  t.items.push_back({kIdcText1, "STATIC", text, 10, 8, 256, short(secondText ? 44 : 40), SS_LEFT | WS_VISIBLE});
  if (secondText) t.items.push_back({kIdcText2, "STATIC", secondText, 10, 56, 256, 28, SS_LEFT | WS_VISIBLE});
  const short buttonsY = secondText ? 90 : 54;
  t.items.push_back({IDOK, "BUTTON", "&Weiter", 152, buttonsY, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE});
  t.items.push_back({IDCANCEL, "BUTTON", "&Abbrechen", 212, buttonsY, 56, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE});
  return t;
}

const DialogTemplate kInsertInstallCD = CdDialog("Bitte legen Sie die Installationsprogramm-CD ein!", nullptr);
const DialogTemplate kInsertDataCD = CdDialog(
    "Bitte legen Sie die Daten-CD ein.\nAuf dieser CD befinden sich die Cliparts, Fotos, Hintergründe usw.\n"
    "Um bei Kompakt-Installation die Vorlagen bearbeiten zu können muß die Daten-CD eingelegt sein.",
    "Nachdem Sie die Daten-CD eingelegt haben, klicken Sie bitte auf >Weiter<.\n"
    "Durch einen Klick auf >Abbrechen< wird das Programm beendet.");
const DialogTemplate kWrongCD = CdDialog(
    "Falsche CD eingelegt!\n\nDie eingelegte CD ist nicht die CD mit den benötigten Daten.",
    "Bitte legen Sie die korrekte CD ein und klicken dann auf >Weiter<.\n"
    "Durch einen Klick auf >Abbrechen< wird das Programm beendet.");
const DialogTemplate kWrongDataCD = CdDialog(
    "Falsche CD eingelegt!\n\nDie eingelegte CD ist nicht die Daten-CD mit den benötigten Daten.",
    "Bitte legen Sie die korrekte CD ein und klicken dann auf >Weiter<.\n"
    "Durch einen Klick auf >Abbrechen< wird das Programm beendet.");

bool LabelFileOpens(const std::filesystem::path& path) {
  kv::RegularFileStream file(path);
  return file.is_open();
}

int RunCdDialog(UINT id) {
  CDialog dialog(id);
  return int(dialog.DoModal());
}

// Values a fresh profile lacks come from the shipped defaults file, so that a new user's
// first start finds the skins.
std::string ShippedDefault(const char* entry) {
  const std::filesystem::path file = kv::InstalledDataFolder() / "DefaultSettings.ini";
  return CIni(file.string().c_str()).GetString("Settings", entry, "");
}

// The file a command line names: its first argument that is not a switch.
std::string CommandLineFile(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments)
    if (!argument.empty() && argument.front() != '-') return argument;
  return {};
}

// Milliseconds since the process was started (to the kernel's clock tick), for the
// start-up times in the log.
long MsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks after boot) counts from the end of the command
  // name, which may hold blanks.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const long ticks = ::sysconf(_SC_CLK_TCK);
  timespec now{};
  if (field.empty() || ticks <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  const double startMs = std::stod(field) * 1000.0 / double(ticks);
  return long(double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs);
}

}  // namespace

CPavrinoApp::CPavrinoApp(std::vector<std::string> arguments)
    : m_strAppName(kv::kAppTitle), m_arguments(std::move(arguments)) {
  g_pApp = this;
  kv::RegisterAppClipboardFormats();
  kv::RegisterDialogTemplate(kDlgInsertInstallCD, &kInsertInstallCD);
  kv::RegisterDialogTemplate(kDlgInsertDataCD, &kInsertDataCD);
  kv::RegisterDialogTemplate(kDlgWrongCD, &kWrongCD);
  kv::RegisterDialogTemplate(kDlgWrongDataCD, &kWrongDataCD);
}

CPavrinoApp::~CPavrinoApp() {
  // What shut-down did not delete goes now, in this order.
  m_pCurrentProject.reset();
  m_pUndoMgr.reset();
  m_pHolidayMgr.reset();
  m_pSudokuMgr.reset();
  m_pDictionaryMgr.reset();
  m_pExtMgr.reset();
  m_pPrjMgr.reset();
  m_pEffMgr.reset();
  m_pObjMgr.reset();
  m_pUserMgr.reset();
  m_pSkinMgr.reset();
  m_pCreateTplMgr.reset();
  if (m_pInterfaceMgr) {
    RemoveSkinServices();
    m_pInterfaceMgr.reset();
  }
  m_pMemMgr.reset();
  m_pTwainMgr.reset();
  m_pDeviceMgr.reset();
  m_pExportMgr.reset();
  m_pOnlineUpdateMgr.reset();
  m_pShapeMgr.reset();
  m_pMasterProject.reset();
  m_pJobQMgr.reset();
  if (g_pApp == this) g_pApp = nullptr;
}

CPavrinoApp* CPavrinoApp::Instance() { return g_pApp; }

bool CPavrinoApp::EndStartUp(int exitCode, const char* why) {
  m_nExitCode = exitCode;
  WriteLog("Start-up ends: %s\n", why);
  return false;
}

bool CPavrinoApp::InitInstance() {
  // 1. The log, when the command line asks for it.
  kv::SetLogCommandLine(m_arguments);
  WriteLog("%s\n", m_strAppName.c_str());
  LogSystemInfo();
  LogLoadedModules();

  // 2. The toolkit in place of the component model. A log hears of every window shown,
  // activated or hidden and of each dialog ready for input; without one no event is watched.
  kv::EnsureUiApplication();
  if (LogEnabled()) kv::ui::SetWindowReport([](const std::string& line) { WriteLog("%s\n", line.c_str()); });

  // 3. The XML parser.
  long xmlResult = 0;
  if (!CheckXmlLibrary(xmlResult)) {
    WriteLog("CoCreateInstance(CLSID_XMLDocument) = %lx\n", static_cast<unsigned long>(xmlResult));
    return EndStartUp(1, "no XML parser");
  }

  if (kv::SessionEndPending()) return EndStartUp(0, kSessionEnded);

  // 4. One running copy per user; a second one ends without a word.
  switch (m_instanceLock.Acquire(m_strAppName)) {
    case kv::InstanceLock::Result::Acquired: break;
    case kv::InstanceLock::Result::HeldElsewhere: return EndStartUp(0, "another copy is running");
    case kv::InstanceLock::Result::Failed:
      // Without a usable runtime folder the program still starts, just unguarded.
      WriteLog("Instance lock %s not available\n", m_instanceLock.File().c_str());
      break;
  }

  // 5. Visual styles of the platform's theme service: there is none here.

  // 6. From here on every profile value lives under the maker and the product.
  kv::SetAppIdentity(std::string(kv::kMakerName), std::string(kv::kProfileName));

  // The side's drawing services that need the table kinds.
  static CProgramSideServices sideServices;
  kv::SetSideDrawServices(&sideServices);
  // New tables, sudokus and lists size their font by the current page.
  kv::SetCurrentPageSizeProvider([](CSize& size) {
    CPavrinoApp* app = CPavrinoApp::Instance();
    CBaseProject* project = app ? app->GetCurrentProject() : nullptr;
    CXmlPage* page = project ? project->GetCurrentPage() : nullptr;
    if (!page) return false;
    size = page->GetSize();
    return true;
  });

  // 7. The managers, each with its initialisation.
  m_pJobQMgr = std::make_unique<CMThreadedJobQMgr>();
  WriteLog("Start-up: job queue\n");
  m_pMemMgr = std::make_unique<CMemMgr>();
  m_pMemMgr->Init();
  WriteLog("Start-up: memory manager\n");
  m_pWIAMgr = std::make_unique<CWIAMgr>();
  m_pWIAMgr->CreateDevMgr();
  WriteLog("Start-up: camera manager\n");
  m_pUserMgr = std::make_unique<CUserMgr>();
  m_pUserMgr->LoadSettings();
  m_pUserMgr->Init();
  WriteLog("Start-up: user manager\n");
  m_pExtMgr = std::make_unique<CExtMgr>();
  WriteLog("Start-up: plug-in host\n");
  // Categories read their template albums as catalogue albums from here on.
  kv::templates::InstallTemplateCatalogue();
  m_pObjMgr = std::make_unique<CKVObjMgr>();
  m_pObjMgr->SetExtMgr(m_pExtMgr.get());
  WriteLog("Start-up: object manager\n");
  // Without an address in the profile nothing goes to the network. The check runs beside
  // the start, so a slow server never holds the main window back; news that comes after
  // the window shows is asked about then.
  m_pOnlineUpdateMgr = std::make_unique<COnlineUpdateMgr>();
  m_pOnlineUpdateMgr->LoadSettings();
  m_pOnlineUpdateMgr->StartCheckForUpdate([] {
    kv::PostToUiThread([] {
      if (!g_pOnlineUpdateMgr || !g_pApp || !g_pApp->GetMainWnd() || !g_pApp->GetMainWnd()->IsWindowVisible()) return;
      g_pOnlineUpdateMgr->AskAboutNews();
    });
  });
  WriteLog("Start-up: online update\n");
  m_pDictionaryMgr = std::make_unique<CKVDictionaryMgr>();
  m_pDictionaryMgr->LoadSettings();
  m_pDictionaryMgr->LoadDictionaries();
  WriteLog("Start-up: calendar word lists\n");
  m_pCreateTplMgr = std::make_unique<CCreateTplMgr>();
  m_pCreateTplMgr->LoadSettings();
  WriteLog("Start-up: template creation settings\n");
  m_pDeviceMgr = std::make_unique<CDeviceMgr>();
  m_pDeviceMgr->LoadSettings();
  WriteLog("Start-up: device manager\n");
  // Stored export folders win; missing ones get the desktop's folders.
  m_pExportMgr = std::make_unique<CExportMgr>();
  m_pExportMgr->LoadSettings();
  m_pExportMgr->SetDefaults();
  kv::SetPdfImageWriter(&WritePdfImagePages);
  WriteLog("Start-up: export manager\n");

  m_pSkinMgr = std::make_unique<CSkinMgr>();
  m_pSkinMgr->ReadSettings();
  if (m_pSkinMgr->GetSkinDataPath().empty()) m_pSkinMgr->SetSkinDataPath(kv::ToLower(ShippedDefault("SkinDataPath")));
  if (m_pSkinMgr->GetCurrentSkinName().empty())
    m_pSkinMgr->SetCurrentSkinName(kv::ToLower(ShippedDefault("CurrentSkin")));
  WriteLog("Start-up: skin manager\n");
  if (!m_pSkinMgr->LoadSkins()) return EndStartUp(1, "no skin in the skin folder");
  if (!m_pSkinMgr->SelectCurrentSkin()) return EndStartUp(1, "the current skin is not there");

  m_pInterfaceMgr = std::make_unique<CInterfaceMgr>();
  m_pInterfaceMgr->LoadSettings();
  if (m_splashPauseMs >= 0) m_pInterfaceMgr->SetSplashPauseMs(m_splashPauseMs);
  InstallSkinServices();
  WriteLog("Start-up: interface manager\n");
  m_pUndoMgr = std::make_unique<UndoRedo::CManager>();
  m_pUndoMgr->LoadSettings();
  WriteLog("Start-up: undo manager\n");
  if (kv::SessionEndPending()) return EndStartUp(0, kSessionEnded);
  m_pHolidayMgr = std::make_unique<CHolidayManager>();
  m_pHolidayMgr->LoadSettings();
  m_pHolidayMgr->LoadAll();
  WriteLog("Start-up: holiday manager\n");
  // Start-up goes on without the engine: sudokus then get no puzzle.
  m_pSudokuMgr = std::make_unique<CSudokuManager>();
  m_pSudokuMgr->LoadSettings();
  m_pSudokuMgr->LoadEngine();
  WriteLog("Start-up: sudoku manager\n");

  // 8. The application's own settings.
  LoadAppSettings();
  if (kv::SessionEndPending()) return EndStartUp(0, kSessionEnded);

  // 9. The skin's window classes and resources.
  if (!m_pInterfaceMgr->LoadSkinIndex()) return EndStartUp(1, "the skin's window classes cannot be read");

  // 10. The splash, kept up for its pause.
  WriteLog("Start-up: splash after %ld ms\n", MsSinceProcessStart());
  m_pInterfaceMgr->StartSplash();
  WriteLog("Start-up: splash shown\n");
  if (kv::SessionEndPending()) return EndStartUp(0, kSessionEnded);

  // 11. The image-format plug-ins beside the program.
  m_pExtMgr->LoadPlugins();
  // The effect plug-ins, before any photo with stored effects is read.
  m_pEffMgr = std::make_unique<CEffMgr>();
  m_pEffMgr->LoadSettings();
  m_pEffMgr->LoadPlugins();

  // 12. Resource types (with the install and data paths), project types, occasions.
  m_pObjMgr->LoadResTypes();
  m_pObjMgr->LoadPrjTypes();
  m_pObjMgr->LoadOccasions();
  WriteLog("Start-up: %d project types\n", m_pObjMgr->GetPrjTypeCount());
  // The list of the user's own projects ("Titel-Verwaltung"), each listed file loaded:
  // after the project types, which the files name.
  m_pPrjMgr = std::make_unique<CPrjMgr>();

  // 13. The shapes.
  m_pShapeMgr = kv::CreateShapeRegistry();
  WriteLog("Start-up: shape manager\n");
  if (kv::SessionEndPending()) return EndStartUp(0, kSessionEnded);
  // 14. The print manager with its settings and the synonymous paper names.
  m_pPrintManager = std::make_unique<CPrintManager>();
  m_pPrintManager->LoadSettings();
  m_pPrintManager->GetPrinterMappingList().LoadSynonyms();
  m_pPrintManager->SetCurrentProjectSource([this] { return GetCurrentProject(); });
  m_pPrintManager->SetJobParts(std::make_unique<CCardPrinting>(*m_pPrintManager));
  m_pPrintManager->GetPrinterMappingList().SetPaperChooser(ChoosePaperForFormat);
  m_pPrintManager->SetUserUnits([this](double tenthMm) { return m_pInterfaceMgr->ToUserUnits(tenthMm); },
                                [this] { return m_pInterfaceMgr->GetUnitName(); },
                                [this](double value) { return m_pInterfaceMgr->FromUserUnits(value); });
  WriteLog("Start-up: print manager\n");
  // The mail settings (a password still stored plainly in the profile moves to the secret store).
  m_pMailMgr = std::make_unique<CMailMgr>();
  m_pMailMgr->LoadSettings();

  // 15. The data CD of a compact installation.
  if (!CheckDataCD()) return EndStartUp(1, "the data CD was not inserted");
  if (kv::SessionEndPending()) return EndStartUp(0, kSessionEnded);

  // 16. German spelling; without a dictionary the check says so when asked. The
  // dictionary is read when the text dialog with the check opens (or a check comes first).
  m_pSpellCheckerMgr = std::make_unique<CSpellCheckerMgr>();
  m_pSpellCheckerMgr->LoadSettings();
  WriteLog("Start-up: spelling\n");
  // 17. The mail manager was made with the print manager above.

  // 18. The outside resampling library; the program goes on without it.
  m_bResampleLoaded = kv::LoadResampleLibrary(kv::ProgramFolder());
  if (!m_bResampleLoaded) kv::ShowMessage("Datei nicht gefunden!", kv::MB_OK);
  WriteLog("Start-up: resampling library %s\n", m_bResampleLoaded ? "loaded" : "missing");
  if (kv::SessionEndPending()) return EndStartUp(0, kSessionEnded);

  // 19.-21. The effect plug-ins, the project manager and the export manager were made
  // above, before the catalogue reads any photo with stored effects.

  // 22. The screen.
  if (!CheckScreenRequirements()) return EndStartUp(1, "the screen is too small");

  // 23. The main window from the skin.
  m_pMainWnd = m_pInterfaceMgr->CreateMainWnd();
  if (!m_pMainWnd) return EndStartUp(1, "no main window");
  m_pPrintManager->SetMainWindow(m_pMainWnd);
  m_pMainWnd->SetDestroyedHandler([this] {
    m_pMainWnd = nullptr;
    if (m_pPrintManager) m_pPrintManager->SetMainWindow(nullptr);
    WriteLog("Main window closed\n");
    kv::QuitUiEventLoop(0);
  });
  WriteLog("Start-up: main window\n");
  if (kv::SessionEndPending()) return EndStartUp(0, kSessionEnded);

  // 24. The first mode: template selection when there is only one project type to choose.
  m_pInterfaceMgr->SetAppMode(m_pObjMgr->GetPrjTypeCount() == 1 ? APPMODE_SELECT_TEMPLATE : APPMODE_SELECT_TYPE);
  m_pMainWnd->UpdateLayoutForMode();

  // 25. Shown normally first. The program's icon came with the main window's class,
  // which the interface manager registered with "ICON_APP".
  m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
  m_pMainWnd->UpdateWindow();
  // A first start asks for the user's own data.
  if (m_pUserMgr && !m_pUserMgr->IsInitUserData()) m_pMainWnd->PostMessage(WM_COMMAND, 777);

  // 26. The scanner manager, after the main window its dialogs belong to.
  m_pTwainMgr = std::make_unique<CTwainMgr>();
  m_pTwainMgr->LoadSettings();
  CTwainMgr::AttachMainWindow();
  m_pTwainMgr->StartLookup();

  // 27. A project file named on the command line opens in project editing. One that
  // cannot be read is reported and the program starts without it.
  if (const std::string file = CommandLineFile(m_arguments); !file.empty()) {
    OpenCommandLineProject(file);
    // A signal during the load (its question ended unanswered) ends the start here.
    if (kv::SessionEndPending()) return EndStartUp(0, kSessionEnded);
  }

  // 28. Maximised or restored as the user left it.
  m_pMainWnd->ShowWindow(m_pInterfaceMgr->IsMaximized() ? SW_SHOWMAXIMIZED : SW_RESTORE);
  m_pMainWnd->UpdateWindow();

  // 29. The splash goes.
  m_pInterfaceMgr->CloseSplash();
  WriteLog("Start-up: main window shown after %ld ms\n", MsSinceProcessStart());
  // News of an update: asked once, over the main window.
  if (m_pOnlineUpdateMgr) m_pOnlineUpdateMgr->AskAboutNews();
  return true;
}

int CPavrinoApp::ExitInstance() {
  // Every step skips what start-up never made.
  auto note = [](const char* what) { WriteLog("Shut-down: %s\n", what); };
  kv::SetCurrentPageSizeProvider(nullptr);
  kv::SetSideDrawServices(nullptr);
  if (m_instanceLock.IsHeld()) {
    m_instanceLock.Release();
    note("instance lock");
  }
  if (m_pUndoMgr) {
    m_pUndoMgr.reset();
    note("undo manager");
  }
  if (m_pCurrentProject) {
    m_pCurrentProject.reset();
    note("current project");
  }
  // The listed projects go while their categories still exist.
  m_pPrjMgr.reset();
  if (m_bResampleLoaded) {
    kv::UnloadResampleLibrary();
    m_bResampleLoaded = false;
    note("resampling library");
  }
  if (m_pHolidayMgr) {
    m_pHolidayMgr->SaveSettings();
    m_pHolidayMgr.reset();
    note("holiday manager");
  }
  if (m_pSudokuMgr) {
    m_pSudokuMgr->SaveSettings();
    m_pSudokuMgr->UnloadEngine();
    m_pSudokuMgr.reset();
    note("sudoku manager");
  }
  if (m_pDictionaryMgr) {
    m_pDictionaryMgr->SaveSettings();
    m_pDictionaryMgr.reset();
    note("calendar word lists");
  }
  if (m_pExtMgr) {
    if (m_pObjMgr) m_pObjMgr->SetExtMgr(nullptr);
    m_pExtMgr.reset();
    note("plug-in host");
  }
  if (m_pPrintManager) {
    m_pPrintManager.reset();
    note("print manager");
  }
  m_pMailMgr.reset();
  // A main window still there (start-up ended after making it, or a signal ended the
  // session) goes before the album items its item windows hold and before the skin.
  if (m_pMainWnd) {
    CMainWnd* wnd = m_pMainWnd;
    m_pMainWnd = nullptr;
    wnd->SetDestroyedHandler({});
    wnd->DestroyWindow();
  }
  // The spell-checker manager goes once no window is left that may hold a spelling session.
  if (m_pSpellCheckerMgr) {
    m_pSpellCheckerMgr.reset();
    note("spell-checker manager");
  }
  if (m_pObjMgr) {
    m_pObjMgr.reset();
    note("object manager");
  }
  if (m_pInterfaceMgr) {
    m_pInterfaceMgr->CloseSplash();
    RemoveSkinServices();
    m_pInterfaceMgr.reset();  // saves its settings
    note("interface manager");
  }
  if (m_pSkinMgr) {
    m_pSkinMgr.reset();
    note("skin manager");
  }
  if (m_pMemMgr) {
    m_pMemMgr.reset();
    note("memory manager");
  }
  if (m_pWIAMgr) {
    m_pWIAMgr.reset();
    note("camera manager");
  }
  if (m_pUserMgr) {
    m_pUserMgr->SaveSettings();
    m_pUserMgr.reset();
    note("user manager");
  }
  // Then the project manager.
  if (m_pShapeMgr) {
    m_pShapeMgr.reset();
    note("shape manager");
  }
  if (m_pOnlineUpdateMgr) {
    m_pOnlineUpdateMgr.reset();
    note("online update");
  }
  if (m_pExportMgr) {
    m_pExportMgr->SaveSettings();
    m_pExportMgr.reset();
    kv::SetPdfImageWriter({});
    note("export manager");
  }
  if (m_pCreateTplMgr) {
    m_pCreateTplMgr->SaveSettings();
    m_pCreateTplMgr.reset();  // saves once more
    note("template creation settings");
  }
  if (m_pDeviceMgr) {
    m_pDeviceMgr->SaveSettings();
    m_pDeviceMgr.reset();
    note("device manager");
  }
  if (m_pJobQMgr) {
    m_pJobQMgr.reset();  // stops its threads
    note("job queue");
  }
  WriteLog("Shut-down done, exit code %d\n", m_nExitCode);
  return m_nExitCode;
}

bool CPavrinoApp::OnIdle(long count) {
  if (m_pMainWnd && m_pInterfaceMgr) {
    m_pMainWnd->UpdateNavigationButtons();
    // Modes 3 to 7 refresh their pane; the type screen has nothing to refresh.
    const int mode = int(m_pInterfaceMgr->GetAppMode());
    if (mode >= APPMODE_SELECT_TEMPLATE && mode <= APPMODE_EDIT_PICTURE)
      if (CXMLGroupWnd* group = m_pMainWnd->GetGroupWnd(mode - 1)) group->Refresh();
    kv::shell::UpdateCommandButtons(*m_pMainWnd);
  }
  return count < 1;
}

int CPavrinoApp::Run() {
  if (!InitInstance()) return ExitInstance();
  kv::RunUiEventLoop([this](long count) { return OnIdle(count); });
  return ExitInstance();
}

bool CPavrinoApp::CheckDataCD() {
  const std::string saveProjectPath = kv::SettingsStore::Instance().GetProfileString("Settings", "SaveProjectPath", "");
  m_strSaveProjectPath.clear();
  if (!saveProjectPath.empty()) m_strSaveProjectPath = (kv::ProgramFolder() / kv::FromDataPath(saveProjectPath)).string();

  if (!m_pObjMgr || (!m_pObjMgr->PrjTypesNeedInstallPath() && !m_pObjMgr->ResTypesNeedInstallPath())) return true;

  const bool dataCD = m_settings.dataCD == 2;
  const std::string& installPath = m_pObjMgr->GetInstallPath();
  const std::filesystem::path base = installPath.empty() ? std::filesystem::path("/") : kv::FromDataPath(installPath);
  const std::filesystem::path label = kv::ResolveCaseInsensitive(base / (dataCD ? "label2.tst" : "label.tst"));
  if (LabelFileOpens(label)) return true;
  if (RunCdDialog(dataCD ? kDlgInsertDataCD : kDlgInsertInstallCD) != IDOK) return false;
  for (;;) {
    if (LabelFileOpens(label)) return true;
    if (RunCdDialog(dataCD ? kDlgWrongDataCD : kDlgWrongCD) != IDOK) return false;
  }
}

void CPavrinoApp::InstallSkinServices() {
  kv::RegisterSkinnedControls();
  CXMLDialog::SetApplication(this);
  CXMLWndData::SetSkinBitmapFinder([](const std::string& name) -> const CPictureInfo* {
    return g_pInterfaceMgr ? g_pInterfaceMgr->FindSkinBitmap(name) : nullptr;
  });
  CXMLMenuTextButton::SetMenuDataFinder(
      [](const std::string& id) { return g_pInterfaceMgr ? g_pInterfaceMgr->FindSkinMenu(id) : nullptr; });
  CXMLDibWnd::SetPlainWindowCreator([](CXMLDibWnd* parent, const XmlElement& element) -> CWnd* {
    return g_pInterfaceMgr ? g_pInterfaceMgr->CreateGenericWindow(element, parent) : nullptr;
  });
}

void CPavrinoApp::RemoveSkinServices() {
  CXMLDialog::SetApplication(nullptr);
  CXMLWndData::SetSkinBitmapFinder({});
  CXMLMenuTextButton::SetMenuDataFinder({});
  CXMLDibWnd::SetPlainWindowCreator({});
}

void CPavrinoApp::SetPictureProject(std::unique_ptr<CPictureProject> project) {
  m_pPictureProject = std::move(project);
}

void CPavrinoApp::SetCurrentProject(CBaseProject* project) {
  // The editing view's selection points into the old project's sides.
  if (CTemplatesView* view = CTemplatesView::GetCurrent()) view->ClearSelection();
  m_pCurrentProject.reset(project);
  if (!project) {
    WriteLog("Set current project NULL\n");
    return;
  }
  if (auto* xml = dynamic_cast<CXmlProject*>(project)) {
    if (!xml->GetSecondPathName().empty())
      WriteLog("Set current project prjpath = %s\n", xml->GetSecondPathName().c_str());
    else if (!xml->GetPathName().empty())
      WriteLog("Set current project tplpath = %s\n", xml->GetPathName().c_str());
  }
}

void CPavrinoApp::OpenCommandLineProject(const std::string& named) {
  // Kept by its whole path: its folder is where "Speichern unter" offers to write it back,
  // whatever the current folder is then.
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(named, ec);
  const std::string path = ec ? named : whole.lexically_normal().string();
  WriteLog("Start-up: project %s\n", path.c_str());
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  int tooMany = 0;
  if (!CXmlProject::ReadFileHeader(path, type, category, &tooMany) || !category) {
    kv::shell::ShowNotAProject(path, tooMany);
    return;
  }
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  // A file that does not load has been reported by the project itself.
  if (!project || !project->Load(path, true, false)) return;
  m_pMainWnd->SetCurrentPrjType(type);
  m_pMainWnd->SetCurrentCategory(category);
  CXmlProject* opened = project.get();
  SetCurrentProject(project.release());
  opened->SetOriginalPathName(path);
  m_pInterfaceMgr->SetAppMode(APPMODE_EDIT_PROJECT);
  // Project editing selects its navigation button 1012 within the buttons' radio group.
  m_pMainWnd->UpdateLayoutForMode();
}

std::unique_ptr<CXmlProject> CPavrinoApp::LoadProjectFile(const std::string& path) {
  std::unique_ptr<CXmlProject> project = CXmlProject::LoadFile(path, true, false);
  if (!project) return nullptr;
  project->SetSecondPathName(path);
  return project;
}

bool CPavrinoApp::OpenProject(const std::string& path) {
  WriteLog("Open project %s\n", path.c_str());
  std::unique_ptr<CXmlProject> project = LoadProjectFile(path);
  if (!project) return false;
  SetCurrentProject(project.release());
  return true;
}

void CPavrinoApp::SetMasterProject(CBaseProject* project) { m_pMasterProject.reset(project); }

bool CPavrinoApp::NewProject(CKVCategory* category) {
  if (!category) return false;
  std::unique_ptr<CXmlProject> project = category->CreateProject();
  if (!project) return false;
  // The project carries a copy of the user whose data its fields show.
  if (const CUser* user = m_pUserMgr ? m_pUserMgr->GetCurrentUser() : nullptr)
    project->SetUser(std::unique_ptr<CUser>(user->Clone()));
  SetCurrentProject(project.release());
  return true;
}

std::string CPavrinoApp::GetFileFormatVersion() const { return std::string(kv::kProductVersion); }

kv::DynamicLibrary* CPavrinoApp::GetResampleModule() const { return ::GetResampleModule(); }

std::string CPavrinoApp::GetAppFolder() { return kv::ProgramFolder().string(); }

HICON CPavrinoApp::LoadAppIcon(const std::string& name) { return kv::LoadIconResource(name); }

std::string CPavrinoApp::GetProgramVersion() {
  // Program files here carry no version resource; the version is the product's.
  return std::string(kv::kProductVersion);
}

bool CPavrinoApp::WriteProfileIntSlashed(const std::string& section, const std::string& entry, int value) {
  return kv::WriteProfileIntSlashed(kv::SettingsStore::Instance(), section, entry, value);
}

int CPavrinoApp::GetProfileIntSlashed(const std::string& section, const std::string& entry, int defaultValue) {
  return kv::GetProfileIntSlashed(kv::SettingsStore::Instance(), section, entry, defaultValue);
}

void CPavrinoApp::LoadAppSettings() {
  m_settings.Load(kv::SettingsStore::Instance());
  if (m_settings.horoscopeExeFile.empty()) m_settings.horoscopeExeFile = ShippedDefault("HoroscopeExeFile");
  if (m_settings.helpFile.empty()) m_settings.helpFile = ShippedDefault("HelpFile");
}
