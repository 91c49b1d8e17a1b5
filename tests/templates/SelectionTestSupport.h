#pragma once
// The main window's side of the selection panes and views in tests: what it was given,
// what it answers, and what the panes asked of it.
#include <memory>
#include <string>
#include <vector>

#include "document/XmlProject.h"
#include "templates/selection/SelectionHost.h"

namespace kv::test {

class RecordingSelectionHost : public CSelectionHost {
 public:
  struct Printed {
    CPrjType* type;
    CXmlPage* page;
    bool placeholders;
  };

  CWnd* main = nullptr;
  CXMLGroupWnd* typePane = nullptr;
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  COccasion* occasion = nullptr;
  bool backSide = false;
  int albumChanges = 0;
  int saveQuestions = 0;
  bool saveAnswer = true;
  PrintResult printResult = PrintResult::kPrinted;
  std::unique_ptr<CXmlProject> current;
  std::vector<Printed> printed;
  PreviewTipSettings tips;
  std::vector<std::string> mailedTitles;

  CWnd* GetMainWnd() const override { return main; }
  CXMLGroupWnd* GetPane(int id) const override { return id == 1 ? typePane : nullptr; }
  CPrjType* GetCurrentPrjType() const override { return type; }
  CKVCategory* GetCurrentCategory() const override { return category; }
  COccasion* GetCategorySelection() const override { return occasion; }
  bool GetCategoryOption() const override { return backSide; }
  bool GetBlankoMode() const override { return true; }
  bool OffersBlankoChoice() const override { return false; }
  CTplAlbum* GetCurrentTplAlbum() const override { return nullptr; }
  int GetAppMode() const override { return 3; }
  bool IsShowGuideObjects() const override { return false; }
  PreviewTipSettings GetPreviewTipSettings(bool) const override { return tips; }
  void UpdateNavigationBar() override {}
  void OnAlbumSelectionChanged() override { ++albumChanges; }
  bool SaveCurrentProjectFirst() override {
    ++saveQuestions;
    return saveAnswer;
  }
  CXmlProject* SetCurrentProject(std::unique_ptr<CXmlProject> project) override {
    current = std::move(project);
    return current.get();
  }
  bool MailProject(CXmlProject& project) override {
    mailedTitles.push_back(project.GetTitle());
    return true;
  }
  PrintResult PrintSheet(CPrjType* printType, CXmlPage* page, bool placeholders) override {
    printed.push_back({printType, page, placeholders});
    return printResult;
  }
};

}  // namespace kv::test
