/*
 * Starts programs with posix_spawn from a UTF-16 argument vector converted to UTF-8, and tracks
 * each started process through one shared State that every Process copy points to. After a spawn,
 * a detached thread waits for the child and records its exit code under the state's mutex. If no
 * thread can be created, the state is marked polled and Wait, HasExited, ExitCode and Terminate
 * reap with WNOHANG themselves. Fake processes use the same State but end only through FinishFake
 * or Terminate. RecordingProcessLauncher hands out such fakes, and the process-wide launcher sits
 * in a replaceable DefaultInstance.
 */
#include "platform/sys/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/sys/default_instance.h"
#include "platform/text/text.h"

// Passed to posix_spawn so the child receives this process's current environment.
extern char** environ;

namespace ov::sys {

// Shared by all copies of a Process and by the reaper thread; exited and exit_code change only
// under mutex, and cv is notified each time exited becomes true.
struct Process::State {
    int pid = 0;
    bool fake = false;
    std::mutex mutex;
    std::condition_variable cv;
    bool exited = false;
    int exit_code = 0;
    // Set when no reaper thread watches the process: the waits then poll.
    bool polled = false;
};

namespace {

// A normal exit gives its status; a signal gives 128 plus its number, so SIGKILL (9) gives 137;
// any other status gives -1.
int DecodeWaitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Reaps the child once it has ended. The zombie is kept (WNOWAIT) until the
// state says "exited" under its lock, so Terminate, which signals only while
// the state says "running", never signals a process id that was reused.
void ReapWhenEnded(const std::shared_ptr<Process::State>& s) {
    siginfo_t info{};
    int rc;
    do {
        // WNOWAIT leaves the zombie in place, so the process id stays taken until waitpid below;
        // EINTR retries.
        rc = ::waitid(P_PID, static_cast<id_t>(s->pid), &info, WEXITED | WNOWAIT);
    } while (rc == -1 && errno == EINTR);
    std::lock_guard lock(s->mutex);
    int status = 0;
    pid_t r = -1;
    // If waitid failed for a reason other than EINTR, no reap is tried and the exit code becomes
    // -1.
    if (rc == 0) {
        do {
            r = ::waitpid(s->pid, &status, 0);
        } while (r == -1 && errno == EINTR);
    }
    s->exit_code = (r == s->pid) ? DecodeWaitStatus(status) : -1;
    s->exited = true;
    s->cv.notify_all();
}

// For processes without a reaper thread: reaps without waiting. Lock held.
void PollLocked(Process::State& s) {
    // Only polled, real, still-running processes are reaped here; fakes and processes watched by a
    // reaper thread are left alone.
    if (s.exited || s.fake || !s.polled) return;
    int status = 0;
    pid_t r = ::waitpid(s.pid, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, so the state is marked ended with exit
    // code -1 rather than polled forever.
    if (r == s.pid || (r == -1 && errno == ECHILD)) {
        s.exit_code = r == s.pid ? DecodeWaitStatus(status) : -1;
        s.exited = true;
        s.cv.notify_all();
    }
}

bool IsExecutableFile(const std::filesystem::path& p) {
    struct stat st {};
    // stat follows symbolic links, so a link to an executable regular file counts; access checks
    // X_OK.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

int Process::Id() const {
    return state_ ? state_->pid : 0;
}

bool Process::Wait(std::uint32_t ms) const {
    // A Process that refers to nothing counts as already ended.
    if (!state_) return true;
    std::unique_lock lock(state_->mutex);
    // With a reaper thread, one condition wait covers the whole timeout.
    if (!state_->polled)
        return SystemClock().WaitFor(state_->cv, lock, ms, [&] { return state_->exited; });
    // No reaper thread: look again every few milliseconds.
    const auto start = SystemClock().NowMs();
    for (;;) {
        PollLocked(*state_);
        if (state_->exited) return true;
        // kInfinite never times out; otherwise the elapsed system time since start is compared
        // with ms.
        if (ms != kInfinite && SystemClock().NowMs() - start >= ms) return false;
        // Sleeps up to 10 ms with the lock released, then polls again.
        SystemClock().WaitFor(state_->cv, lock, 10, [&] { return state_->exited; });
    }
}

bool Process::HasExited() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    PollLocked(*state_);
    return state_->exited;
}

std::optional<int> Process::ExitCode() const {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    PollLocked(*state_);
    if (!state_->exited) return std::nullopt;
    return state_->exit_code;
}

Status Process::Terminate(int signal) const {
    // A Process that refers to nothing has no handle to signal.
    if (!state_) return Fail(kErrorInvalidHandle);
    std::lock_guard lock(state_->mutex);
    // Polling first keeps a polled process that already ended from being signalled.
    PollLocked(*state_);
    if (state_->exited) return Status::Ok();
    // A fake ends at once with 128 plus the signal, so the default 15 gives 143.
    if (state_->fake) {
        state_->exited = true;
        state_->exit_code = 128 + signal;
        state_->cv.notify_all();
        return Status::Ok();
    }
    // The lock is held across kill, and the reaper takes the same lock before waitpid, so the id
    // still names this child.
    if (::kill(state_->pid, signal) != 0) return Fail(ErrorFromErrno(errno));
    return Status::Ok();
}

Process Process::MakeFake(int id) {
    auto s = std::make_shared<State>();
    s->pid = id;
    s->fake = true;
    return Process(std::move(s));
}

void Process::FinishFake(int exit_code) const {
    if (!state_ || !state_->fake) return;
    std::lock_guard lock(state_->mutex);
    // Only the first finish or terminate sets the exit code.
    if (state_->exited) return;
    state_->exited = true;
    state_->exit_code = exit_code;
    state_->cv.notify_all();
}

// ---------------------------------------------------------------------------
// SpawnProcessLauncher

Result<Process> SpawnProcessLauncher::CreateProcessW(const std::vector<std::u16string>& argv,
                                                     const std::filesystem::path& working_dir) {
    if (argv.empty() || argv[0].empty()) return Fail(kErrorInvalidParameter);
    std::vector<std::string> args;
    args.reserve(argv.size());
    for (const auto& a : argv) {
        // A NUL inside an argument would cut the C string the program receives.
        if (a.find(u'\0') != std::u16string::npos) return Fail(kErrorInvalidParameter);
        args.push_back(text::ToUtf8(a));
    }
    if (!working_dir.empty()) {
        std::error_code ec;
        // Checked here so a missing folder fails with ERROR_DIRECTORY before anything is spawned.
        if (!std::filesystem::is_directory(working_dir, ec)) return Fail(kErrorDirectory);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return Fail(kErrorNotEnoughMemory);
    // If the attributes cannot be set up, the file actions already set up are destroyed before
    // returning.
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return Fail(kErrorNotEnoughMemory);
    }
    int rc = 0;
    if (!working_dir.empty())
        rc = posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    // Closes every descriptor from 3 up in the child, keeping standard input, output and error.
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The child starts with no blocked signals and with the usual handling of
    // the signals this process may ignore (ignored signals survive exec).
    sigset_t mask, defaults;
    sigemptyset(&mask);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, sig);
    // An empty mask with POSIX_SPAWN_SETSIGMASK leaves no signal blocked in the child.
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &mask);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
    if (rc == 0)
        rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    if (rc == 0) {
        // The pointers point into args, which outlives the spawn call; posix_spawn needs the
        // trailing null.
        std::vector<char*> ptrs;
        for (auto& a : args)
            ptrs.push_back(a.data());
        ptrs.push_back(nullptr);
        // A program name with '/' is used as a path; otherwise posix_spawnp searches PATH.
        const bool is_path = args[0].find('/') != std::string::npos;
        rc = is_path ? ::posix_spawn(&pid, args[0].c_str(), &actions, &attr, ptrs.data(), environ)
                     : ::posix_spawnp(&pid, args[0].c_str(), &actions, &attr, ptrs.data(), environ);
    }
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // ENOENT becomes ERROR_FILE_NOT_FOUND; other codes go through ErrorFromErrno, so EACCES
    // becomes ERROR_ACCESS_DENIED.
    if (rc != 0) return Fail(rc == ENOENT ? kErrorFileNotFound : ErrorFromErrno(rc));

    auto state = std::make_shared<Process::State>();
    state->pid = pid;
    try {
        // The thread holds its own reference, so the state stays alive until the reap even if
        // every Process copy is gone.
        std::thread([state] { ReapWhenEnded(state); }).detach();
    } catch (...) {
        // No thread to spare: the waits reap the process themselves.
        std::lock_guard lock(state->mutex);
        // std::thread throws when no thread can be created; polled makes the waits reap instead.
        state->polled = true;
    }
    return Process(std::move(state));
}

// ---------------------------------------------------------------------------
// RecordingProcessLauncher

void RecordingProcessLauncher::SetFailure(std::uint32_t error) {
    std::lock_guard lock(mutex_);
    failure_ = error;
}

Result<Process> RecordingProcessLauncher::CreateProcessW(const std::vector<std::u16string>& argv,
                                                         const std::filesystem::path& working_dir) {
    std::lock_guard lock(mutex_);
    // The call is recorded before the failure and argument checks, so rejected calls also appear
    // in Calls.
    calls_.push_back(Call{argv, working_dir});
    if (failure_) return Fail(failure_);
    if (argv.empty() || argv[0].empty()) return Fail(kErrorInvalidParameter);
    // Fake ids start at 100000 and rise by one per process handed out; failed calls use no id.
    auto p = Process::MakeFake(100000 + static_cast<int>(processes_.size()));
    processes_.push_back(p);
    return p;
}

std::vector<RecordingProcessLauncher::Call> RecordingProcessLauncher::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<Process> RecordingProcessLauncher::Processes() const {
    std::lock_guard lock(mutex_);
    return processes_;
}

// ---------------------------------------------------------------------------

std::filesystem::path FindProgram(const std::string& program) {
    if (program.empty()) return {};
    // A name with '/' skips the PATH search.
    if (program.find('/') != std::string::npos)
        return IsExecutableFile(program) ? std::filesystem::path(program) : std::filesystem::path();
    const char* env = std::getenv("PATH");
    // An unset or empty PATH falls back to the fixed list.
    const std::string path = (env && *env) ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // Using <= lets a trailing ':' produce one last empty entry; an empty entry means the current
    // folder, so "/bin:" tries /bin and then ".".
    while (start <= path.size()) {
        auto end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::filesystem::path dir = path.substr(start, end - start);
        if (dir.empty()) dir = ".";
        auto candidate = dir / program;
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

namespace {

DefaultInstance<ProcessLauncher>& Holder() {
    // Allocated once and never deleted, so it stays usable during static destruction; the factory
    // supplies a SpawnProcessLauncher.
    static auto* holder = new DefaultInstance<ProcessLauncher>(
        [] { return std::shared_ptr<ProcessLauncher>(std::make_shared<SpawnProcessLauncher>()); });
    return *holder;
}

}  // namespace

ProcessLauncher& DefaultProcessLauncher() {
    return Holder().Get();
}

void SetDefaultProcessLauncher(std::shared_ptr<ProcessLauncher> launcher) {
    Holder().Set(std::move(launcher));
}

}  // namespace ov::sys
