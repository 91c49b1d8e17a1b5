#pragma once
// The template manager list's commands on the template files themselves: regenerating and
// removing the preview pictures stored in the templates under the node shown, and adding a
// unit (a sheet of paper) to a category together with a page in each of its templates.
// Every template is written into the user's copy of its file, as a whole new archive that
// replaces the old file only once complete; installed files stay as shipped.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WindowDefs.h"

class CCmdUI;
class CKVCategory;
class CObject;
class CTplAlbum;
class CTplManagerListView;
class CXmlProject;
class CXmlTplFamily;

namespace kv {

// One template of the catalogue: the category it is walked for, its family and its path as
// the family lists it.
struct CatalogueTemplate {
  CKVCategory* category = nullptr;
  CXmlTplFamily* family = nullptr;
  std::string listed;
};

// The templates below a catalogue node, grouped into the steps a walk over the node shows
// progress by: a project type and a collection walk category by category, a category album
// by album, an album family by family, a family template by template. Families that cannot
// be read are left out (a family node that cannot be read has no steps); other nodes have none.
std::vector<std::vector<CatalogueTemplate>> TemplatesUnder(CObject* node);

enum class TemplatePreviewAction {
  Regenerate,        // load the template and save it again with a preview of every page
  RemoveFirstPage,  // take the first page's preview out of the template's archive
};
// Does the action to one template. `written` is the file that holds the template
// afterwards (the user's copy once anything was written). False when the template cannot
// be found, read or written.
bool ApplyTemplatePreviewAction(const CatalogueTemplate& entry, TemplatePreviewAction action, std::string& written);

// Adds a unit named `name` with the next free id to the category, writes the category's
// collection file and then gives every template of the category a new empty last page for
// the unit (two sides when the category is two-sided), saved without previews. Templates
// that do not load are left as they are. False, touching no template, when the collection
// file cannot be written. `step` is called after each template; `failed` gets the listed
// paths of templates that could not be read or written.
bool AddCategoryUnit(CKVCategory& category, const std::string& name, const std::function<void()>& step,
                     std::vector<std::string>& failed);

// Dropping templates onto another family: a new template of the family's category with a
// blank page per unit, whose pages 1, 2, ... take copies of the first pages of the
// templates in their order (page 0 stays blank; templates past the last page are left
// out), saved with previews as a new file in the user's data and added to the family. The
// new template's listed path; empty when it could not be written (nothing is added then).
std::string MakeTemplateFromFirstPages(const std::vector<CXmlProject*>& templates, CXmlTplFamily& target);
// Moving families of an album onto another album whose category has the same id and whose
// project type has the same id. False, moving nothing, for any other target. The category
// collections of both albums are written (once each); `saved` tells whether that worked.
bool MoveFamiliesToAlbum(CTplAlbum& from, const std::vector<CXmlTplFamily*>& families, CTplAlbum& target,
                         bool& saved);

// The list view's handling of the commands above: true when the command is one of them,
// with `handled` the answer for the command routing.
bool RouteTplListFileCommand(CTplManagerListView& view, UINT id, int code, CCmdUI* cmdUI, bool probe, BOOL& handled);

}  // namespace kv
