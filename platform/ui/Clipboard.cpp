#include "platform/ui/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/DibFormat.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/XServer.h"

namespace {

std::mutex g_lock;
std::map<std::string, UINT> g_byName;
std::map<UINT, std::string> g_byNumber;
bool g_open = false;
QMimeData* g_pending = nullptr;  // built between OpenClipboard and CloseClipboard

QString MimeOf(UINT format) {
  std::lock_guard g(g_lock);
  auto it = g_byNumber.find(format);
  if (it == g_byNumber.end()) return {};
  return QStringLiteral("application/x-kolvane-") + QString::fromStdString(it->second).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

}  // namespace

namespace kv::ui {
QString MimeOfFormat(UINT format) { return MimeOf(format); }
}  // namespace kv::ui

namespace {

QClipboard* Board() {
  kv::EnsureUiApplication();
  return QGuiApplication::clipboard();
}

// Whether the X server knows no owner of the clipboard: then nothing is on it. False on
// other window systems and whenever the server cannot say.
bool NobodyOwnsTheXClipboard() {
  xcb_connection_t* connection = kv::ui::XConnection();
  if (!connection) return false;
  static xcb_atom_t clipboard = XCB_NONE;
  if (clipboard == XCB_NONE) clipboard = kv::ui::XAtom("CLIPBOARD");
  if (clipboard == XCB_NONE) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
  const bool nobody = owner && owner->owner == XCB_NONE;
  std::free(owner);
  return nobody;
}

// What the clipboard holds, null when it holds nothing. Asked about any one format, the
// toolkit's clipboard of the X server first lists every image format it can read, and so
// loads each of its image-format plug-ins and the libraries they bring; an empty clipboard
// is answered by the X server instead.
const QMimeData* Contents() {
  QClipboard* board = Board();
  if (NobodyOwnsTheXClipboard()) return nullptr;
  return board->mimeData();
}

}  // namespace

UINT RegisterClipboardFormat(const char* name) {
  if (!name || !*name) return 0;
  std::lock_guard g(g_lock);
  auto [it, fresh] = g_byName.try_emplace(name, UINT(0xC000 + g_byName.size()));
  if (fresh) g_byNumber[it->second] = name;
  return it->second;
}

BOOL OpenClipboard(HWND) {
  if (g_open) return FALSE;
  g_open = true;
  return TRUE;
}

BOOL EmptyClipboard() {
  if (!g_open) return FALSE;
  delete g_pending;
  g_pending = new QMimeData;
  return TRUE;
}

BOOL SetClipboardData(UINT format, kv::GlobalMemory block) {
  if (!g_open || block.IsNull()) return FALSE;
  if (!g_pending) {
    // Adding to what the clipboard holds.
    g_pending = new QMimeData;
    if (const QMimeData* now = Contents())
      for (const QString& f : now->formats()) g_pending->setData(f, now->data(f));
  }
  const std::string_view bytes = block.View();
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT: {
      std::string_view t = bytes;
      const size_t nul = t.find('\0');
      if (nul != std::string_view::npos) t = t.substr(0, nul);
      g_pending->setText(QString::fromUtf8(t.data(), qsizetype(t.size())));
      return TRUE;
    }
    case CF_DIB: {
      // A .bmp file image is a packed bitmap behind its 14-byte file header.
      if (bytes.size() < sizeof(BITMAPINFOHEADER)) return FALSE;
      BITMAPFILEHEADER fh{kBmpFileType, uint32_t(14 + bytes.size()), 0, 0, 0};
      BITMAPINFOHEADER ih;
      std::memcpy(&ih, bytes.data(), sizeof(ih));
      const uint32_t colors = ih.biBitCount <= 8 ? (ih.biClrUsed ? ih.biClrUsed : (1u << ih.biBitCount)) : 0;
      fh.bfOffBits = uint32_t(14 + ih.biSize + colors * 4 + (ih.biCompression == BI_BITFIELDS ? 12 : 0));
      QByteArray file(reinterpret_cast<const char*>(&fh), sizeof(fh));
      file.append(bytes.data(), qsizetype(bytes.size()));
      QImage image;
      if (!image.loadFromData(file, "BMP")) return FALSE;
      g_pending->setImageData(image);
      return TRUE;
    }
    default: {
      const QString mime = MimeOf(format);
      if (mime.isEmpty()) return FALSE;
      g_pending->setData(mime, QByteArray(bytes.data(), qsizetype(bytes.size())));
      return TRUE;
    }
  }
}

BOOL CloseClipboard() {
  if (!g_open) return FALSE;
  g_open = false;
  if (g_pending) {
    Board()->setMimeData(g_pending);  // the clipboard owns it now
    g_pending = nullptr;
  }
  return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  const QMimeData* data = Contents();
  if (!data) return FALSE;
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT: return data->hasText();
    case CF_DIB:
    case CF_BITMAP: return data->hasImage();
    default: {
      const QString mime = MimeOf(format);
      return !mime.isEmpty() && data->hasFormat(mime);
    }
  }
}

kv::GlobalMemory GetClipboardData(UINT format) {
  const QMimeData* data = Contents();
  if (!data) return {};
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT: {
      if (!data->hasText()) return {};
      const QByteArray t = data->text().toUtf8();
      auto block = kv::GlobalMemory::Allocate(size_t(t.size()) + 1);
      if (block) std::memcpy(block.Data(), t.constData(), size_t(t.size()));
      return block;
    }
    default: {
      const QString mime = MimeOf(format);
      if (mime.isEmpty() || !data->hasFormat(mime)) return {};
      const QByteArray b = data->data(mime);
      return kv::GlobalMemory::CopyOf(b.constData(), size_t(b.size()));
    }
  }
}

namespace kv {

bool SetClipboardText(const std::string& utf8) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_TEXT, GlobalMemory::CopyOf(utf8));
  CloseClipboard();
  return ok;
}

std::string GetClipboardText() {
  const QMimeData* data = Contents();
  return data && data->hasText() ? data->text().toStdString() : std::string();
}

}  // namespace kv
