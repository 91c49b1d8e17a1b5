#pragma once
// Commands and an observer for the undo tests: commands act on a small document that
// knows which of them are applied, and the observer writes down every notification.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "undo/Command.h"
#include "undo/CommandGroup.h"
#include "undo/UndoManager.h"

namespace kv::test {

struct Document {
  std::set<int> applied;
  std::vector<std::string> calls;  // "do 3", "undo 3" in call order
  int violations = 0;              // Do on an applied command, Undo on one that is not
  int alive = 0;                   // commands not yet deleted
};

class TestCommand : public UndoRedo::CCommand {
 public:
  TestCommand(Document& doc, int id, bool failDo = false, bool failUndo = false)
      : doc_(doc), id_(id), failDo_(failDo), failUndo_(failUndo) {
    ++doc_.alive;
  }
  ~TestCommand() override { --doc_.alive; }

  std::string GetLabel() const override { return "c" + std::to_string(id_); }
  bool Do() override {
    doc_.calls.push_back("do " + std::to_string(id_));
    if (failDo_) return false;
    if (!doc_.applied.insert(id_).second) ++doc_.violations;
    SetState(stateDone);
    return true;
  }
  bool Undo() override {
    doc_.calls.push_back("undo " + std::to_string(id_));
    if (failUndo_) return false;
    if (doc_.applied.erase(id_) == 0) ++doc_.violations;
    SetState(stateUndone);
    return true;
  }
  int Id() const { return id_; }
  void SetFailDo(bool fail) { failDo_ = fail; }
  void SetFailUndo(bool fail) { failUndo_ = fail; }

 private:
  Document& doc_;
  int id_;
  bool failDo_;
  bool failUndo_;
};

// A selection command as the placement commands declare it: recognised by class name.
class TestSelectCommand : public TestCommand {
 public:
  using TestCommand::TestCommand;
  static const CRuntimeClass classTestSelectCommand;
  const CRuntimeClass* GetRuntimeClass() const override { return &classTestSelectCommand; }
};
inline const CRuntimeClass TestSelectCommand::classTestSelectCommand = {
    "CSelectCommand", sizeof(TestSelectCommand), 0xFFFF, nullptr, &UndoRedo::CCommand::classCCommand};

// "c3" for a command, "G(c1,c2)" for a group.
inline std::string Describe(const UndoRedo::CCommand* command) {
  if (!command) return "-";
  if (command->IsKindOf(&UndoRedo::CCommandGroup::classCCommandGroup)) {
    std::string text = "G(";
    const auto& members = static_cast<const UndoRedo::CCommandGroup*>(command)->GetCommands();
    for (const UndoRedo::CCommand* member : members) {
      if (text.size() > 2) text += ",";
      text += Describe(member);
    }
    return text + ")";
  }
  return command->GetLabel();
}

inline std::vector<std::string> Describe(const UndoRedo::CCommandList& list) {
  std::vector<std::string> out;
  for (const UndoRedo::CCommand* command : list) out.push_back(Describe(command));
  return out;
}

class Recorder : public UndoRedo::CCommandObserver {
 public:
  void OnCommandNotify(int kind, UndoRedo::CCommand* command) override {
    events.emplace_back(kind, Describe(command));
  }
  std::vector<int> Kinds() const {
    std::vector<int> kinds;
    for (const auto& e : events) kinds.push_back(e.first);
    return kinds;
  }
  std::vector<std::pair<int, std::string>> events;
};

}  // namespace kv::test
