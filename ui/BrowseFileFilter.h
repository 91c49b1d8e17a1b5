#pragma once
// Filters that decide which files the file browser and folder-list objects offer. The
// caller creates the filters, hands them to a list and deletes them; a list never owns
// them.
#include <string>
#include <vector>

#include "platform/Archive.h"

class CBrowseFileFilter : public CObject {
 public:
  ~CBrowseFileFilter() override = default;
  // Clears the bits of `clearMask`, then sets those of `setMask`; the base keeps no flags.
  virtual void SetFlags(int clearMask, int setMask);
  // `path`: the full path of a file; true to offer it.
  virtual bool Accept(const std::string& path) = 0;
  int GetFlags() const { return m_nFlags; }

 protected:
  int m_nFlags = 0;
};

// Passes pictures by their bits per pixel, read from the file's header.
class CBPPFilter : public CBrowseFileFilter {
 public:
  enum : int { kEqual = 1, kLess = 2, kGreater = 4 };
  void SetFlags(int clearMask, int setMask) override;
  bool Accept(const std::string& path) override;
  void SetBitsPerPixel(const int& bitsPerPixel) { m_nBitsPerPixel = bitsPerPixel; }
  int GetBitsPerPixel() const { return m_nBitsPerPixel; }

 private:
  int m_nBitsPerPixel = 32;
};

// Passes files whose extension is in a list of patterns such as "*.jpg" ("*.*": all).
class CExtensionFilter : public CBrowseFileFilter {
 public:
  CExtensionFilter() = default;
  // Patterns separated by ";", kept lower-cased and untrimmed.
  explicit CExtensionFilter(const std::string& patterns);
  bool Accept(const std::string& path) override;
  const std::vector<std::string>& GetPatterns() const { return m_Patterns; }

 private:
  std::vector<std::string> m_Patterns;
};

class CBrowseFileFilterList {
 public:
  // 0: every filter must accept; 1: one accepting filter suffices; other: all pass.
  enum : int { kMatchAll = 0, kMatchAny = 1 };
  bool Accept(const std::string& path) const;
  void SetMatchMode(const int& mode) { m_nMatchMode = mode; }
  int GetMatchMode() const { return m_nMatchMode; }
  void AddTail(CBrowseFileFilter* filter) { m_Filters.push_back(filter); }
  // Removes the first entry of `filter`, if any.
  void Remove(CBrowseFileFilter* filter);
  // Removes the entry at `position` (out of range: nothing).
  void RemoveAt(int position);
  void RemoveAll() { m_Filters.clear(); }
  int GetCount() const { return int(m_Filters.size()); }

 private:
  std::vector<CBrowseFileFilter*> m_Filters;  // borrowed
  int m_nMatchMode = kMatchAll;
};
