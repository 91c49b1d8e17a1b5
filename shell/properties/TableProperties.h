#pragma once
// The properties of a plain table, opened by the layout view.
class CDrawObj;
class CTemplatesView;

// Runs "Tabellen-Eigenschaften" when `object` is a plain table (not one of its kinds) and
// answers true then. OK becomes one undo step: the new cells and layout, and the angle
// and frame when they changed; Cancel puts the table back as it was.
bool RunTableProperties(CTemplatesView* view, CDrawObj* object);
