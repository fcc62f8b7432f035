/*
 * Runs a single-threaded epoll loop over three kinds of work: watched descriptors with their
 * handlers, one-shot timers, and tasks posted from other threads. Timers sit in a map ordered by
 * (due time, id), and one timerfd is armed for the earliest of them. Posted tasks sit in a vector
 * guarded by a mutex, and writing to an eventfd wakes the loop for them. Only Post locks anything.
 * Watch, Modify, Unwatch, After and Cancel change maps without a lock, so they belong on the
 * thread that runs Run.
 */
#include "outside/vigilor-service/core/event_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock/clock.h"

namespace ov::vigilor {

namespace {
// The epoll data field tells the timer, the wake-up and the watches apart, so a watch id must
// never equal either of these two values.
constexpr std::uint64_t kTimerToken = 0;
constexpr std::uint64_t kWakeToken = ~std::uint64_t{0};
}  // namespace

EventLoop::EventLoop() {
    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    timer_fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // If any of the three descriptors could not be made, nothing is registered.
    if (!ok()) return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kTimerToken;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, timer_fd_, &ev);
    ev.data.u64 = kWakeToken;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &ev);
}

EventLoop::~EventLoop() {
    for (int fd : {epoll_fd_, timer_fd_, wake_fd_})
        if (fd >= 0) ::close(fd);
}

// An id is used up even when epoll_ctl fails, and 0 is returned then. The handler is held by a
// shared_ptr so that Run can keep it alive across its own Unwatch.
EventLoop::WatchId EventLoop::Watch(int fd, std::uint32_t events, Handler handler) {
    const WatchId id = next_watch_++;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = id;
    if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) return 0;
    watches_[id] = WatchEntry{fd, std::make_shared<Handler>(std::move(handler))};
    return id;
}

void EventLoop::Modify(WatchId id, std::uint32_t events) {
    const auto it = watches_.find(id);
    if (it == watches_.end()) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = id;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, it->second.fd, &ev);
}

// The descriptor leaves epoll before its entry is erased. An event for it already fetched in the
// same batch is skipped, because Run no longer finds the id.
void EventLoop::Unwatch(WatchId id) {
    const auto it = watches_.find(id);
    if (it == watches_.end()) return;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    watches_.erase(it);
}

// Keying on (due, id) lets timers with the same deadline coexist and fire in id order. timer_due_
// maps an id back to its key for Cancel.
EventLoop::TimerId EventLoop::After(std::uint32_t ms, Task task) {
    const TimerId id = next_timer_++;
    const RealTime due = SystemClock().DeadlineAfter(ms);
    timers_.emplace(std::make_pair(due, id), std::move(task));
    timer_due_[id] = due;
    ArmTimer();
    return id;
}

// The timerfd is not re-armed. If it fires for a cancelled deadline, RunDueTimers finds nothing
// due and re-arms for the next timer.
void EventLoop::Cancel(TimerId id) {
    const auto it = timer_due_.find(id);
    if (it == timer_due_.end()) return;
    timers_.erase({it->second, id});
    timer_due_.erase(it);
}

// Several posts before the loop reads the eventfd add to its counter and cause a single wake-up,
// which runs all of them.
void EventLoop::Post(Task task) {
    {
        std::lock_guard lock(posted_mutex_);
        posted_.push_back(std::move(task));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

// Posted rather than set directly, so the stop takes effect on the loop's thread after tasks
// posted before it.
void EventLoop::Stop() {
    Post([this] { stop_ = true; });
}

// The timerfd is rewritten only when the earliest deadline has changed. A deadline of 5.25 s gives
// tv_sec 5 and tv_nsec 250000000. A zero it_value would disarm the timer, so 1 ns is used instead.
void EventLoop::ArmTimer() {
    if (timers_.empty()) return;
    const RealTime due = timers_.begin()->first.first;
    if (due == armed_) return;
    armed_ = due;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch());
    itimerspec spec{};
    // An instant already past (or the epoch itself) still has to fire: 1 ns.
    const long long total = ns.count() > 0 ? ns.count() : 1;
    spec.it_value.tv_sec = static_cast<time_t>(total / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(total % 1'000'000'000);
    ::timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

// Each timer is removed before its task runs, so the task may call After or Cancel. A newly added
// timer that is already due runs in the same pass.
void EventLoop::RunDueTimers() {
    for (;;) {
        if (timers_.empty()) break;
        const auto it = timers_.begin();
        if (it->first.first > std::chrono::steady_clock::now()) break;
        Task task = std::move(it->second);
        timer_due_.erase(it->first.second);
        timers_.erase(it);
        task();
    }
    // Firing leaves the timerfd disarmed, so armed_ is cleared to force ArmTimer to set it again.
    armed_ = {};
    ArmTimer();
}

// Tasks are swapped out under the lock and run without it. A task that posts again is therefore
// run on the next wake-up and does not deadlock.
void EventLoop::RunPosted() {
    std::vector<Task> tasks;
    {
        std::lock_guard lock(posted_mutex_);
        tasks.swap(posted_);
    }
    for (auto& t : tasks)
        t();
}

// epoll_wait blocks without a time limit and fetches up to 64 events at a time. EINTR is retried,
// and any other error ends Run.
void EventLoop::Run() {
    epoll_event events[64];
    while (!stop_) {
        const int n = ::epoll_wait(epoll_fd_, events, 64, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n && !stop_; ++i) {
            const std::uint64_t token = events[i].data.u64;
            if (token == kTimerToken) {
                // The timerfd and the eventfd are read to clear them. Left unread, they would stay
                // ready and wake every epoll_wait.
                std::uint64_t expirations;
                [[maybe_unused]] const ssize_t r =
                    ::read(timer_fd_, &expirations, sizeof expirations);
                RunDueTimers();
            } else if (token == kWakeToken) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t r = ::read(wake_fd_, &count, sizeof count);
                RunPosted();
            } else {
                const auto it = watches_.find(token);
                if (it == watches_.end()) continue;
                const auto handler = it->second.handler;  // survives its own Unwatch
                (*handler)(events[i].events);
            }
        }
        // Timers that came due while handlers ran need no extra wake-up.
        if (!timers_.empty() && timers_.begin()->first.first <= std::chrono::steady_clock::now())
            RunDueTimers();
    }
}

}  // namespace ov::vigilor
