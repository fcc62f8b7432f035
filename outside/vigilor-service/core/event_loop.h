#pragma once
// The service's single-threaded event loop: file descriptors watched with
// epoll, timers on the system clock (armed on a timerfd at the real instant
// the clock names, so a scaled clock scales them), and tasks posted from other
// threads.
//
// Handlers run on the loop's thread and may add or remove watches and timers,
// including their own; an event for a watch removed earlier in the same batch
// is not delivered.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ov::vigilor {

class EventLoop {
  public:
    using Handler = std::function<void(std::uint32_t events)>;
    using Task = std::function<void()>;
    using WatchId = std::uint64_t;
    using TimerId = std::uint64_t;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // False when the kernel objects could not be made.
    bool ok() const { return epoll_fd_ >= 0 && timer_fd_ >= 0 && wake_fd_ >= 0; }

    // Watches `fd` for `events` (EPOLLIN, EPOLLOUT, ...). 0 on failure.
    WatchId Watch(int fd, std::uint32_t events, Handler handler);
    void Modify(WatchId id, std::uint32_t events);
    // Stops watching; the descriptor stays open.
    void Unwatch(WatchId id);

    // Runs `task` once `ms` of system time have passed.
    TimerId After(std::uint32_t ms, Task task);
    void Cancel(TimerId id);

    // Runs `task` on the loop's thread soon. Safe from any thread.
    void Post(Task task);

    // Runs until Stop.
    void Run();
    // Safe from any thread and from handlers.
    void Stop();

  private:
    using RealTime = std::chrono::steady_clock::time_point;
    struct WatchEntry {
        int fd;
        std::shared_ptr<Handler> handler;
    };
    void ArmTimer();
    void RunDueTimers();
    void RunPosted();

    int epoll_fd_ = -1;
    int timer_fd_ = -1;
    int wake_fd_ = -1;
    bool stop_ = false;

    WatchId next_watch_ = 1;
    std::unordered_map<WatchId, WatchEntry> watches_;

    TimerId next_timer_ = 1;
    std::map<std::pair<RealTime, TimerId>, Task> timers_;
    std::unordered_map<TimerId, RealTime> timer_due_;
    RealTime armed_{};

    std::mutex posted_mutex_;
    std::vector<Task> posted_;
};

}  // namespace ov::vigilor
