#pragma once
// Digital cameras through libgphoto2: the cameras it detects, the pictures on a camera,
// their thumbnails, and a picture's bytes in chunks with a cancel that the library asks
// for while it reads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::camera {

struct CameraInfo {
  std::string model;  // libgphoto2's model name, e.g. "Directory Browse"
  std::string port;   // its port path, e.g. "usb:001,004" or "disk:/media/card"
};

struct PictureRef {
  std::string folder;  // "/" or "/DCIM/100CANON"
  std::string name;
  std::string mimeType;  // as the camera reports it, "" when unknown
};

// The file type of a picture by its MIME type, else by its name's extension: "jpg",
// "png", "bmp", or "" for anything else.
std::string PictureExtension(const PictureRef& picture);

// The largest picture file taken from a camera.
constexpr uint64_t kMaxPictureBytes = uint64_t(1) << 30;

// One libgphoto2 context; the first one made loads the library. A context that could not
// be made (the library missing too) is not valid, and then no camera is reachable.
class Context {
 public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  bool IsValid() const { return context_ != nullptr; }
  void* Handle() const { return context_; }
  // While set and nonzero, libgphoto2 stops the current operation at its next check.
  void SetCancelCounter(const std::atomic<int>* counter) { cancel_ = counter; }

 private:
  static int CancelRequested(void* context, void* data);
  void* context_ = nullptr;
  std::atomic<const std::atomic<int>*> cancel_{nullptr};
};

// The cameras libgphoto2 detects, followed by one "Directory Browse" camera for every
// folder of the environment variable KV_CAMERA_FOLDERS (paths separated by ':'), which
// serves a folder of pictures as a camera's card. False when detection failed.
bool ListCameras(Context& context, std::vector<CameraInfo>& cameras);

enum class FetchResult { kDone, kCancelled, kFailed, kTooLarge };

// An opened camera. Every call blocks until the camera answered; one thread at a time.
class Camera {
 public:
  ~Camera();
  // Null when the camera's driver or port cannot be found or the camera does not answer.
  static std::unique_ptr<Camera> Open(Context& context, const CameraInfo& info);

  // Every picture file below "/", folders in the camera's order. False on a camera error.
  bool ListPictures(std::vector<PictureRef>& pictures);
  // The camera's preview of a picture, else the picture itself when it is small; empty
  // when neither can be had.
  std::string Thumbnail(const PictureRef& picture);
  // The picture's bytes in chunks of at most `chunkSize`, each with its offset and the
  // total size (0 while unknown). `chunk` returning false cancels.
  using ChunkFn = std::function<bool(uint64_t offset, const uint8_t* data, size_t length, uint64_t total)>;
  FetchResult Fetch(const PictureRef& picture, size_t chunkSize, const ChunkFn& chunk);

 private:
  Camera(Context& context, void* camera) : context_(context), camera_(camera) {}
  bool ListFolder(const std::string& folder, std::vector<PictureRef>& pictures, int depth);
  Context& context_;
  void* camera_;
};

}  // namespace kv::camera
