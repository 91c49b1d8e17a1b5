/*
 * Answers a plug-in's format questions by linear search over its CExt tables, comparing extensions
 * without regard to case. FindFormat settles for the first match, and the quality functions rest
 * on it, while AppendColorDepths walks the whole table. HandOver stands apart: it passes ownership
 * of a finished load to the caller.
 */
#include "plugins/PluginFormats.h"

#include <algorithm>
#include <iterator>

#include "platform/Text.h"

bool CExt::CanWriteDepth(int bitsPerPixel) const {
  return std::any_of(m_colorDepths.begin(), m_colorDepths.end(),
                     [&](const CColorDepth& d) { return d.m_nBitsPerPixel == bitsPerPixel; });
}

namespace kv::plugin {

std::string GetPathExtension(std::string_view path) {
  const size_t dot = path.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

const CExt* FindFormat(const CExtList& list, std::string_view extension) {
  for (const CExt& ext : list)
    if (kv::EqualsNoCase(ext.m_strExtension, extension)) return &ext;
  return nullptr;
}

void AppendExtensions(const CExtList& list, StringList& extensions, StringList& descriptions) {
  for (const CExt& ext : list) {
    extensions.push_back(ext.m_strExtension);
    descriptions.push_back(ext.m_strDescription);
  }
}

void AppendColorDepths(const CExtList& writing, std::string_view extension, ColorDepthList& out) {
  for (const CExt& ext : writing)
    if (kv::EqualsNoCase(ext.m_strExtension, extension))
      std::copy(ext.m_colorDepths.begin(), ext.m_colorDepths.end(), std::back_inserter(out));
}

bool HasQuality(const CExtList& writing, std::string_view extension) {
  const CExt* ext = FindFormat(writing, extension);
  return ext && ext->HasQuality();
}

int MapQuality(const CExtList& writing, std::string_view extension, int quality) {
  // The range test guards the index: level 0 takes kQualityLevels[0].factor, while -1 or a number
  // past the table's end is returned as given.
  if (HasQuality(writing, extension) && quality >= 0 && quality < int(std::size(kQualityLevels)))
    return kQualityLevels[quality].factor;
  return quality;
}

CPictureInfo* HandOver(LoadedPicture loaded, CPictureInfo*& maskSlot) {
  if (!loaded.picture) return nullptr;
  // Without a new mask the slot keeps what it held. After release() the unique_ptr no longer
  // deletes the object, so that falls to the caller.
  if (loaded.mask) {
    delete maskSlot;
    maskSlot = loaded.mask.release();
  }
  return loaded.picture.release();
}

}  // namespace kv::plugin
