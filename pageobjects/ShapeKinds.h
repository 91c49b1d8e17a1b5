#pragma once
// The rectangle, rounded rectangle, ellipse and line kind, the polygon, the group and the
// integer counter live in this library and are found by their class names (side readers, archives,
// counter readers). A class of a static library is only in the program when something
// refers to it: this function does, and registers them. The object factory calls it before
// it looks a kind up; calling it again does nothing.
namespace kv {

void RegisterShapeKinds();

}  // namespace kv
