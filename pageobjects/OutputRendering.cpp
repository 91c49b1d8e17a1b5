#include "pageobjects/OutputRendering.h"

namespace kv {

namespace {
bool g_renderingForOutput = false;
}  // namespace

bool IsRenderingForOutput() { return g_renderingForOutput; }

void SetRenderingForOutput(bool rendering) { g_renderingForOutput = rendering; }

}  // namespace kv
