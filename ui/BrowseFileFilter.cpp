/*
 * Decides whether a file path is offered, by the picture's bit depth or by its extension. Filters
 * can be asked singly or through a list, which holds plain pointers to them and combines their
 * answers by its match mode. The bit-depth filter asks for the picture's header data anew on each
 * call.
 */
#include "ui/BrowseFileFilter.h"

#include <algorithm>

#include "foundation/PictureFileInfo.h"
#include "platform/Text.h"

void CBrowseFileFilter::SetFlags(int, int) {}

void CBPPFilter::SetFlags(int clearMask, int setMask) {
  // Bits outside 7 are ignored, and a bit in both masks ends up set: flags 1 with clear 1 and set
  // 6 give 6.
  m_nFlags = (m_nFlags & ~(clearMask & 7)) | (setMask & 7);
}

bool CBPPFilter::Accept(const std::string& path) {
  kv::PictureFileInfo info;
  if (!kv::GetPictureFileInfo(path, info)) return false;
  // With no flag set nothing passes; kLess | kEqual at 24 lets 8 and 24 through but not 32.
  return ((m_nFlags & kEqual) && info.bitsPerPixel == m_nBitsPerPixel) ||
         ((m_nFlags & kLess) && info.bitsPerPixel < m_nBitsPerPixel) ||
         ((m_nFlags & kGreater) && info.bitsPerPixel > m_nBitsPerPixel);
}

CExtensionFilter::CExtensionFilter(const std::string& patterns) {
  // The program's own lists join their patterns with "; " (the all-pictures entry even
  // starts with it), so blanks around a piece belong to the separator and an empty piece
  // is none.
  size_t start = 0;
  for (;;) {
    const size_t end = patterns.find(';', start);
    std::string piece =
        kv::Trim(patterns.substr(start, end == std::string::npos ? std::string::npos : end - start), " \t");
    if (!piece.empty()) m_Patterns.push_back(kv::ToLower(piece));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

bool CExtensionFilter::Accept(const std::string& path) {
  auto holds = [this](const std::string& pattern) {
    return std::find(m_Patterns.begin(), m_Patterns.end(), pattern) != m_Patterns.end();
  };
  if (holds("*.*")) return true;
  const size_t dot = path.rfind('.');
  // Whole strings are compared, without wildcards: "a.tar.GZ" looks for "*.gz" among the patterns.
  return holds("*" + kv::ToLower(dot == std::string::npos ? path : path.substr(dot)));
}

bool CBrowseFileFilterList::Accept(const std::string& path) const {
  switch (m_nMatchMode) {
    case kMatchAll:
      // An empty list accepts every file here, whereas under kMatchAny it rejects every file.
      return std::all_of(m_Filters.begin(), m_Filters.end(), [&](CBrowseFileFilter* f) { return f->Accept(path); });
    case kMatchAny:
      return std::any_of(m_Filters.begin(), m_Filters.end(), [&](CBrowseFileFilter* f) { return f->Accept(path); });
    default: return true;
  }
}

void CBrowseFileFilterList::Remove(CBrowseFileFilter* filter) {
  const auto found = std::find(m_Filters.begin(), m_Filters.end(), filter);
  if (found != m_Filters.end()) m_Filters.erase(found);
}

void CBrowseFileFilterList::RemoveAt(int position) {
  if (position >= 0 && position < int(m_Filters.size())) m_Filters.erase(m_Filters.begin() + position);
}
