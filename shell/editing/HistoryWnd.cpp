#include "shell/editing/HistoryWnd.h"

#include <optional>

#include "platform/StringTable.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "undo/CommandGroup.h"

IMPLEMENT_DYNAMIC(CHistoryWnd, CToolWnd)

namespace {

enum : unsigned { kStrHistoryStart = 178 };

const kv::StringEntry kHistoryStrings[] = {
    {kStrHistoryStart, "Rückgängig Anfang"},
};
const kv::StringRegistrar kHistoryStringRegistrar(kHistoryStrings);

// The tree option value: the description area shown, notifications on.
constexpr DWORD kTreeOptions = 25 | OptionTree::OTO_NOTIFY;

}  // namespace

int CHistoryWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CToolWnd::OnCreate(cs) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(10, 11);
  tree_.SetBackgroundColor(kDoneBack);
  if (!tree_.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, this, kTreeOptions, kTreeId)) return -1;
  tree_.SetNotify(TRUE, this);
  OnCommandNotify(-1, nullptr);
  return 0;
}

void CHistoryWnd::OnNcDestroy() {
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  if (group && group->GetHistoryWnd() == this) group->SetHistoryWnd(nullptr);
  entries_.clear();
  current_ = nullptr;
  CToolWnd::OnNcDestroy();
}

void CHistoryWnd::OnSize(UINT type, int cx, int cy) {
  CToolWnd::OnSize(type, cx, cy);
  if (tree_.GetSafeHwnd()) {
    tree_.MoveWindow(10, 11, cx - 20, cy - 22);
    tree_.Invalidate();
  }
}

OptionTree::CItem* CHistoryWnd::AddEntry(UndoRedo::CCommand* command, int kind, OptionTree::CItem* parent) {
  auto* item = new OptionTree::CItem;
  const bool member = kind >= 2;
  const bool undone = kind == 1 || kind == 3;
  if (command) {
    item->SetLabelText(command->GetLabel());
    item->SetInfoText(command->GetInfoText());
  } else {
    item->SetLabelText(kv::LoadString(kStrHistoryStart));
    item->SetInfoText(kv::LoadString(kStrHistoryStart));
  }
  item->SetBold(member ? FALSE : TRUE);
  item->SetItalic(undone ? TRUE : FALSE);
  item->SetLabelTextColor(!command ? RGB(255, 255, 255) : undone ? kUndoneText : kDoneText);
  item->SetLabelBackgroundColor(undone ? kUndoneBack : kDoneBack);
  item->ReadOnly(TRUE);
  tree_.InsertItem(item, parent);
  entries_[item] = Entry{kind, command};
  // The members of a step of several commands go below it.
  if (auto* group = dynamic_cast<UndoRedo::CCommandGroup*>(command); group && !member)
    for (UndoRedo::CCommand* part : group->GetCommands())
      if (part && !part->IsSilent()) AddEntry(part, undone ? 3 : 2, item);
  return item;
}

void CHistoryWnd::OnCommandNotify(int, UndoRedo::CCommand* command) {
  // A silent command changes nothing in the list.
  if (command && command->IsSilent()) return;
  if (!tree_.GetSafeHwnd() || !g_pUndoManager) return;
  // The list follows the manager's lists as they are now.
  building_ = true;
  // The tree lets go of its focused entry before the entries go.
  tree_.SetFocusedItem(nullptr);
  tree_.DeleteAllItems();
  entries_.clear();
  // A step of many commands (a paste of many objects) lists each: laid out once.
  tree_.BeginUpdate();
  current_ = AddEntry(nullptr, 0, nullptr);
  for (UndoRedo::CCommand* done : g_pUndoManager->GetUndoList())
    if (done && !done->IsSilent()) current_ = AddEntry(done, 0, nullptr);
  const UndoRedo::CCommandList& redo = g_pUndoManager->GetRedoList();
  for (auto it = redo.rbegin(); it != redo.rend(); ++it)
    if (*it && !(*it)->IsSilent()) AddEntry(*it, 1, nullptr);
  tree_.EndUpdate();
  tree_.ExpandAllItems();
  tree_.SelectItems(nullptr, FALSE);
  current_->Select(TRUE);
  tree_.SetFocusedItem(current_);
  tree_.EnsureVisible(current_);
  tree_.UpdatedItems();
  tree_.Invalidate();
  building_ = false;
}

BOOL CHistoryWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* note = reinterpret_cast<const OptionTree::OTNOTIFY*>(lParam);
  if (note && int(wParam) == kTreeId && int(note->hdr.code) == OptionTree::OTN_FOCUSCHANGED) {
    // The step is taken once the tree is done with its entry: taking it rebuilds the list.
    auto it = note->item && !building_ ? entries_.find(note->item) : entries_.end();
    if (it != entries_.end()) {
      pending_ = it->second;
      PostMessage(kMsgChoose);
    }
    if (result) *result = 0;
    return TRUE;
  }
  return CToolWnd::OnNotify(wParam, lParam, result);
}

LRESULT CHistoryWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kMsgChoose) return CToolWnd::WindowProc(message, wParam, lParam);
  const Entry entry = pending_;
  pending_ = Entry{-1, nullptr};
  TakeStep(entry);
  return 0;
}

void CHistoryWnd::Choose(OptionTree::CItem* item) {
  auto it = item ? entries_.find(item) : entries_.end();
  if (it != entries_.end()) TakeStep(it->second);
}

void CHistoryWnd::TakeStep(const Entry& entry) {
  if (!g_pUndoManager || entry.kind < 0) return;
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  CTemplatesView* view = group ? group->GetTemplatesView() : nullptr;
  // The steps may select many objects: the view is redrawn once, at the end.
  std::optional<CTemplatesView::SelectionBatch> batch;
  if (view) batch.emplace(*view);
  // The manager's notifications rebuild the list: the entry is gone afterwards.
  if (entry.kind == 0)
    g_pUndoManager->UndoTo(entry.command);
  else if (entry.kind == 1)
    g_pUndoManager->RedoTo(entry.command);
}

std::vector<std::string> CHistoryWnd::GetEntryLabels() const {
  std::vector<std::string> labels;
  for (const auto* item = const_cast<OptionTree::COptionTree&>(tree_).GetRootItem()->GetFirstChildItem(); item;
       item = item->GetSiblingItem(TRUE))
    labels.push_back(item->GetLabelText());
  return labels;
}

std::string CHistoryWnd::GetCurrentLabel() const { return current_ ? current_->GetLabelText() : std::string(); }

void CHistoryWnd::ChooseEntry(int index) {
  OptionTree::CItem* item = tree_.GetRootItem()->GetFirstChildItem();
  for (int i = 0; item && i < index; ++i) item = item->GetSiblingItem(TRUE);
  Choose(item);
}
