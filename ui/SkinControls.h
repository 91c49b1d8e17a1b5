#pragma once
// Enters every skinned control of this library in the skinned window's control table, so
// skin elements of their names build them. Call once before windows are built from skins.
namespace kv {
void RegisterSkinnedControls();
}  // namespace kv
