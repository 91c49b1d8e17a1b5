#pragma once
// What a linked picture holder needs of the project that keeps the shared pictures.
// The project implements it over its CMUPictureInfoList.
#include <memory>

class CPictureInfo;

namespace kv {

class SharedPictureHost {
 public:
  // Takes the picture; answers the picture to use from now on (an equal stored one, or
  // the given one), or null for a picture without data, which is dropped.
  virtual CPictureInfo* AddSharedPicture(std::unique_ptr<CPictureInfo> picture) = 0;
  // Hands one use of the picture with these bytes back.
  virtual bool RemoveSharedPicture(const CPictureInfo* picture) = 0;

 protected:
  ~SharedPictureHost() = default;
};

}  // namespace kv
