/*
 * Reaches cameras through function pointers bound at run time, so a missing library leaves a
 * Context invalid instead of stopping the program. Work runs from a valid Context to ListCameras,
 * whose model and port pairs go to Camera::Open, and from the opened camera to its pictures,
 * thumbnails and bytes. The function table and the loaded drivers are shared by all contexts for
 * the whole run. A Camera keeps a reference to its Context and still uses it in its destructor, so
 * the Context must outlive it. Cancelling comes either from the counter that libgphoto2 polls or
 * from the chunk callback in Fetch.
 */
#include "platform/Camera.h"

#include <dlfcn.h>
#include <gphoto2/gphoto2.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/DynamicLibrary.h"

namespace kv::camera {

namespace {

// libgphoto2 is loaded when the first camera context is made. Most runs never look for a
// camera, and the library with its port layer would otherwise be loaded and relocated at
// every start of every program that links the camera support.
#define KV_GPHOTO2_FUNCTIONS(X)                                                                                  \
  X(gp_context_new) X(gp_context_unref) X(gp_context_set_cancel_func) X(gp_list_new) X(gp_list_free)          \
  X(gp_list_count) X(gp_list_reset) X(gp_list_get_name) X(gp_list_get_value) X(gp_file_new) X(gp_file_unref)  \
  X(gp_file_get_data_and_size) X(gp_camera_autodetect) X(gp_camera_new) X(gp_camera_unref) X(gp_camera_init)  \
  X(gp_camera_exit) X(gp_camera_set_abilities) X(gp_camera_set_port_info) X(gp_camera_folder_list_files)      \
  X(gp_camera_folder_list_folders) X(gp_camera_file_get_info) X(gp_camera_file_get) X(gp_camera_file_read)    \
  X(gp_abilities_list_new) X(gp_abilities_list_free) X(gp_abilities_list_load) X(gp_abilities_list_lookup_model) \
  X(gp_abilities_list_get_abilities) X(gp_port_info_list_new) X(gp_port_info_list_free)                       \
  X(gp_port_info_list_load) X(gp_port_info_list_lookup_path) X(gp_port_info_list_get_info)

// The functions the cameras use, under the library's own names (the port functions are
// found through libgphoto2, which brings its port library with it).
struct GPhoto2 {
// Takes each pointer's type from the library's own header, so a call with wrong arguments fails to
// compile.
#define KV_GPHOTO2_MEMBER(name) decltype(&::name) name = nullptr;
  KV_GPHOTO2_FUNCTIONS(KV_GPHOTO2_MEMBER)
#undef KV_GPHOTO2_MEMBER
};

// The run-time name of the libgphoto2 the programs are built against.
constexpr const char* kGPhoto2LibraryName = "libgphoto2.so.6";

// The library, loaded on the first call; null when it cannot be loaded or lacks one of the
// functions. Never unloaded: the drivers it loads stay for the run (KeepDriversLoaded).
const GPhoto2* LoadGPhoto2() {
  // The static is initialised once, even with several threads calling. A null result is kept too,
  // so a failed load is not tried again.
  static const GPhoto2* const loaded = LoadFunctionTable<GPhoto2>(kGPhoto2LibraryName, [](DynamicLibrary& library, GPhoto2& functions) {
    bool ok = true;
// Bind stands before "&& ok" so that it runs for every name, even after one was not found.
#define KV_GPHOTO2_BIND(name) ok = library.Bind(#name, functions.name) && ok;
    KV_GPHOTO2_FUNCTIONS(KV_GPHOTO2_BIND)
#undef KV_GPHOTO2_BIND
    return ok;
  });
  return loaded;
}

// Only called once a valid context exists, which means the library was loaded.
const GPhoto2& Gp() { return *LoadGPhoto2(); }

GPContext* Ctx(const Context& context) { return static_cast<GPContext*>(context.Handle()); }
::Camera* Cam(void* camera) { return static_cast<::Camera*>(camera); }

std::string Lower(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char holding a non-ASCII byte can have.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::vector<std::string> FolderCameras() {
  std::vector<std::string> folders;
  const char* value = std::getenv("KV_CAMERA_FOLDERS");
  if (!value) return folders;
  std::stringstream list(value);
  std::string folder;
  // Empty and relative entries are dropped: "/a::b:/c" gives "/a" and "/c". A folder with ':' in
  // its path cannot be named this way.
  while (std::getline(list, folder, ':'))
    if (!folder.empty() && folder.front() == '/') folders.push_back(folder);
  return folders;
}

// A CameraFile freed on every way out.
struct FileHolder {
  // Stays null when no file could be made, so users test it before passing it on.
  CameraFile* file = nullptr;
  FileHolder() { Gp().gp_file_new(&file); }
  ~FileHolder() {
    if (file) Gp().gp_file_unref(file);
  }
};

// Returns a copy, since the data belongs to the CameraFile and goes when its FileHolder does.
std::string FileBytes(CameraFile* file) {
  const char* data = nullptr;
  unsigned long size = 0;
  if (!file || Gp().gp_file_get_data_and_size(file, &data, &size) < GP_OK || !data) return {};
  return std::string(data, size);
}

// libgphoto2 loads every camera and port driver for each detection and unloads it
// afterwards. They are loaded once here and stay for the run, so that later detections
// find them in memory and what they keep is accounted to them.
void KeepDriversLoaded() {
  // The static's initialiser does the loading, so the folders are walked on the first call only.
  static const bool loaded = [] {
    for (const char* variable : {"CAMLIBS", "IOLIBS"}) {
      const char* own = std::getenv(variable);
      // A variable that is set but empty counts as unset. The first letter then picks the built-in
      // folder: 'C' for the camera drivers, otherwise the port drivers.
      const std::string folder = own && *own ? own : std::string(variable[0] == 'C' ? KV_GPHOTO2_CAMLIBS : KV_GPHOTO2_IOLIBS);
      std::error_code ec;
      // With the error code given, a folder that cannot be opened yields an empty range instead of
      // an exception. The handles are dropped on purpose: without a dlclose the drivers stay
      // loaded.
      for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".so") dlopen(entry.path().c_str(), RTLD_LAZY | RTLD_NODELETE);
    }
    return true;
  }();
  (void)loaded;
}

// Bounds the recursion of ListFolder. "/" is depth 0; a folder at depth 16 still has its files
// listed, but not its subfolders.
constexpr int kMaxFolderDepth = 16;
// 8 * 1048576 = 8388608 bytes; a file of exactly this size is still taken.
constexpr uint64_t kMaxThumbnailSource = uint64_t(8) << 20;

}  // namespace

std::string PictureExtension(const PictureRef& picture) {
  const std::string mime = Lower(picture.mimeType);
  if (mime == "image/jpeg" || mime == "image/jpg") return "jpg";
  if (mime == "image/png") return "png";
  if (mime == "image/bmp" || mime == "image/x-ms-bmp" || mime == "image/x-bmp") return "bmp";
  // Reached for any MIME type not matched above, not just an empty one. The last dot counts, so
  // "a.b.JPE" gives "jpe" and then "jpg".
  const auto dot = picture.name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : Lower(picture.name.substr(dot + 1));
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return "jpg";
  if (ext == "png" || ext == "bmp") return ext;
  return {};
}

Context::Context() {
  if (!LoadGPhoto2()) return;
  GPContext* context = Gp().gp_context_new();
  if (!context) return;
  // The library keeps this object's address for the callback, so a Context must stay where it was
  // made; its deleted copy operations see to that.
  Gp().gp_context_set_cancel_func(context, reinterpret_cast<GPContextCancelFunc>(&Context::CancelRequested), this);
  context_ = context;
}

Context::~Context() {
  if (context_) Gp().gp_context_unref(static_cast<GPContext*>(context_));
}

// Called by libgphoto2 during an operation. Both the pointer and the count are atomic, so another
// thread may set either meanwhile; the counter must live as long as it is set here.
int Context::CancelRequested(void*, void* data) {
  const auto* self = static_cast<const Context*>(data);
  const std::atomic<int>* counter = self ? self->cancel_.load() : nullptr;
  return counter && counter->load() != 0 ? GP_CONTEXT_FEEDBACK_CANCEL : GP_CONTEXT_FEEDBACK_OK;
}

bool ListCameras(Context& context, std::vector<CameraInfo>& cameras) {
  cameras.clear();
  if (!context.IsValid()) return false;
  KeepDriversLoaded();
  CameraList* list = nullptr;
  if (Gp().gp_list_new(&list) < GP_OK) return false;
  // A negative result is an error code. The loop then runs zero times, but the folder cameras are
  // still added, so the list can hold entries although false is returned.
  const int found = Gp().gp_camera_autodetect(list, Ctx(context));
  for (int i = 0; i < std::max(found, 0); ++i) {
    const char* model = nullptr;
    const char* port = nullptr;
    if (Gp().gp_list_get_name(list, i, &model) < GP_OK || Gp().gp_list_get_value(list, i, &port) < GP_OK) continue;
    // The strings are copied here, before the list that owns them is freed.
    if (model && port) cameras.push_back({model, port});
  }
  Gp().gp_list_free(list);
  // Open later looks this port path up like any other: "/media/card" becomes "disk:/media/card".
  for (const std::string& folder : FolderCameras()) cameras.push_back({"Directory Browse", "disk:" + folder});
  return found >= GP_OK;
}

Camera::~Camera() {
  if (camera_) {
    // The session is closed before the reference is given up, as the exit call needs the live
    // camera object.
    Gp().gp_camera_exit(Cam(camera_), Ctx(context_));
    Gp().gp_camera_unref(Cam(camera_));
  }
}

std::unique_ptr<Camera> Camera::Open(Context& context, const CameraInfo& info) {
  if (!context.IsValid()) return nullptr;
  KeepDriversLoaded();
  ::Camera* camera = nullptr;
  if (Gp().gp_camera_new(&camera) < GP_OK) return nullptr;
  bool ok = false;
  CameraAbilitiesList* abilitiesList = nullptr;
  GPPortInfoList* ports = nullptr;
  // The chain stops at the first failure, so a list not reached stays null and is skipped when
  // freeing below.
  if (Gp().gp_abilities_list_new(&abilitiesList) >= GP_OK && Gp().gp_abilities_list_load(abilitiesList, Ctx(context)) >= GP_OK &&
      Gp().gp_port_info_list_new(&ports) >= GP_OK && Gp().gp_port_info_list_load(ports) >= GP_OK) {
    const int model = Gp().gp_abilities_list_lookup_model(abilitiesList, info.model.c_str());
    CameraAbilities abilities;
    const int portIndex = Gp().gp_port_info_list_lookup_path(ports, info.port.c_str());
    GPPortInfo port;
    // Both lookups return a negative error code when nothing matches, so each is tested before it
    // serves as an index.
    ok = model >= GP_OK && Gp().gp_abilities_list_get_abilities(abilitiesList, model, &abilities) >= GP_OK &&
         Gp().gp_camera_set_abilities(camera, abilities) >= GP_OK && portIndex >= GP_OK &&
         Gp().gp_port_info_list_get_info(ports, portIndex, &port) >= GP_OK && Gp().gp_camera_set_port_info(camera, port) >= GP_OK;
  }
  if (ports) Gp().gp_port_info_list_free(ports);
  if (abilitiesList) Gp().gp_abilities_list_free(abilitiesList);
  // Init comes last because it uses the driver and port chosen above.
  if (ok) ok = Gp().gp_camera_init(camera, Ctx(context)) >= GP_OK;
  if (!ok) {
    Gp().gp_camera_unref(camera);
    return nullptr;
  }
  // The constructor is private, which std::make_unique could not call.
  return std::unique_ptr<Camera>(new Camera(context, camera));
}

// Walks depth first: the folder's own files are appended, then each subfolder's. On failure,
// pictures keeps what was found up to then.
bool Camera::ListFolder(const std::string& folder, std::vector<PictureRef>& pictures, int depth) {
  CameraList* list = nullptr;
  if (Gp().gp_list_new(&list) < GP_OK) return false;
  bool ok = Gp().gp_camera_folder_list_files(Cam(camera_), folder.c_str(), list, Ctx(context_)) >= GP_OK;
  for (int i = 0; ok && i < Gp().gp_list_count(list); ++i) {
    const char* name = nullptr;
    if (Gp().gp_list_get_name(list, i, &name) < GP_OK || !name) continue;
    PictureRef picture{folder, name, {}};
    CameraFileInfo info;
    // Failing file information is no error: the picture is kept with an empty MIME type, and
    // PictureExtension goes by its name. The type is read only when its field bit says it was
    // filled in.
    if (Gp().gp_camera_file_get_info(Cam(camera_), folder.c_str(), name, &info, Ctx(context_)) >= GP_OK &&
        (info.file.fields & GP_FILE_INFO_TYPE))
      picture.mimeType = info.file.type;
    pictures.push_back(std::move(picture));
  }
  // Names are collected first so that the list can be freed before recursing, instead of one
  // staying open per level.
  std::vector<std::string> subfolders;
  Gp().gp_list_reset(list);
  // Only a failed file listing makes the result false; when the subfolders cannot be listed, the
  // folder counts as having none.
  if (ok && depth < kMaxFolderDepth && Gp().gp_camera_folder_list_folders(Cam(camera_), folder.c_str(), list, Ctx(context_)) >= GP_OK)
    for (int i = 0; i < Gp().gp_list_count(list); ++i) {
      const char* name = nullptr;
      // The root already ends in a slash: "/" and "DCIM" give "/DCIM", then "100CANON" gives
      // "/DCIM/100CANON".
      if (Gp().gp_list_get_name(list, i, &name) >= GP_OK && name)
        subfolders.push_back(folder == "/" ? "/" + std::string(name) : folder + "/" + name);
    }
  Gp().gp_list_free(list);
  for (const std::string& sub : subfolders)
    if (!ListFolder(sub, pictures, depth + 1)) return false;
  return ok;
}

bool Camera::ListPictures(std::vector<PictureRef>& pictures) {
  pictures.clear();
  return ListFolder("/", pictures, 0);
}

std::string Camera::Thumbnail(const PictureRef& picture) {
  FileHolder preview;
  if (preview.file && Gp().gp_camera_file_get(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), GP_FILE_TYPE_PREVIEW,
                                         preview.file, Ctx(context_)) >= GP_OK) {
    std::string bytes = FileBytes(preview.file);
    // An empty preview counts as none, and the whole file is tried next.
    if (!bytes.empty()) return bytes;
  }
  CameraFileInfo info;
  // A picture of unknown size is refused as well, since the limit could not be checked before the
  // transfer.
  if (Gp().gp_camera_file_get_info(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), &info, Ctx(context_)) < GP_OK ||
      !(info.file.fields & GP_FILE_INFO_SIZE) || info.file.size > kMaxThumbnailSource)
    return {};
  FileHolder whole;
  if (!whole.file || Gp().gp_camera_file_get(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), GP_FILE_TYPE_NORMAL,
                                        whole.file, Ctx(context_)) < GP_OK)
    return {};
  return FileBytes(whole.file);
}

FetchResult Camera::Fetch(const PictureRef& picture, size_t chunkSize, const ChunkFn& chunk) {
  // With zero, the whole-file loop at the end would never advance.
  chunkSize = std::max<size_t>(chunkSize, 1);
  // Stays 0 when the camera gives no size; the callback gets it as "unknown".
  uint64_t total = 0;
  CameraFileInfo info;
  if (Gp().gp_camera_file_get_info(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), &info, Ctx(context_)) >= GP_OK &&
      (info.file.fields & GP_FILE_INFO_SIZE))
    total = info.file.size;
  if (total > kMaxPictureBytes) return FetchResult::kTooLarge;
  // Read piece by piece where the driver can, so that a cancel stops between pieces.
  std::vector<char> buffer(chunkSize);
  uint64_t offset = 0;
  for (;;) {
    // Goes in as the room in the buffer and comes back as the number of bytes read.
    uint64_t size = buffer.size();
    const int result = Gp().gp_camera_file_read(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), GP_FILE_TYPE_NORMAL,
                                           offset, buffer.data(), &size, Ctx(context_));
    if (result == GP_ERROR_CANCEL) return FetchResult::kCancelled;
    // The whole-file way is open only before the first chunk; later it would hand the caller the
    // same bytes again, so the error then counts as a failure.
    if (result == GP_ERROR_NOT_SUPPORTED && offset == 0) break;
    if (result < GP_OK || size > buffer.size()) return FetchResult::kFailed;
    if (size == 0) return FetchResult::kDone;
    // Checks the bytes really read, because the reported size may be missing or too small.
    if (offset + size > kMaxPictureBytes) return FetchResult::kTooLarge;
    if (!chunk(offset, reinterpret_cast<const uint8_t*>(buffer.data()), size_t(size), total))
      return FetchResult::kCancelled;
    offset += size;
    // Saves a read just to find the end. With 2500 bytes and chunks of 1000, the offsets are 0,
    // 1000 and 2000, and the loop ends at 2500. Without a known total, a read of size 0 ends it.
    if (total && offset >= total) return FetchResult::kDone;
  }
  // The driver hands the file only whole.
  FileHolder whole;
  if (!whole.file) return FetchResult::kFailed;
  const int result = Gp().gp_camera_file_get(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), GP_FILE_TYPE_NORMAL,
                                        whole.file, Ctx(context_));
  if (result == GP_ERROR_CANCEL) return FetchResult::kCancelled;
  if (result < GP_OK) return FetchResult::kFailed;
  const std::string bytes = FileBytes(whole.file);
  // Tested before the first chunk, so a file too large delivers nothing on this path.
  if (bytes.size() > kMaxPictureBytes) return FetchResult::kTooLarge;
  for (size_t at = 0; at < bytes.size(); at += chunkSize) {
    // The last chunk may be shorter: at offset 2000 of 2500 bytes, min(1000, 500) gives 500. The
    // total passed on is the real size, even if the camera reported none.
    const size_t length = std::min(chunkSize, bytes.size() - at);
    if (!chunk(at, reinterpret_cast<const uint8_t*>(bytes.data() + at), length, bytes.size()))
      return FetchResult::kCancelled;
  }
  return FetchResult::kDone;
}

}  // namespace kv::camera
