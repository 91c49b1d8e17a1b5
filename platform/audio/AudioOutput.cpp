#include "platform/audio/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <functional>
#include <cmath>
#include <mutex>

#include "platform/audio/ServerDefaultOutput.h"

namespace kv {

namespace {

// The output a sound started now plays on: the sound server's default of this moment, as
// the toolkit lists it; the toolkit's own idea of the default when the server does not
// answer or the toolkit does not list that output (yet). Null without any output.
QAudioDevice CurrentOutput() {
  const std::string name = ServerDefaultOutputName();
  if (!name.empty()) {
    const QByteArray id = QByteArray::fromStdString(name);
    for (const QAudioDevice& output : QMediaDevices::audioOutputs())
      if (output.id() == id) return output;
  }
  return QMediaDevices::defaultAudioOutput();
}

// Feeds the sink from the held samples, from a start position to the end (around again
// when looping).
class SampleSource : public QIODevice {
 public:
  explicit SampleSource(const std::vector<uint8_t>& samples) : samples_(samples) {}
  void Rewind(uint32_t position, bool loop) {
    next_ = std::min<size_t>(position, samples_.size());
    loop_ = loop;
  }
  size_t Next() const { return next_; }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return qint64(samples_.size() - next_) + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    qint64 done = 0;
    while (done < maxSize) {
      if (next_ >= samples_.size()) {
        if (!loop_ || samples_.empty()) break;
        next_ = 0;
      }
      const size_t count = std::min<size_t>(size_t(maxSize - done), samples_.size() - next_);
      std::copy_n(samples_.data() + next_, count, data + done);
      next_ += count;
      done += qint64(count);
    }
    return done;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  const std::vector<uint8_t>& samples_;
  size_t next_ = 0;
  bool loop_ = false;
};

// The sinks live on a thread of their own with its own event loop, which feeds them:
// a sound plays on while the program's own thread is busy (a page turn paints without
// returning to its event loop). Every call on a sink goes there and waits for it.
class AudioThread {
 public:
  AudioThread() {
    thread_.start();
    context_ = new QObject;
    context_->moveToThread(&thread_);
  }
  ~AudioThread() {
    Run([this] { delete context_; });
    thread_.quit();
    thread_.wait();
  }
  void Run(const std::function<void()>& work) {
    QMetaObject::invokeMethod(context_, work, Qt::BlockingQueuedConnection);
  }

 private:
  QThread thread_;
  QObject* context_ = nullptr;
};

// The sink that plays the buffer is made at its first play, and made again on another
// output when the user chose another default output since: each play opens a stream of
// its own to the output that is the default at that moment.
class SinkBuffer : public AudioBuffer {
 public:
  SinkBuffer(std::shared_ptr<AudioThread> thread, const QAudioFormat& qformat, const PcmFormat& format,
             std::vector<uint8_t> samples)
      : thread_(std::move(thread)), qformat_(qformat), format_(format), samples_(std::move(samples)) {
    thread_->Run([&] {
      source_ = std::make_unique<SampleSource>(samples_);
      source_->open(QIODevice::ReadOnly);
    });
  }
  ~SinkBuffer() override {
    thread_->Run([&] {
      if (sink_) sink_->stop();
      sink_.reset();
      source_.reset();
    });
  }

  bool Play(bool loop) override {
    if (playing_) return true;
    const QAudioDevice output = CurrentOutput();
    if (output.isNull() && !sink_) return false;
    loop_ = loop;
    bool started = false;
    // The sink keeps running when it has nothing more to pull: stopping it there cuts
    // off what it still holds buffered.
    thread_->Run([&] {
      if (!output.isNull() && (!sink_ || output.id() != sinkOutput_)) {
        sink_ = std::make_unique<QAudioSink>(output, qformat_);
        sink_->setVolume(volume_);
        sinkOutput_ = output.id();
      }
      source_->Rewind(position_, loop);
      sink_->start(source_.get());
      started = sink_->error() == QAudio::NoError || sink_->error() == QAudio::UnderrunError;
    });
    if (!started) return false;
    clock_.start();
    startPosition_ = position_;
    playing_ = true;
    return true;
  }

  bool Stop() override {
    if (!playing_) return true;
    position_ = CurrentPosition();
    thread_->Run([&] { sink_->stop(); });
    playing_ = false;
    return true;
  }

  bool IsPlaying() const override {
    if (!playing_) return false;
    if (loop_) return true;
    return CurrentPosition() < samples_.size();
  }

  uint32_t GetPlayPosition() const override { return playing_ ? CurrentPosition() : position_; }

  uint32_t GetWritePosition() const override {
    if (!playing_) return position_;
    size_t next = 0;
    thread_->Run([&] { next = source_->Next(); });
    return uint32_t(std::min(next, samples_.size()));
  }

  bool SetPosition(uint32_t bytes) override {
    const uint32_t position = std::min<uint32_t>(bytes, uint32_t(samples_.size()));
    if (!playing_) {
      position_ = position;
      return true;
    }
    thread_->Run([&] { sink_->stop(); });
    playing_ = false;
    position_ = position;
    return Play(loop_);
  }

  void SetVolume(long hundredthsDb) override {
    volume_ = LinearVolume(hundredthsDb);
    thread_->Run([&] {
      if (sink_) sink_->setVolume(volume_);
    });
  }
  const PcmFormat& GetFormat() const override { return format_; }
  uint32_t GetSize() const override { return uint32_t(samples_.size()); }

 private:
  // Where the listener is now: the time since the start at the sound's byte rate.
  uint32_t CurrentPosition() const {
    const int64_t rate = format_.BytesPerSecond();
    const int64_t align = std::max(1, format_.BlockAlign());
    int64_t played = clock_.isValid() ? clock_.nsecsElapsed() / 1000 * rate / 1000000 : 0;
    played -= played % align;
    int64_t position = int64_t(startPosition_) + played;
    const int64_t size = int64_t(samples_.size());
    if (loop_ && size > 0) return uint32_t(position % size);
    return uint32_t(std::min(position, size));
  }

  std::shared_ptr<AudioThread> thread_;
  QAudioFormat qformat_;
  PcmFormat format_;
  std::vector<uint8_t> samples_;
  std::unique_ptr<SampleSource> source_;
  std::unique_ptr<QAudioSink> sink_;
  QByteArray sinkOutput_;  // the id of the output the sink plays on
  double volume_ = 1.0;
  QElapsedTimer clock_;
  uint32_t position_ = 0;
  uint32_t startPosition_ = 0;
  bool playing_ = false;
  bool loop_ = false;
};

class SinkDevice : public AudioDevice {
 public:
  SinkDevice() : thread_(std::make_shared<AudioThread>()) {}

  std::unique_ptr<AudioBuffer> CreateBuffer(const PcmFormat& format, std::vector<uint8_t> samples) override {
    QAudioFormat qformat;
    qformat.setChannelCount(format.channels);
    qformat.setSampleRate(format.samplesPerSecond);
    if (format.isFloat && format.bitsPerSample == 32)
      qformat.setSampleFormat(QAudioFormat::Float);
    else if (!format.isFloat && format.bitsPerSample == 16)
      qformat.setSampleFormat(QAudioFormat::Int16);
    else if (!format.isFloat && format.bitsPerSample == 8)
      qformat.setSampleFormat(QAudioFormat::UInt8);
    else
      return nullptr;
    if (format.channels <= 0 || format.samplesPerSecond <= 0 || !qformat.isValid()) return nullptr;
    const QAudioDevice output = CurrentOutput();
    if (output.isNull() || !output.isFormatSupported(qformat)) return nullptr;
    return std::make_unique<SinkBuffer>(thread_, qformat, format, std::move(samples));
  }

 private:
  std::shared_ptr<AudioThread> thread_;
};

std::mutex gDeviceMutex;
std::weak_ptr<AudioDevice> gDevice;

}  // namespace

std::shared_ptr<AudioDevice> AudioDevice::GetDefault() {
  std::lock_guard lock(gDeviceMutex);
  if (auto device = gDevice.lock()) return device;
  if (!QCoreApplication::instance()) return nullptr;
  // The sound server's outputs arrive a few milliseconds after the first question; only
  // the first question of the process waits for them.
  static bool waited = false;
  QAudioDevice output = QMediaDevices::defaultAudioOutput();
  for (int i = 0; i < 50 && output.isNull() && !waited; ++i) {
    QThread::msleep(10);
    output = QMediaDevices::defaultAudioOutput();
  }
  waited = true;
  if (output.isNull()) return nullptr;
  auto device = std::make_shared<SinkDevice>();
  gDevice = device;
  return device;
}

double LinearVolume(long hundredthsDb) {
  if (hundredthsDb >= 0) return 1.0;
  if (hundredthsDb <= -10000) return 0.0;
  return std::pow(10.0, double(hundredthsDb) / 2000.0);
}

}  // namespace kv
