#pragma once
// The clipboard: text, and blocks of the program's own registered formats (the page
// objects it copies, "UniformResourceLocator", ...), which other programs see under the
// format's name. The usual sequence is kept: OpenClipboard, EmptyClipboard,
// SetClipboardData (the clipboard takes the block), CloseClipboard.
#include <optional>
#include <string>

#include "platform/GlobalMemory.h"
#include "platform/ui/WindowDefs.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;

// Same name, same number, for the life of the program (0xC000 and up).
UINT RegisterClipboardFormat(const char* name);
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// CF_TEXT and CF_UNICODETEXT take UTF-8 text (with or without its terminating zero);
// CF_DIB a packed bitmap; registered formats any bytes.
BOOL SetClipboardData(UINT format, kv::GlobalMemory block);
// A copy of the clipboard's block of that format; null when there is none.
kv::GlobalMemory GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

namespace kv {
bool SetClipboardText(const std::string& utf8);
std::string GetClipboardText();
}  // namespace kv
