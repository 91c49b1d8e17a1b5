#pragma once
// Files handed to the desktop's program for their type: a PDF file to the viewer, a page
// to the browser, a manual. When the desktop cannot open one, one message says so and
// names the file.
#include <string>

#include "platform/MessageBox.h"

// Opens `path` with the desktop's program for its type and returns at once. When that
// fails, one message shows the text `noProgramText` (a string-table id: no program takes
// the file) or "Datei nicht gefunden!" (the file is not there), followed by the file's
// path; a refusal of the desktop's opener is told when its answer comes.
void OpenFileOnDesktop(const std::string& path, unsigned noProgramText, unsigned icon = kv::MB_ICONWARNING);
