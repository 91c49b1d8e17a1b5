#pragma once
// The metafile plug-in's work behind its exports: the format table, the size a metafile
// is rendered at, loading into pictures with masks, thumbnails and writing pictures as
// Windows metafiles. Everything works on its arguments only and may run on several
// threads at once.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/PictureInfo.h"
#include "platform/GdiTypes.h"
#include "plugins/PluginFormats.h"

namespace kv::metlane {

const CExtList& ReadingFormats();
const CExtList& WritingFormats();

// The size in pixels the file states for itself (for a placeable Windows metafile its
// bounding box, for an enhanced one its frame, for a plain one the area it draws in);
// nothing when the file is no metafile.
std::optional<CSize> MetafileSizeOfFile(const std::string& path);
std::optional<CSize> MetafileSizeOfMemory(std::string_view bytes);

// The size pictures of a metafile are made at: its own size, reduced so that the longer
// side is at most 800 pixels.
CSize RenderSize(const CSize& metafileSize);

// How a load makes its mask: by drawing on white and on black (white where the metafile
// draws), or as the metafile on black (its own colours where it draws).
enum class MaskKind { Shape, OnBlack };

using Loaded = kv::plugin::LoadedPicture;
// The picture on white and its mask, both of the render size.
Loaded RenderFile(const std::string& path, const CSize& metafileSize, MaskKind mask);
Loaded RenderMemory(std::string_view bytes, const CSize& metafileSize);

// Whether the last load or thumbnail on this thread was refused because its metafile would
// take too long to play at its size (kv::MetafilePlaybackAffordable); each starts by
// clearing it.
bool LastLoadTooLarge();
void ClearLoadRefusal();

// A picture of exactly the box's size in the background colour with the metafile fitted
// into it, proportions kept and centred.
std::unique_ptr<CPictureInfo> MakeThumbnail(const std::string& path, const CSize& metafileSize, const CSize& box,
                                            COLORREF background);

// The picture as a placeable Windows metafile holding it as one bitmap, at 8 or 24 bits
// per pixel (0: the picture's own when it is one of them, else 24). A save result of the
// contract.
int EncodeWmf(const CPictureInfo& picture, int bitsPerPixel, std::string& out);

}  // namespace kv::metlane
