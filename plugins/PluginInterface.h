#pragma once
// The contract between the program's plug-in host and the image-format plug-ins: shared
// libraries named "*.phl" in the folder "plugins" beside the program. A plug-in lists the
// extensions it reads and writes, decodes files and memory blocks into pictures, encodes
// pictures, makes thumbnails and answers questions about colour depths and quality.
//
// Binding. Every operation is an `extern "C"` export under the name given below; the
// host looks it up with dlsym. C names carry no signature, so the signature of each name
// is fixed here (the *Fn types) and a plug-in declares its exports through
// "plugins/PluginExports.h", where the compiler checks them against these types. An
// export with the right name but another signature must never be made: a plug-in that
// cannot offer an operation in exactly this form leaves the name out, and the host
// treats it as missing (for the in-memory save a plug-in with an int-returning form
// exports it under another name, which the host never looks up).
//
// Ownership across the boundary. Host and plug-ins are built with the same compiler
// against the same shared C++ run-time, so they share one heap: a picture the plug-in
// returns (`new CPictureInfo` with a `new[]` block) is owned and deleted by the caller, a
// memory block the plug-in fills belongs to the caller, and nothing a plug-in returns
// refers back into the plug-in, so it stays valid after the plug-in is unloaded. A
// plug-in never keeps a reference to a picture it returned or was given.
//
// Masks. The load operations take a reference to a picture pointer that the caller sets
// to null. When the picture has transparent parts the plug-in stores a new mask there of
// the picture's width and height: black where the picture is transparent, white (or the
// picture's own colours) where it is opaque. A picture returned with a mask is white
// wherever it is transparent, so drawing the mask with OR and then the picture with AND
// shows the picture over the background.
//
// Threads. Thumbnails are also asked for from worker threads, possibly while the
// user-interface thread makes other calls; every operation works only on its arguments
// and on lists that do not change after loading. Nobody locks.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/GlobalMemory.h"

class CPictureInfo;
class CTransPicture;

// One colour depth in which a format can be written. A plain value: lists of them are
// handed to the host by value and outlive the plug-in that filled them.
class CColorDepth {
 public:
  CColorDepth() = default;
  CColorDepth(std::string name, int bitsPerPixel) : m_strName(std::move(name)), m_nBitsPerPixel(bitsPerPixel) {}
  bool operator==(const CColorDepth&) const = default;

  std::string m_strName;    // shown to the user, "24-bit", "8-bit(grayscale)"
  int m_nBitsPerPixel = 0;  // 1, 4, 8, 16, 24 or 32
};

namespace kv::plugin {

// --- The boundary -----------------------------------------------------------------------------
// No exception crosses between program and plug-in: every export, and the host around
// every call, runs its work through Guarded, which turns anything thrown (an allocation
// refused under memory pressure, above all) into the operation's failure value, so a
// picture that cannot be handled is a picture that does not load.
template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}
template <typename Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

using StringList = std::vector<std::string>;
using ColorDepthList = std::vector<CColorDepth>;

// --- Quality ------------------------------------------------------------------------------
// The quality levels the program offers for saving, and the encoder quality factor each
// stands for. The factor runs from 2 (best picture, largest file) to 255 (smallest file).
// SaveFile maps levels 0 to 5 of a format that has a quality setting to their factor and
// passes every other value unchanged; SaveFileInMemory takes the factor itself.
struct QualityLevel {
  const char* name;
  int factor;
};
inline constexpr QualityLevel kQualityLevels[] = {
    {"Druck einfach", 50},    {"Druck mittel", 25},   {"Druck hoch", 2},
    {"Internet einfach", 150}, {"Internet mittel", 50}, {"Internet hoch", 2},
};
inline constexpr int kBestQualityFactor = 2;
inline constexpr int kSmallestFileFactor = 255;

// --- Results of the saves -------------------------------------------------------------------
// Exactly kSaveOk is success. Codes below kSaveNoFormat are the encoder's own reasons.
enum SaveResult : int {
  kSaveOk = 1,
  kSaveNullPicture = 0,
  kSaveNoFormat = -1,       // no writable format has the extension
  kSaveBadPicture = -2,     // the picture's block is damaged or empty
  kSaveBadDepth = -3,       // the format cannot be written at that depth
  kSaveTooLarge = -4,       // the format cannot hold a picture of that size
  kSaveEncodeFailed = -5,   // the encoder gave up
  kSaveWriteFailed = -6,    // the file could not be written
};

// --- Thumbnail flags ---------------------------------------------------------------------------
// First flag: 1 makes the thumbnail exactly the size of the box, the picture centred on
// the background colour; 0 makes it the picture's own shape, fitted into the box.
// Second flag: 1 scales smoothly (averaging the pixels that fall together), 0 takes the
// nearest pixel. Transparent parts show the background colour. Pictures smaller than the
// box are not enlarged.
enum ThumbnailFlag : int { kThumbFitShape = 0, kThumbFillBox = 1 };
enum ThumbnailScaling : int { kThumbNearest = 0, kThumbSmooth = 1 };

// --- The exports --------------------------------------------------------------------------------
// Paths are UTF-8. A memory block is passed by pointer together with the number of its
// bytes that hold the file; the plug-in only reads it and the caller keeps it. Bits per
// pixel 0 keeps the file's (or picture's) own depth.

inline constexpr char kLoadLibraries[] = "LoadLibraries";
using LoadLibrariesFn = bool (*)();

inline constexpr char kGetOpenExtensionsAvailable[] = "GetOpenExtensionsAvailable";
inline constexpr char kGetSaveExtensionsAvailable[] = "GetSaveExtensionsAvailable";
// Appends each format's extension (lower case, no dot) and description, in list order.
using GetExtensionsAvailableFn = void (*)(StringList& extensions, StringList& descriptions);

inline constexpr char kLoadFile[] = "LoadFile";
using LoadFileFn = CPictureInfo* (*)(const std::string& path, int bitsPerPixel, CPictureInfo*& mask);

inline constexpr char kLoadFileAs[] = "LoadFileAs";
using LoadFileAsFn = CPictureInfo* (*)(const std::string& path, const std::string& format, int bitsPerPixel,
                                       CPictureInfo*& mask);

inline constexpr char kLoadFromMemory[] = "LoadFromMemory";
using LoadFromMemoryFn = CPictureInfo* (*)(const kv::GlobalMemory* data, unsigned long size,
                                           const std::string& format, CPictureInfo*& mask);

// Quality is a level (0 to 5) or an encoder quality factor, see above.
inline constexpr char kSaveFile[] = "SaveFile";
using SaveFileFn = int (*)(const CPictureInfo* picture, const std::string& path, int bitsPerPixel, int quality);

// The picture together with its mask as transparency, in the formats that can hold it.
inline constexpr char kSaveTransPicture[] = "SaveTransPicture";
using SaveTransPictureFn = int (*)(const CTransPicture* picture, const std::string& path, int bitsPerPixel,
                                   int quality);

// Fills `data` with the complete encoded file and `size` with its byte count; true on
// success.
inline constexpr char kSaveFileInMemory[] = "SaveFileInMemory";
using SaveFileInMemoryFn = bool (*)(const CPictureInfo* picture, const std::string& format, int bitsPerPixel,
                                    int qualityFactor, kv::GlobalMemory& data, unsigned long& size);

// `background` is a COLORREF; the flags are described above.
inline constexpr char kCreateThumbnailForFile[] = "CreateThumbnailForFile";
using CreateThumbnailForFileFn = CPictureInfo* (*)(const std::string& path, const CSize& box,
                                                   unsigned long background, int fillBox, int smooth);

inline constexpr char kGetColorDepthsForExtension[] = "GetColorDepthsForExtension";
using GetColorDepthsForExtensionFn = void (*)(ColorDepthList& list, const std::string& extension);

inline constexpr char kExtensionHasQuality[] = "ExtensionHasQuality";
using ExtensionHasQualityFn = bool (*)(const std::string& extension);

// Distinct colours of the decoded picture, -1 when it cannot be decoded.
inline constexpr char kCountColorsUsed[] = "CountColorsUsed";
using CountColorsUsedFn = int (*)(const kv::GlobalMemory* data, unsigned long size, const std::string& format);

inline constexpr char kCountColorsUsedInFile[] = "CountColorsUsedInFile";
using CountColorsUsedInFileFn = int (*)(const std::string& path);

// --- Beside the contract ---------------------------------------------------------------------
// A plug-in may export these two as well; the host gets on without them. The contract's
// loads report a failure by null alone, so why the last one failed is asked afterwards,
// as the system's last error is: per thread, valid until the thread's next load.
inline constexpr char kGetLastLoadError[] = "GetLastLoadError";
using GetLastLoadErrorFn = int (*)();
enum LoadError : int {
  kLoadFailed = 0,    // unreadable, damaged, not a picture, or nothing to say
  kLoadTooLarge = 1,  // refused for its size: from its header, or where its memory passed
                      // the picture budget, or a metafile too long to play
};
// A flag that stops the loads and thumbnails the calling thread makes from then on (null
// for none): they fail soon after it is raised, between rows or scans.
inline constexpr char kSetLoadCancelFlag[] = "SetLoadCancelFlag";
using SetLoadCancelFlagFn = void (*)(const std::atomic<bool>* flag);

}  // namespace kv::plugin
