#pragma once
// The format table of a plug-in and the operations every plug-in answers from it: the
// extension lists, the format search, colour depths and the quality question.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/PictureInfo.h"
#include "plugins/PluginInterface.h"

// One format in a plug-in's reading or writing list.
class CExt {
 public:
  CExt(std::string description, std::string extension, int formatCode)
      : m_strDescription(std::move(description)), m_strExtension(std::move(extension)), m_nFormat(formatCode) {}

  CExt& AddColorDepth(std::string name, int bitsPerPixel) {
    m_colorDepths.emplace_back(std::move(name), bitsPerPixel);
    return *this;
  }
  // Encoder quality factors of the smallest file and of the best picture. Only whether a
  // range is set matters to the callers.
  CExt& SetQualityRange(int smallestFile, int bestPicture) {
    m_qualityRange = std::pair(smallestFile, bestPicture);
    return *this;
  }
  bool HasQuality() const { return m_qualityRange.has_value(); }
  bool CanWriteDepth(int bitsPerPixel) const;

  std::string m_strDescription;
  std::string m_strExtension;  // lower case, without the dot
  std::vector<CColorDepth> m_colorDepths;
  int m_nFormat;
  std::optional<std::pair<int, int>> m_qualityRange;
};

using CExtList = std::vector<CExt>;

namespace kv::plugin {

// The text after the last '.', empty when there is none.
std::string GetPathExtension(std::string_view path);

// The first format whose extension matches without regard to case; null when none does.
const CExt* FindFormat(const CExtList& list, std::string_view extension);

// Appends every format's extension and description in list order.
void AppendExtensions(const CExtList& list, StringList& extensions, StringList& descriptions);

// Appends copies of the colour depths of every matching format (the walk does not stop at
// the first match), in table order.
void AppendColorDepths(const CExtList& writing, std::string_view extension, ColorDepthList& out);

// True when the first matching writable format has a quality setting.
bool HasQuality(const CExtList& writing, std::string_view extension);

// A loaded picture and its mask (null for an opaque picture).
struct LoadedPicture {
  std::unique_ptr<CPictureInfo> picture;
  std::unique_ptr<CPictureInfo> mask;
};
// Hands a loaded picture to the caller: the mask, when there is one, replaces whatever
// the caller's slot held. Null without a picture.
CPictureInfo* HandOver(LoadedPicture loaded, CPictureInfo*& maskSlot);

// The encoder quality factor for a save: levels 0 to 5 of a format with a quality setting
// become their factor, every other value passes unchanged.
int MapQuality(const CExtList& writing, std::string_view extension, int quality);

}  // namespace kv::plugin
