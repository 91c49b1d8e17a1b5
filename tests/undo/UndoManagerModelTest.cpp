// Drives the undo manager with seeded random operation sequences and compares it, step
// by step, with a small reference model of its rules.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "UndoTestSupport.h"

using namespace UndoRedo;
using kv::test::Describe;
using kv::test::Document;
using kv::test::Recorder;
using kv::test::TestCommand;
using kv::test::TestSelectCommand;

namespace {

// One step on either list. The name has the form Describe gives, and ids holds the ids of all
// member commands, so a group is one entry with several ids.
struct Entry {
  std::string name;
  std::vector<int> ids;
  bool silent;
};

// A command collected in the open group. done tells that it was already performed on arrival, so
// End need not count on it succeeding again.
struct Member {
  int id;
  bool failDo;
  bool silent;
  bool done;
};

// The back of each deque is the next entry to undo or redo, and the front of undo is the oldest.
// Events are pairs of kind and name: 0 added to undo, 1 added to redo, 2 undo cleared, 3 redo
// cleared, 4 oldest dropped. Kinds 2 to 4 carry "-", which is what Describe gives for a null
// command.
struct Model {
  std::deque<Entry> undo, redo;
  std::vector<Member> group;
  bool groupOpen = false;
  int limit = 20;
  bool record = true, pending = true;
  std::vector<std::pair<int, std::string>> events;
  // Dropped and cleared commands stay applied to the document.
  std::set<int> applied;

  // Silent entries are left out, so the list can be longer than the limit.
  unsigned Count() const {
    unsigned n = 0;
    for (const Entry& e : undo) n += e.silent ? 0 : 1;
    return n;
  }
  void AddToUndo(Entry e) {
    // Room is made before the entry goes in, so event 4 comes ahead of event 0. The list cannot be
    // empty here, because the limit is at least 1.
    if (Count() == unsigned(limit)) DropOldest();
    events.emplace_back(0, e.name);
    undo.push_back(std::move(e));
  }
  void DropOldest() {
    undo.pop_front();
    events.emplace_back(4, "-");
  }
  void Unapply(const Entry& e) {
    for (int id : e.ids) applied.erase(id);
  }
  void Apply(const Entry& e) { applied.insert(e.ids.begin(), e.ids.end()); }
  void AddToRedo(Entry e) {
    events.emplace_back(1, e.name);
    redo.push_back(std::move(e));
  }
  void ClearAll() {
    undo.clear();
    events.emplace_back(2, "-");
    ClearRedo();
  }
  // The event is written even if there was nothing to redo, so the very first command already
  // yields 3 and then 0.
  void ClearRedo() {
    redo.clear();
    events.emplace_back(3, "-");
  }
  // Inside a group the answer is true even for a command that will fail; the failure shows only in
  // End. Outside a group a failing command returns before ClearRedo, which keeps the redo list and
  // writes no event.
  bool Execute(int id, bool failDo, bool select, bool doNow) {
    // Fixed when the command arrives, so a later change of the setting does not alter entries
    // already made.
    const bool silent = select && !record;
    if (groupOpen) {
      group.push_back({id, failDo, silent, doNow && !failDo});
      if (doNow && !failDo) applied.insert(id);
      return true;
    }
    if (failDo) return false;
    applied.insert(id);
    ClearRedo();
    AddToUndo({"c" + std::to_string(id), {id}, silent});
    return true;
  }
  bool Begin() {
    if (groupOpen) return false;
    groupOpen = true;
    return true;
  }
  bool End() {
    if (!groupOpen) return false;
    groupOpen = false;
    std::vector<Member> members;
    // Empties the group before any of the returns below, so each outcome leaves it closed and
    // ready for the next Begin.
    members.swap(group);
    if (members.empty()) return true;
    // A single member is recorded under its own name without the "G(" wrapper. If it fails it is
    // dropped, yet the result is still true, unlike a larger group.
    if (members.size() == 1) {
      const Member& m = members[0];
      if (m.done || !m.failDo) {
        applied.insert(m.id);
        ClearRedo();
        AddToUndo({"c" + std::to_string(m.id), {m.id}, m.silent});
      }
      return true;
    }
    // Starts out silent and is and-ed with each member, so one counted member makes the whole
    // group count.
    Entry e{"G(", {}, true};
    for (const Member& m : members) {
      // One failure takes back every member, including those performed on arrival. Erasing an id
      // that was never applied does no harm. Returning here, before ClearRedo, keeps the redo
      // list.
      if (!m.done && m.failDo) {
        for (const Member& d : members) applied.erase(d.id);
        return false;
      }
      // Members 4 and 5 give "G(c4,c5)".
      e.name += (e.ids.empty() ? "c" : ",c") + std::to_string(m.id);
      e.ids.push_back(m.id);
      e.silent = e.silent && m.silent;
    }
    e.name += ")";
    applied.insert(e.ids.begin(), e.ids.end());
    ClearRedo();
    AddToUndo(std::move(e));
    return true;
  }
  bool Cancel() {
    if (!groupOpen) return false;
    groupOpen = false;
    for (const Member& m : group) applied.erase(m.id);
    group.clear();
    return true;
  }
  // Silent entries move along without using up n. With c1, silent c2, c3, silent c4 on the list,
  // Undo(1) moves c4 and c3 and leaves c2 on top.
  void Undo(int n) {
    while (n > 0 && !undo.empty()) {
      Entry e = undo.back();
      undo.pop_back();
      n -= e.silent ? 0 : 1;
      Unapply(e);
      AddToRedo(std::move(e));
    }
  }
  // Once the nth counted entry is redone, the silent ones directly behind it follow. For n = 0 the
  // first loop never runs, reached stays false and nothing moves.
  void Redo(int n) {
    bool reached = false;
    while (n > 0 && !redo.empty()) {
      Entry e = redo.back();
      redo.pop_back();
      if (!e.silent) reached = --n == 0;
      Apply(e);
      AddToUndo(std::move(e));
    }
    while (reached && !redo.empty() && redo.back().silent) {
      Entry e = redo.back();
      redo.pop_back();
      Apply(e);
      AddToUndo(std::move(e));
    }
  }
  // The target itself stays applied, on top of the list. A name not on the list, such as "-" for
  // null, undoes everything.
  void UndoTo(const std::string& target) {
    while (!undo.empty() && undo.back().name != target) {
      Entry e = undo.back();
      undo.pop_back();
      Unapply(e);
      AddToRedo(std::move(e));
    }
  }
  // Here the target is included, and silent entries behind it do not follow as they do in Redo.
  void RedoTo(const std::string& target) {
    while (!redo.empty()) {
      Entry e = redo.back();
      redo.pop_back();
      // Compared before the entry is moved from.
      const bool last = e.name == target;
      Apply(e);
      AddToUndo(std::move(e));
      if (last) return;
    }
  }
  void SetLimit(int n) {
    n = std::clamp(n, 1, 50);
    while (Count() > unsigned(n)) DropOldest();
    limit = n;
  }

  std::vector<std::string> Names(const std::deque<Entry>& list) const {
    std::vector<std::string> out;
    for (const Entry& e : list) out.push_back(e.name);
    return out;
  }
  // A command lives in exactly one of the group, the undo list or the redo list, so the sum must
  // equal the document's count of undeleted commands.
  int Alive() const {
    size_t n = group.size();
    for (const Entry& e : undo) n += e.ids.size();
    for (const Entry& e : redo) n += e.ids.size();
    return int(n);
  }
};

// Picks a command of a list by position, or none.
const CCommand* Pick(const CCommandList& list, std::mt19937& rng) {
  // Also avoids a remainder by zero in the next line.
  if (list.IsEmpty()) return nullptr;
  return list.GetAt(int(rng() % list.GetCount()));
}

// Everything random comes from the one seeded generator, so a failing seed can be replayed. The
// manager lives in an inner block and is gone before the final check that no command is left
// alive.
void RunSequence(unsigned seed, int steps) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  Document doc;
  Recorder recorder;
  Model model;
  {
    CManager manager;
    manager.SetObserverLookup([&] { return &recorder; });
    // Ids are never reused within a sequence, so a name identifies one entry.
    int nextId = 1;
    for (int step = 0; step < steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      // The ranges are weights: 40 of 100 steps execute a command, 10 open a group and only 1
      // clears all. Undo and redo also run while a group is open, and leave its members alone.
      const unsigned op = rng() % 100;
      if (op < 40) {
        const int id = nextId++;
        const bool failDo = rng() % 8 == 0, select = rng() % 4 == 0, doNow = rng() % 2 == 0;
        std::unique_ptr<CCommand> cmd;
        if (select)
          cmd = std::make_unique<TestSelectCommand>(doc, id, failDo);
        else
          cmd = std::make_unique<TestCommand>(doc, id, failDo);
        EXPECT_EQ(manager.Execute(std::move(cmd), doNow), model.Execute(id, failDo, select, doNow));
      } else if (op < 50) {
        EXPECT_EQ(manager.BeginGroup(), model.Begin());
      } else if (op < 60) {
        EXPECT_EQ(manager.EndGroup(), model.End());
      } else if (op < 63) {
        EXPECT_EQ(manager.CancelGroup(), model.Cancel());
      } else if (op < 75) {
        const int n = int(rng() % 4);
        manager.Undo(n);
        model.Undo(n);
      } else if (op < 85) {
        const int n = int(rng() % 4);
        manager.Redo(n);
        model.Redo(n);
      } else if (op < 90) {
        // A target on the undo list, one on the redo list (not on the undo list), or none.
        const CCommand* target = rng() % 3 ? Pick(manager.GetUndoList(), rng) : Pick(manager.GetRedoList(), rng);
        // The model finds entries by name alone. A target from the redo list matches nothing on
        // the undo list, so both sides undo everything.
        const std::string name = Describe(target);
        manager.UndoTo(target);
        model.UndoTo(name);
      } else if (op < 95) {
        const CCommand* target = rng() % 4 ? Pick(manager.GetRedoList(), rng) : nullptr;
        const std::string name = Describe(target);
        manager.RedoTo(target);
        model.RedoTo(name);
      } else if (op < 97) {
        const int n = int(rng() % 9);  // 0 is clamped to 1
        manager.SetLimit(unsigned(n));
        model.SetLimit(n);
      } else if (op < 98) {
        manager.ClearAll();
        model.ClearAll();
      } else {
        const bool record = rng() % 2 == 0;
        manager.SetRecordSelection(record);
        model.pending = record;
        // In the other half of the cases the new value stays pending, and silence must still
        // follow the old one.
        if (rng() % 2) {
          manager.ApplyPendingSelectionSetting();
          model.record = model.pending;
        }
      }

      // These checks are fatal because every step after a mismatch would differ too. The event
      // logs are cumulative, so a wrong order of notifications shows at the step that caused it.
      ASSERT_EQ(Describe(manager.GetUndoList()), model.Names(model.undo));
      ASSERT_EQ(Describe(manager.GetRedoList()), model.Names(model.redo));
      ASSERT_EQ(recorder.events, model.events);
      ASSERT_EQ(manager.GetUndoCount(), model.Count());
      ASSERT_EQ(manager.IsGroupOpen(), model.groupOpen);
      ASSERT_EQ(doc.applied, model.applied);
      ASSERT_EQ(doc.alive, model.Alive());
      ASSERT_EQ(doc.violations, 0);
    }
  }
  EXPECT_EQ(doc.alive, 0);
}

}  // namespace

TEST(UndoManagerModel, RandomSequencesMatchTheModel) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    RunSequence(seed, 300);
    // A fatal check leaves only RunSequence, so the loop has to stop by itself.
    if (HasFatalFailure()) return;
  }
}
