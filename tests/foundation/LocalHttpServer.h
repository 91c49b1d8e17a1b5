#pragma once
// A small HTTP server on 127.0.0.1 for the download tests. It answers each path with a
// fixed raw response, or accepts the connection and never answers ("hang"). It records
// the requests it received.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

class LocalHttpServer {
 public:
  LocalHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe(stopPipe_) != 0) throw std::runtime_error("pipe");
    thread_ = std::thread([this] { Run(); });
  }

  ~LocalHttpServer() {
    char c = 1;
    (void)!::write(stopPipe_[1], &c, 1);
    thread_.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Answers `path` with a whole response.
  void Respond(const std::string& path, int status, const std::string& reason,
               const std::vector<std::string>& headers, const std::string& body) {
    std::string r = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& h : headers) r += h + "\r\n";
    r += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::lock_guard g(lock_);
    responses_[path] = r;
  }
  // Answers `path` with exactly these bytes and closes the connection.
  void RespondRaw(const std::string& path, const std::string& raw) {
    std::lock_guard g(lock_);
    responses_[path] = raw;
  }
  // Accepts requests for `path` and never answers them.
  void Hang(const std::string& path) {
    std::lock_guard g(lock_);
    responses_[path] = std::string();
  }

  // Answers `path` with one more header line every `intervalMs`, never silent for long,
  // until `lines` lines are sent (then the answer ends) or the server stops.
  void Trickle(const std::string& path, int intervalMs, int lines) {
    std::lock_guard g(lock_);
    trickles_[path] = {intervalMs, lines};
    responses_[path] = "trickle";
  }
  // Connections of trickled answers still being sent.
  int OpenTrickles() const { return openTrickles_; }

  std::vector<std::string> Requests() const {
    std::lock_guard g(lock_);
    return requests_;
  }

 private:
  void Run() {
    std::vector<int> hanging;
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) break;
      int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd p[2] = {{c, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(p, 2, 5000) <= 0 || p[1].revents) break;
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      std::string path;
      size_t sp = request.find(' ');
      if (sp != std::string::npos) path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
      std::string response;
      bool known = false;
      std::pair<int, int> trickle{0, 0};
      {
        std::lock_guard g(lock_);
        requests_.push_back(request);
        auto it = responses_.find(path);
        if (it != responses_.end()) {
          known = true;
          response = it->second;
        }
        if (auto t = trickles_.find(path); t != trickles_.end()) trickle = t->second;
      }
      if (trickle.first > 0) {
        ++openTrickles_;
        tricklers_.emplace_back([this, c, trickle] { SendTrickle(c, trickle.first, trickle.second); });
        continue;
      }
      if (known && response.empty()) {
        hanging.push_back(c);  // closed when the server stops
        continue;
      }
      if (!known) response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      size_t sent = 0;
      while (sent < response.size()) {
        ssize_t n = ::send(c, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(c);
    }
    for (int c : hanging) ::close(c);
    {
      std::lock_guard g(stopLock_);
      stopping_ = true;
    }
    stopped_.notify_all();
    for (std::thread& t : tricklers_) t.join();
  }

  void SendTrickle(int c, int intervalMs, int lines) {
    const auto send = [c](const std::string& text) {
      return ::send(c, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    };
    bool open = send("HTTP/1.1 200 OK\r\n");
    for (int i = 0; open && i < lines; ++i) {
      std::unique_lock l(stopLock_);
      if (stopped_.wait_for(l, std::chrono::milliseconds(intervalMs), [&] { return stopping_; })) break;
      l.unlock();
      open = send("X-Slow: " + std::to_string(i) + "\r\n");
    }
    if (open) send("Content-Length: 0\r\nConnection: close\r\n\r\n");
    --openTrickles_;
    ::close(c);
  }

  int listener_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  mutable std::mutex lock_;
  std::map<std::string, std::string> responses_;
  std::vector<std::string> requests_;
  std::map<std::string, std::pair<int, int>> trickles_;
  std::vector<std::thread> tricklers_;
  std::atomic<int> openTrickles_{0};
  std::mutex stopLock_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kv::test
