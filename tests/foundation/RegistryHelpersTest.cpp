/*
 * Checks the deletion of key trees and the registration of file types by calling the helpers and
 * then reading the raw keys back from the settings store. Both tests work on the one store
 * instance, and the class keys are read from the current user's hive. The association test is a
 * sequence: it registers, adds a value of its own, unregisters, and unregisters once more to
 * provoke the error message.
 */
#include "foundation/RegistryHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/MessageBox.h"

namespace {

kv::SettingsStore& Store() { return kv::SettingsStore::Instance(); }

TEST(RegistryHelpers, DeleteRegKeyTreeTakesEverySubkey) {
  kv::KeyPath settings = Store().ProfileKey("Settings");
  kv::KeyPath mapping = settings;
  mapping.push_back("PageMapping");
  kv::KeyPath printer = mapping;
  printer.push_back("HP LaserJet 4/5");  // a printer name stays one key
  ASSERT_TRUE(Store().SetInt(printer, "A4", 9));
  kv::KeyPath deeper = printer;
  deeper.push_back("Fach 2");
  ASSERT_TRUE(Store().SetString(deeper, "", "x"));
  ASSERT_TRUE(Store().SetInt(settings, "keep", 1));

  // The mapping key holds a printer key that holds a further one, so the deletion has to go down
  // two levels. The value beside it in the parent must survive.
  EXPECT_EQ(DeleteRegKeyTree(settings, "PageMapping"), kRegSuccess);
  EXPECT_FALSE(Store().KeyExists(kv::Hive::CurrentUser, mapping));
  uint32_t kept = 0;
  EXPECT_TRUE(Store().GetInt(kv::Hive::CurrentUser, settings, "keep", kept));
  EXPECT_EQ(DeleteRegKeyTree(settings, "PageMapping"), kRegFileNotFound);
  // An empty name must not be taken for the parent itself, which would wipe all the settings.
  EXPECT_EQ(DeleteRegKeyTree(settings, ""), kRegFileNotFound);
}

TEST(RegistryHelpers, FileAssociationRoundTrip) {
  kv::MessageRecorder recorder;
  // Registration stores the path of the running program, so the expected command is built from the
  // same path.
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_FALSE(RegisterFileAssociation("Kolvane.Projekt", "Kolvane-Projekt", ""));
  ASSERT_TRUE(RegisterFileAssociation("Kolvane.Projekt", "Kolvane-Projekt", "kvp"));
  EXPECT_TRUE(IsFileAssociated("kvp", exe));
  EXPECT_TRUE(IsFileAssociated(".kvp", exe));
  EXPECT_FALSE(IsFileAssociated("kvp", "/usr/bin/andere"));
  EXPECT_FALSE(IsFileAssociated("xyz", exe));

  std::string value;
  kv::KeyPath command = ClassesRootKey();
  for (const char* part : {"Kolvane.Projekt", "shell", "open", "command"}) command.push_back(part);
  ASSERT_TRUE(Store().GetString(kv::Hive::CurrentUser, command, "", value));
  EXPECT_EQ(value, exe + " \"%1\"");
  kv::KeyPath icon = ClassesRootKey();
  icon.push_back("Kolvane.Projekt");
  icon.push_back("DefaultIcon");
  ASSERT_TRUE(Store().GetString(kv::Hive::CurrentUser, icon, "", value));
  EXPECT_EQ(value, exe + ",0");

  // A value that registration didn't write; the extension key must still go as a whole when the
  // type is unregistered.
  ASSERT_TRUE(SetClassesRootValue(".kvp", "text/x-kolvane", "Content Type"));
  kv::KeyPath ext = ClassesRootKey();
  ext.push_back(".kvp");
  ASSERT_TRUE(Store().GetString(kv::Hive::CurrentUser, ext, "Content Type", value));
  EXPECT_EQ(value, "text/x-kolvane");

  UnregisterFileAssociation("kvp");
  EXPECT_TRUE(recorder.Messages().empty());
  EXPECT_FALSE(IsFileAssociated("kvp", exe));
  kv::KeyPath type = ClassesRootKey();
  type.push_back("Kolvane.Projekt");
  EXPECT_FALSE(Store().KeyExists(kv::Hive::CurrentUser, type));
  EXPECT_FALSE(Store().KeyExists(kv::Hive::CurrentUser, ext));

  // The key is already gone, so this call reports it once. The name is passed with its dot here,
  // and the message must not double it.
  UnregisterFileAssociation(".kvp");
  ASSERT_EQ(recorder.Texts().size(), 1u);
  EXPECT_EQ(recorder.Texts()[0], "Fehler beim Öffnen des Schlüssels HKEY_CLASSES_ROOT\\.kvp.");
}

}  // namespace
