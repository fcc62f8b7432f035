/*
 * Sets up and tears down a whole status test environment: a temporary OVROOT, a printersim
 * process, its queues and registry data, the status service and the bound status manager library.
 * Env runs these steps in order. It binds the library, starts the simulator (which writes its
 * config under OVROOT and waits for "ready"), writes queues from the endpoints the simulator
 * printed, and starts the service last. Child runs each program with its standard output on a pipe
 * and the parent's environment, so children see OVROOT and OV_SRM_TIMEOUT_MS. Handle wraps one
 * opened manager handle and the call sequences tests repeat; Eventually provides the shared
 * polling loop.
 */
#include "tests/outside/srm/support/srm_env.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "outside/demo-config/demo_config.h"
#include "outside/printersim/core/ctl_client.h"
#include "platform/clock/clock.h"
#include "platform/sync/event.h"
#include "platform/sys/library.h"
#include "platform/text/text.h"
#include "tests/support/tied_spawn.h"

// Passed to SpawnTied, so each child inherits any variable this process set with setenv before the
// spawn.
extern char** environ;

namespace ov::srm::testing {

namespace {

using Steady = std::chrono::steady_clock;

// Recomputes the remaining milliseconds on every pass, so retries after EINTR never push the
// deadline back. A poll timeout (r == 0) loops once more and then returns false. POLLHUP also
// wakes poll, so the caller's read sees end of file.
bool WaitReadable(int fd, Steady::time_point until) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

}  // namespace

std::filesystem::path BuildProgram(const std::string& name) {
    return std::filesystem::path(OV_SRM_BUILD_DIR) / "bin" / name;
}

std::filesystem::path SourceRoot() {
    return OV_SRM_SOURCE_DIR;
}

// ------------------------------------------------------------------ TempRoot

TempRoot::TempRoot() {
    // mkdtemp fills in the XXXXXX in place; if it fails, path_ stays empty and the destructor
    // skips removal.
    std::string pattern = (std::filesystem::temp_directory_path() / "srm-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    // The previous OVROOT is kept so the destructor can restore it rather than leave this folder
    // set.
    if (const char* old = std::getenv("OVROOT")) {
        old_ = old;
        had_old_ = true;
    }
    ::setenv("OVROOT", path_.c_str(), 1);
}

TempRoot::~TempRoot() {
    if (had_old_)
        ::setenv("OVROOT", old_.c_str(), 1);
    else
        ::unsetenv("OVROOT");
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// ------------------------------------------------------------------ Child

Child::Child(const std::filesystem::path& program, const std::vector<std::string>& args) {
    int out[2];
    // If the pipe cannot be made, pid_ and out_ stay -1, and started() and ReadUntil treat the
    // object as empty.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    ::ov::testproc::SpawnActions actions;
    actions.Dup2(out[1], 1);
    // argv points into the strings of `all`, which must stay alive until SpawnTied returns.
    std::vector<std::string> all = {program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::ov::testproc::SpawnTied(&pid_, all[0].c_str(), &actions, argv.data(), environ) != 0)
        pid_ = -1;
    ::close(out[1]);
    out_ = out[0];
}

// SIGKILL followed by a blocking waitpid ends and reaps any child still running when the object
// goes away.
Child::~Child() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) ::close(out_);
}

// The source is left with -1 in both fields, so its destructor neither kills nor closes anything.
Child::Child(Child&& other) noexcept
    : pid_(other.pid_), out_(other.out_), buffered_(std::move(other.buffered_)) {
    other.pid_ = -1;
    other.out_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // Runs the destructor first, which kills and reaps the current child and closes its pipe
        // before this object takes over the other one.
        this->~Child();
        pid_ = other.pid_;
        out_ = other.out_;
        buffered_ = std::move(other.buffered_);
        other.pid_ = -1;
        other.out_ = -1;
    }
    return *this;
}

// Nothing is consumed: each call returns the whole buffer read so far, and a marker already
// buffered returns at once without reading. The loop stops at the marker, at end of file or a read
// error, or after kGuard of real time.
std::string Child::ReadUntil(const std::string& marker) {
    const auto until = Steady::now() + kGuard;
    while (buffered_.find(marker) == std::string::npos && out_ >= 0 && WaitReadable(out_, until)) {
        char buf[4096];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) break;
        buffered_.append(buf, static_cast<std::size_t>(n));
    }
    return buffered_;
}

std::string Child::ReadAll() {
    // The marker is one the output is not expected to contain, so reading runs until end of file
    // or the guard.
    return ReadUntil(std::string(1, '\0') + "never");
}

void Child::Signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
}

// Polls with WNOHANG, sleeping 1 ms of SystemClock time between checks, against a real-time
// deadline. On a waitpid error or an expired guard, the child is killed and reaped and -1 is
// returned. A child ended by SIGTERM (15) returns 143.
int Child::Wait() {
    if (pid_ <= 0) return -1;
    const auto until = Steady::now() + kGuard;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) break;
        if (r < 0 || Steady::now() > until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        SystemClock().SleepMs(1);
    }
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

int Child::Stop() {
    Signal(SIGTERM);
    return Wait();
}

// ------------------------------------------------------------------ Simulator

Simulator::Simulator(const std::vector<SimPrinter>& printers) {
    // Each printer gets a "[printer name]" section, then a unix_socket line if asked, then its raw
    // settings. SimPrinter("P1", {"k = v"}, true) adds "[printer P1]\nunix_socket = P1.sock\nk =
    // v\n".
    const auto root = std::filesystem::path(std::getenv("OVROOT"));
    std::string config = "control_dir = ctl\n";
    for (const auto& p : printers) {
        config += "[printer " + p.name + "]\n";
        if (p.unix_socket) config += "unix_socket = " + p.name + ".sock\n";
        for (const auto& s : p.settings)
            config += s + "\n";
    }
    const auto file = root / "printersim.conf";
    // The temporary stream flushes and closes at the end of this statement, so the file is
    // complete before printersim starts.
    std::ofstream(file) << config;
    child_ = Child(BuildProgram("printersim"), {"--config", file.string()});
    const std::string text = child_.ReadUntil("ready\n");
    // Endpoints are parsed only from what was read up to "ready"; lines printed later are never
    // seen here.
    ok_ = text.find("ready\n") != std::string::npos;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto w = Words(line);
        if (w.size() == 4 && w[0] == "printer") endpoints_[w[1] + "/" + w[2]] = w[3];
    }
}

Simulator::~Simulator() {
    Stop();
}

void Simulator::Stop() {
    child_.Stop();
}

int Simulator::TcpPort(const std::string& printer) const {
    const auto it = endpoints_.find(printer + "/tcp");
    if (it == endpoints_.end()) return 0;
    return std::atoi(it->second.substr(it->second.rfind(':') + 1).c_str());
}

std::string Simulator::UnixPath(const std::string& printer) const {
    const auto it = endpoints_.find(printer + "/unix");
    return it == endpoints_.end() ? std::string() : it->second;
}

bool Simulator::Ctl(const std::string& printer, const std::vector<std::string>& words,
                    std::string* text) const {
    // OVROOT is read at call time, so the control folder is resolved under whatever root is set at
    // that moment.
    const auto root = std::filesystem::path(std::getenv("OVROOT"));
    // The time-out is system time; a scaled clock makes it short in real time.
    const auto reply = printersim::SendControl(root / "ctl", printer, words, 0x7FFFFFFF);
    // The reply text is copied even when the command failed, so callers can report it.
    if (text) *text = reply.text;
    return reply.connected && reply.ok;
}

bool ConfigureQueues(const Simulator& sim, const std::vector<SimPrinter>& printers) {
    std::vector<demo::DemoQueue> queues;
    for (const auto& p : printers) {
        demo::DemoQueue q;
        q.queue = text::FromUtf8(p.name);
        if (p.unix_socket) {
            q.port = text::FromUtf8("USB_" + p.name);
            q.tcp = false;
            q.path = sim.UnixPath(p.name);
        } else {
            q.port = text::FromUtf8("IP_127.0.0.1_" + std::to_string(sim.TcpPort(p.name)));
            q.raw_port = static_cast<std::uint16_t>(sim.TcpPort(p.name));
        }
        queues.push_back(q);
    }
    std::string why;
    const auto root = std::filesystem::path(std::getenv("OVROOT"));
    return demo::WriteQueues(queues, &why) &&
           demo::WriteRegistry(root / "data", demo::kDemoModelDriver, demo::kDemoModel, &why);
}

// ------------------------------------------------------------------ service

std::vector<std::string> ServiceArgs::Args() const {
    // Each field becomes a flag and its decimal value; the defaults give "--interval-ms 3600000"
    // and so on.
    return {"--interval-ms",        std::to_string(interval_ms),
            "--poll-timeout-ms",    std::to_string(poll_timeout_ms),
            "--exchange-idle-ms",   std::to_string(exchange_idle_ms),
            "--connect-timeout-ms", std::to_string(connect_timeout_ms)};
}

ServiceProcess::ServiceProcess(const ServiceArgs& args)
    : child_(BuildProgram("vigilor-service"), args.Args()) {
    // All output up to "ready" is kept so that Env can show it when the service fails to start.
    output_ = child_.ReadUntil("ready\n");
    ok_ = output_.find("ready\n") != std::string::npos;
}

// ------------------------------------------------------------------ library

bool Srm::Bind(std::string* why) {
    // On a load failure `why` is overwritten with the loader's error code.
    auto& loader = sys::DefaultLibraryLoader();
    auto module = loader.LoadLibraryW(u"OVSRM.DLL");
    if (!module) {
        *why = "cannot load the status manager library: " + std::to_string(module.error());
        return false;
    }
    bool ok = true;
    // A missing entry is appended to `why` and binding continues, so one failure lists every
    // missing name. Missing slots stay nullptr, and any miss makes Bind return false.
    auto bind = [&](const char* name, auto** slot) {
        auto proc = loader.GetProcAddress(*module, name);
        if (!proc) {
            *why += std::string("missing ") + name + "; ";
            ok = false;
            return;
        }
        *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(*proc);
    };
// The stringized member name is the exported symbol name, so each slot is looked up under its own
// name.
#define OV_BIND(name) bind(#name, &name)
    OV_BIND(OpenManagerExW);
    OV_BIND(OpenManagerExA);
    OV_BIND(CloseManager);
    OV_BIND(GetPrinterStatusW);
    OV_BIND(GetPrinterStatusA);
    OV_BIND(GetPrinterStatusDirectA);
    OV_BIND(SetPrinterStatusDirectW);
    OV_BIND(SetPrinterStatusDirectA);
    OV_BIND(SetReqPrinterStatusEventW);
    OV_BIND(SetReqPrinterStatusEventA);
    OV_BIND(SetReqPrinterStatusMsgW);
    OV_BIND(SetReqPrinterStatusMsgA);
    OV_BIND(ResSetPrinterStatus);
    OV_BIND(SetNotificationMsgExW);
    OV_BIND(SetNotificationMsgExA);
    OV_BIND(SetNotificationMsgW);
    OV_BIND(SetNotificationMsgA);
    OV_BIND(KillNotificationMsg);
    OV_BIND(UpdatePrinterStatusW);
    OV_BIND(UpdatePrinterStatusA);
    OV_BIND(RegSetValueHKLM);
#undef OV_BIND
    return ok;
}

// ------------------------------------------------------------------ Env

Env::Env(std::vector<SimPrinter> printers, ServiceArgs args) : printers_(std::move(printers)) {
    ::setenv("OV_SRM_TIMEOUT_MS", kTestRequestTimeoutMs, 0);
    // The steps run in dependency order: queues need the simulator's endpoints, and the service
    // starts after the queues are written. why_ names the first step that failed, and ok_ is set
    // only after all of them succeed.
    if (!srm_.Bind(&why_)) return;
    sim_ = std::make_unique<Simulator>(printers_);
    if (!sim_->ok()) {
        why_ = "the simulator did not start";
        return;
    }
    if (!ConfigureQueues(*sim_, printers_)) {
        why_ = "cannot write the queues";
        return;
    }
    service_ = std::make_unique<ServiceProcess>(args);
    if (!service_->ok()) {
        why_ = "the service did not start: " + service_->output();
        return;
    }
    ok_ = true;
}

// The service is stopped before the simulator. root_, declared first, is destroyed last, so the
// folder is removed after both processes are gone.
Env::~Env() {
    service_.reset();
    sim_.reset();
}

bool Env::RestartService(ServiceArgs args) {
    // make_unique builds the new process before the assignment destroys any previous
    // ServiceProcess.
    service_ = std::make_unique<ServiceProcess>(args);
    return service_->ok();
}

// ------------------------------------------------------------------ Handle

Handle::Handle(const Srm& srm, const std::u16string& queue) : srm_(srm) {
    // result_ records the open result; the destructor closes the handle only when it was OVSRM_OK.
    result_ = srm_.OpenManagerExW(queue.c_str(), 0, OVSRM_MODE_VANTREL, &handle_);
}

Handle::~Handle() {
    if (result_ == OVSRM_OK) srm_.CloseManager(handle_);
}

// The first call with no buffer only learns the size. Any result other than OVSRM_BUFFER_TOO_SMALL
// is returned with `out` untouched.
int Handle::Read(const std::u16string& name, std::vector<std::uint8_t>* out) const {
    std::uint32_t needed = 0;
    int r = srm_.GetPrinterStatusW(handle_, name.c_str(), nullptr, 0, &needed);
    if (r != OVSRM_BUFFER_TOO_SMALL) return r;
    out->assign(needed, 0);
    r = srm_.GetPrinterStatusW(handle_, name.c_str(), out->data(), needed, &needed);
    return r;
}

int Handle::Start() const {
    const std::uint32_t one = 1;
    // The value is the 32-bit integer 1, so the length is 4 bytes.
    return srm_.SetPrinterStatusDirectW(handle_, kStartExchangeMc, &one, 4);
}

int Handle::End() const {
    const std::uint32_t one = 1;
    return srm_.SetPrinterStatusDirectW(handle_, kExchangeEnd, &one, 4);
}

int Handle::Send(const std::u16string& commands) const {
    const std::u16string framed = Framed(commands);
    // The length counts the terminating NUL in UTF-16 units: five characters are sent as 12 bytes.
    return srm_.SetPrinterStatusDirectW(handle_, kExchangeRead, framed.c_str(),
                                        static_cast<std::uint32_t>((framed.size() + 1) * 2));
}

int Handle::Ask() const {
    return srm_.SetPrinterStatusDirectW(handle_, kExchangeRead, kGetResponse, 22);
}

int Handle::Reply(std::string* text) const {
    std::uint32_t needed = 0;
    int r = srm_.GetPrinterStatusA(handle_, kReplyValue, nullptr, 0, &needed);
    if (r != OVSRM_BUFFER_TOO_SMALL) return r;
    std::string buf(needed, '\0');
    r = srm_.GetPrinterStatusA(handle_, kReplyValue, buf.data(), needed, &needed);
    // `needed` includes the terminating NUL, which is dropped: needed 6 yields 5 characters.
    if (r == OVSRM_OK) text->assign(buf.data(), needed > 0 ? needed - 1 : 0);
    return r;
}

// Returns empty if the send fails. The results of Ask and Reply are ignored, and if the guard
// expires the last partial reply is returned.
std::string Handle::Exchange(const std::u16string& commands) const {
    if (Send(commands) != OVSRM_OK) return {};
    std::string reply;
    Eventually([&] {
        Ask();
        Reply(&reply);
        return !reply.empty() && reply.back() == '\f';
    });
    return reply;
}

bool Handle::RefreshAndWait(const std::u16string& names) const {
    // A manual-reset event stays signaled once set, so Wait(0) polling cannot miss it.
    auto event = sync::Event::Create(sync::EventKind::kManualReset, false);
    std::uint32_t id = 0;
    if (srm_.SetReqPrinterStatusEventW(handle_, kRefreshRequest, names.c_str(),
                                       static_cast<std::uint32_t>((names.size() + 1) * 2), &event,
                                       &id) != OVSRM_OK)
        return false;
    // The guard in system time of the test's clock: generous in real time.
    const bool done = Eventually([&] { return event.Wait(0) == sync::WaitResult::kSignaled; });
    // The request is released by its id whether or not it completed.
    srm_.ResSetPrinterStatus(handle_, id, nullptr, nullptr);
    return done;
}

// `done` is checked before the deadline, so an immediately true condition succeeds even with a
// zero guard. Between checks it sleeps 2 ms of SystemClock time.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds guard) {
    const auto until = Steady::now() + guard;
    for (;;) {
        if (done()) return true;
        if (Steady::now() > until) return false;
        SystemClock().SleepMs(2);
    }
}

// The arithmetic assumes RealDuration reports nanoseconds. At the tests' 0.01 scale, 1000 system
// ms take 10,000,000 ns, giving 10·10⁹ / 10⁷ · 1000 = 1,000,000 system ms; with interval_ms
// 3,600,000 the result is 4,600,000. max() keeps the divisor at least 1.
std::uint64_t ShownAfterTheNextLookWithin(std::uint32_t interval_ms) {
    // System milliseconds in ten seconds of real time, at this clock's pace.
    const auto real_per_second = SystemClock().RealDuration(1000);
    const std::uint64_t hand_on = 10 * std::chrono::nanoseconds(std::chrono::seconds(1)).count() /
                                  std::max<std::int64_t>(1, real_per_second.count()) * 1000;
    return interval_ms + hand_on;
}

std::u16string Framed(const std::u16string& commands) {
    // The universal exit sequence is placed both before and after the commands.
    return u"\x1b%-12345X" + commands + u"\x1b%-12345X";
}

}  // namespace ov::srm::testing
