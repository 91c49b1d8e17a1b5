/*
 * Carries a category's change into its templates in two stages. ReadTemplates loads them into
 * m_templates, AdaptToSizes and SetTwoSided change only those projects in memory, and Save writes
 * them and empties the list, while Discard just empties it. m_failed collects the listed paths
 * from both reading and saving and is emptied by neither, so ReportFailures belongs at the end,
 * after Save or Discard.
 */
#include "authoring/TemplateRewrite.h"

#include "document/KVCategory.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "document/ProductServices.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"

namespace kv {

namespace {
enum : unsigned { kStrTemplatesNotRewritten = 65470 };

const StringEntry kRewriteTexts[] = {
    {kStrTemplatesNotRewritten, "Die folgenden Vorlagen konnten nicht aktualisiert werden:\n%s"},
};
const StringRegistrar kRewriteRegistrar(kRewriteTexts);
}  // namespace

TemplateRewrite::TemplateRewrite() = default;
TemplateRewrite::~TemplateRewrite() = default;

void TemplateRewrite::ReadTemplates(CKVCategory& category, bool needType) {
  for (const auto& entry : category.GetAlbumList()) {
    auto* album = dynamic_cast<CTplAlbum*>(entry.get());
    if (!album) continue;
    for (const auto& family : album->GetFamilies()) {
      if (!family || !family->Read(false)) continue;
      for (const std::string& listed : family->GetTemplateList()) {
        const std::string file = family->GetFullPath(listed);
        std::unique_ptr<CXmlProject> project = category.CreateEmptyProject();
        // A template that does not load costs only itself: its listed path is noted and the
        // family's next one is tried.
        if (file.empty() || !project || !project->Load(file, false, true)) {
          m_failed.push_back(listed);
          continue;
        }
        const auto* named = dynamic_cast<const CKVCategory*>(project->GetCategory());
        // Leaves this family only; its templates read before this one stay in the list.
        if (!named || (needType && !named->GetPrjType())) break;
        project->SetCategory(&category);
        m_templates.push_back({listed, file, std::move(project)});
      }
    }
  }
}

void TemplateRewrite::AdaptToSizes(const std::vector<CSize>& sizes) {
  // Sizes without a page are skipped and pages beyond the sizes stay as they are: with 2 sizes and
  // 3 pages, page 2 is untouched.
  for (const Template& t : m_templates)
    for (size_t i = 0; i < sizes.size(); ++i)
      if (CXmlPage* page = t.project->GetPage(int(i))) page->AdjustUserDataObjectsToSize(sizes[i]);
}

void TemplateRewrite::SetTwoSided(bool twoSided) {
  for (const Template& t : m_templates)
    for (const auto& page : t.project->GetPageList()) page->SetTwoSided(twoSided);
}

void TemplateRewrite::Save(bool withPreviews) {
  for (const Template& t : m_templates) {
    const std::filesystem::path target = WritableCopyOf(t.file);
    if (target.empty() || !t.project->SaveAs(target.string(), false, withPreviews)) m_failed.push_back(t.listed);
  }
  m_templates.clear();
}

void TemplateRewrite::Discard() { m_templates.clear(); }

void TemplateRewrite::ReportFailures() const {
  if (m_failed.empty()) return;
  std::string names;
  for (const std::string& name : m_failed) names += (names.empty() ? "" : "\n") + name;
  ShowMessage(Format(LoadString(kStrTemplatesNotRewritten).c_str(), names.c_str()), MB_OK | MB_ICONWARNING);
}

}  // namespace kv
