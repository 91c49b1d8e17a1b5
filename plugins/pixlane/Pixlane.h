#pragma once
// The raster plug-in's work behind its exports: the format table, loading with masks,
// thumbnails, colour counts and saving. Everything here works on its arguments only and
// may run on several threads at once.
#include <memory>
#include <string>

#include "foundation/PictureInfo.h"
#include "platform/GdiTypes.h"
#include "plugins/PluginFormats.h"
#include "plugins/pixlane/Codecs.h"

namespace kv::pixlane {

const CExtList& ReadingFormats();
const CExtList& WritingFormats();

// The codec libraries answer as the ones the plug-in was built against; otherwise the
// name of the first one that does not.
bool CheckCodecLibraries(std::string* failed);
bool JpegLibraryWorks();
bool PngLibraryWorks();

// A whole file's bytes (the buffer is not cleared before it is read into), drawn from the
// current picture budget.
struct FileBytes {
  struct Free {
    void operator()(uint8_t* block) const { kv::BudgetFree(block); }
  };
  std::unique_ptr<uint8_t[], Free> data;
  size_t size = 0;
  Bytes View() const { return Bytes(data.get(), size); }
};

// Reads a whole picture file, but only one that starts like a picture of a known format
// and is not larger than a picture can be, nor than the current picture budget takes.
bool ReadPictureFile(const std::string& path, FileBytes& bytes);

// Decodes by content, whatever the name says. Like every read here it draws from the
// current picture budget, or from a budget of the program's rule opened for it.
bool DecodeAny(Bytes data, const DecodeHints& hints, Raster& out);

// How a load treats transparency:
//  - File: an alpha channel and an icon's mask give a mask; the one transparent palette
//    entry of a GIF or PNG file gives one too.
//  - As and Memory: only an alpha channel or an icon's mask gives a mask. As loads a
//    file with an alpha channel at 32 bits, Memory loads every picture at 24 bits.
// Wherever a mask is made, the picture is white where the mask is black.
enum class LoadMode { File, As, Memory };
using Loaded = kv::plugin::LoadedPicture;
// Bits per pixel 0 keeps the file's depth; 1, 4, 8, 16, 24 and 32 convert; anything else
// fails.
Loaded LoadPicture(Bytes data, LoadMode mode, int bitsPerPixel);

// A 24-bit thumbnail for the box on the background colour; flags as in the contract.
std::unique_ptr<CPictureInfo> MakeThumbnail(Bytes data, const CSize& box, COLORREF background, bool fillBox,
                                            bool smooth);

// Distinct colours of the decoded picture, -1 when it cannot be decoded.
int CountColors(Bytes data);

// The picture at 1, 4 or 8 bits: its own colours when they fit, else a palette fitted to
// them with error diffusion; `blackAndWhite` makes it black and white instead (for
// formats whose readers take every 1-bit picture as that). Null for another depth or
// when memory runs out.
std::unique_ptr<CPictureInfo> ReduceColors(const PictureView& view, int bits, bool blackAndWhite = false);

// Encodes the picture (and the mask as its transparency, where the format can hold it)
// in the format at the depth (0: the picture's own when the format has it, else the
// deepest the format offers up to 24). A save result of the contract.
int EncodePicture(const CPictureInfo& picture, const CPictureInfo* mask, const CExt& format, int bitsPerPixel,
                  int qualityFactor, std::string& out);

}  // namespace kv::pixlane
