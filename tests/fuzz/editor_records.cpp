// Feeds random bytes to the archive readers of the editor's shared records: polygon
// points, text formats, linked pictures and stencils. The first byte chooses the record
// and the loading version; damaged data must end in kv::ArchiveError, never a crash or a
// huge allocation, and a record that reads completely must store and read back alike.
#include <cstdint>
#include <string>

#include "editor/LinkedPictureInfo.h"
#include "editor/LoadingVersion.h"
#include "editor/PolyPoints.h"
#include "editor/Stencil.h"
#include "editor/TextFormat.h"
#include "platform/Archive.h"
#include "tests/fuzz/FuzzRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  static const char* const versions[] = {"1.0", "2.0", "3.0", "4.0"};
  kv::SetLoadingVersion(versions[(choice >> 4) & 3]);
  CArchive in(data + 1, size - 1);
  try {
    switch (choice % 5) {
      case 0: {
        CPolyPoints points;
        points.Serialize(in);
        kv::fuzz::ArchiveRoundTrip(points);
        break;
      }
      case 1: {
        CTextInfo info;
        info.Serialize(in);
        kv::SetLoadingVersion(kv::kFileFormatVersion);
        kv::fuzz::ArchiveRoundTrip(info);
        break;
      }
      case 2: {
        CTextFormat format;
        format.Serialize(in);
        kv::SetLoadingVersion(kv::kFileFormatVersion);
        kv::fuzz::ArchiveRoundTrip(format);
        break;
      }
      case 3: {
        CLinkedPictureInfo holder;
        holder.Serialize(in);
        break;
      }
      default: {
        CStencil stencil;  // no item source: an archived item is refused
        stencil.Serialize(in);
        break;
      }
    }
  } catch (const kv::ArchiveError&) {
  }
  kv::SetLoadingVersion(kv::kFileFormatVersion);
  return 0;
}
