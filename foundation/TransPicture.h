#pragma once
// A picture with a transparency mask: the image holds the picture on white where it is
// transparent, the mask (same size) is white where the picture is opaque and black where
// it is transparent. Drawn mask first with OR, then image with AND.
#include <memory>

#include "foundation/PictureInfo.h"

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

  std::unique_ptr<CPictureInfo> m_pImage;
  std::unique_ptr<CPictureInfo> m_pMask;
};
