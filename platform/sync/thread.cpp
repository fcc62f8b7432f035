#include "platform/sync/thread.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "platform/sync/detail/signal.h"

namespace ov::sync {

namespace {

// What the running body shares with the handles: the end signal and the exit
// code. The body holds this, never the handles' state, so dropping the last
// handle reaches the join below.
struct ThreadEnd {
    detail::Signal ended{true, false};
    std::atomic<bool> done{false};
    std::atomic<std::uint32_t> exit_code{0};
};

}  // namespace

struct Thread::State {
    std::shared_ptr<ThreadEnd> end = std::make_shared<ThreadEnd>();
    std::thread thread;

    ~State() {
        if (!thread.joinable()) return;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();  // the body dropped the last handle itself
        else
            thread.join();
    }
};

Thread Thread::Start(std::function<std::uint32_t()> body) {
    if (!body) return {};
    auto state = std::make_shared<State>();
    try {
        state->thread = std::thread([end = state->end, body = std::move(body)]() mutable {
            const std::uint32_t code = body();
            body = nullptr;  // what the body holds is released before the end is seen
            end->exit_code.store(code, std::memory_order_relaxed);
            end->done.store(true, std::memory_order_release);
            end->ended.Set();
        });
    } catch (const std::system_error&) {
        return {};
    }
    return Thread(std::move(state));
}

WaitResult Thread::Wait(std::uint32_t ms) const {
    if (!state_) return WaitResult::kFailed;
    return state_->end->ended.Wait(ms);
}

bool Thread::Ended() const {
    return state_ && state_->end->done.load(std::memory_order_acquire);
}

std::optional<std::uint32_t> Thread::ExitCode() const {
    if (!Ended()) return std::nullopt;
    return state_->end->exit_code.load(std::memory_order_relaxed);
}

bool Thread::IsCurrent() const {
    return state_ && state_->thread.get_id() == std::this_thread::get_id();
}

Thread::operator WaitTarget() const {
    if (!state_) return WaitTarget(nullptr);
    // The signal stays valid as long as the target holds the end record.
    return WaitTarget(std::shared_ptr<detail::Signal>(state_->end, &state_->end->ended));
}

}  // namespace ov::sync
