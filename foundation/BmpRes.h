#pragma once
// A picture that a skin lists among its resources ("bitmap" entries: identifier, base
// name, extension), loaded from the skin's archive; zones of the type "resource" show it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/PictureInfo.h"
#include "platform/Archive.h"

namespace kv {
class ResourceSource;
}

class CBmpRes : public CObject {
 public:
  CBmpRes() = default;
  CBmpRes(std::string id, std::string base, std::string ext)
      : m_strBase(std::move(base)), m_strExt(std::move(ext)), m_strId(std::move(id)) {}
  ~CBmpRes() override = default;

  std::string GetId() const { return m_strId; }
  void SetId(const std::string& id) { m_strId = id; }
  // Replaces the picture with the entry "<base>.<ext>" read as a bitmap file and checked
  // like every picture from outside. Always true: a missing or damaged entry leaves an
  // empty picture, which users test before drawing.
  bool Load(const kv::ResourceSource& archive);
  // The owned picture; null before the first load.
  CPictureInfo* GetPicture() const { return m_pPicture.get(); }

 private:
  std::string m_strBase;
  std::string m_strExt;
  std::string m_strId;
  std::unique_ptr<CPictureInfo> m_pPicture;
};

// The picture of the first resource whose identifier equals `id` ignoring letter case;
// null when none does.
CPictureInfo* FindBmpResPicture(const std::vector<std::unique_ptr<CBmpRes>>& resources, std::string_view id);
