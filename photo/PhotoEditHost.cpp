/*
 * Holds one shared set of host callbacks, replaced whole at each install.
 */
#include "photo/PhotoEditHost.h"

namespace kv::photo {

namespace {
PhotoEditHost& Host() {
  static PhotoEditHost host;
  return host;
}
}  // namespace

void SetPhotoEditHost(PhotoEditHost host) { Host() = std::move(host); }

const PhotoEditHost& GetPhotoEditHost() { return Host(); }

// Tests the callback first, since calling an empty std::function throws.
CPictureProject* CurrentPictureProject() { return Host().project ? Host().project() : nullptr; }

}  // namespace kv::photo
