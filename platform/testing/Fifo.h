// A FIFO that nobody writes to, for tests of code that must refuse one at
// once. Should the code open it after all, a writer comes by after a few
// seconds and leaves again, so the read ends with nothing (and the test
// fails) instead of blocking the test run forever.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/fs/Files.h"

namespace platform::testing {

class UnwrittenFifo {
 public:
  explicit UnwrittenFifo(fs::Path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("cannot make a FIFO at " + path_.string());
    rescuer_ = std::thread([this] {
      std::unique_lock<std::mutex> hold(lock_);
      if (stopped_.wait_for(hold, std::chrono::seconds(5), [this] { return stop_; })) return;
      while (!stop_) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        stopped_.wait_for(hold, std::chrono::milliseconds(100), [this] { return stop_; });
      }
    });
  }

  ~UnwrittenFifo() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    stopped_.notify_all();
    rescuer_.join();
  }

  UnwrittenFifo(const UnwrittenFifo&) = delete;
  UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

  const fs::Path& path() const { return path_; }

 private:
  fs::Path path_;
  std::mutex lock_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread rescuer_;
};

}  // namespace platform::testing
