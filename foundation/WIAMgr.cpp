/*
 * Publishes the latest camera manager through a global pointer and creates its context on request,
 * keeping it only when it is valid.
 */
#include "foundation/WIAMgr.h"

CWIAMgr* g_pWIAMgr = nullptr;

CWIAMgr::CWIAMgr() { g_pWIAMgr = this; }

CWIAMgr::~CWIAMgr() {
  if (g_pWIAMgr == this) g_pWIAMgr = nullptr;
}

bool CWIAMgr::CreateDevMgr() {
  if (!devMgr_) {
    auto context = std::make_unique<kv::camera::Context>();
    if (context->IsValid()) devMgr_ = std::move(context);
  }
  return devMgr_ != nullptr;
}

bool CWIAMgr::IsWiaAvailable() { return g_pWIAMgr && g_pWIAMgr->IsAvailable(); }

