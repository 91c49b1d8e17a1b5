/*
 * Checks the archive's byte format in both directions: fixtures built by hand are loaded through
 * an archive, the results are compared, and the loaded values are stored again and matched against
 * the bytes. The small serializable classes at global scope cover the kinds of run-time class the
 * archive must tell apart, and their constructors and destructors keep a shared pool that owns the
 * loaded objects. A byte builder produces the expected data without help from the archive, so an
 * error made the same way in reading and writing still shows. Tables of cases drive the string,
 * count and damage tests, and the file tests add storing to and loading from disk.
 */
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "tests/support/TestSupport.h"

// Classes the fixtures store. Every test object lives in one pool that the test empties,
// so that objects referenced from several places are deleted once; the pool also shows
// which objects an archive deleted after a failed read.
std::set<CObject*>& Pool() {
  // A function-local static is built on the first call, so the set exists before the first test
  // object registers itself.
  static std::set<CObject*> pool;
  return pool;
}

// Each object enters the pool when constructed and leaves it when destroyed, whoever deletes it.
// Objects on the stack or in a unique_ptr register too, so they must be gone before TearDown runs,
// or it would delete them a second time. As locals of the test bodies they are.
class CArcBase : public CObject {
  // This macro gives the class a name and a base but no way to create an instance: CreateObject on
  // it returns null, and an archive that names it is refused.
  DECLARE_DYNAMIC(CArcBase)
 public:
  CArcBase() { Pool().insert(this); }
  ~CArcBase() override { Pool().erase(this); }
};
IMPLEMENT_DYNAMIC(CArcBase, CObject)

class CArcItem : public CArcBase {
  DECLARE_SERIAL(CArcItem)
 public:
  CArcItem() = default;
  CArcItem(int32_t v, std::string n) : value(v), name(std::move(n)) {}
  int32_t value = 0;
  std::string name;
  // The two branches must keep the same order, because the data carries no field names. An item
  // with value 7 and name "eins" is four bytes for the number, then one length byte and four
  // characters.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << value << name;
    else
      ar >> value >> name;
  }
};
// Schema 1 without the versionable flag means only data of schema 1 loads; the damage table feeds
// it schema 0 and expects an error.
IMPLEMENT_SERIAL(CArcItem, CArcBase, 1)

class CArcPair : public CArcBase {
  DECLARE_SERIAL(CArcPair)
 public:
  CArcItem* first = nullptr;  // not owned: the pool owns every test object
  // Typed as the common base, so it may hold any serializable class, even another pair. That is
  // how the tests build chains of nested objects, while first accepts items only.
  CObject* second = nullptr;
  void Serialize(CArchive& ar) override {
    // Each pointer is stored as an object with its own tag, so a member not seen before is written
    // in full inside the pair's data, and one seen before is only an index.
    if (ar.IsStoring())
      ar << first << second;
    else
      ar >> first >> second;
  }
};
IMPLEMENT_SERIAL(CArcPair, CArcBase, 0)

class CArcVersioned : public CArcBase {
  DECLARE_SERIAL(CArcVersioned)
 public:
  int32_t a = 0;
  int32_t b = -1;  // since schema 2
  // Keeps the schema for the test to inspect after loading, when the archive no longer reports it.
  unsigned schemaRead = 0;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << a << b;
    } else {
      schemaRead = ar.GetObjectSchema();
      ar >> a;
      // For schema 1 nothing may be read here: b keeps its default of -1, and the next bytes
      // belong to whatever follows the object. Reading four bytes regardless would swallow the
      // following tag.
      if (schemaRead >= 2) ar >> b;
    }
  }
};
// The flag lets older schemas load, leaving Serialize to tell them apart. Schema 1 is accepted and
// schema 3, newer than the class, is refused.
IMPLEMENT_SERIAL(CArcVersioned, CArcBase, VERSIONABLE_SCHEMA | 2)

class CArcDynamic : public CArcBase {
  // Can be created by name but not serialized, which makes it the object that a store must reject.
  DECLARE_DYNCREATE(CArcDynamic)
};
IMPLEMENT_DYNCREATE(CArcDynamic, CArcBase)

namespace kv {
namespace {

// Builds fixture bytes by hand, independent of the archive under test.
struct Bytes {
  std::string s;
  Bytes& u8(unsigned v) {
    // Only the low eight bits are kept, so the wider writers below mask or shift before calling
    // this.
    s += static_cast<char>(v);
    return *this;
  }
  // Low byte first: 0xFFFE becomes FE FF. The 32-bit and 64-bit writers build on this and so keep
  // the same order.
  Bytes& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8 & 0xFF); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
  Bytes& raw(std::string_view r) {
    s += r;
    return *this;
  }
  // A string below 255 bytes with its one-byte length.
  Bytes& str(std::string_view r) { return u8(static_cast<unsigned>(r.size())).raw(r); }
  // Appends the code units alone. The caller writes the count, which is in 16-bit units and not in
  // characters or bytes.
  Bytes& utf16(std::u16string_view r) {
    for (char16_t c : r) u16(c);
    return *this;
  }
  // The form a class takes at its first mention: the tag 0xFFFF, the schema, a 16-bit name length
  // and the name without a terminator. The data of the first object follows directly.
  Bytes& newClass(std::string_view name, unsigned schema) {
    return u16(0xFFFF).u16(schema).u16(static_cast<unsigned>(name.size())).raw(name);
  }
  // Lets a chain of calls initialise a std::string. Comparisons with a string name the member s
  // instead, because the string's operator== is a template and does not apply this conversion.
  operator std::string() const { return s; }
};

class ArchiveTest : public ::testing::Test {
 protected:
  // The loop ends because the virtual destructor takes each object out of the pool. It restarts
  // from begin() every time, since the deletion invalidates the iterator just used.
  void TearDown() override {
    while (!Pool().empty()) delete *Pool().begin();
  }
};

std::string Stored(const std::function<void(CArchive&)>& write) {
  std::string out;
  // A pointer to a string opens the archive for storing; the tests that load pass the string
  // itself.
  CArchive ar(&out);
  write(ar);
  return out;
}

// ---------------------------------------------------------------------------------------
// Strings

struct StringCase {
  const char* name;
  // The exact archive bytes, length prefix included.
  std::string bytes;
  std::string text;  // UTF-8
};

// Each entry holds the form the writer itself picks, so it can be compared in both directions. Up
// to 254 bytes take one length byte, 255 to 0xFFFD take 0xFF and 16 bits, and longer texts take
// 0xFF, 0xFFFF and 32 bits. The value 0xFFFE in the 16-bit place marks Unicode text, which is why
// a text of exactly that length already needs 32 bits. After the marker the length starts over and
// counts UTF-16 units: "a" with a surrogate pair counts 3.
std::vector<StringCase> CanonicalStrings() {
  return {
      {"empty", Bytes().u8(0), ""},
      {"short", Bytes().str("Hallo"), "Hallo"},
      {"longest short", Bytes().u8(254).raw(std::string(254, 'x')), std::string(254, 'x')},
      {"255 escape", Bytes().u8(0xFF).u16(255).raw(std::string(255, 'x')), std::string(255, 'x')},
      {"largest 16-bit", Bytes().u8(0xFF).u16(0xFFFD).raw(std::string(0xFFFD, 'y')), std::string(0xFFFD, 'y')},
      {"0xFFFE escape", Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFE).raw(std::string(0xFFFE, 'z')),
       std::string(0xFFFE, 'z')},
      {"32-bit length", Bytes().u8(0xFF).u16(0xFFFF).u32(70000).raw(std::string(70000, 'z')),
       std::string(70000, 'z')},
      // As the program wrote German text on Windows: code page 1252.
      {"Windows-1252", Bytes().str("Gr\xFC\xDF" "e f\xFCr 5 \x80 \x96 \x84\xC4pfel\x93"),
       "Grüße für 5 € – „Äpfel“"},
      // Bytes the code page leaves unassigned survive a load and store.
      {"unassigned bytes", Bytes().str("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"Unicode", Bytes().u8(0xFF).u16(0xFFFE).u8(4).utf16(u"Łódź"), "Łódź"},
      {"Unicode surrogate pair", Bytes().u8(0xFF).u16(0xFFFE).u8(3).utf16(u"a\U0001D11E"), "a\U0001D11E"},
      {"Unicode 255 escape", Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(300).utf16(std::u16string(300, u'Ω')),
       [] {
         std::string s;
         // Appended one at a time because the string's fill constructor repeats a single char,
         // while this letter takes two bytes in UTF-8.
         for (int i = 0; i < 300; ++i) s += "Ω";
         return s;
       }()},
      {"Unicode 0xFFFE escape",
       Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFF).u32(0xFFFE).utf16(std::u16string(0xFFFE, u'ł')),
       [] {
         std::string s;
         for (int i = 0; i < 0xFFFE; ++i) s += "ł";
         return s;
       }()},
  };
}

TEST_F(ArchiveTest, ReadsEveryStringFormAndWritesItBackByteForByte) {
  for (const auto& c : CanonicalStrings()) {
    SCOPED_TRACE(c.name);
    CArchive in(c.bytes);
    std::string text;
    in >> text;
    EXPECT_EQ(text, c.text);
    // Nothing may be left over: a wrongly decoded length could otherwise still give a matching
    // start of the text.
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_EQ(Stored([&](CArchive& ar) { ar << text; }), c.bytes);
  }
}

// Only loading is compared here, because the writer would choose a shorter form for these texts.
// The lone surrogate 0xD834 has no UTF-8 form and loads as U+FFFD, the bytes EF BF BD, while the
// "x" after it survives.
TEST_F(ArchiveTest, AcceptsLongerLengthFormsThanNeeded) {
  // Other writers (a Unicode build of the class library, 64-bit builds) choose these.
  const std::vector<StringCase> cases = {
      {"short text with 16-bit length", Bytes().u8(0xFF).u16(3).raw("abc"), "abc"},
      {"64-bit escape", Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFFFFFF).u64(5).raw("hello"), "hello"},
      {"Unicode marker on text of the code page", Bytes().u8(0xFF).u16(0xFFFE).u8(6).utf16(u"Müller"), "Müller"},
      {"lone surrogate", Bytes().u8(0xFF).u16(0xFFFE).u8(2).u16(0xD834).u16('x'), "\xEF\xBF\xBDx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CArchive in(c.bytes);
    std::string text;
    in >> text;
    EXPECT_EQ(text, c.text);
  }
  // Text of the code page is written in the 8-bit form again.
  EXPECT_EQ(Stored([](CArchive& ar) { ar << std::string("Müller"); }), Bytes().str("M\xFCller").s);
}

TEST_F(ArchiveTest, ForcedStringForms) {
  // Letters outside code page 1252 become question marks: Ł and ź are lost, while ó is F3 and the
  // euro sign 80. The expected literal is split after \xF3 because the following d would otherwise
  // be read as another hex digit.
  EXPECT_EQ(Stored([](CArchive& ar) { ar.WriteString8("Łódź €"); }), Bytes().str("?\xF3" "d? \x80").s);
  EXPECT_EQ(Stored([](CArchive& ar) { ar.WriteStringUnicode("ab"); }),
            Bytes().u8(0xFF).u16(0xFFFE).u8(2).utf16(u"ab").s);
}

// A users file as the program wrote it on Windows: version, current index, list texts,
// users with numbered fields; German text in code page 1252.
TEST_F(ArchiveTest, ReadsRecordFileOfTheWindowsProgramAndWritesItBack) {
  // In reading order: version, current index 0, no list texts, one user, two fields. Then come
  // field 1, "Vorname", and field 5, "Firma", each as number, name and value.
  const std::string file = Bytes()
                               .str("2.0")
                               .u32(0)
                               .u32(0)
                               .u32(1)
                               .u32(2)
                               .u32(1)
                               .str("Vorname")
                               .str("J\xFCrgen")
                               .u32(5)
                               .str("Firma")
                               .str("M\xFCller & S\xF6hne \x80 GmbH");
  struct Field {
    int32_t id;
    std::string name, value;
  };
  std::string version;
  int32_t current, listTexts, users, fieldCount;
  std::vector<Field> fields;
  {
    CArchive ar(file);
    ar >> version >> current >> listTexts >> users >> fieldCount;
    // Fatal checks, because the field count drives the loop below and the test later indexes
    // fields 0 and 1 directly.
    ASSERT_EQ(users, 1);
    ASSERT_EQ(fieldCount, 2);
    for (int i = 0; i < fieldCount; ++i) {
      Field f;
      ar >> f.id >> f.name >> f.value;
      fields.push_back(f);
    }
    EXPECT_EQ(ar.BytesLeft(), 0u);
  }
  EXPECT_EQ(version, "2.0");
  EXPECT_EQ(fields[0].value, "Jürgen");
  EXPECT_EQ(fields[1].id, 5);
  EXPECT_EQ(fields[1].value, "Müller & Söhne € GmbH");

  EXPECT_EQ(Stored([&](CArchive& ar) {
              ar << version << current << listTexts << users << fieldCount;
              for (const auto& f : fields) ar << f.id << f.name << f.value;
            }),
            file);
}

// ---------------------------------------------------------------------------------------
// Numbers

TEST_F(ArchiveTest, NumbersAreLittleEndian) {
  // Signed values appear as two's complement, so -2 in 16 bits is 0xFFFE and lies in the data as
  // FE FF. The floating-point entries are the IEEE 754 bit patterns.
  const std::string bytes = Bytes()
                                .u8(0x01)
                                .u16(0xFFFE)
                                .u32(0x12345678)
                                .u64(0xFFFFFFFFFFFFFFFFull)
                                .u32(0x3FC00000)             // 1.5f
                                .u64(0x3FF8000000000000ull)  // 1.5
                                .u32(0xFFFFFFF9);            // -7
  EXPECT_EQ(Stored([](CArchive& ar) {
              // The operand's type selects how many bytes are written, so each literal has its
              // type spelled out. A plain 1 would go out as an int of four bytes and shift
              // everything after it.
              ar << uint8_t{1} << int16_t{-2} << uint32_t{0x12345678} << int64_t{-1} << 1.5f << 1.5
                 << int32_t{-7};
            }),
            bytes);
  CArchive ar(bytes);
  uint8_t b;
  int16_t s;
  uint32_t u;
  int64_t q;
  float f;
  double d;
  int32_t i;
  ar >> b >> s >> u >> q >> f >> d >> i;
  EXPECT_EQ(b, 1);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(u, 0x12345678u);
  EXPECT_EQ(q, -1);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(i, -7);
  // The seven reads used up the data exactly, so even a single further byte must fail.
  EXPECT_THROW(ar >> b, ArchiveError);
}

// Read reports how much it got and may return less than asked: 2, then 1, then 0 for "abc". Typed
// reads have no way to report a partial value and throw instead.
TEST_F(ArchiveTest, RawReadsStopAtTheEnd) {
  const std::string bytes = "abc";
  CArchive ar(bytes);
  char buf[8];
  EXPECT_EQ(ar.Read(buf, 2), 2u);
  EXPECT_EQ(ar.Read(buf, 8), 1u);
  EXPECT_EQ(buf[0], 'c');
  EXPECT_EQ(ar.Read(buf, 8), 0u);
  uint16_t w;
  EXPECT_THROW(ar >> w, ArchiveError);
}

// Each width gives up its highest value as the escape to the next one. So 0xFFFE still fits 16
// bits, 0xFFFF needs the 32-bit form, and 0xFFFFFFFF needs the 64-bit form. Unlike string lengths,
// counts have no Unicode marker, which leaves 0xFFFE free as an ordinary count.
TEST_F(ArchiveTest, CollectionCounts) {
  const struct {
    uint32_t count;
    std::string bytes;
  } cases[] = {
      {0, Bytes().u16(0)},
      {0xFFFE, Bytes().u16(0xFFFE)},
      {0xFFFF, Bytes().u16(0xFFFF).u32(0xFFFF)},
      {100000, Bytes().u16(0xFFFF).u32(100000)},
      {0xFFFFFFFF, Bytes().u16(0xFFFF).u32(0xFFFFFFFF).u64(0xFFFFFFFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(Stored([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes);
    CArchive ar(c.bytes);
    EXPECT_EQ(ar.ReadCount(), c.count);
  }
  // A small count in the longest form is accepted, but 2^40 in the same form is refused.
  std::string escaped64 = Bytes().u16(0xFFFF).u32(0xFFFFFFFF).u64(7);
  EXPECT_EQ(CArchive(escaped64).ReadCount(), 7u);
  std::string tooMany = Bytes().u16(0xFFFF).u32(0xFFFFFFFF).u64(1ull << 40);
  EXPECT_THROW(CArchive(tooMany).ReadCount(), ArchiveError);
}

// ---------------------------------------------------------------------------------------
// Run-time classes and objects

TEST_F(ArchiveTest, ClassesAreFoundByNameAndKnowTheirBases) {
  EXPECT_EQ(CRuntimeClass::FromName("CArcItem"), RUNTIME_CLASS(CArcItem));
  // The lookup is case-sensitive, and an unknown name gives null rather than an exception.
  EXPECT_EQ(CRuntimeClass::FromName("carcitem"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CNowhere"), nullptr);
  EXPECT_TRUE(RUNTIME_CLASS(CArcItem)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(RUNTIME_CLASS(CArcItem)->IsDerivedFrom(RUNTIME_CLASS(CArcPair)));

  // The unique_ptr deletes the object at the end of the test body, which also removes it from the
  // pool before TearDown.
  std::unique_ptr<CObject> dyn(RUNTIME_CLASS(CArcDynamic)->CreateObject());
  ASSERT_NE(dyn, nullptr);
  EXPECT_TRUE(dyn->IsKindOf(RUNTIME_CLASS(CArcBase)));
  EXPECT_FALSE(dyn->IsSerializable());
  EXPECT_EQ(RUNTIME_CLASS(CArcBase)->CreateObject(), nullptr);
  CArcItem item;
  EXPECT_TRUE(item.IsSerializable());
  EXPECT_EQ(item.GetRuntimeClass(), RUNTIME_CLASS(CArcItem));
}

// Every tag form: null, a new class, a class seen before, an object seen before (also from
// inside another object), one object referenced twice.
TEST_F(ArchiveTest, ReadsEveryObjectTagFormAndWritesItBackByteForByte) {
  // Classes and objects share one numbering that starts at 1, and null takes no number. A tag with
  // the top bit set (0x8001) introduces a new object of a known class, and one without it (0x0002)
  // refers to an object. The pair gets number 5 before its members are read, so the item inside it
  // becomes 6.
  const std::string bytes = Bytes()
                                .u16(0x0000)  // null
                                .newClass("CArcItem", 1)
                                .u32(7)
                                .str("eins")  // class 1, object 2
                                .u16(0x8001)
                                .u32(8)
                                .str("zwei")  // object 3
                                .u16(0x0002)  // object 2 again
                                .newClass("CArcPair", 0)  // class 4, object 5
                                .u16(0x0003)              //   first: object 3
                                .u16(0x8001)
                                .u32(9)
                                .str("drei")  //   second: object 6
                                .u16(0x0005);  // object 5 again
  std::vector<CObject*> read;
  {
    CArchive ar(bytes);
    while (ar.BytesLeft()) read.push_back(ar.ReadObject(nullptr));
  }
  // Six tags stand at the top level. The item "drei" is not among them, because it is read as part
  // of the pair.
  ASSERT_EQ(read.size(), 6u);
  EXPECT_EQ(read[0], nullptr);
  auto* one = dynamic_cast<CArcItem*>(read[1]);
  auto* two = dynamic_cast<CArcItem*>(read[2]);
  auto* pair = dynamic_cast<CArcPair*>(read[4]);
  ASSERT_TRUE(one && two && pair);
  EXPECT_EQ(one->value, 7);
  EXPECT_EQ(one->name, "eins");
  EXPECT_EQ(two->name, "zwei");
  EXPECT_EQ(read[3], one);
  EXPECT_EQ(pair->first, two);
  auto* three = dynamic_cast<CArcItem*>(pair->second);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->value, 9);
  EXPECT_EQ(read[5], pair);
  // Four objects for six results: three items and one pair. The repeated tags yielded existing
  // pointers and created nothing.
  EXPECT_EQ(Pool().size(), 4u);

  EXPECT_EQ(Stored([&](CArchive& ar) {
              for (CObject* obj : read) ar << obj;
            }),
            bytes);
}

// Owners read with ReadNewObject: the null object passes, a second mention of an object
// read before is damage, so no object ends up with two owners.
TEST_F(ArchiveTest, OwnedReadsRefuseReferences) {
  // The last tag names object 2, the item just read. Its class would match the requested one, so
  // only the repetition can cause the error.
  const std::string bytes = Bytes().u16(0x0000).newClass("CArcItem", 1).u32(7).str("eins").u16(0x0002);
  CArchive ar(bytes);
  EXPECT_EQ(ar.ReadNewObject(nullptr), nullptr);
  EXPECT_NE(ar.ReadNewObject(RUNTIME_CLASS(CArcItem)), nullptr);  // the pool deletes it
  EXPECT_THROW(ar.ReadNewObject(RUNTIME_CLASS(CArcItem)), kv::ArchiveError);
}

TEST_F(ArchiveTest, TypedReadUsesTheClassOperator) {
  const std::string bytes = Bytes().newClass("CArcItem", 1).u32(3).str("x");
  CArchive ar(bytes);
  CArcItem* item = nullptr;
  // The operator for this pointer type comes with the class's serial macro and checks the class,
  // so no cast is needed. The pool deletes the item.
  ar >> item;
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->value, 3);
}

// Indices from 0x7FFF on no longer fit the 16-bit tag and escape to 32 bits.
TEST_F(ArchiveTest, BigIndicesEscapeTo32BitTags) {
  // Chosen so that the next free number is 0x7FFF, the first one that needs the escape. It goes to
  // the class of the pairs, and pair0 and pair1 become 0x8000 and 0x8001.
  constexpr uint32_t kItems = 0x7FFD;  // class 1 and objects 2..0x7FFE
  std::vector<std::unique_ptr<CArcItem>> items;
  for (uint32_t i = 0; i < kItems; ++i) items.push_back(std::make_unique<CArcItem>(static_cast<int32_t>(i), ""));
  CArcPair pair0, pair1;
  pair0.first = items.front().get();
  pair1.first = items.back().get();
  pair1.second = &pair0;

  std::string bytes = Stored([&](CArchive& ar) {
    for (const auto& item : items) ar << item.get();
    // pair1 is stored twice to get a 32-bit reference to an object as well as a 32-bit class tag.
    ar << &pair0 << &pair1 << &pair1;
  });
  // The escape is the 16-bit value 0x7FFF followed by the full tag, whose class bit moves up to
  // bit 31: class 0x7FFF becomes 0x80007FFF. Index 0x7FFE is the last that fits directly, as the
  // reference to the last item shows.
  const std::string tail = Bytes()
                               .newClass("CArcPair", 0)  // class 0x7FFF, object 0x8000
                               .u16(0x0002)
                               .u16(0x0000)
                               .u16(0x7FFF)
                               .u32(0x80007FFF)  // object 0x8001 of class 0x7FFF
                               .u16(0x7FFE)      //   first: the last item
                               .u16(0x7FFF)
                               .u32(0x8000)  //   second: pair0
                               .u16(0x7FFF)
                               .u32(0x8001);  // pair1 again
  // Must hold before the next line, where the subtraction would wrap around for a shorter result.
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

  CArchive ar(bytes);
  CObject* last = nullptr;
  // After the loop, last is the item with number 0x7FFE, to which pair1's first must point.
  for (uint32_t i = 0; i < kItems; ++i) last = ar.ReadObject(RUNTIME_CLASS(CArcItem));
  CObject* p0 = ar.ReadObject(nullptr);
  auto* p1 = dynamic_cast<CArcPair*>(ar.ReadObject(nullptr));
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(ar.ReadObject(nullptr), p1);
  EXPECT_EQ(p1->first, last);
  EXPECT_EQ(p1->second, p0);
}

TEST_F(ArchiveTest, VersionableClassReadsOlderSchemas) {
  // The schema is given once, with the class. The second object uses a short tag and still has to
  // be read as schema 1.
  const std::string bytes = Bytes()
                                .newClass("CArcVersioned", 1)
                                .u32(11)  // schema 1: no b
                                .u16(0x8001)
                                .u32(12);  // same class: still schema 1
  CArchive ar(bytes);
  auto* v1 = dynamic_cast<CArcVersioned*>(ar.ReadObject(nullptr));
  auto* v2 = dynamic_cast<CArcVersioned*>(ar.ReadObject(nullptr));
  ASSERT_TRUE(v1 && v2);
  EXPECT_EQ(v1->schemaRead, 1u);
  EXPECT_EQ(v1->a, 11);
  EXPECT_EQ(v1->b, -1);
  EXPECT_EQ(v2->schemaRead, 1u);
  EXPECT_EQ(v2->a, 12);
  EXPECT_EQ(ar.GetObjectSchema(), 0xFFFFFFFFu);  // outside an object

  // The current schema is stored without the versionable flag.
  CArcVersioned now;
  now.a = 1;
  now.b = 2;
  const std::string stored = Stored([&](CArchive& out) { out << &now; });
  EXPECT_EQ(stored, Bytes().newClass("CArcVersioned", 2).u32(1).u32(2).s);
  CArchive back(stored);
  auto* v3 = dynamic_cast<CArcVersioned*>(back.ReadObject(nullptr));
  ASSERT_NE(v3, nullptr);
  EXPECT_EQ(v3->schemaRead, 2u);
  EXPECT_EQ(v3->b, 2);
}

// ---------------------------------------------------------------------------------------
// Damaged data

struct DamageCase {
  const char* name;
  std::string bytes;
  // Selects how the bytes are read: as one string, as objects of any class, or as objects that
  // must be pairs.
  enum Reader { String, Objects, Pairs } reader;
};

// Each entry breaks one rule of the format. In the wrapping case, 2^63 units of two bytes come to
// 0 in 64-bit arithmetic, so a check on the byte size alone would accept them. The odd case
// promises two units, which is four bytes, and supplies three; its literal has an explicit length
// because of the zero inside.
std::vector<DamageCase> DamagedInputs() {
  std::string deep = Bytes().newClass("CArcPair", 0).u16(0);
  // Every round opens another pair as the second member of the pair before it, so the chain goes
  // 5001 levels deep and each level is read inside the previous one.
  for (int i = 0; i < 5000; ++i) deep += Bytes().u16(0x8001).u16(0);
  // An intact item that takes number 1 for its class and 2 for itself. Appending 0x0001 or 0x8002
  // therefore uses an existing number for the wrong kind of thing.
  const std::string item = Bytes().newClass("CArcItem", 1).u32(1).str("a");
  return {
      {"string cut short", Bytes().u8(5).raw("ab"), DamageCase::String},
      {"string without length", "", DamageCase::String},
      {"16-bit length beyond the data", Bytes().u8(0xFF).u16(0xFFFD).raw("abc"), DamageCase::String},
      {"32-bit length beyond the data", Bytes().u8(0xFF).u16(0xFFFF).u32(0x7FFFFFFF).raw("abc"), DamageCase::String},
      {"64-bit length beyond the data", Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFFFFFF).u64(~0ull), DamageCase::String},
      {"Unicode length beyond the data",
       Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFF).u32(0x7FFFFFFF).raw("ab"), DamageCase::String},
      {"Unicode 64-bit length that would wrap",
       Bytes().u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFF).u32(0xFFFFFFFF).u64(1ull << 63).raw("ab"),
       DamageCase::String},
      {"Unicode text with an odd byte count", Bytes().u8(0xFF).u16(0xFFFE).u8(2).raw(std::string_view("a\0b", 3)), DamageCase::String},
      {"Unicode marker without length", Bytes().u8(0xFF).u16(0xFFFE), DamageCase::String},
      {"no object", "", DamageCase::Objects},
      {"half a tag", "\x01", DamageCase::Objects},
      {"class index zero", Bytes().u16(0x8000), DamageCase::Objects},
      {"class index not yet read", Bytes().u16(0x8005), DamageCase::Objects},
      {"object index not yet read", Bytes().u16(0x0005), DamageCase::Objects},
      {"object index naming a class", Bytes().raw(item).u16(0x0001), DamageCase::Objects},
      {"class index naming an object", Bytes().raw(item).u16(0x8002), DamageCase::Objects},
      {"32-bit tag cut short", Bytes().u16(0x7FFF).u16(1), DamageCase::Objects},
      {"32-bit class index zero", Bytes().u16(0x7FFF).u32(0x80000000), DamageCase::Objects},
      {"32-bit object index not yet read", Bytes().u16(0x7FFF).u32(0x12345), DamageCase::Objects},
      {"unknown class", Bytes().newClass("CNowhere", 0).u32(0), DamageCase::Objects},
      {"class name too long", Bytes().newClass(std::string(200, 'A'), 0), DamageCase::Objects},
      {"class name cut short", Bytes().u16(0xFFFF).u16(1).u16(8).raw("CArc"), DamageCase::Objects},
      {"schema of another version", Bytes().newClass("CArcItem", 0).u32(1).str("a"), DamageCase::Objects},
      {"newer versionable schema", Bytes().newClass("CArcVersioned", 3).u32(1).u32(2), DamageCase::Objects},
      {"class that cannot be stored", Bytes().newClass("CArcDynamic", 0xFFFF), DamageCase::Objects},
      {"class without dynamic creation", Bytes().newClass("CArcBase", 0xFFFF), DamageCase::Objects},
      {"object data cut short", Bytes().newClass("CArcItem", 1).u32(1).u8(3).raw("a"), DamageCase::Objects},
      {"object of an unexpected class", item, DamageCase::Pairs},
      {"reference to an object of the wrong class", Bytes().newClass("CArcPair", 0).u16(0x0002).u16(0),
       DamageCase::Objects},
      {"objects nested too deep", deep, DamageCase::Objects},
  };
}

TEST_F(ArchiveTest, DamagedDataGivesArchiveError) {
  for (const auto& c : DamagedInputs()) {
    SCOPED_TRACE(c.name);
    CArchive ar(c.bytes);
    EXPECT_THROW(
        {
          if (c.reader == DamageCase::String) {
            std::string s;
            ar >> s;
          } else {
            const CRuntimeClass* expected = c.reader == DamageCase::Pairs ? RUNTIME_CLASS(CArcPair) : nullptr;
            // Reads until the exception, the only way out. Cases that begin with the intact item
            // need at least two reads: the first succeeds and the second meets the damage.
            do ar.ReadObject(expected);
            while (true);
          }
        },
        ArchiveError);
  }
}

TEST_F(ArchiveTest, ObjectsOfAFailedReadAreDeleted) {
  // A pair whose first member breaks off inside its name.
  const std::string bytes = Bytes().newClass("CArcPair", 0).newClass("CArcItem", 1).u32(1).u8(9).raw("abc");
  CArchive ar(bytes);
  EXPECT_THROW(ar.ReadObject(nullptr), ArchiveError);
  EXPECT_TRUE(Pool().empty());

  std::string deep;
  for (const auto& c : DamagedInputs()) {
    // The text must match the entry's name in DamagedInputs. Otherwise deep stays empty, and the
    // read below would only meet the end of the data.
    if (std::string_view(c.name) == "objects nested too deep") deep = c.bytes;
  }
  CArchive nested(deep);
  EXPECT_THROW(nested.ReadObject(nullptr), ArchiveError);
  EXPECT_TRUE(Pool().empty());
}

TEST_F(ArchiveTest, WritingAnObjectThatCannotBeStoredFails) {
  CArcDynamic dyn;
  std::string out;
  CArchive ar(&out);
  EXPECT_THROW(ar << &dyn, ArchiveError);
  // The direction is fixed when the archive is opened: a loading one refuses to write, and a
  // storing one refuses to read.
  std::string in = "x";
  CArchive reader(in);
  EXPECT_THROW(reader << int32_t{1}, ArchiveError);
  EXPECT_THROW(ar.ReadObject(nullptr), ArchiveError);
}

// ---------------------------------------------------------------------------------------
// Files

TEST_F(ArchiveTest, FilesStoreAndLoad) {
  test::TempDir dir;
  const auto path = dir / "events_2.dat";
  ASSERT_TRUE(CArchive::StoreToFile(path, [](CArchive& ar) { ar << int32_t{-1} << std::string("Hochzeit"); }));
  EXPECT_EQ(test::ReadFile(path), Bytes().u32(0xFFFFFFFF).str("Hochzeit").s);

  int32_t index = 0;
  std::string name;
  ASSERT_TRUE(CArchive::LoadFromFile(path, [&](CArchive& ar) { ar >> index >> name; }));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(name, "Hochzeit");

  // A failed store leaves the old file; a damaged file reports why.
  std::string error;
  CArcDynamic dyn;
  // The number 5 is written before the object fails, so the comparison below also shows that no
  // partial result reaches the file.
  EXPECT_FALSE(CArchive::StoreToFile(path, [&](CArchive& ar) { ar << int32_t{5} << &dyn; }, &error));
  EXPECT_NE(error.find("CArcDynamic"), std::string::npos);
  EXPECT_EQ(test::ReadFile(path), Bytes().u32(0xFFFFFFFF).str("Hochzeit").s);

  error.clear();
  // The second name lies beyond the end of the file. The exception this raises comes back as false
  // with a message.
  EXPECT_FALSE(CArchive::LoadFromFile(path, [&](CArchive& ar) { ar >> index >> name >> name; }, &error));
  EXPECT_NE(error.find("beschädigt"), std::string::npos);
  // The callback reads nothing, so the failure can only come from the missing file.
  EXPECT_FALSE(CArchive::LoadFromFile(dir / "fehlt.dat", [](CArchive&) {}, &error));
}

}  // namespace
}  // namespace kv
