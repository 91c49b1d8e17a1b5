#pragma once
// The camera manager: it holds the camera library's context for the whole run.
#include <memory>

#include "platform/Camera.h"

class CWIAMgr {
 public:
  CWIAMgr();
  ~CWIAMgr();
  CWIAMgr(const CWIAMgr&) = delete;
  CWIAMgr& operator=(const CWIAMgr&) = delete;

  // Starts the camera library's context unless one is held; true when one is held.
  bool CreateDevMgr();
  bool IsAvailable() const { return devMgr_ != nullptr; }
  // The context, still the manager's; null while there is none.
  kv::camera::Context* GetDevMgr() const { return devMgr_.get(); }
  // True when the manager exists and holds a context.
  static bool IsWiaAvailable();

 private:
  std::unique_ptr<kv::camera::Context> devMgr_;
};

extern CWIAMgr* g_pWIAMgr;
