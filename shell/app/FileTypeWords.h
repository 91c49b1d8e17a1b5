#pragma once
// The words of the file-type entries in the open and save dialogs ("Karten projekte
// (*.kdp)", "Karten vorlage (*.kdt)"); the main window registers their texts.
namespace kv {
enum : unsigned { kStrProjectWords = 31435, kStrTemplateWords = 31436 };
}  // namespace kv
