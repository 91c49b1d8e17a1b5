#include "output/PrintManager.h"

#include "foundation/Log.h"
#include "output/PrinterFile.h"
#include "output/PrinterInstalled.h"
#include "output/PrinterPageType.h"
#include "output/PrintTexts.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {
CPrintManager* g_pPrintManager = nullptr;
}

CPrintManager::CPrintManager() {
  if (!g_pPrintManager) g_pPrintManager = this;
}

CPrintManager::~CPrintManager() {
  SaveSettings();
  if (g_pPrintManager == this) g_pPrintManager = nullptr;
}

bool CPrintManager::LoadSettings() {
  const bool mapping = m_mapping.LoadFromRegistry();
  const bool choices = m_printSettings.Load();
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  m_nWin9xShape = settings.GetProfileInt("Settings", "Win9xShape", 2);
  m_overfill.clear();
  std::vector<uint8_t> bytes;
  if (settings.GetProfileBinary("Settings\\Print", "Overfill", bytes) && !ReadOverfillValue(bytes, m_overfill))
    WriteLog("CPrintManager: the overfill settings are damaged\n");
  return mapping && choices;
}

bool CPrintManager::SaveSettings() {
  const bool mapping = m_mapping.SaveToRegistry();
  const bool choices = m_printSettings.Save();
  if (!m_overfill.empty())
    kv::SettingsStore::Instance().WriteProfileBinary("Settings\\Print", "Overfill", WriteOverfillValue(m_overfill));
  return mapping && choices;
}

int CPrintManager::GetOverfill(const std::string& driverName) const {
  const auto found = m_overfill.find(driverName);
  return found == m_overfill.end() ? 0 : found->second;
}

int* CPrintManager::SetOverfill(const std::string& driverName, int percent) {
  int& stored = m_overfill[driverName];
  stored = percent;
  return &stored;
}

CPrintManager* CPrintManager::GetInstance() { return g_pPrintManager; }

int CPrintManager::LoadPrinters(bool refresh) {
  WriteLog("CPrintManager::LoadPrinters: bRefresh = %d\n", refresh ? 1 : 0);
  if (!refresh && m_printers.GetCount() > 0) return 0;
  m_printers.RemoveAll();
  const std::vector<std::string> names = kv::PrinterQueueNames();
  if (names.empty()) WriteLog("ERROR: EnumPrinters failed while retrieving info buffer.\n");
  for (const std::string& name : names) {
    WriteLog("\nprinter %s - get info \n", name.c_str());
    auto printer = std::make_unique<CPrinterInstalled>();
    if (printer->Initialize(name.c_str())) m_printers.Add(std::move(printer));
  }
  // The file targets are offered also when no printer is installed or the spooler is
  // not running.
  auto pdf = std::make_unique<CPrinterPDF>();
  if (pdf->Initialize("")) m_printers.Add(std::move(pdf));
  auto image = std::make_unique<CPrinterImageFile>();
  image->SetPosterProgram(GetPosterProgramPath());
  if (image->Initialize("")) m_printers.Add(std::move(image));
  SaveTargetSettings(false);
  return m_printers.GetCount() > 0 ? 0 : 3;
}

bool CPrintManager::SetCurrentPrinter(int index) {
  if (index < 0 || index >= m_printers.GetCount()) return false;
  m_nCurrentPrinter = index;
  return true;
}

bool CPrintManager::SelectPrinterByName(const std::string& name) {
  for (int i = 0; i < m_printers.GetCount(); ++i)
    if (m_printers.GetAt(i)->GetPrinterName() == name) {
      m_nCurrentPrinter = i;
      return true;
    }
  return false;
}

void CPrintManager::SaveTargetSettings(bool keep) {
  if (keep) {
    m_keptTargets.RemoveAll();
    for (int i = 0; i < m_printers.GetCount(); ++i) m_keptTargets.Add(m_printers.GetAt(i)->Clone());
    return;
  }
  for (int i = 0; i < m_printers.GetCount(); ++i) {
    CPrinterObject* target = m_printers.GetAt(i);
    for (int k = 0; k < m_keptTargets.GetCount(); ++k)
      if (m_keptTargets.GetAt(k)->GetPrinterName() == target->GetPrinterName()) {
        target->Copy(*m_keptTargets.GetAt(k));
        break;
      }
  }
}

std::string CPrintManager::GetPosterProgramPath() const {
  const std::string name = kv::SettingsStore::Instance().GetProfileString("Settings", "tessaloexe");
  if (name.empty()) return {};
  return (kv::ProgramFolder() / kv::FromDataPath(name).relative_path()).string();
}

std::string CPrintManager::GetDefaultPrinter() const {
  WriteLog("CPrintManager::GetDefaultPrinter started\n");
  std::string name = kv::DefaultPrinterQueueName();
  WriteLog("CPrintManager::GetDefaultPrinter ended\n");
  return name;
}

bool CreatePrinterDC(CPrinterObject* target, _tPRINT_INFO* job) {
  if (!target || !job) return false;
  if (target->GetDC()) return true;
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  const int maxX = settings.GetProfileInt("Settings", "MAX_HRESOLUTION", 600);
  const int maxY = settings.GetProfileInt("Settings", "MAX_VRESOLUTION", 600);
  CPrintManager* manager = CPrintManager::GetInstance();
  _tPRINTER_MAPPING* mapping = nullptr;
  if (manager && job->pPageType)
    mapping = manager->GetPrinterMappingList().GetMapping(*target, job->pPageType->m_strPaperFormat, job->pPageType);
  const short orientation = job->pPageType && job->pPageType->IsPortrait() ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  if (!mapping || !target->SetPaperFormat(mapping->paperId, maxX, maxY, job->dwFlags, job->dwDevFields, orientation,
                                          uint16_t(job->nCopies))) {
    kv::ShowMessage(kIdsPaperNotSupported);
    return false;
  }
  job->pPrinter = target;
  return true;
}
