#pragma once
// A complete status environment for tests and benchmarks: a fresh state root
// (OVROOT), a simulated printer process serving the printers asked for, the
// spooler queues and registry keys that make the service watch them, the
// status service itself, and the status manager library loaded by name.
//
// Waits here are safety nets for tests that go wrong: they run on real time
// and are far longer than any healthy step takes.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/ovsrm_api.h"

namespace ov::srm::testing {

// Real time a healthy step never needs.
inline constexpr std::chrono::seconds kGuard{30};

// The program `name` of the build (printersim, vigilor-service, ovsrmctl, ...).
std::filesystem::path BuildProgram(const std::string& name);
std::filesystem::path SourceRoot();

// A fresh folder set as OVROOT for the object's life.
class TempRoot {
  public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::string old_;
    bool had_old_ = false;
};

// A started program with its standard output read through a pipe.
class Child {
  public:
    Child() = default;
    // Starts `program` with `args`; the environment is this process's.
    Child(const std::filesystem::path& program, const std::vector<std::string>& args);
    ~Child();
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads standard output until it holds `marker` or it ends; all read so far.
    std::string ReadUntil(const std::string& marker);
    // Everything until the program closes its output.
    std::string ReadAll();
    void Signal(int sig) const;
    // Waits for the end; the exit code (128 + signal for a signal), -1 if it
    // did not end within the guard (it is then killed).
    int Wait();
    // SIGTERM, then wait.
    int Stop();

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffered_;
};

struct SimPrinter {
    SimPrinter(std::string n, std::vector<std::string> s = {}, bool unix = false)
        : name(std::move(n)), settings(std::move(s)), unix_socket(unix) {}
    std::string name;
    std::vector<std::string> settings;  // extra "key = value" lines of its section
    bool unix_socket = false;           // also a local socket (a USB-style port)
};

// printersim serving `printers`.
class Simulator {
  public:
    explicit Simulator(const std::vector<SimPrinter>& printers);
    ~Simulator();
    bool ok() const { return ok_; }
    int TcpPort(const std::string& printer) const;
    std::string UnixPath(const std::string& printer) const;
    // printersim ctl; true when the simulator accepted the command.
    bool Ctl(const std::string& printer, const std::vector<std::string>& words,
             std::string* text = nullptr) const;
    void Stop();
    pid_t pid() const { return child_.pid(); }

  private:
    Child child_;
    bool ok_ = false;
    std::map<std::string, std::string> endpoints_;
};

// Queues (named after the simulator's printers) on TCP/IP ports, or on local
// sockets for printers that have one, and the registry key of their driver.
bool ConfigureQueues(const Simulator& sim, const std::vector<SimPrinter>& printers);

// Times in system milliseconds; tests run a scaled clock, so the time-outs are
// long enough in system time for slow (sanitizer) builds in real time.
struct ServiceArgs {
    std::uint32_t interval_ms = 3'600'000;  // no periodic look unless a test wants one
    std::uint32_t poll_timeout_ms = 30000;
    std::uint32_t exchange_idle_ms = 600'000;
    std::uint32_t connect_timeout_ms = 30000;
    std::vector<std::string> Args() const;
};

class ServiceProcess {
  public:
    ServiceProcess() = default;
    explicit ServiceProcess(const ServiceArgs& args);
    bool ok() const { return ok_; }
    pid_t pid() const { return child_.pid(); }
    void Signal(int sig) const { child_.Signal(sig); }
    int Stop() { return child_.Stop(); }
    int Wait() { return child_.Wait(); }
    const std::string& output() const { return output_; }

  private:
    Child child_;
    bool ok_ = false;
    std::string output_;
};

// Every entry of the library, bound by name as the deliverables bind them.
struct Srm {
    PFN_OpenManagerExW OpenManagerExW = nullptr;
    PFN_OpenManagerExA OpenManagerExA = nullptr;
    PFN_CloseManager CloseManager = nullptr;
    PFN_GetPrinterStatusW GetPrinterStatusW = nullptr;
    PFN_GetPrinterStatusA GetPrinterStatusA = nullptr;
    PFN_GetPrinterStatusDirectA GetPrinterStatusDirectA = nullptr;
    PFN_SetPrinterStatusDirectW SetPrinterStatusDirectW = nullptr;
    PFN_SetPrinterStatusDirectA SetPrinterStatusDirectA = nullptr;
    PFN_SetReqPrinterStatusEventW SetReqPrinterStatusEventW = nullptr;
    PFN_SetReqPrinterStatusEventA SetReqPrinterStatusEventA = nullptr;
    PFN_SetReqPrinterStatusMsgW SetReqPrinterStatusMsgW = nullptr;
    PFN_SetReqPrinterStatusMsgA SetReqPrinterStatusMsgA = nullptr;
    PFN_ResSetPrinterStatus ResSetPrinterStatus = nullptr;
    PFN_SetNotificationMsgExW SetNotificationMsgExW = nullptr;
    PFN_SetNotificationMsgExA SetNotificationMsgExA = nullptr;
    PFN_SetNotificationMsgW SetNotificationMsgW = nullptr;
    PFN_SetNotificationMsgA SetNotificationMsgA = nullptr;
    PFN_KillNotificationMsg KillNotificationMsg = nullptr;
    PFN_UpdatePrinterStatusW UpdatePrinterStatusW = nullptr;
    PFN_UpdatePrinterStatusA UpdatePrinterStatusA = nullptr;
    PFN_RegSetValueHKLM RegSetValueHKLM = nullptr;

    // Loads libovsrm.so by its module name; false when an entry is missing.
    bool Bind(std::string* why);
};

// The library's request time-out the environment sets (system milliseconds),
// unless OV_SRM_TIMEOUT_MS is set already.
inline constexpr const char* kTestRequestTimeoutMs = "600000";

// The whole environment. Queue names are the printers' names.
class Env {
  public:
    explicit Env(std::vector<SimPrinter> printers, ServiceArgs args = {});
    ~Env();
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }
    Simulator& sim() { return *sim_; }
    ServiceProcess& service() { return *service_; }
    const Srm& srm() const { return srm_; }
    const std::filesystem::path& root() const { return root_.path(); }
    // Starts the service again (after a test stopped it).
    bool RestartService(ServiceArgs args);
    void StopService() { service_.reset(); }

  private:
    TempRoot root_;
    std::vector<SimPrinter> printers_;
    std::unique_ptr<Simulator> sim_;
    std::unique_ptr<ServiceProcess> service_;
    Srm srm_;
    bool ok_ = false;
    std::string why_;
};

// A manager handle opened on one queue, closed with the object.
class Handle {
  public:
    Handle(const Srm& srm, const std::u16string& queue);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int result() const { return result_; }
    OVSRM_HANDLE get() const { return handle_; }

    // The whole value through the size protocol; the result of the last call.
    int Read(const std::u16string& name, std::vector<std::uint8_t>* out) const;
    // Relay helpers, as the Vantrel makes its calls.
    int Start() const;
    int End() const;
    int Send(const std::u16string& commands) const;  // framed with the universal exit
    int Ask() const;                                 // "GetResponse"
    // "VLValue" as text; the result of the read.
    int Reply(std::string* text) const;
    // Sends, then asks and reads until the reply ends with a form feed.
    std::string Exchange(const std::u16string& commands) const;
    // A refresh of `names` through an event; true when it completed.
    bool RefreshAndWait(const std::u16string& names = u"CurrentStatus") const;

  private:
    const Srm& srm_;
    OVSRM_HANDLE handle_ = nullptr;
    int result_ = OVSRM_FAILED;
};

// Waits (real time, up to the guard) until `done` holds, looking every few
// milliseconds of system time.
bool Eventually(const std::function<bool()>& done,
                std::chrono::milliseconds guard = std::chrono::milliseconds(kGuard));

// The framed form of PJL command text.
std::u16string Framed(const std::u16string& commands);

// System time within which a change at a printer shows in a client that
// follows the service's notices, when the service looks every `interval_ms`:
// the next look is at most one interval away, and what follows it (the
// service's notice, the library, the client's window) is given ten seconds of
// real time, which a loaded machine needs at the most. How fast a change
// travels is for the benchmarks; this bound tells a client that shows what
// the next look found from one that waits for something else.
std::uint64_t ShownAfterTheNextLookWithin(std::uint32_t interval_ms);

}  // namespace ov::srm::testing
