/*
 * Holds the two clipboard format handles behind getters.
 */
#include "shell/app/Globals.h"

#include <string>

#include "platform/ui/Clipboard.h"

namespace kv {

namespace {
unsigned g_cfPageObjects = 0;
unsigned g_cfLink = 0;
}  // namespace

unsigned PageObjectClipboardFormat() { return g_cfPageObjects; }
unsigned LinkClipboardFormat() { return g_cfLink; }

void RegisterAppClipboardFormats() {
  // The string copy supplies the terminating null that c_str() needs and a string_view does not
  // promise.
  g_cfPageObjects = ::RegisterClipboardFormat(std::string(kProductWord).c_str());
  g_cfLink = ::RegisterClipboardFormat("UniformResourceLocator");
}

}  // namespace kv
