/*
 * Shows a tooltip with text and a rendered picture for the thumbnail under the mouse. The view
 * passes its mouse messages to Filter, which registers the current item as the view's tool when it
 * has changed and then forwards the message to the tooltip context. The text is built anew for
 * each registration, while pictures are kept by item id until Clear. The context fetches them
 * through a callback to FindPicture.
 */
#include "templates/selection/PreviewTip.h"

#include <algorithm>

#include "albums/Occasion.h"
#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/PreviewObj.h"
#include "ui/ToolTipContext.h"

namespace {
constexpr unsigned IDS_FAMILY_DETAILS = 332;
constexpr unsigned IDS_PROJECT_DETAILS = 333;
constexpr unsigned IDS_AUTHOR = 692;
constexpr unsigned IDS_COMMENTS = 718;
constexpr unsigned IDS_KEYWORDS = 719;
constexpr int kTipPictureBoxPx = 400;
constexpr int kTipStyle = 6;

// The placeholders must match the arguments of the Format calls in number, order and type: four
// strings and an int for a family, four strings for a project. The formats are loaded at run time,
// so the compiler cannot check them.
const kv::StringEntry kPreviewTipTexts[] = {
    {IDS_FAMILY_DETAILS, "Name: %s\nPfad: %s\nMitglieder Verzeichnis: %s\nMaster Template: %s\nMitglieder %d"},
    {IDS_PROJECT_DETAILS, "Pfad: %s\nAutor: %s\nBeschreibung: %s\nSuchwörter: %s"},
    {IDS_AUTHOR, "Autor: %s"},
    {IDS_COMMENTS, "Beschreibung: %s"},
    {IDS_KEYWORDS, "Suchwörter: %s"},
};
const kv::StringRegistrar kPreviewTipRegistrar(kPreviewTipTexts);

// The author, description and keyword lines that are not empty.
std::string PropertyLines(const CXmlProject* project) {
  // Callers pass the result of a load that may have failed, hence the test for null.
  if (!project) return {};
  std::string text;
  const std::pair<unsigned, std::string> lines[] = {{IDS_AUTHOR, project->GetAuthor()},
                                                    {IDS_COMMENTS, project->GetComments()},
                                                    {IDS_KEYWORDS, project->GetKeywords()}};
  for (const auto& [id, value] : lines)
    if (!value.empty()) text += kv::Format(kv::LoadString(id).c_str(), value.c_str()) + "\n";
  return text;
}

// Relative paths are stored without an extension, so it is added for display: "a/b" with "xyz"
// becomes "a/b.xyz". An absolute path is shown unchanged.
std::string WithExtension(const std::string& path, bool relative, const std::string& extension) {
  return relative ? path + "." + extension : path;
}

std::string FamilyDetails(const std::string& name, const std::string& path, const std::string& folder,
                          const std::string& master, int count) {
  return kv::Format(kv::LoadString(IDS_FAMILY_DETAILS).c_str(), name.c_str(), path.c_str(), folder.c_str(),
                    master.c_str(), count);
}

const CUser* CurrentUser() {
  CUserMgr* users = CUserMgr::GetInstance();
  return users ? users->GetCurrentUser() : nullptr;
}

// The category's sheet fitted into the tip's box.
CSize FittedSize(const CKVCategory* category) {
  const CSize sheet = category ? category->GetSize() : CSize();
  if (sheet.cx <= 0 || sheet.cy <= 0) return CSize();
  // The smaller factor makes the sheet fit in both directions, and small sheets are enlarged: 800
  // x 600 becomes 400 x 300, 200 x 100 becomes 400 x 200. A missing category or an empty sheet
  // gives an empty size.
  const double scale = std::min(double(kTipPictureBoxPx) / sheet.cx, double(kTipPictureBoxPx) / sheet.cy);
  return CSize(int(sheet.cx * scale), int(sheet.cy * scale));
}
}  // namespace

CPreviewTip::CPreviewTip(const CSelectionHost::PreviewTipSettings& settings)
    : context_(std::make_unique<CXTPToolTipContext>()), enabled_(settings.show) {
  context_->SetDelayTime(settings.initialDelayMs, settings.autoPopMs);
  // The callback holds `this`, so the tip must stay at its address as long as context_ exists.
  context_->ShowImage(true, [this](UINT_PTR id) { return FindPicture(id); });
  context_->SetMargin(CRect(10, 10, 10, 10));
}

CPreviewTip::~CPreviewTip() = default;

// The constructor does not call this; the look applies once the owner has done so.
void CPreviewTip::Style() {
  context_->SetStyle(kTipStyle);
  context_->SetTipBkColor(RGB(60, 84, 104));
  context_->SetTipTextColor(RGB(255, 255, 255));
}

const CTransPicture* CPreviewTip::FindPicture(UINT_PTR id) const {
  auto it = pictures_.find(id);
  return it == pictures_.end() ? nullptr : it->second.get();
}

void CPreviewTip::Filter(CWnd* view, CPreviewObj* item, const CRect& itemClientRect, UINT message, WPARAM wParam,
                         LPARAM lParam) {
  if (!enabled_) return;
  // Id 0 stands for no item, so an item with that id gets no tool.
  const UINT_PTR id = item ? UINT_PTR(item->GetId()) : 0;
  const CXTPToolTipToolItem* current = context_->HitTest(view, itemClientRect.CenterPoint());
  // The centre of the item finds the tool registered there. It is replaced when the id differs or
  // when the rectangle does, as after scrolling. Otherwise the existing tool stays, which spares
  // describing the object, possibly with loading a project, on every mouse move.
  if (!item || !current || current->id != id || current->rect != itemClientRect) {
    context_->RemoveTools(view);
    if (item && id != 0) {
      const std::string text = DescribeObject(item->GetObject());
      // Rendering is costly, so a picture is made once for each id. An id must therefore mean the
      // same object until Clear is called. A failed rendering is not remembered and is tried again
      // at the next registration.
      if (!pictures_.count(id))
        if (auto picture = RenderPicture(item->GetObject())) pictures_[id] = std::move(picture);
      context_->AddTool(view, id, itemClientRect, text.empty() ? " " : text, text.empty() ? " " : text, "test\ntest");
    }
  }
  // Forwarded last, so that the context already handles this message with the new tool.
  context_->FilterToolTipMessage(view, message, wParam, lParam);
}

void CPreviewTip::Hide() { context_->ShowToolNow(nullptr); }

void CPreviewTip::Clear() {
  // The tip goes first because FindPicture hands out bare pointers into pictures_, and a visible
  // tip could still be using one.
  Hide();
  pictures_.clear();
}

// Authors of templates see paths, folders and counts; other users see the author, description and
// keywords of the project or master template. An object of another class gives an empty text.
std::string CPreviewTip::DescribeObject(CObject* object) {
  const bool authoring = kv::GetProductServices().IsAuthoringMode();
  if (auto* family = dynamic_cast<CXmlTplFamily*>(object)) {
    if (!authoring) return PropertyLines(family->LoadMasterProject().get());
    const CPrjType* type = family->GetPrjType();
    // The extension comes from the project type, so without a type the path is shown as it is
    // stored.
    const bool relative = !family->IsPathAbsolute() && type;
    return FamilyDetails(
        family->GetName(), WithExtension(family->GetPath(), relative, type ? type->GetFamilyExtension() : ""),
        family->GetFolder(), WithExtension(family->GetMasterPath(), relative, type ? type->GetTemplateExtension() : ""),
        family->GetLoadedCount());
  }
  if (auto* entry = dynamic_cast<COccTplFamily*>(object)) {
    if (!authoring) return PropertyLines(entry->LoadMasterProject().get());
    // The entry's family may not be found; the folder is then empty and the paths stay without
    // extensions.
    const CXmlTplFamily* named = entry->FindFamily();
    const CPrjType* type = named ? named->GetPrjType() : nullptr;
    return FamilyDetails("", WithExtension(entry->GetPath(), type, type ? type->GetFamilyExtension() : ""),
                         named ? named->GetFolder() : std::string(),
                         WithExtension(entry->GetMasterPath(), type, type ? type->GetTemplateExtension() : ""),
                         entry->GetCustomTemplateCount());
  }
  if (auto* project = dynamic_cast<CXmlProject*>(object)) {
    if (!authoring) return PropertyLines(project);
    const auto* category = dynamic_cast<const CKVCategory*>(project->GetCategory());
    const CPrjType* type = category ? category->GetPrjType() : nullptr;
    const std::string path = project->GetOriginalPathName() + (type ? "." + type->GetTemplateExtension() : "");
    return kv::Format(kv::LoadString(IDS_PROJECT_DETAILS).c_str(), path.c_str(), project->GetAuthor().c_str(),
                      project->GetComments().c_str(), project->GetKeywords().c_str());
  }
  return {};
}

// Renders the picture at indices 0, 0, fitted into the tip's box. Null means that no picture is
// cached for the item.
std::unique_ptr<CTransPicture> CPreviewTip::RenderPicture(CObject* object) {
  std::unique_ptr<CPictureInfo> image;
  if (auto* family = dynamic_cast<CXmlTplFamily*>(object)) {
    image = family->CreatePreviewEx(0, 0, FittedSize(family->GetCategory()), CurrentUser());
  } else if (auto* entry = dynamic_cast<COccTplFamily*>(object)) {
    const CXmlTplFamily* named = entry->FindFamily();
    image = entry->CreatePreviewEx(0, 0, FittedSize(named ? named->GetCategory() : nullptr), CurrentUser());
  } else if (auto* project = dynamic_cast<CXmlProject*>(object)) {
    const CSize size = FittedSize(dynamic_cast<const CKVCategory*>(project->GetCategory()));
    image = kv::templates::RenderProjectSide(*project, 0, 0, size, RGB(255, 255, 255), false);
  }
  if (!image || !image->IsValid()) return nullptr;
  auto picture = std::make_unique<CTransPicture>();
  // A bitmap height can be negative for rows stored from the top, so the mask takes its absolute
  // value. The size must be read before the image is moved into the picture, which leaves `image`
  // null.
  const CSize size(image->GetWidth(), std::abs(image->GetHeight()));
  picture->m_pMask = CPictureInfo::CreateFilled(size, RGB(255, 255, 255), 1);
  picture->m_pImage = std::move(image);
  return picture->IsValid() ? std::move(picture) : nullptr;
}
