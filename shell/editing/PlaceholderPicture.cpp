/*
 * Lets the user choose a picture file for a placeholder picture and puts it into the view's
 * selected object. The mouse capture is released before the modal dialog opens.
 */
#include "shell/editing/PlaceholderPicture.h"

#include <memory>

#include "albums/ImageItems.h"
#include "document/ProductServices.h"
#include "pageobjects/DrawPicture.h"
#include "platform/StringTable.h"
#include "shell/editing/TemplatesView.h"
#include "ui/BrowseFileDlg.h"

namespace {

enum : unsigned { kPlaceholderPictureFilter = 73 };
// Pairs of label and pattern separated by bars; the double bar ends the list.
const kv::StringEntry kPlaceholderStrings[] = {
    {kPlaceholderPictureFilter,
     "Bilddateien (*.bmp,*.gif,*.jpg,*.png,*.tif)|*.bmp;*.gif;*.jpg;*.png;*.tif| BMP Dateien (*.bmp)|*.bmp|GIF Dateien "
     "(*.gif)|*.gif|JPEG Dateien (*.jpg)|*.jpg|PNG Dateien (*.png)|*.png|TIF Dateien (*.tif)|*.tif||"},
};
const kv::StringRegistrar kPlaceholderStringRegistrar(kPlaceholderStrings);

}  // namespace

namespace kv::shell {

// False means the object is not a case for this function; true means it was handled, even if the
// dialog was cancelled.
bool OpenPlaceholderPicture(CTemplatesView* view, CDrawObj* object) {
  if (!view || !object || kv::GetProductServices().IsAuthoringMode() || !object->IsPlaceholder() ||
      !dynamic_cast<CDrawPicture*>(object))
    return false;
  // The double click's button went down on the view: the dialog gets the mouse.
  if (CWnd::GetCapture() == view) ::ReleaseCapture();
  const std::string filter = kv::LoadString(kPlaceholderPictureFilter);
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), view);
  if (dialog.DoModal() != IDOK) return true;
  auto item = std::make_unique<CPictureKVObj>(dialog.GetPathName());
  item->SetPersistent(false);
  // The picture goes to the selection, not to object, so the selection is checked again after the
  // dialog.
  if (dynamic_cast<CDrawPicture*>(view->GetFirstSelected())) view->SetPictureKVObjToSelectedObject(std::move(item));
  return true;
}

}  // namespace kv::shell
