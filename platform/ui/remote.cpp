// Windows of other processes.
//
// Every process that owns a top-level window listens on an AF_UNIX socket
// "<pid>.sock" in the "ui" folder of the per-user runtime folder (mode 0700).
// One request per connection: list the top-level windows with their class
// names, send or post a message, ask about one window, bring one to the front.
// Only peers of the same user are served (checked on both ends), and only
// messages whose parameters are plain integers or atoms cross (see
// IsRemoteSafeMessage). A socket whose process died refuses connections; the
// next process that meets it removes it.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/ui/internal.h"

namespace ov::ui::detail::remote {

namespace {

// Lets processes of one user list, query, message and raise each other's top-level windows over
// Unix sockets. On the serving side, EnsureEndpoint starts ListenLoop, which hands each accepted
// same-user connection to a detached HandleConnection thread. That thread reads one Request, Serve
// answers it from the window system, and a ReplyHeader plus an optional payload goes back. On the
// asking side, ListOthers, Send, Post, Info and Foreground build a Request, and Exchange delivers
// it to the socket named by the pid in the handle's high half. Both ends copy raw structs in
// native byte order; Serve refuses a wrong magic or version, and the asker checks the reply's
// magic.
constexpr std::uint32_t kMagic = 0x4F565549;  // "OVUI"
constexpr std::uint16_t kVersion = 1;
// Both ends use these limits: Serve cuts to them and the asker rejects anything beyond them.
// Raising one side alone makes a long list or name fail to parse on the other, which then drops
// that peer's whole list.
constexpr std::uint32_t kMaxWindows = 4096;
constexpr std::uint32_t kMaxClassChars = 256;
// How long a peer may take to read a request or write a reply.
constexpr std::uint32_t kIoTimeoutMs = 5000;
// Upper bound of a sent message's handling on the receiving side.
constexpr std::uint32_t kMaxSendMs = 60000;

enum Op : std::uint16_t { kList = 1, kSend = 2, kPost = 3, kInfo = 4, kForeground = 5 };
enum Status : std::uint32_t { kOk = 0, kNoWindow = 1, kRefused = 2, kTimedOut = 3, kBad = 4 };

// Sent as raw bytes, and the static_assert pins 40 bytes with no padding. Any change to a field
// changes the wire format for both ends at once.
struct Request {
    std::uint32_t magic = kMagic;
    std::uint16_t version = kVersion;
    std::uint16_t op = 0;
    std::uint64_t hwnd = 0;
    std::uint32_t msg = 0;
    std::uint32_t timeout_ms = 0;
    std::uint64_t wparam = 0;
    std::int64_t lparam = 0;
};
static_assert(sizeof(Request) == 40);

struct ReplyHeader {
    std::uint32_t magic = kMagic;
    std::uint32_t status = kBad;
    std::int64_t result = 0;
    std::uint32_t payload = 0;  // bytes that follow
    std::uint32_t reserved = 0;
};
static_assert(sizeof(ReplyHeader) == 24);

struct Reply {
    ReplyHeader header;
    std::vector<std::uint8_t> payload;
    bool post = false;  // serving side: post the request's message after replying
};

// Milliseconds left until `deadline` for poll (rounded up).
int PollMs(Clock::RealTime deadline) {
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds(0)) return 0;
    // Truncating and then adding one rounds up, and never yields 0 while time is left. For
    // example, 0.4 ms left gives 0 + 1 = 1, so poll waits rather than reporting a timeout early; a
    // passed deadline gives 0.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

bool WriteAll(int fd, const void* data, std::size_t size, Clock::RealTime deadline) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size) {
        // MSG_NOSIGNAL makes a closed peer fail the send with EPIPE instead of raising SIGPIPE.
        // MSG_DONTWAIT turns a full buffer into EAGAIN, so the wait below stays bounded by the
        // deadline.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd, POLLOUT, 0};
            int r = ::poll(&pfd, 1, PollMs(deadline));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t size, Clock::RealTime deadline) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (size) {
        pollfd pfd{fd, POLLIN, 0};
        int r = ::poll(&pfd, 1, PollMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        // The recv is non-blocking even after a ready poll, so a spurious wakeup cannot block. A
        // return of 0 means the peer closed before `size` bytes arrived, which fails the read.
        ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return false;  // closed or failed
    }
    return true;
}

bool SameUser(int fd, pid_t* pid) {
    ucred cred;
    socklen_t len = sizeof cred;
    // SO_PEERCRED reports the peer's uid and pid as of connect or listen, so the same check serves
    // both the listening and the connecting end.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    if (pid) *pid = cred.pid;
    return cred.uid == ::geteuid();
}

std::filesystem::path SocketDir() {
    auto dir = paths::RuntimeDir() / "ui";
    paths::EnsureDir(dir);
    return dir;
}

bool FillAddress(const std::filesystem::path& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    const std::string s = path.string();
    // sun_path must hold the path plus its terminating NUL. A path of exactly sizeof sun_path
    // characters is refused rather than copied unterminated.
    if (s.size() >= sizeof addr->sun_path) return false;
    std::memcpy(addr->sun_path, s.c_str(), s.size() + 1);
    return true;
}

// ---------------------------------------------------------------------------
// Serving side.

void Append(std::vector<std::uint8_t>* out, const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out->insert(out->end(), b, b + n);
}

// Writes a 16-bit count, then that many UTF-16 units. Longer names are cut: a 300-unit name sends
// count 256 and its first 256 units.
void AppendClass(std::vector<std::uint8_t>* out, const std::u16string& name) {
    std::uint16_t len =
        static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), kMaxClassChars));
    Append(out, &len, sizeof len);
    Append(out, name.data(), len * sizeof(char16_t));
}

Reply Serve(const Request& req) {
    Reply rep;
    rep.header.status = kBad;
    if (req.magic != kMagic || req.version != kVersion) return rep;
    HWND h = req.hwnd;
    switch (req.op) {
        case kList: {
            // The pairs are copied under the window system's lock and encoded after it is
            // released. Windows that are being destroyed are left out.
            std::vector<std::pair<HWND, std::u16string>> list;
            {
                auto& s = S();
                std::lock_guard lk(s.mu);
                for (HWND t : s.top_level) {
                    Window* w = FindLocked(t);
                    if (w && !w->destroying) list.emplace_back(t, w->class_name);
                    // Checked after the insert, so the list stops at exactly kMaxWindows entries,
                    // the most the asker accepts.
                    if (list.size() >= kMaxWindows) break;
                }
            }
            std::uint32_t count = static_cast<std::uint32_t>(list.size());
            Append(&rep.payload, &count, sizeof count);
            for (auto& [hw, cls] : list) {
                std::uint64_t v = hw;
                Append(&rep.payload, &v, sizeof v);
                AppendClass(&rep.payload, cls);
            }
            rep.header.status = kOk;
            break;
        }
        case kInfo: {
            // IsLocalHandle stops a request from acting, through this process, on a window that
            // belongs to another process.
            if (!IsLocalHandle(h) || !IsWindow(h)) {
                rep.header.status = kNoWindow;
                break;
            }
            AppendClass(&rep.payload, GetClassName(h));
            rep.header.status = kOk;
            break;
        }
        case kSend:
        case kPost: {
            if (!IsRemoteSafeMessage(req.msg)) {
                rep.header.status = kRefused;
                break;
            }
            if (!IsLocalHandle(h) || !IsWindow(h)) {
                rep.header.status = kNoWindow;
                break;
            }
            if (req.op == kPost) {
                // Queued once the reply is out (see HandleConnection): the
                // message may end this process before a late reply would go.
                rep.header.status = kOk;
                rep.post = true;
                break;
            }
            LRESULT r = 0;
            // The asker's timeout is capped: 120000 ms requested becomes 60000.
            std::uint32_t t = std::min(req.timeout_ms, kMaxSendMs);
            bool ok = SendMessageTimeout(h, req.msg, req.wparam, req.lparam, SMTO_NORMAL, t, &r);
            // A failed send on a window that still exists counts as a timeout. If the window
            // vanished meanwhile, the status is kNoWindow.
            rep.header.status = ok ? kOk : (IsWindow(h) ? kTimedOut : kNoWindow);
            rep.header.result = r;
            break;
        }
        case kForeground:
            rep.header.status = IsLocalHandle(h) && SetForegroundWindow(h) ? kOk : kNoWindow;
            break;
        default:
            break;
    }
    return rep;
}

void HandleConnection(int fd) {
    Request req;
    // Reading and writing each get their own kIoTimeoutMs deadline. Serve's time, up to kMaxSendMs
    // for a sent message, therefore does not eat into the write.
    auto deadline = SystemClock().DeadlineAfter(kIoTimeoutMs);
    if (ReadAll(fd, &req, sizeof req, deadline)) {
        Reply rep = Serve(req);
        rep.header.payload = static_cast<std::uint32_t>(rep.payload.size());
        auto wd = SystemClock().DeadlineAfter(kIoTimeoutMs);
        if (WriteAll(fd, &rep.header, sizeof rep.header, wd) && !rep.payload.empty())
            WriteAll(fd, rep.payload.data(), rep.payload.size(), wd);
        ::close(fd);
        // The message is posted whether or not the reply reached the asker.
        if (rep.post) PostMessage(req.hwnd, req.msg, req.wparam, req.lparam);
        return;
    }
    ::close(fd);
}

void ListenLoop(int listen_fd, int wake_fd) {
    for (;;) {
        pollfd fds[2] = {{listen_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
        int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Any event on the wake pipe, whether a byte or a hangup, ends the loop before a pending
        // connection is taken.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
            continue;
        }
        int c = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        if (!SameUser(c, nullptr)) {
            ::close(c);
            continue;
        }
        // Each connection gets its own detached thread, so a kSend blocked for up to kMaxSendMs
        // does not hold up other askers. StopLocked does not join these threads.
        std::thread(HandleConnection, c).detach();
    }
}

struct Endpoint {
    std::mutex mu;
    std::filesystem::path dir;
    std::filesystem::path path;
    int listen_fd = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
    bool atexit_set = false;
    bool failed_here = false;  // the current folder cannot take a socket
};

Endpoint& E() {
    // Never destroyed, so RemoveAtExit and detached threads still find it during exit.
    static Endpoint* e = new Endpoint();
    return *e;
}

void StopLocked(Endpoint& e) {
    if (e.listen_fd < 0) return;
    char b = 1;
    (void)!::write(e.wake[1], &b, 1);
    // The thread is joined before the fds are closed, so ListenLoop never polls or accepts on a
    // closed or reused descriptor.
    if (e.thread.joinable()) e.thread.join();
    ::close(e.listen_fd);
    ::close(e.wake[0]);
    ::close(e.wake[1]);
    e.listen_fd = e.wake[0] = e.wake[1] = -1;
    std::error_code ec;
    std::filesystem::remove(e.path, ec);
}

// Registered with atexit. It only unlinks the socket file, so peers find no file rather than one
// that refuses connections; the thread and fds are left to process exit.
void RemoveAtExit() {
    auto& e = E();
    std::lock_guard lk(e.mu);
    if (e.listen_fd >= 0) {
        std::error_code ec;
        std::filesystem::remove(e.path, ec);
    }
}

bool StartLocked(Endpoint& e, const std::filesystem::path& dir) {
    const std::uint32_t pid = S().pid;
    std::filesystem::path final_path = dir / (std::to_string(pid) + ".sock");
    std::filesystem::path tmp = dir / ("." + std::to_string(pid) + ".tmp");
    sockaddr_un addr;
    // Both paths are checked for length; `addr` ends up holding the temporary path, which bind
    // uses.
    if (!FillAddress(final_path, &addr) || !FillAddress(tmp, &addr)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::unlink(tmp.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // Appear under the final name only once listening, so that a peer never
    // takes a live socket for a stale one.
    if (::rename(tmp.c_str(), final_path.c_str()) != 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // On failure here the socket file is removed and `e` is left untouched. listen_fd stays -1, so
    // the next EnsureEndpoint tries again.
    if (::pipe2(e.wake, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(final_path.c_str());
        return false;
    }
    e.listen_fd = fd;
    e.dir = dir;
    e.path = final_path;
    e.thread = std::thread(ListenLoop, fd, e.wake[0]);
    if (!e.atexit_set) {
        e.atexit_set = true;
        std::atexit(RemoveAtExit);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Asking side.

enum class Connect { Ok, Stale, Failed };

// Returns Ok with a connected fd in *out. Returns Stale when no process serves that pid (the file
// is absent or refuses connections), and Failed for other errors or a peer that fails the identity
// check.
Connect ConnectTo(std::uint32_t pid, int* out) {
    std::filesystem::path path = SocketDir() / (std::to_string(pid) + ".sock");
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return Connect::Failed;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Connect::Failed;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        ::close(fd);
        if (err == ECONNREFUSED) {
            // Nobody listens: the process is gone.
            ::unlink(path.c_str());
            return Connect::Stale;
        }
        return err == ENOENT ? Connect::Stale : Connect::Failed;
    }
    pid_t peer = 0;
    // The peer's pid must equal the pid in the file name. A listener of the same user but a
    // different pid is not used.
    if (!SameUser(fd, &peer) || static_cast<std::uint32_t>(peer) != pid) {
        ::close(fd);
        return Connect::Failed;
    }
    *out = fd;
    return Connect::Ok;
}

// Returns true only when the whole reply arrived; the caller still checks header.status. One
// deadline of timeout_ms covers writing the request, waiting for Serve and reading the reply.
bool Exchange(std::uint32_t pid, const Request& req, std::uint32_t timeout_ms, Reply* rep) {
    int fd = -1;
    if (ConnectTo(pid, &fd) != Connect::Ok) return false;
    auto deadline = SystemClock().DeadlineAfter(timeout_ms);
    bool ok = WriteAll(fd, &req, sizeof req, deadline) &&
              ReadAll(fd, &rep->header, sizeof rep->header, deadline) &&
              rep->header.magic == kMagic;
    if (ok && rep->header.payload) {
        // This is the largest reply a kList can produce: 4 + 4096 × (8 + 2 + 512) = 2,138,116
        // bytes. Anything larger is refused before allocating.
        constexpr std::uint32_t kMaxPayload =
            4 + kMaxWindows * (8 + 2 + kMaxClassChars * sizeof(char16_t));
        if (rep->header.payload > kMaxPayload) {
            ok = false;
        } else {
            rep->payload.resize(rep->header.payload);
            ok = ReadAll(fd, rep->payload.data(), rep->payload.size(), deadline);
        }
    }
    ::close(fd);
    return ok;
}

// Reads a class name at `*pos`; false when the payload is malformed.
bool ReadClass(const std::vector<std::uint8_t>& p, std::size_t* pos, std::u16string* out) {
    std::uint16_t len = 0;
    if (*pos + sizeof len > p.size()) return false;
    std::memcpy(&len, p.data() + *pos, sizeof len);
    *pos += sizeof len;
    // For example, with 10 bytes in total and *pos 6 after the count, len 3 needs 6 + 6 = 12 bytes
    // and is refused, leaving *pos just past the count.
    if (len > kMaxClassChars || *pos + len * sizeof(char16_t) > p.size()) return false;
    out->resize(len);
    if (len) std::memcpy(out->data(), p.data() + *pos, len * sizeof(char16_t));
    *pos += len * sizeof(char16_t);
    return true;
}

std::mutex g_cache_mu;
std::map<HWND, std::u16string>& ClassCache() {
    static auto* cache = new std::map<HWND, std::u16string>();
    return *cache;
}

// A handle's high 32 bits are its owner's pid, which picks the socket to ask; 0x000010E100000005
// goes to 4321.sock.
std::uint32_t PidOf(HWND h) {
    return static_cast<std::uint32_t>(h >> 32);
}

}  // namespace

// The private messages that carry pointers (KeepMessagesInProcess).
std::mutex g_local_mu;
std::set<UINT>& LocalOnly() {
    static auto* local = new std::set<UINT>();
    return *local;
}

bool IsRemoteSafeMessage(UINT msg) {
    // Private messages carry numbers and atoms, unless the program said that
    // one carries a pointer.
    if (msg == WM_NULL) return true;
    // Only WM_NULL and the private range [WM_USER, WM_APP) may cross. System messages, and WM_APP
    // and above, are refused.
    if (msg < WM_USER || msg >= WM_APP) return false;
    std::lock_guard lk(g_local_mu);
    return LocalOnly().count(msg) == 0;
}

void EnsureEndpoint() {
    auto dir = SocketDir();
    auto& e = E();
    std::lock_guard lk(e.mu);
    // The endpoint is reused only while the runtime folder stays the same. If SocketDir now
    // resolves elsewhere, the old socket is stopped and removed first.
    if (e.listen_fd >= 0 && e.dir == dir) return;
    StopLocked(e);
    StartLocked(e, dir);
}

std::vector<RemoteWindow> ListOthers() {
    std::vector<RemoteWindow> out;
    std::error_code ec;
    auto dir = SocketDir();
    std::vector<std::uint32_t> pids;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        // Only names of 1 to 10 digits followed by ".sock" pass (lengths 6 to 15). The temporary
        // ".<pid>.tmp" files and other names are skipped.
        if (name.size() < 6 || name.size() > 15 || name.substr(name.size() - 5) != ".sock")
            continue;
        std::string digits = name.substr(0, name.size() - 5);
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        unsigned long long pid = std::stoull(digits);
        // Pid 0 and values above 32 bits cannot sit in a handle's high half. This process's own
        // windows are not listed here.
        if (pid == 0 || pid > 0xFFFFFFFFull || pid == S().pid) continue;
        pids.push_back(static_cast<std::uint32_t>(pid));
    }
    std::sort(pids.begin(), pids.end());
    for (std::uint32_t pid : pids) {
        Request req;
        req.op = kList;
        Reply rep;
        if (!Exchange(pid, req, 2000, &rep) || rep.header.status != kOk) continue;
        const auto& p = rep.payload;
        std::uint32_t count = 0;
        if (p.size() < sizeof count) continue;
        std::memcpy(&count, p.data(), sizeof count);
        // A count beyond kMaxWindows, or any short entry below, drops that peer's whole list.
        if (count > kMaxWindows) continue;
        std::size_t pos = sizeof count;
        std::vector<RemoteWindow> found;
        bool good = true;
        for (std::uint32_t i = 0; i < count && good; ++i) {
            std::uint64_t h = 0;
            if (pos + sizeof h > p.size()) {
                good = false;
                break;
            }
            std::memcpy(&h, p.data() + pos, sizeof h);
            pos += sizeof h;
            RemoteWindow rw;
            rw.hwnd = h;
            good = ReadClass(p, &pos, &rw.class_name);
            // A peer speaks only for its own windows.
            if (good && PidOf(h) == pid) found.push_back(std::move(rw));
        }
        if (!good) continue;
        {
            // Names are cached only after the whole list has parsed. Info can then answer
            // class-name lookups without a round trip.
            std::lock_guard lk(g_cache_mu);
            for (const auto& rw : found)
                ClassCache()[rw.hwnd] = rw.class_name;
        }
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::uint32_t timeout_ms,
          LRESULT* result) {
    if (!IsRemoteSafeMessage(msg)) return false;
    Request req;
    req.op = kSend;
    req.hwnd = hwnd;
    req.msg = msg;
    req.timeout_ms = timeout_ms;
    req.wparam = wParam;
    req.lparam = lParam;
    // The exchange runs on a helper thread while this thread waits as for any
    // sent message, handling what other threads (and processes) send to it.
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = hwnd;
    sm->msg = msg;
    sm->sender = CurrentQueue();
    const std::uint32_t pid = PidOf(hwnd);
    std::thread([sm, req, pid, timeout_ms] {
        Reply rep;
        // The peer bounds its own wait by timeout_ms; allow for the transfer.
        std::uint32_t io =
            timeout_ms > 0xFFFFFFFFu - kIoTimeoutMs ? timeout_ms : timeout_ms + kIoTimeoutMs;
        bool ok = Exchange(pid, req, io, &rep);
        bool delivered = ok && rep.header.status == kOk;
        CompleteSent(sm, delivered ? rep.header.result : 0, delivered);
    }).detach();
    WaitForSent(sm, kInfinite);
    if (result) *result = sm->result;
    return sm->delivered;
}

bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsRemoteSafeMessage(msg)) return false;
    Request req;
    req.op = kPost;
    req.hwnd = hwnd;
    req.msg = msg;
    req.wparam = wParam;
    req.lparam = lParam;
    Reply rep;
    // kOk only means the peer found the window and will post after replying, not that the message
    // was handled.
    return Exchange(PidOf(hwnd), req, kIoTimeoutMs, &rep) && rep.header.status == kOk;
}

bool Info(HWND hwnd, std::u16string* class_name) {
    if (!hwnd) return false;
    // The cache is consulted only when a class name is wanted. A hit returns true without asking
    // whether the window still exists.
    if (class_name) {
        // Class names never change, and handles are never reused.
        std::lock_guard lk(g_cache_mu);
        auto it = ClassCache().find(hwnd);
        if (it != ClassCache().end()) {
            *class_name = it->second;
            return true;
        }
    }
    Request req;
    req.op = kInfo;
    req.hwnd = hwnd;
    Reply rep;
    if (!Exchange(PidOf(hwnd), req, 2000, &rep) || rep.header.status != kOk) return false;
    std::size_t pos = 0;
    std::u16string name;
    if (!ReadClass(rep.payload, &pos, &name)) return false;
    if (class_name) *class_name = name;
    return true;
}

bool Foreground(HWND hwnd) {
    Request req;
    req.op = kForeground;
    req.hwnd = hwnd;
    Reply rep;
    // kOk needs the peer's SetForegroundWindow to have succeeded; any failure there comes back as
    // kNoWindow.
    return Exchange(PidOf(hwnd), req, kIoTimeoutMs, &rep) && rep.header.status == kOk;
}

}  // namespace ov::ui::detail::remote

namespace ov::ui {

void KeepMessagesInProcess(std::initializer_list<UINT> messages) {
    std::lock_guard lk(detail::remote::g_local_mu);
    // Duplicates are ignored. Only values in [WM_USER, WM_APP) change what IsRemoteSafeMessage
    // allows.
    detail::remote::LocalOnly().insert(messages.begin(), messages.end());
}

}  // namespace ov::ui
