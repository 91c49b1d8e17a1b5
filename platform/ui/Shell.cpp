/*
 * Answers the questions a program puts to its desktop: what a file's type is called and looks
 * like, how large the screen is, which folder the user picks or keeps documents in, and how to
 * open an address or document. File names are matched against the MIME database, and icon names go
 * through one shared list whose indexes serve both icon sizes. Opening either answers at once or,
 * for documents, when a watcher process ends. Screen and address opening can be replaced by test
 * overrides, which are asked before anything else. Widget calls need the matching Qt application
 * object.
 */
#include "platform/ui/Shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/ui/FileDialogClicks.h"
#include "platform/ui/WindowCore.h"

namespace kv {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// The comments of a MIME type in its database file, German first; empty when the file
// holds none.
QString GermanComment(const QString& mimeName) {
  // The type's name doubles as a path: "text/plain" is looked up as "mime/text/plain.xml" in the
  // data folders.
  QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation, "mime/" + mimeName + ".xml");
  if (file.isEmpty()) return {};
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&f);
  QString german, plain;
  while (xml.readNextStartElement()) {
    // Not skipping the root makes the next read step into its children. Other elements are skipped
    // whole, so a comment nested inside one of them is not taken for the type's own.
    if (xml.name() == u"mime-type") continue;  // descend into the root
    if (xml.name() == u"comment") {
      QString lang = xml.attributes().value("xml:lang").toString();
      QString text = xml.readElementText();
      if (lang == u"de" && german.isEmpty()) german = text;
      if (lang.isEmpty() && plain.isEmpty()) plain = text;
    } else {
      xml.skipCurrentElement();
    }
  }
  return german.isEmpty() ? plain : german;
}

QMimeType TypeOfName(const std::string& fileName) {
  static QMimeDatabase db;  // thread-safe for lookups
  // Matching by extension looks at the name alone, so the file need not exist and is not opened.
  return db.mimeTypeForFile(Q(fileName), QMimeDatabase::MatchExtension);
}

std::mutex& ListLock() {
  static std::mutex lock;
  return lock;
}

// Access needs ListLock. Names are only appended, so an index once handed out means the same icon
// for the rest of the run.
std::vector<std::string>& IconNames() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

namespace {
std::optional<ScreenInfo>& ScreenOverride() {
  static std::optional<ScreenInfo> screen;
  return screen;
}
}  // namespace

// A null pointer takes the override away again and brings the real screen back.
void SetPrimaryScreenInfoForTesting(const ScreenInfo* info) {
  if (info)
    ScreenOverride() = *info;
  else
    ScreenOverride().reset();
}

bool GetScreenForTesting(ScreenInfo& info) {
  if (!ScreenOverride()) return false;
  info = *ScreenOverride();
  return true;
}

bool GetPrimaryScreenInfo(ScreenInfo& info) {
  // Comes before the application check, so an override works without a Qt application. When the
  // answer is false, the caller's structure is left untouched.
  if (ScreenOverride()) {
    info = *ScreenOverride();
    return true;
  }
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  info.width = screen->geometry().width();
  info.height = screen->geometry().height();
  info.bitsPerPixel = screen->depth();
  return true;
}

std::string KnownFileTypeName(const std::string& fileName) {
  QMimeType type = TypeOfName(fileName);
  // The database answers its default type for names it does not know; that counts as unknown here,
  // so that FileTypeName can build a name from the suffix.
  if (!type.isValid() || type.isDefault()) return {};
  QString comment = GermanComment(type.name());
  return S(comment.isEmpty() ? type.comment() : comment);
}

std::string FileTypeName(const std::string& fileName) {
  std::string known = KnownFileTypeName(fileName);
  if (!known.empty()) return known;
  // An unknown "a.qqq" becomes "QQQ-Datei", and a name without a suffix plain "Datei".
  QString suffix = QFileInfo(Q(fileName)).suffix();
  return suffix.isEmpty() ? std::string("Datei") : S(suffix.toUpper() + "-Datei");
}

std::string FileTypeIconName(const std::string& fileName) {
  QMimeType type = TypeOfName(fileName);
  return S(type.isValid() ? type.iconName() : QStringLiteral("application-octet-stream"));
}

std::string FolderIconName() { return "folder"; }

// Tries the theme's icon of that name, then the generic icon of the type, then Qt's stock file or
// folder icon. The image stays empty when all of them fail, the size is not positive or there is
// no GUI application.
IconImage RenderIcon(const std::string& iconName, int sizePx) {
  IconImage image;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || sizePx <= 0) return image;
  QIcon icon = QIcon::fromTheme(Q(iconName));
  if (icon.isNull()) {
    // The type's generic icon ("text-x-generic"); icon names are type names with a dash.
    QString typeName = Q(iconName);
    // Only the first dash separates the two halves of a type name: "text-x-csrc" becomes
    // "text/x-csrc".
    if (qsizetype dash = typeName.indexOf('-'); dash > 0) typeName[dash] = '/';
    QMimeType type = QMimeDatabase().mimeTypeForName(typeName);
    if (type.isValid()) icon = QIcon::fromTheme(type.genericIconName());
  }
  // The icon provider belongs to the widgets module, so it needs a full QApplication and not just
  // a QGuiApplication.
  if (icon.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QFileIconProvider provider;
    icon = provider.icon(Q(iconName) == "folder" ? QFileIconProvider::Folder : QFileIconProvider::File);
  }
  if (icon.isNull()) return image;
  QImage rendered = icon.pixmap(QSize(sizePx, sizePx)).toImage().convertToFormat(QImage::Format_ARGB32);
  if (rendered.isNull()) return image;
  // The pixmap can come out in another size than asked. Scaling keeps its proportions, so a 32 x
  // 16 picture asked for at 16 becomes 16 x 8; the image's own width and height are therefore
  // stored instead of sizePx.
  if (rendered.width() != sizePx || rendered.height() != sizePx)
    rendered = rendered.scaled(sizePx, sizePx, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32);
  image.width = rendered.width();
  image.height = rendered.height();
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  // Copied row by row through the scan line pointer, so the result is packed at exactly width
  // pixels per row, whatever the stride of the Qt image.
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(rendered.constScanLine(y));
    std::copy(row, row + image.width, image.pixels.begin() + static_cast<ptrdiff_t>(y) * image.width);
  }
  return image;
}

const SystemImageList& SystemImageList::Small() {
  static const SystemImageList list(16);
  return list;
}

const SystemImageList& SystemImageList::Large() {
  static const SystemImageList list(32);
  return list;
}

// Gives the index of a known name or appends a new one. Search and append share one lock, so two
// threads asking for the same name cannot add it twice.
int SystemImageList::IndexOf(const std::string& iconName) {
  std::lock_guard g(ListLock());
  auto& names = IconNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == iconName) return static_cast<int>(i);
  names.push_back(iconName);
  return static_cast<int>(names.size() - 1);
}

int SystemImageList::Count() const {
  std::lock_guard g(ListLock());
  return static_cast<int>(IconNames().size());
}

std::string SystemImageList::Name(int index) const {
  std::lock_guard g(ListLock());
  const auto& names = IconNames();
  // Returned as a copy, as another thread's append may move the strings once the lock is released.
  // An index out of range gives an empty name.
  return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : std::string();
}

IconImage SystemImageList::Icon(int index) const {
  // Name takes and releases the lock itself, so the slow rendering runs without holding it.
  std::string name = Name(index);
  return name.empty() ? IconImage() : RenderIcon(name, sizePx_);
}

bool PickFolder(HWND owner, const std::string& startFolder, std::string& chosen, const std::string& title) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QWidget* parent = nullptr;
  // An owner that is no window of ours falls back to the active modal dialog and then to the
  // active window, so the picker opens above what the user sees.
  if (ui::WindowCore* core = ui::WindowCore::FromHandle(owner)) parent = core->widget;
  if (!parent) parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  QFileDialog dialog(parent, title.empty() ? QStringLiteral("Ordner suchen") : Q(title), Q(startFolder));
  ui::MakeFolderDialog(dialog);
  // Cancelling or an empty selection leaves `chosen` as it was; it is written only together with a
  // true answer.
  if (ui::RunToolkitDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString folder = dialog.selectedFiles().constFirst();
  if (folder.isEmpty()) return false;
  chosen = S(folder);
  return true;
}

}  // namespace kv

namespace kv {

namespace {
std::function<int(const std::string&)>& OpenAddressOverride() {
  static std::function<int(const std::string&)> handler;
  return handler;
}
}  // namespace

// An empty function restores the real opening.
void SetOpenAddressHandlerForTesting(std::function<int(const std::string& address)> handler) {
  OpenAddressOverride() = std::move(handler);
}

int OpenAddress(const std::string& address) {
  if (OpenAddressOverride()) return OpenAddressOverride()(address);
  if (address.empty()) return kShellFileNotFound;
  EnsureUiApplication();
  // Accepts what a user would type: a web address without its scheme, or a file path relative to
  // the current folder.
  const QUrl url = QUrl::fromUserInput(QString::fromStdString(address), QDir::currentPath());
  if (!url.isValid()) return kShellFileNotFound;
  return QDesktopServices::openUrl(url) ? kShellStarted : kShellNoAssociation;
}

void OpenDocumentOnDesktop(const std::string& path, std::function<void(int result)> answer) {
  pid_t watcher = -1;
  const int now = StartShellOpenDocument(path, watcher);
  // No watcher process means that the outcome is already known, so the callback runs before this
  // function returns.
  if (watcher < 0) {
    if (answer) answer(now);
    return;
  }
  // Captures by value because it can run from the event loop long after this call has returned.
  // The wait also reaps the watcher, and a signal that interrupts it only starts it again.
  const auto hear = [watcher, answer] {
    int status = 0;
    while (waitpid(watcher, &status, 0) < 0 && errno == EINTR) {
    }
    if (answer) answer(ShellOpenAnswer(status));
  };
  EnsureUiApplication();
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, watcher, 0));
  if (fd < 0) {
    // A kernel that cannot watch a process: the answer is awaited here, as it is at most
    // some seconds away.
    hear();
    return;
  }
  // The watcher's end makes its descriptor readable; the event loop hears it.
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, hear] {
    // The notifier is silenced before its descriptor is closed, since the number could be reused
    // at once. It is deleted later because this code still runs inside its signal.
    notifier->setEnabled(false);
    notifier->deleteLater();
    ::close(fd);
    hear();
  });
}

namespace {

// Whether the desktop names the folder of the kind: in the environment or in the user's
// "user-dirs.dirs", which the toolkit reads.
bool DesktopNamesFolder(UserFolderKind kind) {
  const char* key = kind == UserFolderKind::kPictures ? "XDG_PICTURES_DIR" : "XDG_DOCUMENTS_DIR";
  QFile dirs(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/user-dirs.dirs");
  // Without the file nothing is named. A line counts only when it begins with the key and "=", so
  // one commented out with "#" does not.
  if (!dirs.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  while (!dirs.atEnd())
    if (dirs.readLine().trimmed().startsWith(QByteArray(key) + "=")) return true;
  return false;
}

// The usual names of the folder of the kind in a language: German, the program's own,
// for a language without names of its own here.
QString FolderNameIn(QLocale::Language language, UserFolderKind kind) {
  const bool pictures = kind == UserFolderKind::kPictures;
  if (language == QLocale::English) return pictures ? "Pictures" : "Documents";
  return pictures ? "Bilder" : "Dokumente";
}

}  // namespace

// Asks in order of how explicit the answer is: the environment variable, the user's own
// configuration, an existing folder with a usual name, and last the home folder.
std::string UserFolder(UserFolderKind kind) {
  const char* key = kind == UserFolderKind::kPictures ? "XDG_PICTURES_DIR" : "XDG_DOCUMENTS_DIR";
  // A variable that is set but empty counts as not set.
  if (const char* named = std::getenv(key); named && *named) return named;
  const QString folder = QStandardPaths::writableLocation(
      kind == UserFolderKind::kPictures ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation);
  if (DesktopNamesFolder(kind)) return S(folder);
  // The desktop names none: the toolkit's answer is the English folder, which a home of
  // another language does not have. The folder of the user's language is taken where it
  // exists, then the program's own language's and the English one; else the home folder
  // itself, so that no folder is made that the user did not ask for.
  const QDir home = QDir::home();
  // On a French system the first two tries both look for "Bilder", as French has no names of its
  // own here, and "Pictures" is the third. The directory test passes over a plain file of that
  // name.
  for (QLocale::Language language : {QLocale::system().language(), QLocale::German, QLocale::English})
    if (const QString name = FolderNameIn(language, kind); home.exists(name) && QFileInfo(home.filePath(name)).isDir())
      return S(home.filePath(name));
  return S(home.path());
}

}  // namespace kv

BOOL ShellExecuteEx(SHELLEXECUTEINFO* request) {
  if (!request) return FALSE;
  // An empty verb means "open"; other verbs are refused without trying anything.
  if (!request->lpVerb.empty() && request->lpVerb != "open") {
    request->hInstApp = kv::kShellNoAssociation;
    return FALSE;
  }
  request->hInstApp = kv::OpenAddress(request->lpFile);
  // Follows the Windows convention that a result above 32 means success, while lower values are
  // error codes; the caller can read the code in hInstApp either way.
  return request->hInstApp > 32;
}
