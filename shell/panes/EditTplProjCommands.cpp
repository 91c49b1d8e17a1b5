// The file work of the project-editing pane: opening projects and templates, the open
// command, the document properties, a scanned background, new albums and new album
// items.
#include <filesystem>
#include <memory>

#include "albums/AddAlbumDlg.h"
#include "albums/BackgroundItems.h"
#include "albums/ImageItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObj.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/User.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawBackground.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommonDialogs.h"
#include "shell/app/FileTypeWords.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/app/SelectionScreens.h"
#include "shell/editing/PageObjectClipboard.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/panes/KVObjWnd.h"
#include "shell/photo/TwainMgr.h"
#include "templates/selection/DocPropSheet.h"
#include "templates/selection/SelectionPane.h"
#include "ui/BrowseFileDlg.h"
#include "undo/AppearanceCommands.h"
#include "undo/UndoManager.h"

namespace {

enum : unsigned {
  kStrOpenSaveQuestion = 31404,
  kStrUntitled = 62053,
  kStrImageSaved = 187,
};
// Resource kinds with their own way of adding items, and the backgrounds.
enum : int { kResTypeBackground = 6, kResTypeText = 12 };

const kv::StringEntry kEditProjCommandStrings[] = {
    {kStrOpenSaveQuestion,
     "Sie öffnen nun ein neues Projekt/Dokument. Dabei gehen alle Änderungen in Ihrem aktuellen Dokument verloren, "
     "wenn Sie es nicht zuvor speichern.\nSoll das Dokument gespeichert werden?"},
    {kStrUntitled, "kein Titel"},
    {kStrImageSaved, "Das importierte Bild wurde unter folgendem Pfad/Dateinamen gespeichert: %s."},
};
const kv::StringRegistrar kEditProjCommandStringRegistrar(kEditProjCommandStrings);

CMainWnd* EditCmdMainWnd() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }

bool EditCmdAuthoringMode() { return kv::GetProductServices().IsAuthoringMode(); }

// What belongs to the project being left: the page objects on the clipboard, the undo
// history and the view's selection. Only called once the next project has loaded.
void EndEditingSession(CTemplatesView* view) {
  CMainWnd* main = EditCmdMainWnd();
  kv::shell::EmptyOwnClipboard(main ? main->GetSafeHwnd() : nullptr);
  if (g_pUndoManager) g_pUndoManager->ClearAll();
  if (view) view->ClearSelection();
}

}  // namespace

void CEditTplProjGroupWnd::ShowOpenedProject() {
  if (CTemplatesView* view = GetTemplatesView()) {
    view->SendMessage(CTemplatesView::kMsgSetZoom, 0, CTemplatesView::kFitPageZoom);
    view->UpdatePageOrigin();
    view->Invalidate(TRUE);
  }
  FillPageCombo();
}

bool CEditTplProjGroupWnd::OpenProject(const std::string& path) {
  CPavrinoApp* app = CPavrinoApp::Instance();
  if (!app) return false;
  std::unique_ptr<CXmlProject> project = CPavrinoApp::LoadProjectFile(path);
  if (!project) return false;
  EndEditingSession(GetTemplatesView());
  app->SetCurrentProject(project.release());
  ShowOpenedProject();
  return true;
}

bool CEditTplProjGroupWnd::OpenTemplate(const std::string& path) {
  CPavrinoApp* app = CPavrinoApp::Instance();
  if (!app) return false;
  std::unique_ptr<CXmlProject> project = CPavrinoApp::LoadProjectFile(path);
  if (!project) return false;
  // A template is no file of the user's: the new project is nameless until saved.
  project->SetSecondPathName(std::string());
  CUserMgr* users = CUserMgr::GetInstance();
  const CUser* user = users ? users->GetCurrentUser() : nullptr;
  project->SetUser(user ? std::unique_ptr<CUser>(user->Clone()) : nullptr);
  project->SetOriginalPathName(path);
  project->FitUserDataObjects();
  EndEditingSession(GetTemplatesView());
  app->SetCurrentProject(project.release());
  ShowOpenedProject();
  return true;
}

void CEditTplProjGroupWnd::OnFileOpen() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  CMainWnd* main = EditCmdMainWnd();
  if (!app || !main) return;
  // A cancelled or failed save keeps the modified project: the command ends there.
  if (!main->AskToSaveCurrentProject(kStrOpenSaveQuestion)) return;
  const auto* project = dynamic_cast<const CXmlProject*>(app->GetCurrentProject());
  const auto* category = project ? dynamic_cast<const CKVCategory*>(project->GetCategory()) : nullptr;
  const CPrjType* type = main->GetCurrentPrjType() ? main->GetCurrentPrjType() : category ? category->GetPrjType() : nullptr;
  const bool authoring = EditCmdAuthoringMode();
  const std::string name = type ? type->GetName() : std::string();
  const std::string ext =
      type ? (authoring ? type->GetTemplateExtension() : type->GetProjectExtension()) : std::string();
  const std::string words = kv::LoadString(authoring ? kv::kStrTemplateWords : kv::kStrProjectWords);
  const std::string filter = kv::Format("%s %s (*.%s)|*.%s|", name.c_str(), words.c_str(), ext.c_str(), ext.c_str());
  CFileDialog dialog(TRUE, ext.c_str(), nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), main);
  if (dialog.DoModal() != IDOK) return;
  OpenProject(dialog.GetPathName());
}

void CEditTplProjGroupWnd::Print() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  CBaseProject* project = app ? app->GetCurrentProject() : nullptr;
  if (!project) return;
  CMainWnd* main = EditCmdMainWnd();
  kv::templates::PrintSheetAskingPlaceholders(kv::shell::GetSelectionHost(), main ? main->GetCurrentPrjType() : nullptr,
                                              project->GetCurrentPage());
}

void CEditTplProjGroupWnd::ShowProperties() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  auto* project = dynamic_cast<CXmlProject*>(app ? app->GetCurrentProject() : nullptr);
  if (!project) return;
  kv::templates::EditDocumentProperties(*project, !EditCmdAuthoringMode(), EditCmdMainWnd());
}

CKVAlbum* CEditTplProjGroupWnd::AddAlbum() {
  CKVObjMgr* objects = CKVObjMgr::Instance();
  if (!objects || !currentResType_) return nullptr;
  CAddAlbumDlg dialog(currentResType_, EditCmdMainWnd());
  if (dialog.DoModal() != IDOK) return nullptr;
  // Outside authoring mode every new album is the user's own.
  if (!objects->CreateAlbum(currentResType_, dialog.GetName(), !EditCmdAuthoringMode())) return nullptr;
  return currentResType_->FindAlbum(dialog.GetName());
}

int CEditTplProjGroupWnd::ImportItems(CKVAlbum* album) {
  CKVObjMgr* objects = CKVObjMgr::Instance();
  CResType* type = album && objects ? objects->FindResType(album->GetResTypeId()) : nullptr;
  if (!type || type->IsSpecialAlbum(album)) return 0;
  const std::string untitled = kv::LoadString(kStrUntitled);
  // Adds the item, or lets it go when the album refuses it.
  CKVObjFrameWnd* pane = FindMember<CKVObjFrameWnd>();
  CKVObjContainerWnd* grid = pane ? pane->GetObjContainer() : nullptr;
  auto add = [album, untitled, pane, grid](CKVObj* item) {
    item->SetTitle(untitled);
    if (album->AddObj(item)) {
      // The item pane shows it when it shows the album.
      if (grid && grid->GetAlbum() == album) pane->AddObj(item);
      return true;
    }
    // Refused, it belongs to no album: releasing it deletes it.
    item->SetPersistent(false);
    CKVObjMgr::ReleaseItem(item);
    return false;
  };
  if (type->GetId() == kResTypeText) {
    CKVObj* item = album->CreateObj();
    return item && add(item) ? 1 : 0;
  }
  std::string filter = objects->GetFileFilter(type->GetId(), true);
  if (filter.empty()) return 0;
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                        filter.c_str(), EditCmdMainWnd());
  if (dialog.DoModal() != IDOK) return 0;
  int added = 0;
  std::string tooLarge;
  for (CBrowseFileDlg::POSITION pos = dialog.GetStartPosition(); pos;) {
    const std::string path = dialog.GetNextPathName(pos);
    // A file that is no item of the kind is skipped, and so is a picture file that could
    // not be read (it gave no thumbnail); one refused for its size is named afterwards.
    // The item frame shows the new items once it exists.
    CKVObj* item = objects->CreateObjFromFile(type, true, true, path);
    if (!item) continue;
    if (dynamic_cast<CImageKVObj*>(item) && !item->GetThumbnail()) {
      if (CExtMgr::LastLoadTooLarge()) tooLarge += "\n" + path;
      item->SetPersistent(false);
      CKVObjMgr::ReleaseItem(item);
      continue;
    }
    added += add(item) ? 1 : 0;
  }
  if (!tooLarge.empty()) kv::ShowMessage(kPictureTooLargeToOpen + ("\n" + tooLarge), kv::MB_OK | kv::MB_ICONWARNING);
  return added;
}

bool CEditTplProjGroupWnd::ScanBackground() {
  std::unique_ptr<CPictureInfo> picture = kv::shell::ScanForCommand();
  if (!picture) return false;
  CPavrinoApp* app = CPavrinoApp::Instance();
  CXmlSheet* side = app && app->GetCurrentProject() ? app->GetCurrentProject()->GetCurrentSheet() : nullptr;
  CTemplatesView* view = GetTemplatesView();
  CKVObjMgr* objects = CKVObjMgr::Instance();
  CResType* type = objects ? objects->FindResType(kResTypeBackground) : nullptr;
  if (!side || !view || !type || !g_pUndoManager) return false;
  const std::filesystem::path path = kv::shell::StoreScannedPicture(*picture, *type);
  if (path.empty()) return false;
  picture.reset();
  // The item belongs to no album: the side's object is its only user.
  CKVObj* item = objects->CreateObjFromFile(type, false, false, path.string());
  auto* background = dynamic_cast<CBackgroundKVObj*>(item);
  if (!background || !background->LoadData()) {
    CKVObjMgr::ReleaseItem(item);
    return false;
  }
  auto object = std::make_unique<CDrawBackground>(std::unique_ptr<kv::BackgroundItem>(background));
  const bool placed = g_pUndoManager->Execute(std::make_unique<UndoRedo::CBkgImageCommand>(side, std::move(object)));
  view->Invalidate(TRUE);
  return placed;
}
