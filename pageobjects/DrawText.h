#pragma once
// The multi-line text frame: a text of any number of lines in one format (font,
// alignments, colour, effects), an optional mat drawn around it, and a rotation that is
// kept both as the object's angle and as the escapement of the format's font.
//
// Lines are broken and laid out in document units on the fixed 96-dpi measuring context,
// so that the screen, masks, shadows and printers break a text at the same characters.
#include <memory>
#include <string>

#include "editor/TextContent.h"
#include "editor/TextInfo.h"
#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/TextLinePainter.h"

class CDrawText : public CDrawObj {
  DECLARE_SERIAL(CDrawText)

 public:
  CDrawText();
  explicit CDrawText(const CRect& rect);
  CDrawText(const CRect& rect, const std::string& text);
  ~CDrawText() override;

  // ---- page-object slots
  void Serialize(CArchive& ar) override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  void Scale(CDC* dc, float sx, float sy) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  CObject* GetFrameItem() const override;
  void RemoveFrameItem() override { m_pMat.reset(); }
  bool HasFrameItem() const override { return m_pMat != nullptr; }
  // At least 20 by 20, normalised; loads and fits the mat.
  bool PrepareContent() override;
  bool SetAngle(int angle) override;
  void CommitTrackAngle() override;
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;
  bool GetText(std::string& text) const override;
  bool ReplaceText(const StringList& find, const StringList& replace, bool wholeText) override;
  bool ReplaceFontNames(const StringList& from, const StringList& to) override;
  // White text on black; the text colour is switched for it without touching the side.
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) override;

  // ---- slots of their own
  // The text in one plain line at the rectangle's top-left, clipped to it.
  virtual void DrawPlainText(CDC* dc, const CRect& rect);
  // A text on the same frame with pen, brush, text, angles, justified flag, fitted font
  // and a copy of the mat, in the default format.
  virtual std::unique_ptr<CDrawText> CreateCopy() const;
  std::unique_ptr<kv::MatItem> DetachMat() { return std::move(m_pMat); }
  // Takes `mat` (or none) and fits it to the frame and angle.
  virtual void SetMat(std::unique_ptr<kv::MatItem> mat);
  kv::MatItem* GetMat() const { return m_pMat.get(); }

  // ---- text and format
  CTextContent* GetTextContent() const { return m_pContent.get(); }
  CTextInfo* GetTextInfo() const { return m_pTextInfo.get(); }
  // Always marks the side.
  void SetText(const std::string& text);
  void GetPlainText(std::string& text) const { text = m_pContent->GetText(); }
  void SetLogFont(const LOGFONT* font);
  LOGFONT* GetLogFont() const { return m_pTextInfo->GetLogFont(); }
  // Nothing for the same name in other letter case; at most 31 bytes are kept.
  void SetFaceName(const std::string& face);
  void GetFaceName(std::string& face) const { face = m_pTextInfo->GetFaceName(); }
  // Height in document units, width 0; nothing rebuilt or marked.
  void SetFontHeight(int height);
  // The height itself when not negative, else the character height in whole points.
  int GetFontSizePoints() const;
  void SetBold(bool bold);
  bool IsBold() const { return GetLogFont()->lfWeight == 700; }
  void SetItalic(bool italic);
  bool IsItalic() const { return GetLogFont()->lfItalic == 1; }
  void SetUnderline(bool underline);
  bool IsUnderline() const { return GetLogFont()->lfUnderline == 1; }
  // A change only marks the side: the mask does not depend on the colour.
  void SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return m_pTextInfo->GetFillColor(); }
  void SetTextEffect(int effect);
  int GetTextEffect() const { return m_pTextInfo->GetTextEffect(); }
  void SetVAlign(int align);
  int GetVAlign() const { return m_pTextInfo->GetVAlign(); }
  void SetHAlign(int align);
  int GetHAlign() const { return m_pTextInfo->GetHAlign(); }
  // Angle and escapement, modulo 3600; the preview angle stays.
  void SetTextAngle(int angle);
  bool IsJustified() const { return m_bJustified; }
  void SetJustified(bool justified) { m_bJustified = justified; }
  const LOGFONT& GetFittedFont() const { return m_fittedFont; }
  void FitMat();
  // The largest height, stepping down by 5 from the frame's height in points (at most
  // 1000), at which the whole text fits the frame (or the mat's window); at least 5.
  const LOGFONT& FitFontToFrame();
  // The lines of the text in its frame (or the mat's window), and how many of them it shows
  // whole: the others are neither drawn nor printed.
  kv::FrameLineCount CountLines();
  // On screen only: a mark at the frame's lower right corner while lines are not shown.
  void DrawCutMark(CDC* dc);
  // Prints into the device rectangle `destination`: page origin and scale of y place the
  // lines (x unused), a non-empty `card` limits the clip, `overfill` percent widens lines.
  void PrintText(CDC* dc, const CRect* destination, int offsetX, int offsetY, double scaleX, double scaleY,
                 CRect card, int overfill);

 private:
  bool MatLoaded() const { return m_pMat && m_pMat->IsDataLoaded(); }
  // Mask, shadow and, with `layout`, blending rebuilt; the side marked.
  void OnTextChanged(bool layout);
  // The working rectangle of `frame`: the mat's window when the mat is loaded.
  CRect WorkingRect(const CRect& frame) const;
  kv::TextLinePaint LinePaint(const LOGFONT& font) const;

  LOGFONT m_fittedFont{};
  bool m_bJustified = false;
  std::unique_ptr<CTextContent> m_pContent;
  std::unique_ptr<CTextInfo> m_pTextInfo;
  std::unique_ptr<kv::MatItem> m_pMat;
};
