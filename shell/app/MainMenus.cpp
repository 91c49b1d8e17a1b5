/*
 * Builds the main window's popup menus as constant tables of command ids and German labels, then
 * makes them known to the menu system. Each list is registered under a numeric resource id, and
 * all but the master page's also under a name. The CMainWnd constructor triggers the registration,
 * so the menus are in place before the window itself is created. Nothing here carries out a
 * command: a chosen entry's id is handled by the routing in CMainWnd::OnCmdMsg.
 */
#include "shell/app/MainMenus.h"

#include <vector>

#include "platform/ui/Menu.h"
#include "shell/app/MainWnd.h"
#include "ui/XMLMenuButton.h"

namespace {

// Resource ids of the main window's menus.
enum : UINT {
  // Values count up from here, so kMenuFileTpl is 9102 and kMenuHelp 9111. kMenuHelp has to stay
  // last, because MasterPageMenuId() takes the number after it.
  kMenuFile = 9101,
  kMenuFileTpl,
  kMenuFileType,
  kMenuFilePicture,
  kMenuEdit,
  kMenuSettings,
  kMenuSettingsTpl,
  kMenuSettingsSelPrjType,
  kMenuWindow,
  kMenuWindowPicture,
  kMenuHelp,
};

// These two entries stand above the lists because objects in one source file are initialised in
// order of definition, and the lists copy them while being built.
const MenuItemTemplate kMainMenuSeparator{MF_SEPARATOR, 0, nullptr};
// OnCmdMsg routes this id to OnCloseCommand, which posts WM_CLOSE, so leaving by the menu still
// passes the save question in OnClose.
const MenuItemTemplate kMainMenuExit{MF_STRING, CMainWnd::kCmdExit, "Beenden"};

// Each menu is one popup of a menu bar; the skinned menu buttons open that popup.
std::vector<MenuItemTemplate> MainMenuBar(const char* title, std::vector<MenuItemTemplate> items) {
  // The outer vector holds a single popup entry with command id 0; the real entries hang below it
  // as its children.
  return {MenuItemTemplate{MF_POPUP, 0, title, std::move(items)}};
}

const std::vector<MenuItemTemplate> kFileMenu = MainMenuBar(
    "FILE", {{MF_STRING, 801, "Neu"},
             {MF_STRING, 1050, "Öffnen..."},
             {MF_STRING, 3002, "Speichern"},
             {MF_STRING, 3003, "Speichern als..."},
             kMainMenuSeparator,
             {MF_STRING, 860, "Grafik Datei..."},
             {MF_STRING, 861, "HTML Datei..."},
             {MF_STRING, 923, "PDF Datei..."},
             kMainMenuSeparator,
             {MF_STRING, 904, "Eigenschaften..."},
             {MF_STRING, 784, "E-Mail senden..."},
             {MF_STRING, 2015, "Drucken..."},
             kMainMenuSeparator,
             kMainMenuExit});
// Entries shared with kFileMenu repeat the same ids, so a changed id or label has to be carried
// into each list that has it.
const std::vector<MenuItemTemplate> kFileTplMenu = MainMenuBar(
    "FILE_TPL", {{MF_STRING, 801, "Neu"},
                 {MF_STRING, 1050, "Öffnen..."},
                 {MF_STRING, 904, "Eigenschaften..."},
                 {MF_STRING, 784, "E-Mail senden..."},
                 {MF_STRING, 2015, "Drucken..."},
                 {MF_STRING, 2019, "Druck Assistent..."},
                 kMainMenuSeparator,
                 kMainMenuExit});
const std::vector<MenuItemTemplate> kFileTypeMenu = MainMenuBar(
    "FILE_TYPE", {{MF_STRING, 1050, "Öffnen..."}, {MF_STRING, 788, "Res.-Verwaltung..."},
                  {MF_STRING, 2019, "Druck Assistent..."}, kMainMenuSeparator, kMainMenuExit});
const std::vector<MenuItemTemplate> kFilePictureMenu =
    MainMenuBar("FILE_PICTURE", {{MF_STRING, 3003, "Speichern als..."}, kMainMenuSeparator, kMainMenuExit});
const std::vector<MenuItemTemplate> kEditMenu = MainMenuBar(
    "EDIT", {{MF_STRING, 2004, "Rückgängig"},
             {MF_STRING, 2005, "Wiederholen"},
             kMainMenuSeparator,
             {MF_STRING, 2006, "Ausschneiden"},
             {MF_STRING, CMainWnd::kCmdCopy, "Kopieren"},
             {MF_STRING, 2011, "Einfügen"},
             {MF_STRING, 2012, "Löschen"},
             kMainMenuSeparator,
             {MF_STRING, 2031, "Foto-Effekte"},
             {MF_STRING, 771, "Vorlagengenerator"}});
const std::vector<MenuItemTemplate> kSettingsMenu = MainMenuBar(
    "SETTINGS", {{MF_STRING, 776, "Einstellungen"},
                 {MF_STRING, 777, "Meine Daten"},
                 {MF_STRING, 906, "Suche..."},
                 {MF_STRING, 858, "Online-Update..."}});
const std::vector<MenuItemTemplate> kSettingsTplMenu = MainMenuBar(
    "SETTINGS_TPL", {{MF_STRING, 776, "Einstellungen"},
                     {MF_STRING, 777, "Meine Daten"},
                     {MF_STRING, 788, "Res.-Verwaltung..."},
                     {MF_STRING, 906, "Suche..."},
                     {MF_STRING, 858, "Online-Update..."}});
const std::vector<MenuItemTemplate> kSettingsSelPrjTypeMenu = MainMenuBar(
    "SETTINGS_SELPRJTYPE",
    {{MF_STRING, 776, "Einstellungen..."}, {MF_STRING, 777, "Meine Daten..."}, {MF_STRING, 858, "Online-Update..."}});
// The workspace entry is a nested popup: it has id 0 and sends no command itself, only its four
// children do.
const std::vector<MenuItemTemplate> kWindowMenu = MainMenuBar(
    "WINDOW", {{MF_STRING, 2009, "Ausrichten"},
               {MF_STRING, 2008, "Zeichnen"},
               {MF_STRING, 782, "Gitternetz"},
               {MF_STRING, 783, "Lineal"},
               {MF_STRING, CMainWnd::kCmdShowGuideObjects, "Hilfsobjekte anzeigen"},
               kMainMenuSeparator,
               {MF_POPUP,
                0,
                "Arbeitsbereich",
                {{MF_STRING, 894, "Speichern..."},
                 {MF_STRING, 893, "Laden..."},
                 {MF_STRING, 895, "Löschen..."},
                 {MF_STRING, 896, "Paletten Pos. reset"}}}});
const std::vector<MenuItemTemplate> kWindowPictureMenu = MainMenuBar(
    "WINDOW_PICTURE", {{MF_STRING, 2016, "Auswahl"}, {MF_STRING, 782, "Gitternetz"}, {MF_STRING, 783, "Lineal"}});
// The master page's menu (1201).
const std::vector<MenuItemTemplate> kMasterPageMenu =
    MainMenuBar("MASTERPAGE", {{MF_STRING, 32910, "Als Master-Vorlage definieren"}});
const std::vector<MenuItemTemplate> kHelpMenu =
    MainMenuBar("HELP", {{MF_STRING, 792, "Hilfe"}, {MF_STRING, 2000, "Über..."}});

}  // namespace

namespace kv {

// Yields 9112, one past the last enumerator. A new id appended after kMenuHelp would collide with
// it.
UINT MasterPageMenuId() { return kMenuHelp + 1; }

void RegisterMainWindowMenus() {
  // The initialiser of a local static runs once, even with several windows or threads. Were it to
  // throw, the next call would try again.
  static const bool registered = [] {
    const struct {
      const char* name;
      UINT id;
      // Points at a file-level list, which outlives this local table and stays valid until the
      // program ends.
      const std::vector<MenuItemTemplate>* items;
    } menus[] = {
        {"FILE", kMenuFile, &kFileMenu},
        {"FILE_TPL", kMenuFileTpl, &kFileTplMenu},
        {"FILE_TYPE", kMenuFileType, &kFileTypeMenu},
        {"FILE_PICTURE", kMenuFilePicture, &kFilePictureMenu},
        {"EDIT", kMenuEdit, &kEditMenu},
        {"SETTINGS", kMenuSettings, &kSettingsMenu},
        {"SETTINGS_TPL", kMenuSettingsTpl, &kSettingsTplMenu},
        {"SETTINGS_SELPRJTYPE", kMenuSettingsSelPrjType, &kSettingsSelPrjTypeMenu},
        {"WINDOW", kMenuWindow, &kWindowMenu},
        {"WINDOW_PICTURE", kMenuWindowPicture, &kWindowPictureMenu},
        {"HELP", kMenuHelp, &kHelpMenu},
    };
    for (const auto& menu : menus) {
      // The template goes in first, so a name never refers to an id that has no menu yet.
      RegisterMenuTemplate(menu.id, menu.items);
      CXMLMenuTextButton::RegisterMenuName(menu.name, menu.id);
    }
    // Registered without a name, so this menu is reached by its id through MasterPageMenuId().
    RegisterMenuTemplate(MasterPageMenuId(), &kMasterPageMenu);
    return true;
  }();
  (void)registered;
}

}  // namespace kv
