#pragma once
// The template manager's frame over the shipped catalogue, with the user's data in a
// temporary folder, for the tests of the manager: the frame in a window of its own and
// ways to reach nodes, rows and templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "albums/KVObjMgr.h"
#include "authoring/TplManagerDocument.h"
#include "authoring/TplManagerViews.h"
#include "authoring/TplManagerWnd.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "platform/Settings.h"
#include "platform/ui/UiTest.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

// A manager's frame on the document, shown in a window of its own (`width` wide); null
// when a window cannot be made.
template <class Frame>
Frame* OpenManagerFrame(CWnd& parent, CDocument& document, int width, const char* caption = "Vorlagen") {
  if (!parent.CreateEx(0, nullptr, caption, WS_POPUP | WS_VISIBLE, CRect(0, 0, width + 20, 640), nullptr, 0))
    return nullptr;
  auto* frame = new Frame;
  CCreateContext context;
  context.m_pCurrentDoc = &document;
  context.m_pCurrentFrame = frame;
  if (!frame->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 620), &parent, WS_EX_CONTROLPARENT, &context))
    return nullptr;
  frame->ActivateFrame(SW_SHOW);
  return frame;
}

class TplManagerFixture : public ::testing::Test {
 protected:
  TplManagerFixture() { kv::EnsureUiApplication(); }
  void SetUp() override {
    if (!std::filesystem::exists(kv::test::BinDir() / "DefaultSettings.ini")) GTEST_SKIP() << "data not staged";
    folders_ = std::make_unique<kv::test::DataFolders>(kv::test::BinDir());
    // Previews are written as JPEG files through the picture plug-ins.
    host_.LoadPlugins(kv::test::BinDir());
    kv::templates::InstallTemplateCatalogue();
    manager_ = std::make_unique<CKVObjMgr>(&settings_, kv::test::BinDir() / "DefaultSettings.ini");
    ASSERT_TRUE(manager_->LoadPrjTypes());
  }
  void TearDown() override {
    if (parent_.GetSafeHwnd()) parent_.DestroyWindow();
    manager_.reset();
    kv::templates::UninstallTemplateCatalogue();
    folders_.reset();
  }
  void MakeFrame(int width = 900) {
    frame_ = OpenManagerFrame<CTplManagerWnd>(parent_, document_, width);
    ASSERT_NE(frame_, nullptr);
    tree_ = frame_->GetTreeView();
    list_ = frame_->GetListView();
    ASSERT_TRUE(tree_ && list_ && frame_->GetDetailsView());
  }
  CTreeCtrl& Tree() { return tree_->GetTreeCtrl(); }
  CListCtrl& List() { return list_->GetListCtrl(); }
  std::vector<std::string> Children(HTREEITEM node) {
    std::vector<std::string> texts;
    for (HTREEITEM child = Tree().GetChildItem(node); child; child = Tree().GetNextSiblingItem(child))
      texts.push_back(Tree().GetItemText(child));
    return texts;
  }
  HTREEITEM ChildNamed(HTREEITEM node, const std::string& text) {
    tree_->ExpandNode(node);
    for (HTREEITEM child = Tree().GetChildItem(node); child; child = Tree().GetNextSiblingItem(child))
      if (Tree().GetItemText(child) == text) return child;
    return nullptr;
  }
  CKVCategory* Category(const std::string& name) {
    for (CPrjType* type : manager_->GetPrjTypeList())
      if (CKVCategory* category = type->FindCategoryByName(name)) return category;
    return nullptr;
  }
  // The node of a category, found below its type's blank-paper collection.
  HTREEITEM CategoryNode(const std::string& name) {
    CKVCategory* category = Category(name);
    if (!category) return nullptr;
    HTREEITEM type = ChildNamed(Tree().GetRootItem(), category->GetPrjType()->GetName());
    return type ? ChildNamed(ChildNamed(type, "Blanko"), name) : nullptr;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < List().GetItemCount(); ++i) rows.push_back(List().GetItemText(i, 0));
    return rows;
  }
  int RowImage(int row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    List().GetItem(&item);
    return item.iImage;
  }
  // Saves the user's copy of a template with its page previews.
  void SavePreviews(CKVCategory* category, const std::string& listed) {
    const std::string full = manager_->GetTemplateFilePath(listed, category->GetPrjType(), false);
    std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
    ASSERT_TRUE(project->Load(full, true, true)) << full;
    ASSERT_TRUE(project->SaveAs(kv::WritableCopyOf(full).string(), false, true));
  }
  std::string Status() { return frame_->GetStatusBar().GetStatusText(); }
  // The list shows the node (null: the project types).
  void Show(CObject* node) { frame_->SendMessage(WM_TM_FILL_LIST, 0, LPARAM(node)); }
  static CTplAlbum* FirstAlbum(CKVCategory* category) {
    return dynamic_cast<CTplAlbum*>(category->GetAlbumList().front().get());
  }
  // The file a listed template is read from (the user's copy first).
  std::string FileOf(CKVCategory* category, const std::string& listed) {
    return manager_->GetTemplateFilePath(listed, category->GetPrjType(), false);
  }

  std::unique_ptr<kv::test::DataFolders> folders_;
  CExtMgr host_;
  kv::test::TempDir dir_;
  kv::SettingsStore settings_{dir_ / "settings"};
  std::unique_ptr<CKVObjMgr> manager_;
  CWnd parent_;
  CTplManagerDocument document_;
  CTplManagerWnd* frame_ = nullptr;
  CTplManagerTreeView* tree_ = nullptr;
  CTplManagerListView* list_ = nullptr;
};

}  // namespace kv::test
