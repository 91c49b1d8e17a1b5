/*
 * Stands in for the program around the selection views, so that a test can see which navigation
 * button was clicked and which host calls were made. A view sends its clicks to the main window's
 * buttons, which record them, and asks its host for the current type, category and settings, which
 * the test has set as plain fields beforehand. Make has to run before Button or During are of use,
 * because both rely on real windows. Work queued with During waits in the message queue until
 * something pumps messages, such as a running fill.
 */
#pragma once
// The main window's side of the selection panes and views in tests: what it was given,
// what it answers, and what the panes asked of it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/XmlProject.h"
#include "platform/ui/Wnd.h"
#include "templates/selection/SelectionHost.h"

namespace kv::test {

// A child of the test's main window that notes the presses and releases it gets.
class NavButton : public CWnd {
 public:
  std::vector<UINT> got;

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    // Recorded before the base class handles it, so the order in got is the order of arrival.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) got.push_back(message);
    return CWnd::WindowProc(message, w, l);
  }
};

// The test's main window: navigation buttons 1009, 1010, 1012; runs the actions handed to
// During when a fill handles its events, and notes close requests.
class MainStandIn : public CWnd {
 public:
  static constexpr UINT kRunAction = WM_USER + 77;
  NavButton buttons[3];
  std::vector<std::function<void()>> actions;
  int closeRequests = 0;

  // The ASSERT macros only leave this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  void Make() {
    ASSERT_TRUE(CreateEx(0, nullptr, "Haupt", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
    const int ids[] = {1009, 1010, 1012};
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(buttons[i].CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), this, UINT(ids[i])));
  }
  // Any id other than 1009 and 1010 gives the third button, so a mistyped id is not noticed here.
  NavButton& Button(int id) { return buttons[id == 1009 ? 0 : id == 1010 ? 1 : 2]; }
  void During(std::function<void()> action) {
    actions.push_back(std::move(action));
    // The message carries the index of the action. Entries are not removed, so an index stays
    // valid however late the message arrives.
    PostMessage(kRunAction, actions.size() - 1, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == kRunAction && w < actions.size()) {
      actions[w]();
      return 0;
    }
    // Answered without the base class, so the window survives a close request and the test can go
    // on counting.
    if (message == WM_CLOSE) {
      ++closeRequests;
      return 0;
    }
    return CWnd::WindowProc(message, w, l);
  }
};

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
  // Pane 1 is the only one known; callers must cope with null for the others.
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
  // Takes ownership and frees the project held before, so a pointer returned earlier dangles after
  // the next call.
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
