#pragma once
// One service per state root: the service holds an exclusive lock on
// "vigilor.lock" in the runtime folder for its whole life. Only the lock's
// holder may replace the socket file, so a socket left behind by a service
// that died is replaced, and a running service's socket never is.

#include <string>

namespace ov::vigilor {

class Instance {
  public:
    Instance() = default;
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Takes the lock and binds the listening socket (mode 0600, non-blocking).
    // On failure `why` says what went wrong; `already_running` is set when
    // another service holds the lock.
    bool Acquire(std::string* why, bool* already_running);
    int listen_fd() const { return listen_fd_; }
    const std::string& socket_path() const { return socket_path_; }

  private:
    int lock_fd_ = -1;
    int listen_fd_ = -1;
    std::string socket_path_;
};

}  // namespace ov::vigilor
