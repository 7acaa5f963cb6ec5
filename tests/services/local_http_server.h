#pragma once
// An HTTP server for one test: httplib::Server on 127.0.0.1 at a free port,
// listening on a thread of its own until the test ends. Handlers that hold a
// response back (slow servers) wait on released(), which the server sets when
// it stops, so that no test waits for them.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace services::test {

class LocalHttpServer {
 public:
  LocalHttpServer() {
    server.set_read_timeout(std::chrono::seconds(2));
    server.set_write_timeout(std::chrono::seconds(2));
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // stop() does nothing to a server that is not running yet.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalHttpServer() { stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Serves `body` at `path` with status 200 (counting the requests).
  void serve(const std::string& path, std::string body,
             std::string contentType = "application/json") {
    server.Get(path, [this, path, body = std::move(body), contentType](
                         const httplib::Request& request, httplib::Response& response) {
      note(path, request);
      response.set_content(body, contentType.c_str());
    });
  }

  // Answers `path` only once release() is called (or the server stops).
  void serveWhenReleased(const std::string& path, std::string body) {
    server.Get(path, [this, path, body = std::move(body)](const httplib::Request& request,
                                                          httplib::Response& response) {
      note(path, request);
      waitForRelease(std::chrono::seconds(30));
      response.set_content(body, "application/json");
    });
  }

  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
  }
  // Waits until released or `limit` has passed; true when released.
  bool waitForRelease(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, limit, [this] { return released_; });
  }

  int requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
  }
  // The value of `header` in the last request for `path`.
  std::string lastHeader(const std::string& path, const std::string& header) const {
    std::lock_guard lock(mutex_);
    const auto it = lastHeaders_.find(path + "\n" + header);
    return it == lastHeaders_.end() ? std::string() : it->second;
  }

  void stop() {
    release();
    server.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // A port on 127.0.0.1 that nothing listens on (connections are refused).
  static int closedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
    ::close(probe);  // bound but never listening: nothing accepts there now
    return port;
  }

  httplib::Server server;

 private:
  void note(const std::string& path, const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    ++counts_[path];
    for (const auto& [name, value] : request.headers) lastHeaders_[path + "\n" + name] = value;
  }

  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool released_ = false;
  std::map<std::string, int> counts_;
  std::map<std::string, std::string> lastHeaders_;
};

}  // namespace services::test
