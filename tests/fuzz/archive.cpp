// Feeds random bytes to the string, count and object readers of the binary archive.
// The input is a sequence of steps: one byte chooses the reader, the reader takes what
// follows. Damaged data must end in kv::ArchiveError, never a crash or a huge allocation;
// data that reads completely must store and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/Archive.h"

namespace {

// Every object the fuzzer creates lives in one pool, since the object graphs it reads
// share objects freely. Only classes of this file are read, so nothing else is created.
std::set<CObject*>& Pool() {
  static std::set<CObject*> pool;
  return pool;
}

void EmptyPool() {
  while (!Pool().empty()) delete *Pool().begin();
}

}  // namespace

class CFuzzBase : public CObject {
  DECLARE_DYNAMIC(CFuzzBase)
 public:
  CFuzzBase() { Pool().insert(this); }
  ~CFuzzBase() override { Pool().erase(this); }
};
IMPLEMENT_DYNAMIC(CFuzzBase, CObject)

class CFuzzItem : public CFuzzBase {
  DECLARE_SERIAL(CFuzzItem)
 public:
  int32_t number = 0;
  std::string text;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << number << text;
    else
      ar >> number >> text;
  }
};
IMPLEMENT_SERIAL(CFuzzItem, CFuzzBase, 1)

// Nests objects and refers back to objects read before.
class CFuzzLink : public CFuzzBase {
  DECLARE_SERIAL(CFuzzLink)
 public:
  CFuzzItem* item = nullptr;
  CObject* next = nullptr;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << item << next;
    } else {
      ar >> item;
      next = ar.ReadObject(RUNTIME_CLASS(CFuzzBase));
    }
  }
};
IMPLEMENT_SERIAL(CFuzzLink, CFuzzBase, 0)

// A collection as the class library stores one: a count, then the members.
class CFuzzList : public CFuzzBase {
  DECLARE_SERIAL(CFuzzList)
 public:
  std::vector<CObject*> members;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteCount(static_cast<uint32_t>(members.size()));
      for (CObject* m : members) ar << m;
    } else {
      uint32_t count = ar.ReadCount();
      for (uint32_t i = 0; i < count; ++i) members.push_back(ar.ReadObject(RUNTIME_CLASS(CFuzzBase)));
    }
  }
};
IMPLEMENT_SERIAL(CFuzzList, CFuzzBase, 0)

class CFuzzVersioned : public CFuzzBase {
  DECLARE_SERIAL(CFuzzVersioned)
 public:
  int16_t a = 0;
  std::string b;   // since schema 2
  int64_t c = 0;   // since schema 3
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << a << b << c;
      return;
    }
    unsigned schema = ar.GetObjectSchema();
    ar >> a;
    if (schema >= 2) ar >> b;
    if (schema >= 3) ar >> c;
  }
};
IMPLEMENT_SERIAL(CFuzzVersioned, CFuzzBase, VERSIONABLE_SCHEMA | 3)

namespace {

enum Step : uint8_t { kString, kObject, kItem, kCount, kSteps };

struct Parsed {
  std::vector<Step> steps;
  std::vector<std::string> strings;
  std::vector<CObject*> objects;
  std::vector<uint32_t> counts;
};

// Reads the steps of `bytes`; false when the data is damaged.
bool Parse(const std::string& bytes, Parsed& out) {
  try {
    CArchive ar(bytes);
    while (ar.BytesLeft()) {
      uint8_t choice;
      ar >> choice;
      Step step = static_cast<Step>(choice % kSteps);
      out.steps.push_back(step);
      switch (step) {
        case kString: {
          std::string s;
          ar >> s;
          out.strings.push_back(s);
          break;
        }
        case kObject:
          out.objects.push_back(ar.ReadObject(RUNTIME_CLASS(CFuzzBase)));
          break;
        case kItem:
          out.objects.push_back(ar.ReadObject(RUNTIME_CLASS(CFuzzItem)));
          break;
        default:
          out.counts.push_back(ar.ReadCount());
          break;
      }
    }
  } catch (const kv::ArchiveError&) {
    return false;
  }
  return true;
}

std::string Store(const Parsed& p) {
  std::string out;
  CArchive ar(&out);
  size_t s = 0, o = 0, c = 0;
  for (Step step : p.steps) {
    ar << static_cast<uint8_t>(step);
    switch (step) {
      case kString:
        ar << p.strings[s++];
        break;
      case kObject:
      case kItem:
        ar << p.objects[o++];
        break;
      default:
        ar.WriteCount(p.counts[c++]);
        break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Parsed first;
  if (Parse(bytes, first)) {
    const std::string stored = Store(first);
    Parsed second;
    if (!Parse(stored, second) || second.strings != first.strings || second.counts != first.counts ||
        Store(second) != stored) {
      std::abort();
    }
  }
  EmptyPool();
  return 0;
}
