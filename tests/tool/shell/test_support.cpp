/*
 * Builds the fixtures the shell tests share: byte values and records for the in-memory spooler,
 * registry and fake status manager, a fake loader that serves that manager's entry points, window
 * and message-pump helpers, and Program, which spawns the real binary with its output going to
 * temporary files. A Program starts in its constructor and is reaped by Wait, which polls through
 * PumpUntil so this thread keeps answering window messages. If the test never waited for it, its
 * destructor kills it; the destructor always removes its files.
 */
#include "tests/tool/shell/test_support.h"
#include "tests/support/tied_spawn.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "tool/base/status_manager.h"
#include "tool/shell/instance.h"

// The child is spawned with the test's own environment, so variables such as OV_TEST_BIN reach it
// too.
extern char** environ;

namespace ov::shell::testing {

namespace fs = std::filesystem;

spool::PrinterInfo2 Queue(std::u16string name, std::u16string port, std::u16string driver,
                          std::uint32_t attributes) {
    spool::PrinterInfo2 q;
    q.printer_name = std::move(name);
    q.port_name = std::move(port);
    q.driver_name = std::move(driver);
    q.attributes = attributes;
    return q;
}

// Least significant byte first: Word(0x01020304) gives {4, 3, 2, 1}, and Word(0x8) gives {8, 0, 0,
// 0}.
std::vector<std::uint8_t> Word(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

void MarkAvailable(link::testing::FakeStatusManager& srm, const std::u16string& printer) {
    srm.SetValue(printer, u"SpoolerStatus", Word(0x8));
    srm.SetValue(printer, u"CurrentStatus", std::vector<std::uint8_t>(24, 0));
    srm.SetValue(printer, u"DualLM", Word(0x1));
}

// Names the fake does not provide are left out of the library, so binding a StatusManager through
// this loader then fails on the first of them.
std::shared_ptr<sys::FakeLibraryLoader> LoaderWith(const link::testing::FakeStatusManager& srm) {
    const vantrel::SymbolLookup lookup = srm.Lookup();
    std::map<std::string, sys::FarProc> entries;
    for (const char* name : vantrel::StatusManager::EntryNames()) {
        void* symbol = lookup(name);
        if (!symbol) continue;
        sys::FarProc fn = nullptr;
        std::memcpy(&fn, &symbol, sizeof fn);
        entries[name] = fn;
    }
    auto loader = std::make_shared<sys::FakeLibraryLoader>();
    loader->AddLibrary(u"OVSRM.DLL", std::move(entries));
    return loader;
}

// The map iterates in driver order, so equal input gives equal text; an empty map yields only the
// header and the parent key.
std::string PrintersKeyText(const std::map<std::u16string, std::u16string>& model_of_driver) {
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor\\Printers]\n\n";
    for (const auto& [driver, model] : model_of_driver) {
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor\\Printers\\" + text::ToUtf8(driver) +
                "]\n";
        text += "\"PrinterModel\"=\"" + text::ToUtf8(model) + "\"\n\n";
    }
    return text;
}

net::Address V4(std::uint8_t last) {
    return *net::ParseNumericAddress("192.0.2." + std::to_string(last));
}

std::vector<ui::HWND> VantrelWindows(std::uint32_t pid) {
    std::vector<ui::HWND> found;
    ui::EnumWindows(
        [&](ui::HWND h, ui::LPARAM) {
            if (ui::GetClassName(h).starts_with(kVantrelWindowClass) &&
                (pid == 0 || ui::GetWindowProcessId(h) == pid))
                found.push_back(h);
            return true;
        },
        0);
    return found;
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
    // Real time, whatever the clock's scale: the bound guards against a hang,
    // and a loaded machine or a sanitizer build must not run out of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        // Past the deadline the condition is checked once more, so one that turned true during the
        // last sleep still counts.
        if (std::chrono::steady_clock::now() > deadline) return done();
        ui::PumpPending();
        SystemClock().SleepMs(5);
    }
    return true;
}

// With OV_TEST_BIN=/x/build the path is /x/build/bin/ovtb27z; without it, a test binary at
// /x/build/tests/t gives the same path, two levels above the running executable.
fs::path Program::BinaryPath() {
    if (const char* bin = std::getenv("OV_TEST_BIN"); bin && *bin)
        return fs::path(bin) / "bin" / "ovtb27z";
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "ovtb27z";
}

Program::Program(std::vector<std::string> args, fs::path program) {
    if (program.empty()) program = BinaryPath();
    // The counter together with the process id gives each Program its own pair of files, such as
    // ovshell-4242-0.out and then ovshell-4242-1.out.
    static int counter = 0;
    const fs::path base = fs::temp_directory_path() / ("ovshell-" + std::to_string(::getpid()) +
                                                       "-" + std::to_string(counter++));
    out_ = base.string() + ".out";
    err_ = base.string() + ".err";
    ::ov::testproc::SpawnActions actions;
    // Descriptors 1 and 2 are reopened in the child only, truncating any file left by an earlier
    // run.
    actions.Open(1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    actions.Open(2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers point into argv_text, which must stay unchanged until the spawn returns; the
    // list ends with the null the spawn needs.
    std::vector<char*> argv;
    for (auto& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // On failure pid_ is -1, so started() is false and Wait returns false at once.
    if (::ov::testproc::SpawnTied(&pid_, argv_text[0].c_str(), &actions, argv.data(), environ) != 0)
        pid_ = -1;
}

Program::~Program() {
    // Only a child that was never reaped is killed; the wait then reaps it so no zombie remains,
    // retrying when a signal interrupts it.
    if (pid_ > 0 && exit_code_ < 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::error_code ec;
    fs::remove(out_, ec);
    fs::remove(err_, ec);
}

bool Program::Wait(int ms) {
    if (pid_ <= 0) return false;
    // The exit code is kept once reaped, because a second waitpid on the same id would fail.
    if (exit_code_ >= 0) return true;
    return PumpUntil(
        [this] {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r != pid_) return false;
            // A child ended by a signal gets 128 plus its number, as shells report it: SIGKILL (9)
            // gives 137.
            exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        },
        ms);
}

void Program::Signal(int sig) {
    // Nothing is sent once the child has been reaped, since its id may then belong to another
    // process.
    if (pid_ > 0 && exit_code_ < 0) ::kill(pid_, sig);
}

namespace {

// A file that cannot be opened gives an empty string; reading while the child runs gives what it
// has written so far.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

std::string Program::Stdout() const {
    return ReadFile(out_);
}

std::string Program::Stderr() const {
    return ReadFile(err_);
}

}  // namespace ov::shell::testing
