// Who makes the process's application object when drawing needs one first. A program with
// windows needs the widget kind, which cannot replace a plain one made before it: the
// window layer names its maker here when it is loaded.
#pragma once

namespace kv::gfx {

void SetApplicationMaker(void (*maker)());

}  // namespace kv::gfx
