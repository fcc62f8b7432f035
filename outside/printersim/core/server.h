#pragma once
// The simulator process: every configured printer with its TCP port on
// 127.0.0.1 (and optionally an AF_UNIX socket), and one control socket. One
// thread serves all of them with a poll loop: sockets never block, every
// connection has bounded buffers, and a client that does not read only stops
// its own connection. Timed behaviour (restarts, printing, scenario steps,
// slow answers) follows ov::SystemClock().

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "outside/printersim/core/config.h"
#include "outside/printersim/core/control.h"
#include "outside/printersim/core/printer.h"
#include "outside/printersim/core/session.h"

namespace ov::printersim {

inline constexpr const char* kControlSocketName = "printersim.ctl";
inline constexpr const char* kPortsFileName = "printersim.ports";

class Simulator {
  public:
    explicit Simulator(SimConfig config);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Loads the printers' state, binds every socket and starts the scenario
    // files. False, with the reason in `error`, when something cannot be set up.
    bool Start(std::string& error);
    // Serves until Stop() or a "shutdown" control command.
    void Run();
    // Safe from a signal handler and from other threads.
    void Stop();

    struct Endpoint {
        std::string printer;
        std::string kind;     // "tcp" or "unix"
        std::string address;  // "127.0.0.1:PORT" or the socket path
    };
    const std::vector<Endpoint>& endpoints() const { return endpoints_; }
    std::filesystem::path control_socket() const;

  private:
    struct Listener;
    struct Connection;

    void Iterate();
    void AcceptOn(Listener& l);
    void ReadFrom(Connection& c);
    void WriteTo(Connection& c, std::uint64_t now);
    void Pump(Connection& c, std::uint64_t now);
    void Emit(Connection& c, std::string produced);
    void HandleControlLine(Connection& c, const std::string& line);
    std::optional<std::uint64_t> NextDue(std::uint64_t now) const;
    void CloseConnection(Connection& c, bool store_open_job);

    SimConfig config_;
    std::vector<std::unique_ptr<Printer>> printers_;
    std::vector<std::unique_ptr<ScenarioRunner>> scenarios_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<Endpoint> endpoints_;
    std::vector<std::string> unix_paths_;  // removed again at exit
    int wake_pipe_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::uint32_t garbage_state_ = 0x2545F491u;
};

}  // namespace ov::printersim
