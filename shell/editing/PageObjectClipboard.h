#pragma once
// The form in which page objects travel through the desktop clipboard: one binary
// archive with a list of page objects (count, then each object with its class name),
// written and read under the program's file format version. The bytes may come from any
// program, so the reader takes page objects only and turns damage into an empty list.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/ui/WindowDefs.h"

class CDrawObj;
class CPictureInfo;

namespace kv::shell {

// The most objects one paste takes.
inline constexpr uint32_t kMaxClipboardObjects = 100000;

// The archive of the objects; false (and `bytes` empty) when an object cannot be written.
bool WritePageObjects(const std::vector<CDrawObj*>& objects, std::string& bytes);
// The objects of such an archive, owned by the caller; empty for damaged or foreign data.
std::vector<std::unique_ptr<CDrawObj>> ReadPageObjects(std::string_view bytes);
// The objects drawn at 150 dots per inch on white, cropped to their bounding box; null
// when there is nothing to draw.
std::unique_ptr<CPictureInfo> RenderPageObjects(const std::vector<CDrawObj*>& objects);
// Empties the desktop clipboard only while it holds page objects of this program: what
// other programs put there stays.
void EmptyOwnClipboard(HWND owner);

}  // namespace kv::shell
