/*
 * Runs the simulator as one event loop on a single thread: a control socket, and per printer a
 * loopback TCP listener and an optional AF_UNIX listener, all multiplexed with ppoll. Each Iterate
 * moves scenarios and printers to the current time, pumps buffered input through each printer
 * connection's PjlSession, then waits for the earliest deadline and reads, writes and accepts. A
 * printer's fault shapes what its sessions produce on the way out (cut, garbage, silent, slow). A
 * control connection carries one text line, gets one answer and closes. Start must succeed before
 * Run, and Stop sets the flag and writes one byte to the wake pipe so a pending ppoll returns.
 */
#include "outside/printersim/core/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "outside/printersim/core/files.h"
#include "platform/clock/clock.h"
#include "platform/paths/paths.h"

namespace ov::printersim {

namespace {

// Printer connections of all printers together; a new one beyond this limit is closed at once in
// AcceptOn.
constexpr std::size_t kMaxConnections = 512;
// Control connections are counted apart, so that a printer flooded with
// connections can still be driven and shut down.
constexpr std::size_t kMaxControlConnections = 32;
// Size of the stack buffer ReadFrom receives into; each read is also bounded by the room left
// under kInLimit.
constexpr std::size_t kReadChunk = 64 * 1024;
// When a buffer reaches its limit, Iterate stops polling that connection for input, so a client
// that does not read its replies leaves its data in the socket instead of growing memory.
constexpr std::size_t kInLimit = 64 * 1024;     // unread input kept per connection
constexpr std::size_t kOutLimit = 1024 * 1024;  // unsent output kept per connection
// A control line that grows past this without a newline gets an error answer and the connection
// closes.
constexpr std::size_t kMaxControlLine = 4096;

// Milliseconds of ov::SystemClock(), the clock printers and scenarios also use; Iterate turns
// waits back into real time through RealDuration.
std::uint64_t Now() {
    return SystemClock().NowMs();
}

// Leaves the descriptor at -1, so a second call (the destructor after CloseConnection) does
// nothing.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Fails when the path and its terminating NUL do not fit sun_path, so the longest accepted path
// has sizeof sun_path - 1 characters.
bool FillUnixAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Binds a listening AF_UNIX socket. A socket file left by an earlier run is
// replaced; one that still answers belongs to a running simulator, and any
// other file at the path is left alone.
int ListenUnix(const std::string& path, std::string& error) {
    sockaddr_un addr;
    if (!FillUnixAddress(path, addr)) {
        error = "socket path too long: " + path;
        return -1;
    }
    // lstat, so a symlink at the path counts as "not a socket" instead of being followed.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = path + " exists and is not a socket";
            return -1;
        }
        // A successful connect proves some process is listening; a failed one marks a stale socket
        // file that may be unlinked.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live =
            probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) ::close(probe);
        if (live) {
            error = path + " is in use by a running simulator";
            return -1;
        }
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // chmod after bind limits the socket to its owner; whichever step fails, the descriptor is
    // closed and that step's errno is reported.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 64) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

int ListenTcp(int port, int& bound_port, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    bound_port = ntohs(addr.sin_port);
    return fd;
}

// Copies the words SplitWords finds into owned strings, so they can be compared with == and sliced
// into an argument vector.
std::vector<std::string> SplitControlWords(std::string_view line) {
    std::vector<std::string> out;
    for (auto w : SplitWords(line))
        out.emplace_back(w);
    return out;
}

}  // namespace

// A listening socket: the control socket, or a raw port (TCP or AF_UNIX) of the printer at index
// `printer`.
struct Simulator::Listener {
    int fd = -1;
    bool control = false;
    std::size_t printer = 0;
};

// One accepted socket with its buffered input and output. Printer connections own a PjlSession for
// their printer, control connections have none; once `dead` the fd is closed and Iterate erases
// the entry.
struct Simulator::Connection {
    int fd = -1;
    bool control = false;
    std::size_t printer = 0;
    std::unique_ptr<PjlSession> session;
    std::string in;
    std::string out;
    std::uint64_t next_byte_ms = 0;  // pacing of the slow fault
    bool peer_closed = false;        // no more input will come
    bool finished = false;           // the session has seen the end of input
    bool close_after_flush = false;  // close once `out` is sent
    bool dead = false;
};

Simulator::Simulator(SimConfig config) : config_(std::move(config)) {}

// Remaining connections close with store_open_job true, so a session still receiving a job gets
// Finish; then the socket files and the ports file made by Start are removed.
Simulator::~Simulator() {
    for (auto& c : connections_)
        CloseConnection(*c, true);
    for (auto& l : listeners_)
        CloseFd(l->fd);
    for (const auto& p : unix_paths_)
        ::unlink(p.c_str());
    if (!config_.control_dir.empty()) ::unlink((config_.control_dir / kPortsFileName).c_str());
    CloseFd(wake_pipe_[0]);
    CloseFd(wake_pipe_[1]);
}

std::filesystem::path Simulator::control_socket() const {
    return config_.control_dir / kControlSocketName;
}

// Opens the wake pipe and the control socket before any printer. On a failure it returns at once
// with `error` set, leaving what was opened to the destructor. The ports file is written only
// after every listener exists.
bool Simulator::Start(std::string& error) {
    ResolveDefaultPaths(config_);
    if (::pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (!paths::EnsureDir(config_.control_dir)) {
        error = "cannot create " + config_.control_dir.string();
        return false;
    }
    const std::string ctl = control_socket().string();
    const int cfd = ListenUnix(ctl, error);
    if (cfd < 0) return false;
    unix_paths_.push_back(ctl);
    listeners_.push_back(std::make_unique<Listener>(Listener{cfd, true, 0}));

    std::string ports;
    for (std::size_t i = 0; i < config_.printers.size(); ++i) {
        const auto& pc = config_.printers[i];
        auto printer = std::make_unique<Printer>(pc);
        printer->LoadState();
        int port = 0;
        const int tfd = ListenTcp(pc.tcp_port, port, error);
        if (tfd < 0) return false;
        listeners_.push_back(std::make_unique<Listener>(Listener{tfd, false, i}));
        endpoints_.push_back({pc.name, "tcp", "127.0.0.1:" + std::to_string(port)});
        if (!pc.unix_socket.empty()) {
            // Creates the socket's directory when the path has one; a failure there shows up as a
            // bind error from ListenUnix.
            if (auto parent = std::filesystem::path(pc.unix_socket).parent_path(); !parent.empty())
                paths::EnsureDir(parent);
            const int ufd = ListenUnix(pc.unix_socket, error);
            if (ufd < 0) return false;
            unix_paths_.push_back(pc.unix_socket);
            listeners_.push_back(std::make_unique<Listener>(Listener{ufd, false, i}));
            endpoints_.push_back({pc.name, "unix", pc.unix_socket});
        }
        std::unique_ptr<ScenarioRunner> runner;
        if (!pc.scenario.empty()) {
            // The scenario is read with a size limit of 1 MiB (1u << 20), and its time starts when
            // Start reads it.
            const auto text = ReadWholeFile(pc.scenario, 1u << 20);
            if (!text) {
                error = "cannot read scenario " + pc.scenario.string();
                return false;
            }
            auto parsed = ParseScenario(*text);
            if (!parsed.steps) {
                error = pc.scenario.string() + ": " + parsed.error;
                return false;
            }
            runner = std::make_unique<ScenarioRunner>(std::move(*parsed.steps), Now());
        }
        // printers_ and scenarios_ stay index-aligned; a printer without a scenario gets a null
        // runner, which NextDue and Iterate skip.
        printers_.push_back(std::move(printer));
        scenarios_.push_back(std::move(runner));
    }
    for (const auto& e : endpoints_)
        ports += "printer " + e.printer + " " + e.kind + " " + e.address + "\n";
    ports += "control " + ctl + "\n";
    WriteFileAtomic(config_.control_dir / kPortsFileName, ports);
    return true;
}

void Simulator::Stop() {
    stopping_ = true;
    // The byte makes a blocked ppoll return, so Run sees stopping_ now rather than after the
    // timeout. If the non-blocking pipe is full the write fails, but a byte is already pending.
    if (wake_pipe_[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const auto n = ::write(wake_pipe_[1], &b, 1);
    }
}

void Simulator::Run() {
    while (!stopping_)
        Iterate();
}

// Earliest moment anything needs attention: printer, scenario and session deadlines, the next byte
// of a slow connection, and `now` when buffered input could be fed. nullopt lets ppoll wait
// without a timeout.
std::optional<std::uint64_t> Simulator::NextDue(std::uint64_t now) const {
    std::optional<std::uint64_t> due;
    auto consider = [&due](std::optional<std::uint64_t> t) {
        if (t && (!due || *t < *due)) due = t;
    };
    for (std::size_t i = 0; i < printers_.size(); ++i) {
        consider(printers_[i]->NextDeadline());
        if (scenarios_[i]) consider(scenarios_[i]->NextDeadline());
    }
    for (const auto& c : connections_) {
        if (c->dead) continue;
        if (c->session) consider(c->session->NextDeadline());
        // A slow connection with output needs a wakeup when its next byte may go, since Iterate
        // does not ask for POLLOUT before then.
        if (!c->out.empty() && !c->control && printers_[c->printer]->fault() == Fault::Slow)
            consider(std::max(c->next_byte_ms, now));
        // Buffered input with room for output makes the wait zero, so Pump gets another turn.
        if (!c->in.empty() && c->out.size() < kOutLimit && !c->close_after_flush) consider(now);
    }
    return due;
}

// One turn of the loop. Scenarios advance before their printers, so a step takes effect in that
// printer's Advance; connections are pumped and dead ones dropped before the pollfd array is
// built.
void Simulator::Iterate() {
    std::uint64_t now = Now();
    for (std::size_t i = 0; i < printers_.size(); ++i) {
        if (scenarios_[i]) scenarios_[i]->Advance(now, *printers_[i]);
        printers_[i]->Advance(now);
    }
    for (auto& c : connections_)
        Pump(*c, now);
    std::erase_if(connections_, [](const auto& c) { return c->dead; });

    std::vector<pollfd> fds;
    // fds[0] is the wake pipe, then one entry per listener, then one per connection in
    // connections_ order; the loop after ppoll relies on this layout.
    fds.push_back({wake_pipe_[0], POLLIN, 0});
    for (const auto& l : listeners_)
        fds.push_back({l->fd, POLLIN, 0});
    for (const auto& c : connections_) {
        short events = 0;
        // No input is polled once the peer has closed, the connection is closing, or either buffer
        // is at its limit.
        if (!c->peer_closed && !c->close_after_flush && c->in.size() < kInLimit &&
            c->out.size() < kOutLimit)
            events |= POLLIN;
        const bool slow = !c->control && printers_[c->printer]->fault() == Fault::Slow;
        if (!c->out.empty() && (!slow || now >= c->next_byte_ms)) events |= POLLOUT;
        // A connection with no events still gets an entry so the indices match; ppoll reports
        // POLLHUP and POLLERR for it anyway.
        fds.push_back({c->fd, events, 0});
    }

    timespec ts{};
    timespec* timeout = nullptr;
    if (const auto due = NextDue(now)) {
        // Waits are capped at 60000 ms, and a deadline already past gives zero.
        const std::uint64_t wait = *due > now ? std::min<std::uint64_t>(*due - now, 60000) : 0;
        const auto real = SystemClock().RealDuration(static_cast<std::uint32_t>(wait));
        // RealDuration counts nanoseconds here, e.g. 1500000000 gives tv_sec 1 and tv_nsec
        // 500000000.
        ts.tv_sec = static_cast<time_t>(real.count() / 1000000000);
        ts.tv_nsec = static_cast<long>(real.count() % 1000000000);
        timeout = &ts;
    }
    const int ready = ::ppoll(fds.data(), fds.size(), timeout, nullptr);
    if (ready < 0) return;  // EINTR: the loop looks at everything again

    // Drains the wake pipe, or it would stay readable and make every later ppoll return at once.
    if (fds[0].revents & POLLIN) {
        char buf[64];
        while (::read(wake_pipe_[0], buf, sizeof buf) > 0) {
        }
    }
    // Read again after the wait, so slow pacing in WriteTo uses the current moment.
    now = Now();
    const std::size_t nl = listeners_.size();
    // Connections accepted below are not in `fds`; only the first ones are polled.
    const std::size_t polled = connections_.size();
    for (std::size_t i = 0; i < polled; ++i) {
        auto& c = *connections_[i];
        const auto re = fds[1 + nl + i].revents;
        // POLLHUP and POLLERR go to ReadFrom too: recv then returns 0 or an error and marks
        // peer_closed.
        if (re & (POLLIN | POLLHUP | POLLERR)) ReadFrom(c);
        if (!c.dead && (re & POLLOUT)) WriteTo(c, now);
    }
    for (std::size_t i = 0; i < nl; ++i)
        if (fds[1 + i].revents & POLLIN) AcceptOn(*listeners_[i]);
    std::erase_if(connections_, [](const auto& c) { return c->dead; });
}

// Accepts at most 64 connections per readiness; more stay in the backlog for the next ppoll. A
// failing accept4, such as EAGAIN on an empty backlog, ends the burst.
void Simulator::AcceptOn(Listener& l) {
    for (int burst = 0; burst < 64; ++burst) {
        const int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Too many connections of the kind, or a printer that is switched
        // off: the connection ends at once.
        const std::size_t same_kind = static_cast<std::size_t>(std::count_if(
            connections_.begin(), connections_.end(),
            [&](const auto& other) { return !other->dead && other->control == l.control; }));
        if (same_kind >= (l.control ? kMaxControlConnections : kMaxConnections) ||
            (!l.control && !printers_[l.printer]->powered())) {
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->control = l.control;
        c->printer = l.printer;
        // Only printer connections get a session; control lines are handled in ReadFrom.
        if (!l.control) c->session = std::make_unique<PjlSession>(*printers_[l.printer]);
        connections_.push_back(std::move(c));
    }
}

// Reads at most one chunk and never past kInLimit. Printer input waits for Pump; on a control
// connection the first line is handled at once and anything after its newline is discarded.
void Simulator::ReadFrom(Connection& c) {
    if (c.peer_closed) return;
    char buf[kReadChunk];
    const std::size_t room = kInLimit > c.in.size() ? kInLimit - c.in.size() : 0;
    if (room == 0) return;
    const ssize_t n = ::recv(c.fd, buf, std::min(room, sizeof buf), 0);
    if (n > 0) {
        c.in.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        c.peer_closed = true;
    }
    if (c.control) {
        const auto nl = c.in.find('\n');
        if (nl != std::string::npos) {
            const std::string line = c.in.substr(0, nl);
            c.in.clear();
            HandleControlLine(c, line);
        } else if (c.in.size() > kMaxControlLine) {
            c.in.clear();
            c.out = "ERR command too long\n";
            c.close_after_flush = true;
        } else if (c.peer_closed) {
            c.dead = true;
            CloseFd(c.fd);
        }
    }
}

// The only path from a session's output into `out`, so every reply passes through the printer's
// current fault; nothing is added once the connection is closing.
void Simulator::Emit(Connection& c, std::string produced) {
    if (produced.empty() || c.close_after_flush) return;
    auto& printer = *printers_[c.printer];
    switch (printer.fault()) {
        case Fault::Cut:
            // Half of the reply, then the connection ends.
            c.out.append(produced.substr(0, produced.size() / 2));
            c.close_after_flush = true;
            c.in.clear();
            printer.Log("connection cut in the middle of a reply");
            return;
        case Fault::Garbage:
            for (auto& ch : produced) {
                // A linear congruential generator shared by all connections; each byte becomes the
                // state's bits from bit 23 up, cut to a char, so the reply keeps its length but
                // not its content.
                garbage_state_ = garbage_state_ * 1103515245u + 12345u;
                ch = static_cast<char>(garbage_state_ >> 23);
            }
            c.out.append(produced);
            return;
        case Fault::Silent:
            // The reply is dropped, though the session has already acted on the input.
            return;
        default:
            c.out.append(produced);
    }
}

// Timed output of the session comes first, then input is fed until it runs out, output reaches
// kOutLimit, the connection starts closing, or Feed consumes nothing. Finish runs once, after the
// peer closed and all input was used; the connection closes when output is sent.
void Simulator::Pump(Connection& c, std::uint64_t now) {
    if (c.dead || c.control) return;
    auto& printer = *printers_[c.printer];
    if (!printer.powered()) {
        // Switched off in the middle of a job: what was received is lost.
        CloseConnection(c, false);
        return;
    }
    std::string produced;
    c.session->Advance(now, produced);
    Emit(c, std::move(produced));
    while (!c.in.empty() && c.out.size() < kOutLimit && !c.close_after_flush) {
        produced.clear();
        // Feed is given the output room left, so one call cannot push `out` far past kOutLimit.
        const std::size_t used = c.session->Feed(c.in, produced, kOutLimit - c.out.size());
        c.in.erase(0, used);
        Emit(c, std::move(produced));
        // A session that consumes nothing needs more bytes than are buffered; feeding waits for
        // more input.
        if (used == 0) break;
    }
    if (c.peer_closed && c.in.empty() && !c.finished) {
        c.finished = true;
        c.session->Finish();
    }
    if ((c.finished || c.close_after_flush) && c.out.empty()) CloseConnection(c, true);
}

// Sends all pending output, or a single byte under the Slow fault, then waits slow_byte_ms before
// the next; e.g. with 200 ms a 10-byte reply takes about 1800 ms after its first byte.
void Simulator::WriteTo(Connection& c, std::uint64_t now) {
    if (c.out.empty()) return;
    const bool slow = !c.control && printers_[c.printer]->fault() == Fault::Slow;
    if (slow && now < c.next_byte_ms) return;
    const std::size_t len = slow ? 1 : c.out.size();
    // MSG_NOSIGNAL turns a send to a closed peer into EPIPE instead of SIGPIPE.
    const ssize_t n = ::send(c.fd, c.out.data(), len, MSG_NOSIGNAL);
    if (n > 0) {
        c.out.erase(0, static_cast<std::size_t>(n));
        if (slow) c.next_byte_ms = now + printers_[c.printer]->config().slow_byte_ms;
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        // The peer is gone: nothing more can be delivered or needs an answer.
        c.out.clear();
        c.in.clear();
        c.peer_closed = true;
        // Printer connections are closed by Pump after Finish; a control connection has no
        // session, so it closes below.
        if (c.control) c.close_after_flush = true;
    }
    if (c.control && c.close_after_flush && c.out.empty()) CloseConnection(c, true);
}

// Repeated calls do nothing once `dead`. store_open_job decides whether an unfinished session gets
// Finish; `finished` is set either way so Finish is never called later.
void Simulator::CloseConnection(Connection& c, bool store_open_job) {
    if (c.dead) return;
    if (c.session && store_open_job && !c.finished) c.session->Finish();
    c.finished = true;
    CloseFd(c.fd);
    c.dead = true;
}

// Each control line gets one answer, then the connection closes. The first word "-" addresses the
// simulator itself; any other first word names a printer, followed by its command.
void Simulator::HandleControlLine(Connection& c, const std::string& line) {
    const auto words = SplitControlWords(line);
    c.close_after_flush = true;
    auto reply = [&c](const ControlResult& r) {
        // Success puts "OK" on its own line before the text; failure is one line, e.g. "ERR no
        // printer named p9".
        c.out = r.ok ? "OK\n" + r.text : "ERR " + r.text + "\n";
    };
    if (words.empty()) return reply({false, "usage: PRINTER COMMAND..."});
    if (words[0] == "-") {
        const std::string cmd = words.size() > 1 ? words[1] : "";
        if (cmd == "list" && words.size() == 2) {
            std::string text;
            for (const auto& e : endpoints_)
                text += e.printer + " " + e.kind + " " + e.address + "\n";
            return reply({true, text});
        }
        if (cmd == "shutdown" && words.size() == 2) {
            // Answered at once: the loop ends before it would write again.
            static constexpr char kOk[] = "OK\n";
            [[maybe_unused]] const auto n = ::send(c.fd, kOk, sizeof kOk - 1, MSG_NOSIGNAL);
            c.out.clear();
            CloseConnection(c, true);
            Stop();
            return;
        }
        return reply({false, "global commands: list, shutdown"});
    }
    std::size_t index = printers_.size();
    // When names repeat, the last printer with that name is chosen.
    for (std::size_t i = 0; i < printers_.size(); ++i)
        if (printers_[i]->name() == words[0]) index = i;
    if (index == printers_.size()) return reply({false, "no printer named " + words[0]});
    auto& printer = *printers_[index];
    const std::vector<std::string> args(words.begin() + 1, words.end());
    if (!args.empty() && args[0] == "scenario") {
        if (args.size() != 2) return reply({false, "scenario FILE"});
        const auto text = ReadWholeFile(args[1], 1u << 20);
        if (!text) return reply({false, "cannot read " + args[1]});
        auto parsed = ParseScenario(*text);
        if (!parsed.steps) return reply({false, parsed.error});
        // Replacing the runner drops any scenario already running for this printer; the new one
        // counts time from now.
        scenarios_[index] = std::make_unique<ScenarioRunner>(std::move(*parsed.steps), Now());
        printer.Log("scenario " + args[1] + " started");
        return reply({true, ""});
    }
    if (!args.empty() && args[0] == "info" && args.size() == 1) {
        std::string text = "name=" + printer.name() + "\nstate=" + printer.StateName() + "\n";
        for (const auto& e : endpoints_)
            if (e.printer == printer.name()) text += e.kind + "=" + e.address + "\n";
        text += "output=" + printer.config().output_dir.string() + "\n";
        text += "state_file=" + printer.config().state_file.string() + "\n";
        return reply({true, text});
    }
    reply(RunControl(printer, args));
    // What the command started takes effect at once rather than at the next turn of the loop.
    printer.Advance(Now());
}

}  // namespace ov::printersim
