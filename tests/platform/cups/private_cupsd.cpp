// Starting and stopping the test's own CUPS server (private_cupsd.h).

#include "tests/platform/cups/private_cupsd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace ov::testing {

namespace {

// Fixed system paths. Installed checks both, and Start links the daemon and notifier folders of
// kCupsLibDir into the server's own bin.
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kCupsLibDir = "/usr/lib/cups";

// A port on 127.0.0.1 that nobody listens on now.
int FreePort() {
    // Port 0 makes the kernel pick a free port, which getsockname reads back. The socket is then
    // closed, and 0 is returned on any failure.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// True once a TCP connect to the loopback port succeeds. Start uses it to tell when cupsd takes
// connections.
bool Answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return ok;
}

// True only when the stream is still good after the flush. An existing file is truncated.
bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// The test programs live in build/tests; the stand-in backend is built there.
std::filesystem::path TestProgramDir() {
    // /proc/self/exe links to the running test program. On failure the path is empty.
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

}  // namespace

bool PrivateCupsd::Installed() {
    return ::access(kCupsd, X_OK) == 0 &&
           ::access((std::string(kCupsLibDir) + "/daemon/cups-exec").c_str(), X_OK) == 0;
}

std::unique_ptr<PrivateCupsd> PrivateCupsd::Start(std::string* why) {
    // Uses new rather than std::make_unique, which cannot reach the private constructor.
    std::unique_ptr<PrivateCupsd> server(new PrivateCupsd());
    std::string folder = (std::filesystem::temp_directory_path() / "ovcupsd-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so folder then holds the real name.
    if (!::mkdtemp(folder.data())) {
        *why = "cannot make a folder for the server";
        return nullptr;
    }
    // Set before any later step, so each early return destroys server and its destructor removes
    // the folder.
    server->folder_ = folder;
    const std::filesystem::path f(folder);
    std::error_code ec;
    for (const char* d : {"root", "root/ppd", "spool", "spool/tmp", "cache", "state", "log", "bin",
                          "bin/backend", "bin/filter"})
        std::filesystem::create_directories(f / d, ec);
    // The server runs as this user when that is not root, and as root when it
    // is; either way it takes its programs from folders no one else may change.
    ::chmod(folder.c_str(), 0755);
    ::chmod((f / "spool").c_str(), 0710);
    ::chmod((f / "spool/tmp").c_str(), 01770);
    // Only daemon and notifier come from the system. backend and filter are real folders here, so
    // the copied socket backend is the only backend cupsd finds.
    for (const char* d : {"daemon", "notifier"})
        std::filesystem::create_directory_symlink(std::filesystem::path(kCupsLibDir) / d,
                                                  f / "bin" / d, ec);
    const auto backend = f / "bin/backend/socket";
    std::filesystem::copy_file(TestProgramDir() / "ovtest-cups-socket", backend, ec);
    if (ec) {
        *why = "cannot copy the socket backend: " + ec.message();
        return nullptr;
    }
    // Mode 0700: run as the server's own user, not the "lp" user.
    ::chmod(backend.c_str(), 0700);

    // Chosen before the configuration is written, because cupsd.conf names it.
    server->port_ = FreePort();
    std::ostringstream files;
    files << "ServerRoot " << (f / "root").string() << "\n"
          << "RequestRoot " << (f / "spool").string() << "\n"
          << "TempDir " << (f / "spool/tmp").string() << "\n"
          << "CacheDir " << (f / "cache").string() << "\n"
          << "StateDir " << (f / "state").string() << "\n"
          << "ServerBin " << (f / "bin").string() << "\n"
          << "ErrorLog " << (f / "log/error_log").string() << "\n"
          << "AccessLog " << (f / "log/access_log").string() << "\n"
          << "PageLog " << (f / "log/page_log").string() << "\n";
    std::ostringstream conf;
    // cupsd listens on the loopback port alone, with no browsing, no web interface and no
    // authentication, and every location and operation is open to anyone.
    conf << "Listen 127.0.0.1:" << server->port_ << "\n"
         << "LogLevel info\n"
         << "Browsing No\n"
         << "WebInterface No\n"
         << "DefaultAuthType None\n"
         << "MaxJobs 0\n"
         << "PreserveJobHistory No\n"
         << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
         << "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n";
    if (!WriteText(f / "root/cups-files.conf", files.str()) ||
        !WriteText(f / "root/cupsd.conf", conf.str())) {
        *why = "cannot write the server's configuration";
        return nullptr;
    }

    const std::string conf_path = (f / "root/cupsd.conf").string();
    const std::string files_path = (f / "root/cups-files.conf").string();
    // Taken before the fork so the child can tell whether its parent has already gone.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        *why = "cannot start cupsd";
        return nullptr;
    }
    // The child leads a process group of its own, so Stop can signal cupsd and its children
    // together. PR_SET_PDEATHSIG kills it when the parent dies, and the getppid check covers a
    // parent that died before prctl took effect. -f keeps cupsd in the foreground, so pid stays
    // the server's.
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::execl(kCupsd, kCupsd, "-f", "-c", conf_path.c_str(), "-s", files_path.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    server->pid_ = pid;
    // Up when it takes connections: a few tens of milliseconds, ten seconds at
    // the very most on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 10 ms until a connect succeeds, cupsd exits, or 10 s pass.
    while (!Answers(server->port_)) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // waitpid has reaped the child, so pid_ is cleared and Stop signals nothing.
            server->pid_ = -1;
            *why = "cupsd ended at start:\n" + server->Log();
            return nullptr;
        }
        // cupsd may still be running here. Returning destroys server, whose destructor calls Stop
        // and ends it.
        if (std::chrono::steady_clock::now() > deadline) {
            *why = "cupsd did not come up:\n" + server->Log();
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return server;
}

// Sends SIGTERM to the whole group, polls every 5 ms for up to 5 s, then sends SIGKILL and waits
// without a limit. pid_ is cleared, so a second call does nothing.
void PrivateCupsd::Stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}

// Stops the server before removing the folder, because cupsd writes its spool and logs into it.
PrivateCupsd::~PrivateCupsd() {
    Stop();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

std::string PrivateCupsd::Server() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string PrivateCupsd::Log() const {
    std::ifstream in(folder_ / "log/error_log");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace ov::testing
