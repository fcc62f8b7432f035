#include "outside/srm/client.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "outside/srm-protocol/socket.h"
#include "platform/clock/clock.h"
#include "platform/ui/window.h"

namespace ov::srm {

namespace {

using wire::Type;

constexpr std::uint32_t kDefaultTimeoutMs = 15000;

// Real milliseconds until `deadline`, rounded up, for poll().
int RealMsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// The process's one reader thread. It runs while connections exist.
class Reader {
  public:
    static Reader& Get() {
        static Reader reader;
        return reader;
    }

    void Add(std::shared_ptr<Connection> c) {
        std::lock_guard life(life_mutex_);
        {
            std::lock_guard lock(mutex_);
            connections_.push_back(std::move(c));
        }
        if (!thread_.joinable()) {
            stop_ = false;
            thread_ = std::thread([this] { Run(); });
        } else {
            Wake();
        }
    }

    // After this the reader no longer reads `c`; the descriptor is closed
    // when the last reference goes, never while the reader may still poll it.
    void Remove(const Connection* c) {
        std::lock_guard life(life_mutex_);
        bool empty;
        {
            std::lock_guard lock(mutex_);
            std::erase_if(connections_, [c](const auto& p) { return p.get() == c; });
            empty = connections_.empty();
            if (empty) stop_ = true;
        }
        Wake();
        if (empty && thread_.joinable()) thread_.join();
    }

    ~Reader() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            connections_.clear();
        }
        Wake();
        if (thread_.joinable()) thread_.join();
        if (wake_fd_ >= 0) ::close(wake_fd_);
    }

  private:
    Reader() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void Wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
    }

    void Run() {
        std::vector<std::shared_ptr<Connection>> current;
        std::vector<pollfd> fds;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                current = connections_;
            }
            fds.assign(1, pollfd{wake_fd_, POLLIN, 0});
            for (const auto& c : current)
                fds.push_back(pollfd{c->fd(), POLLIN, 0});
            // An I/O wait without a time-out: Wake ends it.
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                // Interrupted, or short of memory for a moment: look again.
                if (errno != EINTR) SystemClock().SleepMs(10);
                continue;
            }
            if (fds[0].revents) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t r = ::read(wake_fd_, &count, sizeof count);
            }
            for (std::size_t i = 0; i < current.size(); ++i) {
                if (!fds[i + 1].revents) continue;
                if (!current[i]->OnReadable()) {
                    current[i]->OnClosed();
                    std::lock_guard lock(mutex_);
                    std::erase_if(connections_, [&](const auto& p) { return p == current[i]; });
                }
            }
            current.clear();
        }
    }

    std::mutex life_mutex_;  // Add and Remove, so starting and stopping never overlap
    std::mutex mutex_;
    std::vector<std::shared_ptr<Connection>> connections_;
    bool stop_ = false;
    int wake_fd_;
    std::thread thread_;
};

// The process's reconnect thread: it runs while sessions with notification
// registrations have lost their connection, and tries each again every
// kReconnectMs of system time.
class Reconnector {
  public:
    static Reconnector& Get() {
        static Reconnector reconnector;
        return reconnector;
    }

    // From the reader thread, when a session's connection dropped: never
    // waits for anything but the list.
    void Want(std::weak_ptr<Session> session) {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(session));
        if (running_) return;
        // A thread that ended by itself no longer touches the list.
        if (thread_.joinable()) thread_.join();
        try {
            thread_ = std::thread([this, epoch = epoch_] { Run(epoch); });
            running_ = true;
        } catch (const std::system_error&) {
            // No thread to be had: the session connects again at its next call.
        }
    }

    // CloseManager: the session is no longer tried; with nobody left, the
    // thread is stopped and has ended when this returns (before the library
    // may be unloaded). Never on the thread itself.
    void Forget(const Session* session) {
        std::thread ending;
        {
            std::lock_guard lock(mutex_);
            std::erase_if(waiting_, [&](const std::weak_ptr<Session>& w) {
                const auto s = w.lock();
                return !s || s.get() == session;
            });
            if (!waiting_.empty()) return;
            Stop(&ending);
        }
        if (ending.joinable()) ending.join();
    }

    ~Reconnector() {
        std::thread ending;
        {
            std::lock_guard lock(mutex_);
            waiting_.clear();
            Stop(&ending);
        }
        if (ending.joinable()) ending.join();
    }

  private:
    // The running thread (if any) is told to end and handed to the caller to
    // join; a later Want starts a new one.
    void Stop(std::thread* ending) {
        ++epoch_;
        running_ = false;
        cv_.notify_all();
        *ending = std::move(thread_);
    }

    // One thread's life: it ends when the list is empty or when it was told
    // to (its epoch passed), and then never touches the state again.
    void Run(std::uint64_t epoch) {
        std::unique_lock lock(mutex_);
        for (;;) {
            SystemClock().WaitFor(cv_, lock, kReconnectMs, [&] { return epoch_ != epoch; });
            if (epoch_ != epoch) return;
            if (waiting_.empty()) {
                running_ = false;
                return;
            }
            const std::vector<std::weak_ptr<Session>> now = waiting_;
            lock.unlock();
            std::vector<const Session*> done;
            for (const auto& w : now) {
                const auto s = w.lock();
                if (!s || s->TryReconnect()) done.push_back(s.get());
            }
            lock.lock();
            if (epoch_ != epoch) return;
            std::erase_if(waiting_, [&](const std::weak_ptr<Session>& w) {
                const auto s = w.lock();
                return !s || std::find(done.begin(), done.end(), s.get()) != done.end();
            });
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::weak_ptr<Session>> waiting_;
    std::uint64_t epoch_ = 0;  // advanced to stop the running thread
    bool running_ = false;     // a thread of the current epoch runs
    std::thread thread_;
};

}  // namespace

std::uint32_t RequestTimeoutMs() {
    if (const char* env = std::getenv("OV_SRM_TIMEOUT_MS")) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(env, &end, 10);
        if (end && *end == 0 && v > 0 && v < 0xFFFFFFFFul) return static_cast<std::uint32_t>(v);
    }
    return kDefaultTimeoutMs;
}

std::shared_ptr<Connection> Connection::Open(std::u16string_view printer, std::uint32_t mode,
                                             int* result, std::function<void()> on_closed) {
    const int fd = wire::ConnectToService(wire::SocketPath());
    if (fd < 0) {
        *result = OVSRM_NOT_CONNECTED;
        return nullptr;
    }
    std::shared_ptr<Connection> c(new Connection(fd));
    c->on_closed_ = std::move(on_closed);
    Reader::Get().Add(c);
    const Answer a = c->Call(Type::kOpen, wire::Writer().U32(mode).Str16(printer));
    if (a.result != OVSRM_OK) {
        c->Shut();
        *result = a.result;
        return nullptr;
    }
    *result = OVSRM_OK;
    return c;
}

Connection::~Connection() {
    ::close(fd_);
}

void Connection::Shut() {
    {
        // Ended on purpose: nobody is to connect again for it.
        std::lock_guard lock(mutex_);
        shut_ = true;
    }
    ::shutdown(fd_, SHUT_RDWR);
    Reader::Get().Remove(this);
    std::lock_guard lock(mutex_);
    dead_ = true;
    subscriptions_.clear();
    requests_.clear();
    cv_.notify_all();
}

bool Connection::WriteAll(const std::string& frame) {
    const auto deadline = SystemClock().DeadlineAfter(RequestTimeoutMs());
    std::lock_guard lock(write_mutex_);
    std::size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            const int ms = RealMsUntil(deadline);
            if (ms > 0 && ::poll(&p, 1, ms) >= 0) continue;
        }
        // Failed, or a half-written frame: the stream is of no further use.
        ::shutdown(fd_, SHUT_RDWR);
        return false;
    }
    return true;
}

Answer Connection::Call(wire::Type type, const wire::Writer& payload, OnReply on_reply) {
    Answer answer;
    std::uint32_t sequence;
    {
        std::lock_guard lock(mutex_);
        if (dead_) {
            answer.result = OVSRM_NOT_CONNECTED;
            return answer;
        }
        sequence = next_sequence_++;
        if (sequence == 0) sequence = next_sequence_++;
        pending_[sequence].on_reply = std::move(on_reply);
    }
    if (!WriteAll(payload.Finish(type, sequence))) {
        std::lock_guard lock(mutex_);
        pending_.erase(sequence);
        answer.result = OVSRM_NOT_CONNECTED;
        return answer;
    }
    std::unique_lock lock(mutex_);
    const bool answered = SystemClock().WaitFor(cv_, lock, RequestTimeoutMs(), [&] {
        return dead_ || pending_[sequence].answer.has_value();
    });
    auto it = pending_.find(sequence);
    if (it != pending_.end() && it->second.answer) {
        answer = std::move(*it->second.answer);
    } else {
        answer.result = answered ? OVSRM_NOT_CONNECTED : OVSRM_TIMEOUT;
    }
    pending_.erase(sequence);
    return answer;
}

bool Connection::OnReadable() {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            parser_.Feed(buf, static_cast<std::size_t>(n));
            wire::Frame frame;
            for (;;) {
                const auto st = parser_.Next(&frame);
                if (st == wire::FrameParser::Status::kNeedMore) break;
                if (st == wire::FrameParser::Status::kBad) return false;
                HandleFrame(frame);
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

bool Connection::dead() {
    std::lock_guard lock(mutex_);
    return dead_;
}

void Connection::OnClosed() {
    std::map<std::uint32_t, Request> requests;
    bool shut;
    {
        std::lock_guard lock(mutex_);
        dead_ = true;
        shut = shut_;
        requests.swap(requests_);
        subscriptions_.clear();
        cv_.notify_all();
    }
    // Refreshes that can no longer be answered end now, as failed.
    for (const auto& [id, request] : requests)
        Complete(request.target, request.reported_id, OVSRM_NOT_CONNECTED);
    if (on_closed_ && !shut) on_closed_();
}

void Connection::Complete(const CompletionTarget& target, std::uint32_t id, int result) {
    if (const auto* w = std::get_if<WindowTarget>(&target)) {
        ui::PostMessage(w->window, w->message, id, result);
    } else {
        std::get<sync::Event>(target).Set();
    }
}

void Connection::HandleFrame(const wire::Frame& frame) {
    wire::Reader r(frame.payload);
    switch (frame.type) {
        case Type::kReply: {
            Answer a;
            std::int32_t result;
            if (!r.I32(&result)) return;
            a.result = result;
            a.payload.assign(frame.payload.begin() + 4, frame.payload.end());
            std::lock_guard lock(mutex_);
            const auto it = pending_.find(frame.sequence);
            if (it == pending_.end()) return;  // its caller gave up waiting
            if (it->second.on_reply) it->second.on_reply(a);
            it->second.answer = std::move(a);
            cv_.notify_all();
            return;
        }
        case Type::kChanged: {
            std::uint32_t reg, index;
            if (!r.U32(&reg) || !r.U32(&index)) return;
            WindowTarget target;
            {
                std::lock_guard lock(mutex_);
                const auto it = subscriptions_.find(reg);
                if (it == subscriptions_.end() || index >= it->second.size()) return;
                target = it->second[index];
            }
            ui::PostMessage(target.window, target.message, 0, 0);
            return;
        }
        case Type::kRequestDone: {
            std::uint32_t id;
            std::int32_t result;
            if (!r.U32(&id) || !r.I32(&result)) return;
            std::optional<Request> request;
            {
                std::lock_guard lock(mutex_);
                const auto it = requests_.find(id);
                if (it == requests_.end()) return;
                request = std::move(it->second);
                requests_.erase(it);
            }
            Complete(request->target, request->reported_id, result);
            return;
        }
        default:
            return;
    }
}

int Connection::Subscribe(std::u16string_view joined_names, std::vector<WindowTarget> targets,
                          std::uint32_t* id) {
    // The mapping is in place before the reader sees the first change.
    auto on_reply = [this, targets = std::move(targets)](const Answer& a) {
        wire::Reader r(a.payload);
        std::uint32_t sid;
        if (a.result == OVSRM_OK && r.U32(&sid)) subscriptions_[sid] = targets;
    };
    const Answer a = Call(Type::kSubscribe, wire::Writer().Str16(joined_names), on_reply);
    if (a.result != OVSRM_OK) return a.result;
    wire::Reader r(a.payload);
    std::uint32_t sid = 0;
    if (!r.U32(&sid)) return OVSRM_FAILED;
    if (id) *id = sid;
    return OVSRM_OK;
}

int Connection::Unsubscribe(std::uint32_t id) {
    {
        std::lock_guard lock(mutex_);
        subscriptions_.erase(id);
    }
    return Call(Type::kUnsubscribe, wire::Writer().U32(id)).result;
}

int Connection::Refresh(std::u16string_view request, std::u16string_view joined_names,
                        CompletionTarget target, std::uint32_t reported_id, std::uint32_t* id) {
    auto on_reply = [this, target, reported_id](const Answer& a) {
        wire::Reader r(a.payload);
        std::uint32_t rid;
        if (a.result == OVSRM_OK && r.U32(&rid)) requests_[rid] = Request{target, reported_id};
    };
    const Answer a =
        Call(Type::kRequest, wire::Writer().Str16(request).Str16(joined_names), on_reply);
    if (a.result != OVSRM_OK) return a.result;
    wire::Reader r(a.payload);
    std::uint32_t rid = 0;
    if (!r.U32(&rid)) return OVSRM_FAILED;
    if (id) *id = rid;
    return OVSRM_OK;
}

int Connection::Release(std::uint32_t id) {
    {
        std::lock_guard lock(mutex_);
        requests_.erase(id);
    }
    return Call(Type::kRelease, wire::Writer().U32(id)).result;
}

// ------------------------------------------------------------------ Session

std::shared_ptr<Session> Session::Open(std::u16string_view printer, std::uint32_t mode,
                                       int* result) {
    std::shared_ptr<Session> session(new Session(std::u16string(printer), mode, nullptr));
    std::lock_guard lock(session->mutex_);
    session->connection_ = session->Connect(result);
    if (!session->connection_) return nullptr;
    return session;
}

std::shared_ptr<Connection> Session::Connect(int* result) {
    std::weak_ptr<Session> self = weak_from_this();
    return Connection::Open(printer_, mode_, result, [self] { Reconnector::Get().Want(self); });
}

void Session::Shut() {
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(mutex_);
        if (shut_) return;
        shut_ = true;
        c = std::move(connection_);
        subscriptions_.clear();
        requests_.clear();
    }
    if (c) c->Shut();
    Reconnector::Get().Forget(this);
}

bool Session::TryReconnect() {
    std::lock_guard lock(mutex_);
    if (shut_ || subscriptions_.empty()) return true;
    int result = OVSRM_FAILED;
    return LiveLocked(&result) != nullptr;
}

std::shared_ptr<Connection> Session::LiveLocked(int* result) {
    if (shut_) {
        *result = OVSRM_NOT_CONNECTED;
        return nullptr;
    }
    if (connection_ && !connection_->dead()) return connection_;
    if (connection_) {
        // Gone: its reader has let it go; the descriptor closes with the last reference.
        connection_->Shut();
        connection_.reset();
    }
    auto c = Connect(result);
    if (!c) return nullptr;
    connection_ = c;
    ++generation_;
    // Requests of the old connection were completed (as failed) when it dropped.
    requests_.clear();
    std::vector<WindowTarget> to_post;
    for (auto& [id, s] : subscriptions_) {
        std::uint32_t sid = 0;
        if (c->Subscribe(s.names, s.targets, &sid) != OVSRM_OK) continue;
        s.generation = generation_;
        s.service_id = sid;
        to_post.insert(to_post.end(), s.targets.begin(), s.targets.end());
    }
    // Changes while the service was away were told to nobody: each registered
    // window hears once that its values may have changed.
    for (const WindowTarget& t : to_post)
        ui::PostMessage(t.window, t.message, 0, 0);
    *result = OVSRM_OK;
    return c;
}

std::shared_ptr<Connection> Session::Live(int* result) {
    std::lock_guard lock(mutex_);
    return LiveLocked(result);
}

Answer Session::Call(wire::Type type, const wire::Writer& payload, bool repeatable) {
    for (int attempt = 0;; ++attempt) {
        Answer a;
        const auto c = Live(&a.result);
        if (!c) return a;
        a = c->Call(type, payload);
        // The connection dropped under the call: the service may be back already.
        if (a.result != OVSRM_NOT_CONNECTED || !repeatable || attempt > 0 || !c->dead()) return a;
    }
}

int Session::Subscribe(std::u16string_view joined_names, std::vector<WindowTarget> targets,
                       std::uint32_t* id) {
    std::lock_guard lock(mutex_);
    int result = OVSRM_FAILED;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto c = LiveLocked(&result);
        if (!c) return result;
        std::uint32_t sid = 0;
        result = c->Subscribe(joined_names, targets, &sid);
        if (result == OVSRM_OK) {
            const std::uint32_t mine = next_id_++;
            if (next_id_ == 0) next_id_ = 1;
            subscriptions_[mine] =
                Subscription{std::u16string(joined_names), std::move(targets), generation_, sid};
            if (id) *id = mine;
            return result;
        }
        if (result != OVSRM_NOT_CONNECTED || !c->dead()) return result;
    }
    return result;
}

int Session::Unsubscribe(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    // Taken out first, so that a new connection made below does not renew it.
    std::optional<Subscription> s;
    if (const auto it = subscriptions_.find(id); it != subscriptions_.end()) {
        s = std::move(it->second);
        subscriptions_.erase(it);
    }
    int result = OVSRM_FAILED;
    const auto c = LiveLocked(&result);
    if (!c) return result;
    // An id never handed out is the service's to refuse (0 is none of its
    // ids), and one that the current connection does not hold went with its
    // connection; either way the answer comes from the service.
    if (!s) return AskLocked(Type::kUnsubscribe, c, OVSRM_BAD_ARGUMENT);
    if (s->generation != generation_) return AskLocked(Type::kUnsubscribe, c, OVSRM_OK);
    return c->Unsubscribe(s->service_id);
}

int Session::Refresh(std::u16string_view request, std::u16string_view joined_names,
                     CompletionTarget target, std::uint32_t* id) {
    std::lock_guard lock(mutex_);
    int result = OVSRM_FAILED;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto c = LiveLocked(&result);
        if (!c) return result;
        const std::uint32_t mine = next_id_;
        std::uint32_t rid = 0;
        result = c->Refresh(request, joined_names, target, mine, &rid);
        if (result == OVSRM_OK) {
            next_id_ = mine + 1 == 0 ? 1 : mine + 1;
            requests_[mine] = Request{generation_, rid};
            if (id) *id = mine;
            return result;
        }
        if (result != OVSRM_NOT_CONNECTED || !c->dead()) return result;
    }
    return result;
}

int Session::Release(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    std::optional<Request> r;
    if (const auto it = requests_.find(id); it != requests_.end()) {
        r = it->second;
        requests_.erase(it);
    }
    int result = OVSRM_FAILED;
    const auto c = LiveLocked(&result);
    if (!c) return result;
    // Nothing to release at the service, but it still has to be there.
    if (!r || r->generation != generation_) return AskLocked(Type::kRelease, c, OVSRM_OK);
    return c->Release(r->service_id);
}

int Session::AskLocked(wire::Type type, std::shared_ptr<Connection> c, int answer) {
    // LiveLocked trusts a connection until its reader has seen it end; a
    // service that has just gone may not have been noticed yet. A request for
    // id 0 (which the service never gives) tells: it fails when the service
    // has gone, and it changes nothing when it is there.
    for (int attempt = 0;; ++attempt) {
        const int result = c->Call(type, wire::Writer().U32(0)).result;
        if (result == OVSRM_NOT_CONNECTED && attempt == 0 && c->dead()) {
            // The connection dropped under the request: the service may be
            // back already, and the answer is the new connection's.
            int why = OVSRM_FAILED;
            c = LiveLocked(&why);
            if (!c) return why;
            continue;
        }
        if (result == OVSRM_NOT_CONNECTED || result == OVSRM_TIMEOUT) return result;
        return answer;
    }
}

}  // namespace ov::srm
