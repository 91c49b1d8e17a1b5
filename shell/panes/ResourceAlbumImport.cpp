/*
 * Reacts to the choice of an album while a project is edited: it shows the album in the pane and,
 * for a source album such as the hard disk, a scanner or a camera, fetches a picture or text and
 * puts it on the current side. OnResourceAlbumSelected picks the route, and the import functions
 * obtain a file and build an item from it. New objects then pass through InsertObject and
 * backgrounds through PlaceBackground, both of which use the undo manager. A shared suppress flag
 * can skip the scanner and camera routes for one selection.
 */
#include "shell/panes/ResourceAlbumImport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

#include "albums/AlbumKinds.h"
#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/OutlineItems.h"
#include "albums/ResType.h"
#include "document/BaseProject.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/Log.h"
#include "foundation/PictureInfo.h"
#include "foundation/ShellHelpers.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawText.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/PaintDC.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/CategWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/panes/KVObjWnd.h"
#include "shell/photo/TwainMgr.h"
#include "shell/photo/WiaAcquire.h"
#include "ui/BrowseFileDlg.h"
#include "ui/ShellFolders.h"
#include "ui/XMLProgressCtrl.h"
#include "undo/AppearanceCommands.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

namespace {

enum : unsigned {
  kImportPictureFilter = 73,
  kImportNoUsbDrive = 175,
  kImportClipartFilter = 353,
  kImportNotMonochrome = 356,
  kImportTextFilter = 371,
  kImportTileBackground = 31398,
};
const kv::StringEntry kImportStrings[] = {
    {kImportNoUsbDrive, "Es konnte kein USB-Laufwerk gefunden werden"},
    {kImportClipartFilter,
     "Bilddateien (*.bmp,*.gif,*.jpg,*.png,*.wmf)|*.bmp;*.gif;*.jpg;*.png;*.wmf;*.tif|Windows metafile "
     "(*.wmf)|*.wmf|PNG Dateien(*.png)|*.png|GIF Dateien(*.gif)|*.gif|BMP Dateien(*.bmp)|*.bmp|JPG "
     "Dateien(*.jpg)|*.jpg||"},
    {kImportNotMonochrome,
     "Achtung!  Sie versuchen eine BMP-Grafik zu öffnen, die nicht das korrekte Format hat. Als Ausmalbild können "
     "nur schwarz-weiße BMP-Dateien mit einer Farbtiefe von 1 Bit importiert werden."},
    {kImportTextFilter, "Text Dateien (*.txt)|*.txt||"},
    {kImportTileBackground, "Soll der Hintergrund gekachelt (aneinandergereiht) dargestellt werden?"},
};
// Registers the German texts during static initialization, ahead of the LoadString and ShowMessage
// calls that use these ids.
const kv::StringRegistrar kImportStringRegistrar(kImportStrings);

// Values compared with CResType::GetId(), so they must match the ids of the resource types.
enum : int { kImportPhoto = 0, kImportStencil = 1, kImportClipart = 3, kImportBackground = 6, kImportOutline = 8, kImportText = 12 };

// Replaces the system's mount table and media check in FirstRemovableVolume. An empty path or an
// empty function leaves the real source in use for that part.
struct MountTableOverride {
  std::string path;
  std::function<int(const std::string&)> mediaType;
};
MountTableOverride& MountOverride() {
  static MountTableOverride value;
  return value;
}

// Gives 0 to 19. The engine is seeded once per run, and callers add the result to a position so
// that objects imported one after another seldom cover each other exactly.
int RandomOffset() {
  static std::minstd_rand engine(std::random_device{}());
  return int(engine() % 20);
}

CMainWnd* ImportMain() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }

CEditTplProjGroupWnd* ImportGroup() { return CEditTplProjGroupWnd::GetCurrent(); }

// Null when there is no project-editing group, so callers must check the view.
CTemplatesView* ImportView() {
  CEditTplProjGroupWnd* group = ImportGroup();
  return group ? group->GetTemplatesView() : nullptr;
}

// The file browser; "" when cancelled. `folder` is where it starts.
std::string BrowseFor(const std::string& filter, const char* extension, const std::string& folder) {
  // A window still holding the mouse is told to end its drag or tracking before the modal dialog
  // opens. Otherwise it could keep the mouse input the dialog needs.
  if (CWnd* capture = CWnd::GetCapture()) capture->SendMessage(WM_CANCELMODE);
  ::ReleaseCapture();
  CBrowseFileDlg dialog(TRUE, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), ImportMain());
  if (!folder.empty()) dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return {};
  return dialog.GetPathName();
}

std::string FolderOf(const std::string& path) { return std::filesystem::u8path(path).parent_path().string(); }

// Inserts a new object on the current side as one undo step, redrawn.
bool InsertObject(std::unique_ptr<CDrawObj> object) {
  // When any of these conditions fails, the object is destroyed with its unique_ptr on return and
  // the side stays unchanged.
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  if (!sheet || !g_pUndoManager || !object || !CTemplatesView::HasRoomFor(*object)) return false;
  // Ownership moves into the command below, so the plain pointer is taken first. It is used for
  // the redraw once Execute has succeeded.
  CDrawObj* raw = object.get();
  if (!g_pUndoManager->Execute(std::make_unique<UndoRedo::CDrawObjCommand>(sheet, std::move(object)))) return false;
  if (CTemplatesView* view = ImportView()) view->InvalidateDrawObj(raw);
  return true;
}

// A photo item into the selected picture (unless `intoSelection` is false), or as a new
// picture object; false when its picture cannot be loaded. `order` counts the photos
// placed together before this one: each lands a step further right and down.
bool PlacePhoto(std::unique_ptr<CPictureKVObj> item, bool checkLoad = true, bool intoSelection = true, int order = 0) {
  CTemplatesView* view = ImportView();
  if (!view || !item) return false;
  // With a picture selected, the item replaces that picture's content. Size, position and `order`
  // play no part then, and no new object is made.
  if (intoSelection && view->IsSelectionKindOf(RUNTIME_CLASS(CDrawPicture)))
    return view->SetPictureKVObjToSelectedObject(std::move(item)), true;
  WriteLog("photo size = %d x %d\n", item->GetWidth(), item->GetHeight());
  CXmlPage* page = CTemplatesView::GetCurrentPage();
  // Without a current page the page size is 0 x 0, which also makes the computed photo size 0 x 0.
  const CSize size = kv::shell::ImportedPhotoSize(CSize(item->GetWidth(), item->GetHeight()),
                                                  page ? page->GetSize() : CSize(0, 0));
  const int step = order * kv::shell::kImportedPhotoStep;
  // For `order` 0 both coordinates lie between 100 and 119. Each further photo shifts that range
  // by kImportedPhotoStep, with separate random offsets for x and y.
  const CPoint at(100 + step + RandomOffset(), 100 + step + RandomOffset());
  auto picture = std::make_unique<CDrawPicture>(CRect(at, size), std::move(item));
  // ReloadImage runs in either case; `checkLoad` decides whether its failure drops the new object
  // together with its item.
  if (!picture->ReloadImage(false) && checkLoad) return false;
  WriteLog("new photo object is initialized\n");
  return InsertObject(std::move(picture));
}

// A background item from a file onto the current side, tiled as the user answers.
bool PlaceBackground(const std::string& path, bool askTiling) {
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  if (!sheet || !g_pUndoManager) return false;
  auto item = std::make_unique<CBackgroundKVObj>(path);
  item->SetPersistent(false);
  // Loads here if the constructor has not already done so. A file that cannot be loaded ends the
  // call before the undo manager is involved.
  if (!item->IsDataLoaded() && !item->LoadData()) return false;
  // The item's ownership passes to the new background in the command. This pointer is kept so the
  // tiling can still be set after the question.
  CBackgroundKVObj* raw = item.get();
  raw->SetTiled(false);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CBkgImageCommand>(
      sheet, std::make_unique<CDrawBackground>(std::unique_ptr<kv::BackgroundItem>(item.release()))));
  CTemplatesView* view = ImportView();
  // Redrawn before the question, so the user sees the untiled background while deciding.
  if (view) view->Invalidate(TRUE);
  if (!askTiling) return true;
  // The answer changes the item directly and not through a command, so tiling adds no undo step of
  // its own.
  raw->SetTiled(kv::ShowMessage(kImportTileBackground, kv::MB_YESNO | kv::MB_ICONQUESTION) == IDYES);
  if (view) view->Invalidate(TRUE);
  return true;
}

// The bit depth a BMP file's header names; 0 for no BMP.
int BmpBitCount(const std::string& path) {
  kv::RegularFileStream file(std::filesystem::u8path(path));
  // Thirty bytes reach just past the bit count, which a BMP with the usual info header keeps at
  // offsets 28 and 29, low byte first. The bytes 24 and 0 give 24. A file shorter than this counts
  // as no BMP.
  unsigned char header[30] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'B' || header[1] != 'M') return 0;
  return header[28] | (header[29] << 8);
}

// The hard-disk album of a type: a file of the type from the user's folder onto the side.
// False when the handling stops early (the file could not be loaded).
bool ImportFromDisk(CResType& type, CKVAlbum& album) {
  // Another kind of album gives null here. The browser then gets no start folder and the chosen
  // one is not remembered.
  auto* hdd = dynamic_cast<CVirtualHDDAlbum*>(&album);
  const std::string folder = hdd ? hdd->GetFolder() : std::string();
  auto remember = [hdd](const std::string& path) {
    if (hdd) hdd->SetFolder(FolderOf(path));
  };
  CTemplatesView* view = ImportView();
  switch (type.GetId()) {
    case kImportPhoto: {
      WriteLog("album selected is virtual HDD\n");
      WriteLog("open browse file dialog\n");
      const std::string path = BrowseFor(kv::LoadString(kImportPictureFilter), nullptr, folder);
      if (path.empty()) return true;
      WriteLog("image selected = %s\n", path.c_str());
      remember(path);
      auto item = std::make_unique<CPictureKVObj>(path);
      item->SetPersistent(false);
      return PlacePhoto(std::move(item), true);
    }
    case kImportClipart: {
      const std::string path = BrowseFor(kv::LoadString(kImportClipartFilter), "wmf", folder);
      if (path.empty()) return true;
      remember(path);
      auto item = std::make_unique<CClipartKVObj>(path);
      item->SetPersistent(false);
      if (!item->IsDataLoaded()) return true;
      // Looks at the first selected object. If it is a clipart, it takes the new item and no
      // object is added.
      if (view && dynamic_cast<CDrawClipart*>(view->GetFirstSelected())) {
        view->SetClipartToSelectedObject(std::move(item));
        return true;
      }
      // The four offsets are drawn separately, so each side varies around 200: from 300 + 0 - (100
      // + 19) = 181 up to 300 + 19 - (100 + 0) = 219. The picture's own proportions do not enter.
      const CRect rect(100 + RandomOffset(), 100 + RandomOffset(), 300 + RandomOffset(), 300 + RandomOffset());
      InsertObject(std::make_unique<CDrawClipart>(rect, std::move(item)));
      return true;
    }
    case kImportBackground: {
      const std::string path = BrowseFor(kv::LoadString(kImportPictureFilter), nullptr, folder);
      if (path.empty()) return true;
      remember(path);
      return PlaceBackground(path, true);
    }
    case kImportText: {
      const std::string path = BrowseFor(kv::LoadString(kImportTextFilter), nullptr, folder);
      if (path.empty()) return true;
      std::string text;
      if (!view || !kv::shell::ReadTextFileLines(path, text)) return true;
      // The object starts with an empty rectangle because its size depends on the text measured in
      // its final font. The rectangle is set further down.
      auto object = std::make_unique<CDrawText>(CRect(0, 0, 0, 0), text);
      LOGFONT font = *object->GetLogFont();
      font.lfHeight = 36;
      object->SetLogFont(&font);
      CFont measureFont;
      // Measuring uses the same LOGFONT the object has just been given, so the extent belongs to
      // the font height of 36 and not to the context's default font.
      if (!measureFont.CreateFontIndirect(&font)) return true;
      CClientDC dc(view);
      CFont* old = dc.SelectObject(&measureFont);
      CRect extent(0, 0, 0, 0);
      // DT_CALCRECT fills in the extent without drawing anything.
      dc.DrawText(text, &extent, DT_CALCRECT);
      // The font must be out of the context before it is destroyed, because GDI does not delete a
      // selected object properly.
      dc.SelectObject(old);
      CRect client;
      view->GetClientRect(&client);
      // The middle of the visible area is converted from client to document coordinates and then
      // made relative to the page origin, the system the object's rectangle uses.
      CPoint centre = client.CenterPoint();
      view->ClientToDocPoint(centre);
      centre -= view->GetPageOrigin();
      // With the centre at (500, 400) and an extent of 200 x 60, the rectangle is (400, 370, 600,
      // 430). The margin of 10 on each side then makes it (390, 360, 610, 440).
      CRect rect(centre.x - extent.Width() / 2, centre.y - extent.Height() / 2, 0, 0);
      rect.right = rect.left + extent.Width();
      rect.bottom = rect.top + extent.Height();
      rect.InflateRect(10, 10);
      object->SetRect(rect);
      InsertObject(std::move(object));
      return true;
    }
    case kImportOutline: {
      const std::string path = BrowseFor("Windows bitmap (*.bmp)|*.bmp||", "bmp", folder);
      if (path.empty()) return true;
      remember(path);
      const int bits = BmpBitCount(path);
      if (bits != 1) {
        // A depth other than 1 gets the explanation, while 0, meaning no readable BMP header, ends
        // the import without a message.
        if (bits != 0) kv::ShowMessage(kImportNotMonochrome, kv::MB_OK | kv::MB_ICONWARNING);
        return false;
      }
      auto item = std::make_unique<COutlineKVObj>(path);
      item->SetPersistent(false);
      // The picture belongs to the item and is used here for its size. Its pixel dimensions become
      // the object's size unscaled, unlike photos, which are fitted to the page.
      CPictureInfo* image = item->GetImage();
      if (!image) return false;
      const CPoint at(100 + RandomOffset(), 100 + RandomOffset());
      // The size is read through `image` before make_unique runs its body, and std::move alone
      // transfers nothing, so the item still owns the picture at that moment.
      auto outline = std::make_unique<CDrawOutline>(CRect(at, CSize(image->GetWidth(), image->GetHeight())),
                                                    std::move(item));
      outline->PrepareContent();
      // Every other kind of object goes onto the side as an undo step, and so does this.
      InsertObject(std::move(outline));
      return true;
    }
    default: return true;
  }
}

// The scanner or the camera through the scanner interface: one picture, kept as a file
// of the type's picture folder.
void ImportFromScanner(CResType& type) {
  std::unique_ptr<CPictureInfo> picture = kv::shell::ScanForCommand();
  if (!picture) return;
  // The file is written while `picture` is still held here. Further down the photo item receives
  // both the file's path and the picture itself.
  const std::filesystem::path path = kv::shell::StoreScannedPicture(*picture, type);
  if (path.empty()) return;
  if (type.GetId() == kImportPhoto) {
    auto item = std::make_unique<CPictureKVObj>();
    item->SetPersistent(false);
    item->SetUrl(path.string());
    item->SetImage(std::move(picture));
    CTemplatesView* view = ImportView();
    CXmlPage* page = CTemplatesView::GetCurrentPage();
    // The stored file remains in the picture folder even when there is no view or page to place it
    // on.
    if (!view || !page) return;
    // Always a new object, whatever is selected.
    const CSize size = kv::shell::ImportedPhotoSize(CSize(item->GetWidth(), item->GetHeight()), page->GetSize());
    const CPoint at(100 + RandomOffset(), 100 + RandomOffset());
    auto object = std::make_unique<CDrawPicture>(CRect(at, size), std::move(item));
    object->ReloadImage(false);
    InsertObject(std::move(object));
  } else {
    // A scanned background stays untiled without asking, whereas one from a disk or camera brings
    // up the tiling question.
    PlaceBackground(path.string(), false);
  }
}

// A camera that shows up as a removable volume: a picture file from it.
void ImportFromRemovableVolume(CResType& type) {
  // The volume found is just the browser's starting folder; the user still picks the file.
  const std::string volume = kv::shell::FirstRemovableVolume();
  if (volume.empty()) {
    kv::ShowMessage(kImportNoUsbDrive, kv::MB_OK);
    return;
  }
  const std::string path = BrowseFor(kv::LoadString(kImportPictureFilter), nullptr, volume);
  if (path.empty()) return;
  if (type.GetId() == kImportPhoto) {
    auto item = std::make_unique<CPictureKVObj>(path);
    item->SetPersistent(false);
    PlacePhoto(std::move(item), true);
  } else {
    PlaceBackground(path, true);
  }
}

// A camera through the camera library: the chosen pictures (photos several, a background
// one), each kept as a file of the type's picture folder with its own file type, then
// placed like a picture from the disk. A selected picture takes the first photo; the
// others become pictures of their own.
void ImportFromCamera(CResType& type) {
  enum : unsigned { kCameraReadFailed = 186, kCameraSaveFailed = 61523 };
  CMainWnd* main = ImportMain();
  WiaWrap::WiaFormat format = WiaWrap::WiaFormat::kNone;
  long count = 0;
  std::vector<std::string> streams;
  // Zero leaves the choice of several pictures open for photos. Other types ask for one, since a
  // side takes a single background.
  const long flags = type.GetId() == kImportPhoto ? 0 : WiaWrap::kSinglePicture;
  const WiaWrap::HRESULT hr = WiaWrap::WiaGetImage(main, 0, flags, 0,
                                                   g_pWIAMgr ? g_pWIAMgr->GetDevMgr() : nullptr, nullptr, nullptr,
                                                   nullptr, &format, &count, &streams);
  if (WiaWrap::Failed(hr)) {
    kv::ShowMessage(kCameraReadFailed, kv::MB_OK | kv::MB_ICONERROR);
    return;
  }
  // Counts photos actually placed, not streams. If the first of three fails to load, the second
  // still counts as first and may go into the selected picture, and the third gets order 1.
  int placed = 0;
  for (const std::string& stream : streams) {
    if (stream.empty()) continue;
    // The format recognised from the data itself wins over the one reported for the whole
    // transfer, so each file gets an extension that fits its content.
    const WiaWrap::WiaFormat own = WiaWrap::FormatOfStream(stream);
    const std::filesystem::path path =
        type.GetNewImagePath(WiaWrap::FormatExtension(own != WiaWrap::WiaFormat::kNone ? own : format));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Flushing makes a late write error, such as a full disk, show up here. A failure ends the
    // whole import; pictures placed before it stay on the side.
    if (path.empty() || !out.write(stream.data(), std::streamsize(stream.size())) || !out.flush()) {
      kv::ShowMessage(kCameraSaveFailed, kv::MB_OK | kv::MB_ICONWARNING);
      return;
    }
    // The file is closed before an item is built from its path, so that reading starts from a
    // finished file.
    out.close();
    if (type.GetId() == kImportPhoto) {
      auto item = std::make_unique<CPictureKVObj>(path.string());
      item->SetPersistent(false);
      // The first may go into the selected picture; the others land side by side in steps.
      if (PlacePhoto(std::move(item), true, placed == 0, placed)) ++placed;
    } else {
      PlaceBackground(path.string(), true);
    }
  }
}

// After a source album acted, the album list goes back to an ordinary album.
void ArmSourceAlbumTimer() {
  // Does nothing when the main window or its category window does not exist.
  CMainWnd* main = ImportMain();
  if (CCategWnd* categ = main ? CCategWnd::OfGroup(*main, CMainWnd::kGroupEditProject) : nullptr)
    categ->ArmSourceAlbumTimer();
}

}  // namespace

namespace kv::shell {

// An order of 0 allows the photo to go into a selected picture. Any other order makes a new
// object, so photos placed together do not overwrite one another.
bool PlaceImportedPhoto(std::unique_ptr<CPictureKVObj> item, int order) {
  return PlacePhoto(std::move(item), true, order == 0, order);
}

// Returned by reference so callers can set it before a selection. OnResourceAlbumSelected clears
// it again, so it holds for one selection at most.
bool& SuppressSourceAlbum() {
  static bool suppress = false;
  return suppress;
}

// Fits the picture into half the page's width and height and keeps its proportions. A 4000 x 2000
// picture on a 2000 x 3000 page has the scales 0.25 and 0.75; the smaller gives 1000 x 500. Small
// pictures are enlarged: 100 x 100 becomes 1000 x 1000 there. An empty picture gives 0 x 0, which
// also avoids dividing by zero.
CSize ImportedPhotoSize(const CSize& picture, const CSize& page) {
  if (picture.cx <= 0 || picture.cy <= 0) return CSize(0, 0);
  const double scale =
      std::min(double(page.cx) / double(picture.cx) / 2.0, double(page.cy) / double(picture.cy) / 2.0);
  return CSize(int(picture.cx * scale), int(picture.cy * scale));
}

// Reads the whole file and returns UTF-8 text in which each line ends in CR LF, the last one
// included: "a\nb" becomes "a\r\nb\r\n". An empty file succeeds with empty text. If the file
// cannot be opened, `text` keeps its old content.
bool ReadTextFileLines(const std::string& path, std::string& text) {
  kv::RegularFileStream file(std::filesystem::u8path(path));
  if (!file) return false;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Bytes that are not valid UTF-8 are taken as Windows-1252. Plain ASCII is valid UTF-8 and
  // passes unchanged.
  if (!kv::IsValidUtf8(bytes)) bytes = kv::Cp1252ToUtf8(bytes);
  text.clear();
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    // getline removes the LF but leaves the CR of a Windows line end, which would otherwise be
    // doubled by the ending added below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += line;
    text += "\r\n";
  }
  return true;
}

// Goes through the mounted volumes in the order MountedVolumes gives them and returns the first
// whose media type is removable, or "" when there is none.
std::string FirstRemovableVolume() {
  const MountTableOverride& override = MountOverride();
  const std::string table = override.path.empty() ? "/proc/self/mountinfo" : override.path;
  std::ifstream file(table);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const std::string& volume : MountedVolumes(text)) {
    const int kind = override.mediaType ? override.mediaType(volume) : GetDriveMediaType(volume);
    if (kind == kMediaRemovable) return volume;
  }
  return {};
}

// Calling it with an empty path and an empty function brings back the system's table and media
// check.
void SetMountTableForTesting(const std::string& path, std::function<int(const std::string&)> mediaType) {
  MountOverride() = {path, std::move(mediaType)};
}

void OnResourceAlbumSelected(CKVAlbum* album) {
  WriteLog("Res album selected changed \n");
  // A reference to the shared flag, so the assignments below clear it for later selections too.
  bool& suppress = SuppressSourceAlbum();
  CMainWnd* main = ImportMain();
  CEditTplProjGroupWnd* group = ImportGroup();
  CResType* type = group ? group->GetCurrentResType() : nullptr;
  if (GetCurrentAppMode() != APPMODE_EDIT_PROJECT || !album || !type || !main) {
    // Cleared here as well, so a flag set for a selection that led nowhere cannot skip the import
    // of a later one.
    suppress = false;
    return;
  }
  const int id = type->GetId();
  if (id == kImportPhoto) WriteLog("resource type = photo\n");
  if (CKVObjFrameWnd* pane = CKVObjFrameWnd::GetEditingPane()) {
    CCategWnd* categ = CCategWnd::OfGroup(*main, CMainWnd::kGroupEditProject);
    const bool special = type->IsSpecialAlbum(album);
    // Progress is shown for ordinary albums whose items fill the grid. Special albums, texts and
    // type 9 go without it.
    CXMLProgressCtrl* progress = categ && !special && id != 9 && id != kImportText ? categ->GetProgressCtrl() : nullptr;
    HCURSOR previous = SetCursor(LoadCursor(IDC_WAIT));
    // The album is shown before any import begins, and the wait cursor is restored first, so it
    // does not remain while a file browser or scanner dialog is open.
    pane->ShowAlbum(album, progress);
    SetCursor(previous);
  }
  const bool photoOrBackground = id == kImportPhoto || id == kImportBackground;
  // `album` is known to be non-null by now, so a special album the type does not have cannot match
  // by both being null.
  const bool fromDisk = album == type->GetSpecialAlbum(CResType::kHdd) &&
                        (photoOrBackground || id == kImportClipart || id == kImportStencil || id == kImportText || id == kImportOutline);
  const bool fromScanner = photoOrBackground && (album == type->GetSpecialAlbum(CResType::kScanner) ||
                                                 album == type->GetSpecialAlbum(CResType::kTwain));
  const bool fromCamera = photoOrBackground && album == type->GetSpecialAlbum(CResType::kUsb);
  const bool fromWia = photoOrBackground && album == type->GetSpecialAlbum(CResType::kWia);
  // The disk route does not look at the suppress flag; the scanner and both camera routes run only
  // while it is clear.
  if (fromDisk)
    ImportFromDisk(*type, *album);
  else if (fromScanner && !suppress)
    ImportFromScanner(*type);
  else if (fromCamera && !suppress)
    ImportFromRemovableVolume(*type);
  else if (fromWia && !suppress)
    ImportFromCamera(*type);
  // Every way out leaves the flag clear, and a source album does not stay chosen, also
  // when its handling stopped early or was skipped.
  suppress = false;
  if (fromDisk || fromScanner || fromCamera || fromWia) ArmSourceAlbumTimer();
}

}  // namespace kv::shell
