#pragma once
// The fill of a whole table and of single cells: a colour, or a picture file stretched or
// tiled. It keeps the loaded picture and a copy already tiled and turned for the object's
// rectangle and angle, so a turned table paints its picture with one transfer.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CPictureInfo;
class CPoolStream;

class CTableBackground : public CObject {
  DECLARE_SERIAL(CTableBackground)

 public:
  static constexpr uint32_t kNoColor = 0xFF000000u;

  CTableBackground();
  ~CTableBackground() override;
  CTableBackground(const CTableBackground&) = delete;
  CTableBackground& operator=(const CTableBackground&) = delete;

  // 0 colour, 1 picture; other values paint nothing.
  void SetType(const int& type) { m_nType = type; }
  int GetType() const { return m_nType; }
  // A colour with a non-zero top byte (kNoColor) means no fill.
  void SetColor(const COLORREF& color) { m_color = color; }
  COLORREF GetColor() const { return m_color; }
  // Neither loads nor drops the picture.
  void SetFilePath(const std::string& path) { m_strFilePath = path; }
  std::string GetFilePath() const { return m_strFilePath; }
  void SetHTile(bool tile) { m_bHTile = tile; }
  bool GetHTile() const { return m_bHTile; }
  void SetVTile(bool tile) { m_bVTile = tile; }
  bool GetVTile() const { return m_bVTile; }

  // Takes the picture (or none); a prepared copy is dropped and marked for rebuilding.
  void SetPicture(std::unique_ptr<CPictureInfo> picture);
  CPictureInfo* GetPicture() const { return m_pPicture.get(); }
  CPictureInfo* GetScaledPicture() const { return m_pScaled.get(); }
  // The prepared copy no longer fits and must be rebuilt.
  void SetModified(bool modified) { m_bNeedsRescale = modified; }
  bool IsModified() const { return m_bNeedsRescale; }

  // Loads the file through the image-format plug-ins at 24 bits; true at once when a
  // picture is loaded. A file that cannot be read keeps the old picture.
  bool LoadPicture();
  // The copy for a turned object: tiled over `rect` (document units, one pixel each) as
  // the flags ask, then turned by `angle` with white corners. Nothing for an unturned
  // object. False without a picture or when the copy cannot be made.
  bool BuildScaledPicture(const CRect& rect, int angle);
  // False only for a picture background without a usable picture.
  bool IsPictureReady() const;
  // A picture whose size reads 0 cannot be drawn or tiled: it counts as none.
  bool HasDrawablePicture() const;

  std::unique_ptr<CTableBackground> Clone() const;
  void CopyFrom(const CTableBackground* source);

  // A background adds nothing to an archive; its owner writes a presence byte.
  void Serialize(CArchive& ar) override;
  // Type, colour, path and tilings: the form of a table's and a cell content's background.
  void SerializeValues(CArchive& ar);
  virtual void ReadXml(const XmlElement& element);
  // A new element "background"; the caller appends it.
  virtual XmlElement WriteXml(const XmlDocument& doc) const;
  virtual bool LoadFromPool(uint32_t handle, uint64_t& offset);
  virtual bool SaveToPool(uint32_t& handle, uint64_t& offset);
  uint32_t GetStoredSize() const;
  // The pool record at the stream's offset, without dropping the pictures.
  bool WritePoolRecord(CPoolStream& out) const;
  // Drops what parking releases: both pictures.
  void ReleaseParked();

 private:
  int m_nType = 0;
  COLORREF m_color = kNoColor;
  std::string m_strFilePath;
  bool m_bHTile = false;
  bool m_bVTile = false;
  std::unique_ptr<CPictureInfo> m_pPicture;
  std::unique_ptr<CPictureInfo> m_pScaled;
  bool m_bNeedsRescale = false;
  // Carried by copies and the pool record; nothing sets it.
  std::string m_strReservedPath;
};

namespace kv {
// Tiles of a picture of `tile` size over a rectangle of `area`: counts and tile sizes as
// the table painters use them. A tiling direction whose tile size is 0 counts as one
// stretched tile. The last column and row may reach past the area.
struct TileGrid {
  int columns = 1;
  int rows = 1;
  int tileWidth = 0;
  int tileHeight = 0;
};
TileGrid ComputeTileGrid(const CSize& area, const CSize& tile, bool hTile, bool vTile);
}  // namespace kv
