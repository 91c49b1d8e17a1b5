#pragma once
// Choosing an album of project editing: the item pane shows its items, and a source album
// ("- von Festplatte -", "- von Scanner -", the camera albums) brings a new picture, text
// or outline from its source onto the current side.
#include <functional>
#include <memory>
#include <string>

#include "platform/GdiTypes.h"

class CKVAlbum;
class CPictureKVObj;

namespace kv::shell {

// Set when the program comes back from picture editing: scanner and camera albums then
// only show. The album handling clears it on every way out.
bool& SuppressSourceAlbum();

// The album chosen in the category window of project editing.
void OnResourceAlbumSelected(CKVAlbum* album);

// A photo item from a source into the selected picture object, else as a new picture
// object on the current side; one undo step. False when its picture cannot be loaded.
// `order`: how many photos of the same import were placed before it; a later one never
// goes into the selection and lands `order` steps right of and below the first.
bool PlaceImportedPhoto(std::unique_ptr<CPictureKVObj> item, int order = 0);
// The step between photos placed together, in tenths of a millimetre.
constexpr int kImportedPhotoStep = 100;

// The size of a picture object made for a photo of `picture` pixels on a page of `page`
// tenths of a millimetre: half the largest size that fits, truncated.
CSize ImportedPhotoSize(const CSize& picture, const CSize& page);
// A text file as text: UTF-8 when it is valid UTF-8, else Windows-1252; every line ends
// with "\r\n". False when the file cannot be read.
bool ReadTextFileLines(const std::string& path, std::string& text);

// The first mounted removable volume (media kind 2) of the mount table, "" for none.
std::string FirstRemovableVolume();
// For tests: the mount table read (default /proc/self/mountinfo) and the media kind of a
// volume (default GetDriveMediaType); empty values restore the defaults.
void SetMountTableForTesting(const std::string& path, std::function<int(const std::string&)> mediaType);

}  // namespace kv::shell
