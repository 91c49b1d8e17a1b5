#include "platform/Camera.h"

#include <dlfcn.h>
#include <gphoto2/gphoto2.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace kv::camera {

namespace {

GPContext* Ctx(const Context& context) { return static_cast<GPContext*>(context.Handle()); }
::Camera* Cam(void* camera) { return static_cast<::Camera*>(camera); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::vector<std::string> FolderCameras() {
  std::vector<std::string> folders;
  const char* value = std::getenv("KV_CAMERA_FOLDERS");
  if (!value) return folders;
  std::stringstream list(value);
  std::string folder;
  while (std::getline(list, folder, ':'))
    if (!folder.empty() && folder.front() == '/') folders.push_back(folder);
  return folders;
}

// A CameraFile freed on every way out.
struct FileHolder {
  CameraFile* file = nullptr;
  FileHolder() { gp_file_new(&file); }
  ~FileHolder() {
    if (file) gp_file_unref(file);
  }
};

std::string FileBytes(CameraFile* file) {
  const char* data = nullptr;
  unsigned long size = 0;
  if (!file || gp_file_get_data_and_size(file, &data, &size) < GP_OK || !data) return {};
  return std::string(data, size);
}

// libgphoto2 loads every camera and port driver for each detection and unloads it
// afterwards. They are loaded once here and stay for the run, so that later detections
// find them in memory and what they keep is accounted to them.
void KeepDriversLoaded() {
  static const bool loaded = [] {
    for (const char* variable : {"CAMLIBS", "IOLIBS"}) {
      const char* own = std::getenv(variable);
      const std::string folder = own && *own ? own : std::string(variable[0] == 'C' ? KV_GPHOTO2_CAMLIBS : KV_GPHOTO2_IOLIBS);
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".so") dlopen(entry.path().c_str(), RTLD_LAZY | RTLD_NODELETE);
    }
    return true;
  }();
  (void)loaded;
}

constexpr int kMaxFolderDepth = 16;
constexpr uint64_t kMaxThumbnailSource = uint64_t(8) << 20;

}  // namespace

std::string PictureExtension(const PictureRef& picture) {
  const std::string mime = Lower(picture.mimeType);
  if (mime == "image/jpeg" || mime == "image/jpg") return "jpg";
  if (mime == "image/png") return "png";
  if (mime == "image/bmp" || mime == "image/x-ms-bmp" || mime == "image/x-bmp") return "bmp";
  const auto dot = picture.name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : Lower(picture.name.substr(dot + 1));
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return "jpg";
  if (ext == "png" || ext == "bmp") return ext;
  return {};
}

Context::Context() {
  GPContext* context = gp_context_new();
  if (!context) return;
  gp_context_set_cancel_func(context, reinterpret_cast<GPContextCancelFunc>(&Context::CancelRequested), this);
  context_ = context;
}

Context::~Context() {
  if (context_) gp_context_unref(static_cast<GPContext*>(context_));
}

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
  if (gp_list_new(&list) < GP_OK) return false;
  const int found = gp_camera_autodetect(list, Ctx(context));
  for (int i = 0; i < std::max(found, 0); ++i) {
    const char* model = nullptr;
    const char* port = nullptr;
    if (gp_list_get_name(list, i, &model) < GP_OK || gp_list_get_value(list, i, &port) < GP_OK) continue;
    if (model && port) cameras.push_back({model, port});
  }
  gp_list_free(list);
  for (const std::string& folder : FolderCameras()) cameras.push_back({"Directory Browse", "disk:" + folder});
  return found >= GP_OK;
}

Camera::~Camera() {
  if (camera_) {
    gp_camera_exit(Cam(camera_), Ctx(context_));
    gp_camera_unref(Cam(camera_));
  }
}

std::unique_ptr<Camera> Camera::Open(Context& context, const CameraInfo& info) {
  if (!context.IsValid()) return nullptr;
  KeepDriversLoaded();
  ::Camera* camera = nullptr;
  if (gp_camera_new(&camera) < GP_OK) return nullptr;
  bool ok = false;
  CameraAbilitiesList* abilitiesList = nullptr;
  GPPortInfoList* ports = nullptr;
  if (gp_abilities_list_new(&abilitiesList) >= GP_OK && gp_abilities_list_load(abilitiesList, Ctx(context)) >= GP_OK &&
      gp_port_info_list_new(&ports) >= GP_OK && gp_port_info_list_load(ports) >= GP_OK) {
    const int model = gp_abilities_list_lookup_model(abilitiesList, info.model.c_str());
    CameraAbilities abilities;
    const int portIndex = gp_port_info_list_lookup_path(ports, info.port.c_str());
    GPPortInfo port;
    ok = model >= GP_OK && gp_abilities_list_get_abilities(abilitiesList, model, &abilities) >= GP_OK &&
         gp_camera_set_abilities(camera, abilities) >= GP_OK && portIndex >= GP_OK &&
         gp_port_info_list_get_info(ports, portIndex, &port) >= GP_OK && gp_camera_set_port_info(camera, port) >= GP_OK;
  }
  if (ports) gp_port_info_list_free(ports);
  if (abilitiesList) gp_abilities_list_free(abilitiesList);
  if (ok) ok = gp_camera_init(camera, Ctx(context)) >= GP_OK;
  if (!ok) {
    gp_camera_unref(camera);
    return nullptr;
  }
  return std::unique_ptr<Camera>(new Camera(context, camera));
}

bool Camera::ListFolder(const std::string& folder, std::vector<PictureRef>& pictures, int depth) {
  CameraList* list = nullptr;
  if (gp_list_new(&list) < GP_OK) return false;
  bool ok = gp_camera_folder_list_files(Cam(camera_), folder.c_str(), list, Ctx(context_)) >= GP_OK;
  for (int i = 0; ok && i < gp_list_count(list); ++i) {
    const char* name = nullptr;
    if (gp_list_get_name(list, i, &name) < GP_OK || !name) continue;
    PictureRef picture{folder, name, {}};
    CameraFileInfo info;
    if (gp_camera_file_get_info(Cam(camera_), folder.c_str(), name, &info, Ctx(context_)) >= GP_OK &&
        (info.file.fields & GP_FILE_INFO_TYPE))
      picture.mimeType = info.file.type;
    pictures.push_back(std::move(picture));
  }
  std::vector<std::string> subfolders;
  gp_list_reset(list);
  if (ok && depth < kMaxFolderDepth && gp_camera_folder_list_folders(Cam(camera_), folder.c_str(), list, Ctx(context_)) >= GP_OK)
    for (int i = 0; i < gp_list_count(list); ++i) {
      const char* name = nullptr;
      if (gp_list_get_name(list, i, &name) >= GP_OK && name)
        subfolders.push_back(folder == "/" ? "/" + std::string(name) : folder + "/" + name);
    }
  gp_list_free(list);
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
  if (preview.file && gp_camera_file_get(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), GP_FILE_TYPE_PREVIEW,
                                         preview.file, Ctx(context_)) >= GP_OK) {
    std::string bytes = FileBytes(preview.file);
    if (!bytes.empty()) return bytes;
  }
  CameraFileInfo info;
  if (gp_camera_file_get_info(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), &info, Ctx(context_)) < GP_OK ||
      !(info.file.fields & GP_FILE_INFO_SIZE) || info.file.size > kMaxThumbnailSource)
    return {};
  FileHolder whole;
  if (!whole.file || gp_camera_file_get(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), GP_FILE_TYPE_NORMAL,
                                        whole.file, Ctx(context_)) < GP_OK)
    return {};
  return FileBytes(whole.file);
}

FetchResult Camera::Fetch(const PictureRef& picture, size_t chunkSize, const ChunkFn& chunk) {
  chunkSize = std::max<size_t>(chunkSize, 1);
  uint64_t total = 0;
  CameraFileInfo info;
  if (gp_camera_file_get_info(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), &info, Ctx(context_)) >= GP_OK &&
      (info.file.fields & GP_FILE_INFO_SIZE))
    total = info.file.size;
  if (total > kMaxPictureBytes) return FetchResult::kTooLarge;
  // Read piece by piece where the driver can, so that a cancel stops between pieces.
  std::vector<char> buffer(chunkSize);
  uint64_t offset = 0;
  for (;;) {
    uint64_t size = buffer.size();
    const int result = gp_camera_file_read(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), GP_FILE_TYPE_NORMAL,
                                           offset, buffer.data(), &size, Ctx(context_));
    if (result == GP_ERROR_CANCEL) return FetchResult::kCancelled;
    if (result == GP_ERROR_NOT_SUPPORTED && offset == 0) break;
    if (result < GP_OK || size > buffer.size()) return FetchResult::kFailed;
    if (size == 0) return FetchResult::kDone;
    if (offset + size > kMaxPictureBytes) return FetchResult::kTooLarge;
    if (!chunk(offset, reinterpret_cast<const uint8_t*>(buffer.data()), size_t(size), total))
      return FetchResult::kCancelled;
    offset += size;
    if (total && offset >= total) return FetchResult::kDone;
  }
  // The driver hands the file only whole.
  FileHolder whole;
  if (!whole.file) return FetchResult::kFailed;
  const int result = gp_camera_file_get(Cam(camera_), picture.folder.c_str(), picture.name.c_str(), GP_FILE_TYPE_NORMAL,
                                        whole.file, Ctx(context_));
  if (result == GP_ERROR_CANCEL) return FetchResult::kCancelled;
  if (result < GP_OK) return FetchResult::kFailed;
  const std::string bytes = FileBytes(whole.file);
  if (bytes.size() > kMaxPictureBytes) return FetchResult::kTooLarge;
  for (size_t at = 0; at < bytes.size(); at += chunkSize) {
    const size_t length = std::min(chunkSize, bytes.size() - at);
    if (!chunk(at, reinterpret_cast<const uint8_t*>(bytes.data() + at), length, bytes.size()))
      return FetchResult::kCancelled;
  }
  return FetchResult::kDone;
}

}  // namespace kv::camera
