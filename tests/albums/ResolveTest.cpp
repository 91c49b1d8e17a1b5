/*
 * Follows a stored item name to a file on disk and checks which CKVObjMgr answers for it. A
 * manager takes its install path and type folders from a SettingsStore, so the tests write the
 * settings before they call LoadResTypes. Files are then looked for in the user data, the
 * installed data or the medium below the install path, depending on the resource type. Two tests
 * run a pair of managers with equal relative names but different media, so the resolved path
 * reveals which manager was asked. Tests that change the process-wide program folder put it back
 * at the end.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "albums/ClipartItems.h"
#include "albums/KVObjMgr.h"
#include "albums/TextAlbum.h"
#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SideResources.h"
#include "document/TemplateAlbum.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "editor/StencilItem.h"
#include "foundation/ZipArchive.h"
#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawClipart.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::TempDir;
namespace fs = std::filesystem;

// A manager whose install path is `medium`, with one type per install type, all in "\Fotos".
struct Resolving {
  // Members are initialised in the order of their declaration, so oldProgram records the previous
  // folder before the body replaces it. The settings are filled before the manager is created and
  // loads its types.
  explicit Resolving(const TempDir& dir) : settings(dir / "settings"), oldProgram(kv::ProgramFolder()) {
    kv::SetProgramFolder(program.Path());
    settings.WriteProfileString("Settings", "InstallPath", (dir / "medium").string());
    settings.WriteProfileInt("Settings", "FontInstallType", -1);
    mgr = std::make_unique<CKVObjMgr>(&settings);
    mgr->LoadResTypes();
    // The position in `types` equals the install type only for 0, 1 and 2; index 3 holds install
    // type 7, which serves as the unsupported case.
    for (int install : {0, 1, 2, 7}) {
      types.push_back(std::make_unique<CResType>(0, "Fotos", install));
      types.back()->SetFolder("\\Fotos");
    }
  }
  ~Resolving() { kv::SetProgramFolder(oldProgram); }
  TempDir program;
  // Declared before mgr and therefore destroyed after it, because the manager is given the address
  // of this store.
  kv::SettingsStore settings;
  fs::path oldProgram;
  std::unique_ptr<CKVObjMgr> mgr;
  std::vector<std::unique_ptr<CResType>> types;
};

TEST(ResolveTest, PathsFollowTheInstallType) {
  TempDir dir;
  Resolving r(dir);
  const fs::path program = kv::InstalledDataFolder() / "Fotos";
  const fs::path medium = dir / "medium/Fotos";
  fs::create_directories(program);
  fs::create_directories(medium);
  kv::test::WriteFile(program / "beide.bmp", "p");
  kv::test::WriteFile(medium / "beide.bmp", "m");
  kv::test::WriteFile(medium / "cd.bmp", "m");
  struct Case {
    int type;
    std::string name;
    // `resolved` is the path ResolvePath builds, whether or not a file is there; `located` is what
    // LocateResFile returns, which is empty if no file exists.
    std::string resolved, located;
  };
  const std::string p = (program / "beide.bmp").string(), m = (medium / "beide.bmp").string();
  // Install type 0 uses the program data and 1 the medium. Type 2 tries the program first and then
  // the medium: "beide.bmp" gives the program's copy, "cd.bmp" the medium's, and "fehlt.bmp",
  // found in neither, still resolves to a path on the medium but is not located.
  const Case cases[] = {
      {0, "\\beide.bmp", p, p},
      {1, "\\beide.bmp", m, m},
      {2, "\\beide.bmp", p, p},
      {2, "\\cd.bmp", (medium / "cd.bmp").string(), (medium / "cd.bmp").string()},
      {0, "\\cd.bmp", (program / "cd.bmp").string(), ""},
      {2, "\\fehlt.bmp", (medium / "fehlt.bmp").string(), ""},
      {3, "\\beide.bmp", "", ""},
      // A name from a document cannot climb out of the type's folder.
      {0, "\\..\\..\\etc\\passwd", "", ""},
  };
  for (const Case& c : cases) {
    const CResType* type = r.types[size_t(c.type)].get();
    EXPECT_EQ(r.mgr->ResolvePath(type, c.name, true), c.resolved) << c.type << c.name;
    EXPECT_EQ(r.mgr->LocateResFile(type, c.name), c.located) << c.type << c.name;
  }
  // With false as the last argument the name is not treated as relative, so it comes back
  // unchanged. A relative name without a type has no folder to start from and gives an empty path.
  EXPECT_EQ(r.mgr->ResolvePath(r.types[0].get(), "\\beide.bmp", false), "\\beide.bmp");
  EXPECT_EQ(r.mgr->ResolvePath(nullptr, "\\beide.bmp", true), "");
  // A path that exists is its own location, whatever the type says.
  EXPECT_EQ(r.mgr->LocateResFile(r.types[3].get(), m), m);
  // The user's copy stands in for the installed picture.
  kv::test::WriteFile(kv::UserDataFolder() / "Fotos/beide.bmp", "u");
  EXPECT_EQ(r.mgr->ResolvePath(r.types[0].get(), "\\beide.bmp", true), (kv::UserDataFolder() / "Fotos/beide.bmp").string());
}

TEST(ResolveTest, ItemsOfMediumTypesFindTheirFilesThere) {
  TempDir dir;
  TempDir program;
  const fs::path oldProgram = kv::ProgramFolder();
  kv::SetProgramFolder(program.Path());
  kv::SettingsStore settings(dir / "settings");
  settings.WriteProfileString("Settings", "InstallPath", (dir / "medium").string());
  settings.WriteProfileInt("Settings", "FontInstallType", -1);
  // These values reach the resource types through LoadResTypes: the clipart type, id 3, is bound
  // to the medium, while the picture type, id 0, may use both places.
  settings.WriteProfileInt("Settings", "ClipartInstallType", 1);
  settings.WriteProfileString("Settings", "ClipartDataPath", "\\Clipart");
  settings.WriteProfileInt("Settings", "PictureInstallType", 2);
  settings.WriteProfileString("Settings", "PictureDataPath", "\\Fotos");
  fs::create_directories(dir / "medium/Clipart");
  fs::create_directories(dir / "medium/Fotos");
  fs::create_directories(program.Path() / "Fotos");
  kv::test::WriteFile(dir / "medium/Clipart/Stern.bmp", "m");
  kv::test::WriteFile(dir / "medium/Fotos/Berg.bmp", "m");
  kv::test::WriteFile(program.Path() / "Fotos/Berg.bmp", "p");
  {
    CKVObjMgr mgr(&settings);
    ASSERT_TRUE(mgr.LoadResTypes());
    CKVObj star, mountain;
    // SetObjUrl turns the full path into one relative to the type's folder. The place the file
    // came from is not kept, so "Berg.bmp", set from the medium, later resolves to the program's
    // copy.
    mgr.SetObjUrl(mgr.FindResType(3), &star, (dir / "medium/Clipart/Stern.bmp").string());
    mgr.SetObjUrl(mgr.FindResType(0), &mountain, (dir / "medium/Fotos/Berg.bmp").string());
    ASSERT_TRUE(star.IsRelativePath());
    EXPECT_EQ(mgr.GetObjFilePath(&star), (dir / "medium/Clipart/Stern.bmp").string());
    // The program's copy comes first where the type allows both.
    EXPECT_EQ(mgr.GetObjFilePath(&mountain), (program.Path() / "Fotos/Berg.bmp").string());
  }
  kv::SetProgramFolder(oldProgram);
}

// Run under AddressSanitizer: two managers at once, and albums and items that outlive theirs.
TEST(ResolveTest, EveryItemAnswersToItsOwnManager) {
  TempDir dir;
  TempDir program;
  const fs::path oldProgram = kv::ProgramFolder();
  kv::SetProgramFolder(program.Path());
  // Each settings store is declared before the managers that point to it, so it is still alive
  // when they are destroyed, even if an assertion ends the test early.
  std::unique_ptr<kv::SettingsStore> settings[2];
  std::unique_ptr<CKVObjMgr> mgr[2];
  std::string star[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path medium = dir / ("medium" + std::to_string(i));
    settings[i] = std::make_unique<kv::SettingsStore>(dir / ("settings" + std::to_string(i)));
    settings[i]->WriteProfileString("Settings", "InstallPath", medium.string());
    settings[i]->WriteProfileInt("Settings", "FontInstallType", -1);
    settings[i]->WriteProfileInt("Settings", "ClipartInstallType", 1);
    settings[i]->WriteProfileString("Settings", "ClipartDataPath", "\\Clipart");
    // Both media hold the same relative file, so only the root of a resolved path shows which
    // manager was used.
    star[i] = (medium / "Clipart/Stern.bmp").string();
    kv::test::WriteFile(star[i], "m");
    mgr[i] = std::make_unique<CKVObjMgr>(settings[i].get());
    ASSERT_TRUE(mgr[i]->LoadResTypes());
  }
  // One album archive in the data folders, read by an album of each manager.
  std::unique_ptr<CKVAlbum> album[2];
  for (int i = 0; i < 2; ++i) {
    // NewAlbumObject already ties the album to the manager of its type. Both albums then get the
    // same file name and so share one archive.
    album[i].reset(mgr[i]->FindResType(3)->NewAlbumObject());
    ASSERT_NE(album[i], nullptr);
    EXPECT_EQ(album[i]->GetOwner(), mgr[i].get());
    album[i]->SetFileName("\\Sterne.zip");
  }
  // Only the first album creates and fills the archive. This has to happen before the second one
  // is asked for its items, since that one reads the result from disk.
  ASSERT_TRUE(album[0]->CreateXml());
  auto* added = new CClipartKVObj;
  mgr[0]->SetObjUrl(mgr[0]->FindResType(3), added, star[0]);
  ASSERT_TRUE(added->IsRelativePath());
  ASSERT_TRUE(album[0]->AddObj(added));
  // The second album loads itself through its own manager.
  ASSERT_TRUE(album[1]->HasRelativeObj());
  EXPECT_EQ(mgr[1]->GetLoadedAlbumList(), std::list<CKVAlbum*>{album[1].get()});
  EXPECT_TRUE(mgr[0]->GetLoadedAlbumList().empty());

  CKVObj* item[2] = {album[0]->GetFirstObj(), album[1]->GetFirstObj()};
  ASSERT_NE(item[1], nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(item[i]->GetOwner(), mgr[i].get());
    EXPECT_EQ(item[i]->GetFilePath(), star[i]);
  }
  // A clone takes over the owner, so it resolves to the same medium as its source.
  std::unique_ptr<CKVObj> copy(item[1]->Clone());
  EXPECT_EQ(copy->GetFilePath(), star[1]);

  // A manager caches only its own items and albums; one of the other is loaded, not kept.
  CKVObj plain[2];
  for (int i = 0; i < 2; ++i) plain[i].SetOwner(mgr[i].get());
  ASSERT_TRUE(mgr[0]->LoadObjData(&plain[0]));
  // Loading an item of the other manager succeeds but leaves this manager's cache unchanged, so
  // the list below holds just plain[0].
  ASSERT_TRUE(mgr[0]->LoadObjData(&plain[1]));
  EXPECT_EQ(mgr[0]->GetLoadedObjList(), std::list<CKVObj*>{&plain[0]});
  ASSERT_TRUE(mgr[1]->LoadObjData(&plain[1]));
  ASSERT_TRUE(mgr[0]->LoadAlbumObjects(album[1].get(), nullptr, nullptr));
  EXPECT_TRUE(mgr[0]->GetLoadedAlbumList().empty());
  // The album was loaded again above, which may have replaced its items, so the pointer is fetched
  // anew.
  item[1] = album[1]->GetFirstObj();

  // The first manager goes; its album and item live on without one, the others keep theirs.
  mgr[0].reset();
  EXPECT_EQ(album[0]->GetOwner(), nullptr);
  EXPECT_EQ(item[0]->GetOwner(), nullptr);
  EXPECT_EQ(item[0]->GetFilePath(), item[0]->GetDataFilePath());
  EXPECT_EQ(item[1]->GetFilePath(), star[1]);
  EXPECT_EQ(copy->GetFilePath(), star[1]);
  // Removing an item and destroying the album must both work after the manager has gone.
  ASSERT_TRUE(album[0]->RemoveObj(item[0], false));
  album[0].reset();
  // The second goes while its album and a copy of an item still exist.
  copy.reset();
  // plain[1] entered this list when its own manager loaded it; the destroyed copy leaves no entry
  // behind.
  EXPECT_EQ(mgr[1]->GetLoadedObjList(), std::list<CKVObj*>{&plain[1]});
  mgr[1].reset();
  // The item is checked before its album is reset. plain[1] lives until the end of the test, so
  // its destructor also runs without a manager.
  EXPECT_EQ(item[1]->GetOwner(), nullptr);
  EXPECT_EQ(plain[1].GetOwner(), nullptr);
  album[1].reset();
  kv::SetProgramFolder(oldProgram);
}

// Two managers with their own data path and install medium; the newer one goes first.
TEST(ResolveTest, TheOlderManagerTakesOverWhenTheNewerGoes) {
  TempDir dir;
  TempDir program;
  const fs::path oldProgram = kv::ProgramFolder();
  kv::SetProgramFolder(program.Path());
  // The type's own data path is "\Karten". It is joined to the data path of the manager that loads
  // it, so one archive gives "\Daten0\Karten" or "\Daten1\Karten".
  const fs::path typeArchive = dir / "karten.zip";
  ASSERT_TRUE(kv::WriteZipArchive(
      typeArchive, {{"index.xml", "<?xml version=\"1.0\"?>\n<Type id=\"1\" name=\"Karten\" data_path=\"\\Karten\" "
                                  "blanko_dat_file=\"\\Category.dat\"/>\n"}}));
  std::unique_ptr<kv::SettingsStore> settings[2];
  std::unique_ptr<CKVObjMgr> mgr[2];
  std::string star[2];
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    settings[i] = std::make_unique<kv::SettingsStore>(dir / ("settings" + n));
    settings[i]->WriteProfileString("Settings", "InstallPath", (dir / ("medium" + n)).string());
    settings[i]->WriteProfileString("Settings", "DataPath", "\\Daten" + n);
    settings[i]->WriteProfileInt("Settings", "FontInstallType", -1);
    settings[i]->WriteProfileInt("Settings", "ClipartInstallType", 1);
    settings[i]->WriteProfileString("Settings", "ClipartDataPath", "\\Clipart");
    // The data path also lies between the medium and the clipart folder: for manager 0 the file is
    // medium0/Daten0/Clipart/Stern.bmp.
    star[i] = (dir / ("medium" + n) / ("Daten" + n) / "Clipart/Stern.bmp").string();
    kv::test::WriteFile(star[i], "m");
    // The category's name carries the manager's number, so it shows from which data path the file
    // was read.
    kv::test::WriteFile(kv::InstalledDataFolder() / ("Daten" + n) / "Karten/Category.dat",
                        "<categories><category id=\"1\" name=\"Karte " + n +
                            "\"><SHEETS><SHEET id=\"0\"/></SHEETS></category></categories>");
    mgr[i] = std::make_unique<CKVObjMgr>(settings[i].get());
    ASSERT_TRUE(mgr[i]->LoadResTypes());
  }
  // Checks that the global accessors all lead to manager i. They take no manager, so they answer
  // for whichever one is installed. A failed ASSERT leaves only the lambda, and the test goes on.
  auto installed = [&](int i) {
    EXPECT_EQ(CKVObjMgr::Instance(), mgr[i].get());
    EXPECT_EQ(&kv::GetProductServices(), mgr[i].get());
    EXPECT_EQ(kv::GetSideResources(), mgr[i]->GetSideResources());
    EXPECT_EQ(kv::GetAlbumItemSource(), mgr[i]->GetAlbumItemSource());
    EXPECT_EQ(kv::GetStencilItemSource(), mgr[i]->GetStencilItemSource());
    EXPECT_NE(kv::CreateItemRegistry(), nullptr);
    // A page object's clipart comes from the installed manager's medium.
    auto clipart = kv::CreateAlbumItem<kv::ClipartItem>(3, "\\Stern.bmp", true);
    auto* obj = dynamic_cast<CKVObj*>(clipart.get());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetFilePath(), star[i]);
  };
  // The manager created last is the installed one.
  installed(1);
  // Each manager's own sources answer with its own medium, whichever is installed.
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<kv::AlbumItem> made = mgr[i]->GetAlbumItemSource()->CreateFromUrl(3, "\\Stern.bmp", true);
    auto* obj = dynamic_cast<CKVObj*>(made.get());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetFilePath(), star[i]);
  }

  // A project type loaded by the older manager reads its categories below that manager's
  // data path, and its categories ask that manager for their resource types.
  std::unique_ptr<CPrjType> type = kv::CreatePrjType(typeArchive.string(), mgr[0].get());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(&type->GetServices(), mgr[0].get());
  EXPECT_EQ(kv::GetPrjTypeFolder(type.get()), "\\Daten0\\Karten");
  ASSERT_EQ(type->GetBlankoCategories().GetCount(), 1);
  CKVCategory* category = type->GetBlankoCategories().GetAt(0);
  EXPECT_EQ(category->GetName(), "Karte 0");
  EXPECT_EQ(&category->GetServices(), mgr[0].get());
  std::vector<CResType*> used;
  category->GetUsedResTypes(used);
  ASSERT_FALSE(used.empty());
  // Both managers have types with the same ids, so the pointers are compared to prove that these
  // belong to the first one.
  for (CResType* resType : used) EXPECT_EQ(resType, mgr[0]->FindResType(resType->GetId()));
  EXPECT_EQ(category->Clone()->GetResourceEntries().size(), category->GetResourceEntries().size());
  // A side of a project of that category reads the items of its objects through it too.
  {
    // The project uses the category of the loaded type, so this block ends its life before the
    // type is reset.
    CXmlProject project(category);
    ASSERT_GT(project.GetPageCount(), 0);
    CXmlSheet* side = project.GetPage(0)->GetSheet(0);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->GetStencilItemSource(), mgr[0]->GetStencilItemSource());
    // The stored clipart path is relative and names no medium. It resolves to star[0] because the
    // side reads its objects through the item source of its category's manager, not through the
    // installed one.
    kv::test::WriteFile(dir / "side.xml",
                        "<sheet><objects><object type=\"clipart\" id=\"1\"><properties>"
                        "<clipart path=\"\\Stern.bmp\" relpath=\"true\"/></properties></object></objects></sheet>");
    XmlDocument doc = LoadXmlDocument((dir / "side.xml").string());
    side->ReadXml(GetRootElement(doc));
    auto* clipart = dynamic_cast<CDrawClipart*>(side->GetObjectAt(0));
    ASSERT_NE(clipart, nullptr);
    auto* obj = dynamic_cast<CKVObj*>(clipart->GetItem());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetFilePath(), star[0]);
  }

  mgr[1].reset();
  installed(0);
  EXPECT_EQ(&type->GetServices(), mgr[0].get());
  // The type goes before its manager, because it holds a reference to that manager as its
  // services.
  type.reset();
  mgr[0].reset();
  // With no manager left, the accessors return null instead of a pointer to a destroyed one.
  EXPECT_EQ(CKVObjMgr::Instance(), nullptr);
  EXPECT_EQ(kv::GetSideResources(), nullptr);
  EXPECT_EQ(kv::GetAlbumItemSource(), nullptr);
  EXPECT_EQ(kv::GetStencilItemSource(), nullptr);
  EXPECT_EQ(kv::CreateItemRegistry(), nullptr);
  kv::SetProgramFolder(oldProgram);
}

TEST(ResolveTest, RelativePathsInsideTheTypeFolder) {
  CResType type(0, "Fotos", 0);
  type.SetFolder("\\Fotos");
  const std::string user = (kv::UserDataFolder() / "Fotos/Urlaub/Strand.JPG").string();
  // The result is in small letters and starts with a backslash. Paths below the user data and
  // below the installed data are both recognised, and "." and ".." are resolved first:
  // "Fotos/./A/../B.bmp" becomes "\b.bmp".
  EXPECT_EQ(type.GetRelativePath(user), "\\urlaub\\strand.jpg");
  EXPECT_EQ(type.GetRelativePath((kv::InstalledDataFolder() / "Fotos/./A/../B.bmp").string()), "\\b.bmp");
  // Paths outside come back unchanged, with their case kept. This covers an unrelated path, the
  // sibling "FotosX" that merely begins with the same letters, and the type folder itself, which
  // has no part left to return.
  for (const std::string& outside : {std::string("/anderswo/Bild.bmp"), (kv::InstalledDataFolder() / "FotosX/a.bmp").string(),
                                    (kv::InstalledDataFolder() / "Fotos").string()})
    EXPECT_EQ(type.GetRelativePath(outside), outside);
}

TEST(ResolveTest, SavedProjectsJoinTheCategorysOwnProjects) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  CKVCategory category;
  category.SetId(4);
  // The test creates no such file, so adding an entry does not depend on the project existing on
  // disk.
  EXPECT_TRUE(mgr.AddOwnProject(&category, "/home/erika/Karte.kvp", false));
  EXPECT_TRUE(category.GetOwnTemplatesAlbum()->ContainsTemplate("/home/erika/Karte.kvp"));
  // Saving the same project again keeps one entry and is no failure.
  EXPECT_TRUE(mgr.AddOwnProject(&category, "/home/erika/karte.kvp", false));
  EXPECT_FALSE(mgr.AddOwnProject(&category, "", false));
  EXPECT_FALSE(mgr.AddOwnProject(nullptr, "/home/erika/b.kvp", false));
  // Without a project type nothing can be saved.
  EXPECT_FALSE(mgr.AddOwnProject(&category, "/home/erika/c.kvp", true));
}

TEST(ResolveTest, TextFilesBecomeTextItems) {
  TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  CResType texts(12, "Textbausteine", 0);
  texts.SetFolder((dir / "Texte").string());
  fs::create_directories(dir / "Texte");
  struct Case {
    std::string bytes, text;
  };
  // Line ends become "\n" and a UTF-8 byte order mark is dropped. Bytes that are not valid UTF-8
  // are read as a single-byte Western encoding, so FC becomes C3 BC. A file one byte over the
  // limit gives an item without text. The literals are split because a following "e" or "F" would
  // be read as part of the hex escape.
  const Case cases[] = {
      {"Alles Gute\r\nzum Geburtstag!", "Alles Gute\nzum Geburtstag!"},
      {"\xEF\xBB\xBF" "Frohe Weihnachten", "Frohe Weihnachten"},
      {"Gr\xFC\xDF" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
      {std::string(size_t(kv::albums::kMaxItemXmlBytes) + 1, 'x'), ""},
  };
  for (const Case& c : cases) {
    kv::test::WriteFile(dir / "Texte/gruss.txt", c.bytes);
    std::unique_ptr<CKVObj> obj(mgr.CreateObjFromFile(&texts, true, false, (dir / "Texte/gruss.txt").string()));
    auto* text = dynamic_cast<CTextKVObj*>(obj.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), c.text);
    EXPECT_EQ(text->GetUrl(), "\\gruss.txt");
  }
  // A missing file still yields a text item, only with empty text, so a non-null result does not
  // prove that the file was read.
  std::unique_ptr<CKVObj> missing(mgr.CreateObjFromFile(&texts, true, false, (dir / "Texte/fehlt.txt").string()));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(static_cast<CTextKVObj*>(missing.get())->GetText(), "");
}

}  // namespace
