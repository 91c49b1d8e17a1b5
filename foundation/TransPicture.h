#pragma once
// A picture with a transparency mask: the image holds the picture on white where it is
// transparent, the mask (same size) is white where the picture is opaque and black where
// it is transparent. Drawn mask first with OR, then image with AND: the OR whitens exactly
// the opaque area of the destination and the AND then leaves the image there and, the
// image being white elsewhere, the background around it.
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/PictureInfo.h"

class CArchive;
class CDC;

class CTransPicture {
 public:
  CTransPicture() = default;
  virtual ~CTransPicture() { Free(); }
  CTransPicture(const CTransPicture&) = delete;
  CTransPicture& operator=(const CTransPicture&) = delete;

  void Free() {
    m_pImage.reset();
    m_pMask.reset();
  }

  // Usable only with both halves.
  bool IsValid() const { return m_pImage && m_pMask; }
  int GetWidth() const { return m_pImage ? m_pImage->GetWidth() : 0; }
  int GetHeight() const { return m_pImage ? m_pImage->GetHeight() : 0; }
  // Byte size of both blocks; a missing half counts 0.
  int GetMemorySize() const;

  // Loads a picture file at its own depth through the plug-in host; the mask comes with
  // it when the file has transparency. True when an image came back (IsValid tells
  // whether a mask did too).
  bool Load(const std::string& path);
  // A resource of the given type ("WMF", "PNG", ...) of a module: the file "<name>.<type>"
  // in the folder "res" of the module's folder (the program folder when empty), read by
  // the plug-in that opens the type. False only when the resource does not exist.
  bool LoadFromResource(const std::filesystem::path& moduleFolder, const std::string& type, const std::string& name);

  // Archive form: per half a 32-bit flag (1 = present) and the picture's archive form.
  virtual void Serialize(CArchive& ar);

  // Deep copies; the source is never changed.
  void CopyFrom(const CTransPicture& source);
  std::unique_ptr<CTransPicture> Clone() const;
  // The source scaled to `size` and turned by `angle` (tenths of a degree); the corners the
  // turn uncovers are transparent. A multiple of 3600 leaves this picture empty and answers
  // true (callers copy unturned content themselves); false when the source is not valid.
  bool CreateRotated(const CTransPicture& source, const CSize& size, int angle);
  // Mirrored left-right and top-bottom (24-bit halves); `source` may be this picture.
  void CreateMirroredH(const CTransPicture& source);
  void CreateMirroredV(const CTransPicture& source);
  // Both halves imagined stretched to `full`, the part `part` of them; null when not valid.
  std::unique_ptr<CTransPicture> StretchCrop(const CSize& full, const CRect& part) const;

  void Draw(CDC* dc, const CRect& rect, bool highQuality) const;
  // Only the part inside `clip`; an empty or reversed clip rectangle clips nothing.
  void DrawClipped(CDC* dc, const CRect& rect, const CRect& clip, bool exact) const;

  std::unique_ptr<CPictureInfo> m_pImage;
  std::unique_ptr<CPictureInfo> m_pMask;
};
