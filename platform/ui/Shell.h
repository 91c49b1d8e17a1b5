#pragma once
// What the desktop knows: the primary screen, file types (names and icons from the
// freedesktop MIME database, by a file's name alone) and the folder picker.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ShellRun.h"
#include "platform/ui/WindowDefs.h"

namespace kv {

struct ScreenInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};
// The primary screen; false without an application object or a screen.
bool GetPrimaryScreenInfo(ScreenInfo& info);
// Makes GetPrimaryScreenInfo answer `info` (tests of screens the machine lacks); null
// restores the real screen.
void SetPrimaryScreenInfoForTesting(const ScreenInfo* info);
// The screen a test set in place of the machine's: the window layer places and sizes
// top-level windows on it (at 0,0, without panels); false when none is set.
bool GetScreenForTesting(ScreenInfo& info);

// The German description of the file type of `fileName` ("Einfaches Textdokument" for
// "brief.txt"), judged by the name only; "<EXT>-Datei" for an extension the database
// does not know.
std::string FileTypeName(const std::string& fileName);
// The same, but empty for a type the database does not know.
std::string KnownFileTypeName(const std::string& fileName);
// The icon name of the file type of `fileName`, or of a folder.
std::string FileTypeIconName(const std::string& fileName);
std::string FolderIconName();

// An icon rendered at a fixed size: 0xAARRGGBB pixels, rows top-down.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  bool IsNull() const { return pixels.empty(); }
};
// Null without a graphical application object.
IconImage RenderIcon(const std::string& iconName, int sizePx);

// The icons of file types, numbered in the order they are first asked for; both sizes
// share the numbers.
class SystemImageList {
 public:
  static const SystemImageList& Small();  // 16 pixels
  static const SystemImageList& Large();  // 32 pixels
  // The number of an icon name, added on first use.
  static int IndexOf(const std::string& iconName);
  int SizePx() const { return sizePx_; }
  int Count() const;
  std::string Name(int index) const;
  IconImage Icon(int index) const;

 private:
  explicit SystemImageList(int sizePx) : sizePx_(sizePx) {}
  int sizePx_;
};

// The toolkit's folder picker, starting at `startFolder`, modal to `owner` (may be
// null), with `title` as its caption ("Ordner suchen" when empty). False when the user
// cancels or there is no application object.
bool PickFolder(HWND owner, const std::string& startFolder, std::string& chosen, const std::string& title = {});

// The user's documents or pictures folder as the desktop names it. Where it names none,
// the existing folder of the user's language (then of German and English); the home
// folder when there is none of them. Nothing is created.
enum class UserFolderKind { kDocuments, kPictures };
std::string UserFolder(UserFolderKind kind);

// Hands `path` to the desktop's program for its type without holding up the event loop.
// `answer` gets kShellStarted or the failure code (see ShellRun.h) on the user-interface
// thread: at once when the result is known at once, else when the desktop's opener has
// answered, while the windows go on taking input.
void OpenDocumentOnDesktop(const std::string& path, std::function<void(int result)> answer);

// Opens an address (web or mail address, file) with the desktop's program for it through
// the toolkit; no shell is involved, so the address cannot become a command. Answers
// kShellStarted (above 32) or kShellNoAssociation, as ShellOpenDocument does.
int OpenAddress(const std::string& address);
// Replaces the opening (tests); an empty function restores it.
void SetOpenAddressHandlerForTesting(std::function<int(const std::string& address)> handler);

}  // namespace kv

// The request of the old extended shell execution, as far as the program fills it: the
// verb "open" (or none) opens the file or address; every other verb fails.
struct SHELLEXECUTEINFO {
  DWORD cbSize = 0;
  HWND hwnd = nullptr;
  std::string lpVerb;
  std::string lpFile;
  std::string lpParameters;
  std::string lpDirectory;
  int nShow = 0;
  intptr_t hInstApp = 0;  // the result: above 32 on success
};
// TRUE when the request was carried out; hInstApp holds the result code either way.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* request);
