/*
 * Keeps two independent flags, both false at start; setters overwrite and do not count, so nested
 * users must restore the earlier value.
 */
#include "pageobjects/OutputRendering.h"

namespace kv {

namespace {
bool g_renderingForOutput = false;
bool g_printDialogOpen = false;
}  // namespace

bool IsRenderingForOutput() { return g_renderingForOutput; }

void SetRenderingForOutput(bool rendering) { g_renderingForOutput = rendering; }

bool IsPrintDialogOpen() { return g_printDialogOpen; }

void SetPrintDialogOpen(bool open) { g_printDialogOpen = open; }

}  // namespace kv
