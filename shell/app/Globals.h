#pragma once
// Program-wide constants of Kolvane: the product strings, the file and folder names other
// subsystems build paths from, and the clipboard formats the program registers.
// Folder names begin with a slash and are appended to a base folder.
#include <string_view>

#include "platform/GdiTypes.h"

namespace kv {

// Maker word (first folder of the profile), profile name and the title users see.
inline constexpr std::string_view kMakerName = "Orlenhaus";
inline constexpr std::string_view kProfileName = "Kolvane Lunavel 2008";
inline constexpr std::string_view kAppTitle = "Kolvane Lunavel 2008";
// The product word the page-object clipboard format is registered under.
inline constexpr std::string_view kProductWord = "Kolvane";
// Version of the program and of the files it writes.
inline constexpr std::string_view kProductVersion = "4.0";

inline constexpr std::string_view kEmptyStringText = "<Empty string>";
inline constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::string_view kCounterDisplayName = "<Zähler>";
inline constexpr std::string_view kSheetCounterDisplayName = "<Seitenzahlen>";
inline constexpr std::string_view kYearDisplayName = "<Jahr>";
inline constexpr std::string_view kDictionariesFolder = "/dictionaries";
inline constexpr std::string_view kDictionaryExtension = "dat";
inline constexpr std::string_view kAlbumArchiveExtension = "zip";
inline constexpr std::string_view kSkinArchiveExtension = "zip";
inline constexpr std::string_view kXmlTrue = "true";
inline constexpr std::string_view kXmlFalse = "false";
inline constexpr std::string_view kProjectManagerFile = "/prjmgr.dat";
inline constexpr std::string_view kUsersFileVersion = "2.0";
inline constexpr std::string_view kEffectPluginFolder = "/plugins";
inline constexpr std::string_view kExportImageFolder = "/export/grafik";
inline constexpr std::string_view kExportHtmlFolder = "/export/html";
inline constexpr std::string_view kExportPdfFolder = "/export/pdf";
inline constexpr std::string_view kExportWordFolder = "/export/word";
inline constexpr std::string_view kOnlineUpdateFile = "/onlineupdate.dat";
inline constexpr std::string_view kCddbRequestPath = "/~cddb/cddb.cgi";
inline constexpr std::string_view kCddbProtocol = "http";
// Default author and company of new templates.
inline constexpr std::string_view kDefaultTemplateAuthor = "Orlenhaus Verlags GmbH";
inline constexpr std::string_view kDefaultTemplateCompany = "Orlenhaus Verlags GmbH";

// Size of the box album items are made for.
inline constexpr CSize kAlbumItemSize{100, 100};
// Where the tool windows of project editing first appear (left and top). The drawing
// tools stand right of the album lists of the default skin, clear of their scroll bars.
inline constexpr CPoint kDrawToolWndDefaultPos{232, 100};
inline constexpr CPoint kAlignToolWndDefaultPos{720, 70};
inline constexpr CPoint kPageLayoutWndDefaultPos{720, 400};

// Clipboard formats of page objects (product word) and links ("UniformResourceLocator");
// 0 until RegisterAppClipboardFormats ran. Every user reads the same handle.
unsigned PageObjectClipboardFormat();
unsigned LinkClipboardFormat();
// Registers both formats; calling it again gives the same handles.
void RegisterAppClipboardFormats();

}  // namespace kv
