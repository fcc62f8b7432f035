#pragma once
// Watching a started opener (xdg-open and the like) for a short while: such a
// program tells that nothing could open the document only through its exit
// status, after the caller has moved on. The watch calls back once when the
// program ends with a failure within the bound; a program that ends well or
// still runs at the bound (a browser started in the foreground) is taken as
// success. The callback runs on the watch's own thread. The destructor stops
// the watch and joins it within one poll.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/sys/process.h"

namespace ov::sys {

class ExitWatch {
  public:
    using Failed = std::function<void(int exit_code)>;
    // How often the watch looks, in system milliseconds.
    static constexpr std::uint32_t kPollMs = 50;

    ExitWatch(Process process, std::uint32_t bound_ms, Failed failed);
    ~ExitWatch();
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace ov::sys
