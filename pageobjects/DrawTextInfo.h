#pragma once
// The base of the page objects that show one computed text inside a frame (user fields,
// counters, page numbers, years): the text's format, the choice between a frame that
// follows the text and a font fitted into the frame, measuring, fitting, scaled drawing
// and the persistence of the format. Subclasses supply the text and its drawing.
//
// Texts are measured on a memory context of the screen's fixed 96 dpi in its text
// mapping mode, one pixel standing for a tenth of a millimetre, so that layouts are the
// same on every machine.
#include <memory>
#include <string>

#include "editor/TextInfo.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/TextLinePainter.h"

namespace kv {
class MatItem;
}  // namespace kv

class CDrawTextInfo : public CDrawObj {
  DECLARE_SERIAL(CDrawTextInfo)

 public:
  CDrawTextInfo();
  explicit CDrawTextInfo(const CRect& rect);
  ~CDrawTextInfo() override;

  // ---- slots of their own
  // Prints the text onto a printer at the device rectangle `rect` of the object: page
  // origin (x unused, y), print scale (sx unused, sy), the page on the device (limits the
  // clip when not empty) and an enlargement in percent.
  virtual void PrintContent(CDC* dc, const CRect* rect, int x, int y, double sx, double sy, CRect page,
                            int enlarge);
  virtual void SetTextColor(COLORREF color) { m_pTextInfo->SetFillColor(color); }
  // The text to show; empty here.
  virtual void GetDisplayText(std::string& text) const { text.clear(); }
  // The rectangle the text is fitted into: the normalised frame here.
  virtual void GetTextRect(CRect& rect) const;

  // ---- the format
  CTextInfo* GetTextInfo() const { return m_pTextInfo.get(); }
  LOGFONT* GetLogFont() const { return m_pTextInfo->GetLogFont(); }
  COLORREF GetFillColor() const override { return m_pTextInfo->GetFillColor(); }
  int GetTextEffect() const { return m_pTextInfo->GetTextEffect(); }
  int GetHAlign() const { return m_pTextInfo->GetHAlign(); }
  int GetVAlign() const { return m_pTextInfo->GetVAlign(); }
  bool IsBold() const { return GetLogFont()->lfWeight == 700; }
  bool IsItalic() const { return GetLogFont()->lfItalic == 1; }
  bool IsUnderline() const { return GetLogFont()->lfUnderline == 1; }
  std::string GetFaceName() const { return m_pTextInfo->GetFaceName(); }
  // In points: the height itself when not negative, else the measured character height.
  int GetFontSize() const;
  bool IsJustified() const { return m_bJustified; }
  const LOGFONT& GetFittedFont() const { return m_fittedFont; }

  // Each compares first; a change marks mask, shadow, blending and the side.
  void SetHAlign(int align);
  void SetVAlign(int align);
  void SetLogFont(const LOGFONT& font);
  void SetFaceName(const std::string& face);
  void SetFontHeight(int height);
  // Decimal points; the height becomes -(points × 254 / 72), rounded half up.
  void SetFontSize(const std::string& points);
  void SetBold(bool bold);
  void SetItalic(bool italic);
  void SetUnderline(bool underline);
  // These store only.
  void SetTextEffect(int effect) { m_pTextInfo->SetTextEffect(effect); }
  void SetJustified(bool justified) { m_bJustified = justified; }
  void SetFittedFont(const LOGFONT& font) { m_fittedFont = font; }
  // Angle and escapement become `angle` modulo 3600; nothing is marked.
  void SetTextAngle(int angle);

  // The frame that fits the display text, anchored by the alignments; the object stays.
  CRect CalcTextRect() const;
  // Fits the format's font into GetTextRect at `scale` percent of `dc` and keeps it as
  // the fitted font; never larger than the format's font.
  const LOGFONT* FitFont(CDC* dc, int scale);

  // ---- page-object slots
  void Serialize(CArchive& ar) override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  void Scale(CDC* dc, float sx, float sy) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool SetAngle(int angle) override;
  void CommitTrackAngle() override;
  bool ReplaceFontNames(const StringList& from, const StringList& to) override;
  // The drawn text, white on black, over the content's bounding box.
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) override;

 protected:
  // Paints the display text as lines into `content` (page units) with the format's
  // alignments, effect layers and strike bands, turned by the font's escapement and
  // clipped to the turned `frame`, or with `ellipse` to the ellipse inscribed in
  // `content` turned by `angle`.
  void PaintLines(CDC* dc, const CRect& content, const CRect& frame, bool ellipse, int angle);
  // The display text painted into `rect` (in the window of a loaded mat, clipped to the
  // window's ellipse when it is one), then the mat drawn over it into `matRect`.
  void PaintTextUnderMat(CDC* dc, const CRect& rect, const CRect& clip, bool output, kv::MatItem* mat,
                         const CRect& matRect);
  // The font height scaled by the smaller factor and the frame by both, for drawing at
  // another scale; the caller puts font and frame back.
  void ScaleFontAndFrame(float sx, float sy);
  // A mat in the archive form of the text objects: a flag (32 bits), then the mat's own.
  void SerializeMat(CArchive& ar, std::unique_ptr<kv::MatItem>& mat) const;
  // Mask, shadow and blending rebuilt; with `markSide` the side is marked modified.
  void OnFormatChanged(bool markSide = true);
  // The painting of the display text in `font`.
  kv::TextLinePaint LinePaint(const LOGFONT& font) const;
  // Copies format, justified flag and fitted font of `other`.
  void CopyTextFrom(const CDrawTextInfo& other);

 private:
  void InitFormat();

  std::unique_ptr<CTextInfo> m_pTextInfo;
  LOGFONT m_fittedFont{};
  bool m_bJustified = false;
};

namespace kv {
// One line of text measured on the fixed 96-dpi measuring context with `font`
// (centred, single line, no prefixes).
CSize MeasureTextLine(const std::string& text, const LOGFONT& font);
}  // namespace kv
