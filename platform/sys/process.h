#pragma once
// Starting programs, in place of CreateProcessW. A program is started from an
// argument vector with posix_spawn, never through a shell, so no argument is
// ever split, expanded or interpreted: what the caller puts in an element is
// exactly what the program receives.
//
// The started program inherits the environment and the standard input, output
// and error, but no other open file: a lock or socket of this process must not
// stay alive in a long-lived browser or player after this process ends.
// A started process is always reaped, whether or not anyone waits for it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/result.h"

namespace ov::sys {

// A started process (the process handle of PROCESS_INFORMATION). Copies refer
// to the same process. A default-constructed Process refers to none.
class Process {
  public:
    struct State;

    Process() = default;
    explicit Process(std::shared_ptr<State> state) : state_(std::move(state)) {}

    explicit operator bool() const { return state_ != nullptr; }
    // Process id (0 for none).
    int Id() const;
    // Waits up to `ms` of system time (kInfinite allowed) for the process to
    // end; true when it has ended.
    bool Wait(std::uint32_t ms) const;
    bool HasExited() const;
    // The exit code once ended: the exit status, or 128 + the signal number
    // when a signal ended it; nothing while it runs.
    std::optional<int> ExitCode() const;
    // Asks the process to end (SIGTERM, or `signal`). Nothing happens once it
    // has ended; a process id is never signalled after it was reaped.
    Status Terminate(int signal = 15) const;

    // A process that exists only in memory, for fakes: it runs until
    // FinishFake is called or it is terminated, and no signal is ever sent.
    static Process MakeFake(int id);
    void FinishFake(int exit_code) const;

  private:
    std::shared_ptr<State> state_;
};

class ProcessLauncher {
  public:
    virtual ~ProcessLauncher() = default;
    // Starts argv[0] with the arguments argv (argv[0] included, as the program
    // sees it). argv[0] with a '/' is a path; otherwise it is looked for in
    // PATH. `working_dir` empty keeps this process's current folder.
    // Errors: ERROR_INVALID_PARAMETER (empty argv, empty program, a NUL in an
    // argument), ERROR_DIRECTORY (working folder missing), ERROR_FILE_NOT_FOUND
    // (no such program), ERROR_ACCESS_DENIED (not executable).
    virtual Result<Process> CreateProcessW(const std::vector<std::u16string>& argv,
                                           const std::filesystem::path& working_dir = {}) = 0;
};

// The real launcher (posix_spawn).
class SpawnProcessLauncher final : public ProcessLauncher {
  public:
    Result<Process> CreateProcessW(const std::vector<std::u16string>& argv,
                                   const std::filesystem::path& working_dir = {}) override;
};

// A launcher that records what it was asked to start and starts nothing.
class RecordingProcessLauncher final : public ProcessLauncher {
  public:
    struct Call {
        std::vector<std::u16string> argv;
        std::filesystem::path working_dir;
    };

    // Later calls fail with `error` (0: succeed again, the default).
    void SetFailure(std::uint32_t error);
    Result<Process> CreateProcessW(const std::vector<std::u16string>& argv,
                                   const std::filesystem::path& working_dir = {}) override;
    std::vector<Call> Calls() const;
    // The fake processes handed out, in order.
    std::vector<Process> Processes() const;

  private:
    mutable std::mutex mutex_;
    std::uint32_t failure_ = 0;
    std::vector<Call> calls_;
    std::vector<Process> processes_;
};

// Looks `program` up in PATH as the shell would (an executable regular file);
// empty when not found. A name with '/' is returned as given if executable.
std::filesystem::path FindProgram(const std::string& program);

// The process-wide launcher: SpawnProcessLauncher unless replaced.
ProcessLauncher& DefaultProcessLauncher();
// Replaces it (tests); nullptr goes back to the real one.
void SetDefaultProcessLauncher(std::shared_ptr<ProcessLauncher> launcher);

}  // namespace ov::sys
