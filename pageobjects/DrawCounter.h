#pragma once
// A counter on a page: a single-line text of the user's with the current value of a
// counter sequence inserted at a character position (running numbers, letters, decimals
// or dates on tickets and labels). Printing advances the sequence copy by copy; the
// editor shows its current value. A mat may lie over it; the text then sits in the mat's
// window. The object owns its sequence and its mat.
#include <memory>
#include <string>

#include "pageobjects/AlbumItems.h"
#include "pageobjects/CounterItem.h"
#include "pageobjects/DrawTextInfo.h"

class CDrawCounter : public CDrawTextInfo {
  DECLARE_SERIAL(CDrawCounter)

 public:
  CDrawCounter();
  explicit CDrawCounter(const CRect& rect);
  // A counter made from a dropped counter type: it takes the type's new sequence (none
  // for a type without kind).
  CDrawCounter(const CRect& rect, std::unique_ptr<CCounterItem> counter);
  ~CDrawCounter() override;

  // The text without the value.
  const std::string& GetCounterText() const { return m_strText; }
  // A change rebuilds mask, shadow and blending and marks the side modified.
  void SetCounterText(const std::string& text);
  // The character index at which the value goes into the text.
  int GetCounterPos() const { return m_nCounterPos; }
  void SetCounterPos(int pos);

  CCounterItem* GetCounter() const { return m_pCounter.get(); }
  // Replaces the sequence (none removes it); the side is not marked.
  void SetCounter(std::unique_ptr<CCounterItem> counter);
  std::unique_ptr<CCounterItem> DetachCounter() { return std::move(m_pCounter); }
  // Both do nothing without a sequence; otherwise they mark the side modified.
  void AdvanceCounter(int n) override;
  void ResetCounter() override;

  kv::MatItem* GetMatItem() const { return m_pMat.get(); }
  // Takes a mat (or none); an item of another kind is refused with false and stays the
  // caller's.
  bool SetMatItem(std::unique_ptr<kv::AlbumItem> item);
  std::unique_ptr<kv::MatItem> DetachMatItem() { return std::move(m_pMat); }
  void UpdateMatImage();
  LOGFONT CopyLogFont() const { return *GetLogFont(); }
  // Two blanks in a row or a line feed: the file keeps the text as Base64.
  bool NeedsTextEncoding() const;
  virtual std::unique_ptr<CDrawObj> CloneForSheet(kv::DrawObjSheet* sheet) const;

  // The text with the value inserted; the text alone without a sequence.
  void GetDisplayText(std::string& text) const override;
  void Serialize(CArchive& ar) override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  void DrawFilledRect(CDC*) override {}
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  void RemoveFrameItem() override { m_pMat.reset(); }
  bool HasFrameItem() const override { return m_pMat != nullptr; }
  bool PrepareContent() override;
  bool SetAngle(int angle) override;
  void CommitTrackAngle() override;
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;

 private:
  bool MatLoaded() const { return m_pMat && m_pMat->IsDataLoaded(); }

  std::string m_strText;
  int m_nCounterPos = 0;
  std::unique_ptr<CCounterItem> m_pCounter;
  std::unique_ptr<kv::MatItem> m_pMat;
};

// The sequence an element "counter" names by its "type" (in any case: "char", "double",
// "date", "int"), read from the element; null for another type.
std::unique_ptr<CCounterItem> ReadCounterSequence(const XmlElement& element);
