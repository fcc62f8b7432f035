#pragma once
// StatusWatchThread: watches the served queue in the spooler. When the
// queue's settings change it waits a moment (the spooler reports a change
// before the status settles) and then runs the status computation through
// `on_change`, on its own thread. It ends when stopped, when the queue is
// deleted, or when the queue cannot be opened any more.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/spooler/spooler.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"

namespace ov::shell {

inline constexpr std::uint32_t kStatusRecheckDelayMs = 3000;

class StatusWatch {
  public:
    StatusWatch(spool::Spooler& spooler, std::function<std::u16string()> printer_name,
                std::function<void()> on_change, std::uint32_t delay_ms = kStatusRecheckDelayMs);
    ~StatusWatch();
    StatusWatch(const StatusWatch&) = delete;
    StatusWatch& operator=(const StatusWatch&) = delete;

    void Start();
    // Signals the stop event and waits until the thread has ended.
    void Stop();
    bool ended() const { return !thread_ || thread_.Ended(); }

  private:
    std::uint32_t Body();
    void CloseChange();

    spool::Spooler& spooler_;
    std::function<std::u16string()> printer_name_;
    std::function<void()> on_change_;
    std::uint32_t delay_ms_;
    sync::Event stop_;
    std::atomic<bool> stopping_{false};
    std::mutex change_mutex_;
    spool::ChangeHandle change_;
    sync::Thread thread_;
};

}  // namespace ov::shell
