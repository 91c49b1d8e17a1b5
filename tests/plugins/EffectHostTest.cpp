// The effect host: finding the plug-ins and their folder, the first plug-in winning a
// name, and plug-ins that refuse, throw or hand back nothing usable.
#include <gtest/gtest.h>

#include "foundation/EffMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/Settings.h"
#include "tests/foundation/PictureTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace effect_host_test {

namespace fs = std::filesystem;
using kv::test::TempDir;

// Runs CEffMgr against stub plug-ins linked into temporary program folders, and once against the
// build's own binary folder. Each test constructs a local host, loads the plug-ins from a folder
// and then looks effects up by name or applies them to a small grey picture. A host registers
// itself as the single instance while it lives. The plug-in folder setting lives in the shared
// SettingsStore, so a host has to read it before it loads, and the test that writes it empties it
// again.
const fs::path kStubs = kv::test::EffectStubs();

// A program folder whose plug-in folder `sub` holds the given effect plug-ins.
struct ProgramFolder {
  TempDir dir;
  explicit ProgramFolder(const std::vector<std::string>& stubs, const fs::path& sub = "plugins") {
    fs::create_directories(dir / sub);
    // The link keeps the stub's file name, so the host sees the same extension and name as in the
    // stub folder.
    for (const auto& name : stubs) fs::create_symlink(kStubs / name, dir / sub / name);
  }
};

// All three channels get the same value, so the first byte of the bits is v whatever the channel
// order.
std::unique_ptr<CPictureInfo> Gray(int v = 100) {
  return kv::test::MakePicture24(4, 3, [v](int, int) { return RGB(v, v, v); });
}

TEST(EffectHost, RegistersItselfAndFindsOurPluginInTheBuild) {
  {
    // The inner block ends the host's life before the last check, which expects the instance
    // pointer to be null again.
    CEffMgr host;
    EXPECT_EQ(CEffMgr::Instance(), &host);
    host.LoadSettings();
    host.LoadPlugins(kv::test::BinDir());
    ASSERT_EQ(host.GetPlugins().size(), 1u);
    std::vector<std::string> names;
    for (const CEffect* effect : host.GetPlugins()[0]->GetEffects()) names.push_back(effect->GetName());
    // Comparing whole vectors checks the order of the effects as well as their names.
    EXPECT_EQ(names, (std::vector<std::string>{"Helligkeit", "Kontrast", "Farbsättigung", "Schärfen", "Weichzeichnen",
                                               "Graustufen", "Sepia", "Rote Augen entfernen"}));
  }
  EXPECT_EQ(CEffMgr::Instance(), nullptr);
}

TEST(EffectHost, RefusingPluginStaysListedAndOffersNothing) {
  ProgramFolder folder({"refuses.epl"});
  CEffMgr host;
  host.LoadPlugins(folder.dir.Path());
  ASSERT_EQ(host.GetPlugins().size(), 1u);
  EXPECT_TRUE(host.GetPlugins()[0]->GetEffects().empty());
  EXPECT_EQ(host.FindEffect("Abgelehnt"), nullptr);
}

TEST(EffectHost, FirstPluginWinsANameInAnyCase) {
  ProgramFolder folder({"first.epl", "second.epl"});
  CEffMgr host;
  host.LoadPlugins(folder.dir.Path());
  ASSERT_EQ(host.GetPlugins().size(), 2u);
  EXPECT_EQ(host.GetPlugins()[0]->GetVersion(), 7);
  EXPECT_EQ(host.GetPlugins()[1]->GetVersion(), 1);
  // The first plug-in spells its effect in capitals. Getting that spelling back for every query
  // shows that the name comes from the plug-in and not from the caller.
  for (const char* name : {"helligkeit", "HELLIGKEIT", "HeLLigkeit"}) {
    auto effect = host.FindEffect(name);
    ASSERT_NE(effect, nullptr) << name;
    EXPECT_EQ(effect->GetName(), "HELLIGKEIT");
  }
  // Both clones are held at once, so the second cannot land at the address of a freed first one
  // and spoil the comparison.
  auto a = host.FindEffect("Helligkeit");
  auto b = host.FindEffect("Helligkeit");
  EXPECT_NE(a.get(), b.get()) << "each call gives a new clone";
  // The second plug-in's own effect of that name is applied by the first.
  const CEffect* secondsOwn = host.GetPlugins()[1]->GetEffects()[0];
  auto source = Gray();
  // The host picks the code by the effect's name, not by the object it is given: the stub of the
  // first plug-in marks the first byte with 1, that of the second with 2.
  auto result = host.ApplyEffect(source.get(), *secondsOwn);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetBits()[0], 1);
  EXPECT_EQ(host.ApplyEffect(source.get(), *host.FindEffect("Zweiter"))->GetBits()[0], 2);
  EXPECT_EQ(source->GetBits()[0], 100) << "the source is never changed";
}

TEST(EffectHost, NullThrowingOrUnusableResultsGiveNothing) {
  ProgramFolder folder({"misbehaves.epl"});
  CEffMgr host;
  host.LoadPlugins(folder.dir.Path());
  auto source = Gray();
  for (const char* name : {"Nichts", "Wirft", "Leer", "Klein"}) {
    auto effect = host.FindEffect(name);
    // The effect must be found first, so that the null below comes from applying it and not from a
    // failed look-up.
    ASSERT_NE(effect, nullptr) << name;
    EXPECT_EQ(host.ApplyEffect(source.get(), *effect), nullptr) << name;
  }
  EXPECT_EQ(host.ApplyEffect(source.get(), CEffect("Unbekannt")), nullptr);
  EXPECT_EQ(host.ApplyEffect(nullptr, *host.FindEffect("Nichts")), nullptr);
}

TEST(EffectHost, FolderSettingStaysInsideTheProgramFolder) {
  TempDir outside;
  ProgramFolder folder({"first.epl"}, "eigene");
  fs::create_directories(folder.dir / "plugins");
  // The extension in capitals must still count as a plug-in, while the .so link next to it must be
  // skipped, or two plug-ins would be listed.
  fs::create_symlink(kStubs / "second.epl", folder.dir / "plugins" / "SECOND.EPL");
  fs::create_symlink(kStubs / "misbehaves.epl", folder.dir / "plugins" / "misbehaves.so");
  fs::create_directories(outside / "x");
  fs::create_symlink(kStubs / "refuses.epl", outside / "x" / "refuses.epl");
  // The spelling tells which folder was used: HELLIGKEIT comes from first.epl in "eigene",
  // helligkeit from second.epl in the default "plugins". Values that climb out, are absolute or
  // name a server must fall back to the default.
  struct Case {
    std::string value;
    std::string firstEffect;  // of the only plug-in expected
  } cases[] = {{"", "helligkeit"},
               {"\\eigene", "HELLIGKEIT"},
               {"eigene", "HELLIGKEIT"},
               {"\\..\\" + fs::relative(outside / "x", folder.dir.Path()).string(), "helligkeit"},
               {(outside / "x").string(), "helligkeit"},
               {"\\eigene\\..\\..", "helligkeit"},
               {"\\\\server\\x", "helligkeit"}};
  auto& settings = kv::SettingsStore::Instance();
  for (const auto& c : cases) {
    settings.WriteProfileString("Settings", "EffectPluginsFolder", c.value);
    // A new host for each case, so no plug-in or setting of the case before can carry over.
    CEffMgr host;
    host.LoadSettings();
    host.LoadPlugins(folder.dir.Path());
    ASSERT_EQ(host.GetPlugins().size(), 1u) << c.value;
    EXPECT_EQ(host.GetPlugins()[0]->GetEffects()[0]->GetName(), c.firstEffect) << c.value;
  }
  settings.WriteProfileString("Settings", "EffectPluginsFolder", "");
}

}  // namespace effect_host_test
