// The simulator program as other parts of the system meet it: started with a
// configuration, spoken to on 127.0.0.1 and through its control socket.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#include "common/status_record.h"
#include "outside/printersim/core/conditions.h"
#include "outside/printersim/core/ctl_client.h"
#include "outside/printersim/core/files.h"
#include "outside/printersim/core/password.h"
#include "outside/printersim/core/text_util.h"
#include "platform/clock/clock.h"
#include "test_util.h"
#include "tests/support/tied_spawn.h"

// The parent's environment is copied from here into the child's, with OVROOT replaced.
extern char** environ;

namespace ov::printersim {
namespace {

using namespace std::string_literals;
using test::Framed;

// A safety net for tests that fail: no healthy step takes this long.
std::chrono::steady_clock::time_point Guard() {
    // Every wait in these tests is measured against this real-time deadline, so a hung simulator
    // fails the test instead of blocking it.
    return std::chrono::steady_clock::now() + std::chrono::seconds(20);
}

// Polls until fd is ready or the deadline passes. The time left is recomputed on each pass, so
// retries after EINTR never extend the deadline. It returns false on timeout or on any other poll
// error.
bool WaitFd(int fd, short events, std::chrono::steady_clock::time_point until) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

// A running printersim with its own state root and control folder.
class SimProcess {
  public:
    // Writes the configuration into root and runs the program with stdout on a pipe and OVROOT set
    // to root. It then reads stdout until "ready". Each stdout line of the form "printer NAME KIND
    // ADDRESS" is stored under the key "NAME/KIND". For example, "printer P1 tcp HOST:9100"
    // becomes endpoints_["P1/tcp"], and Port("P1") gives 9100.
    SimProcess(const std::filesystem::path& root, const std::string& config) : root_(root) {
        const auto file = root / "printersim.conf";
        EXPECT_TRUE(WriteFileAtomic(file, config));
        int out[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        ::ov::testproc::SpawnActions actions;
        actions.Dup2(out[1], 1);
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e)
            if (!std::string_view(*e).starts_with("OVROOT=")) env_text.emplace_back(*e);
        env_text.push_back("OVROOT=" + root.string());
        std::vector<char*> envp;
        for (auto& e : env_text)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string program = PRINTERSIM_PATH;
        const std::string control = (root / "ctl").string();
        std::vector<std::string> args = {program, "--config", file.string(), "--control", control};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(
            ::ov::testproc::SpawnTied(&pid_, program.c_str(), &actions, argv.data(), envp.data()),
            0);
        ::close(out[1]);

        // The program names its endpoints, then says "ready".
        std::string text;
        const auto until = Guard();
        while (text.find("ready\n") == std::string::npos && WaitFd(out[0], POLLIN, until)) {
            char buf[1024];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        EXPECT_NE(text.find("ready\n"), std::string::npos) << text;
        for (auto line : SplitLines(text)) {
            const auto w = SplitWords(line);
            if (w.size() == 4 && w[0] == "printer")
                endpoints_[std::string(w[1]) + "/" + std::string(w[2])] = std::string(w[3]);
        }
    }

    ~SimProcess() { Stop(); }

    // Sends SIGTERM and then polls every millisecond until the child is reaped. It falls back to
    // SIGKILL at the guard deadline. The raw wait status is returned for WEXITSTATUS, and after
    // the first call pid_ is -1, so a second call returns -1.
    int Stop() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto until = Guard();
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            SystemClock().SleepMs(1);
        }
        pid_ = -1;
        return status;
    }

    // Signal 0 only checks that the process still exists.
    bool Alive() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }

    int Port(const std::string& printer) const {
        const auto it = endpoints_.find(printer + "/tcp");
        if (it == endpoints_.end()) return 0;
        // The port is the number after the last colon of the printed address. A printer with no
        // TCP endpoint gives 0.
        return std::atoi(it->second.substr(it->second.rfind(':') + 1).c_str());
    }
    std::string UnixPath(const std::string& printer) const {
        const auto it = endpoints_.find(printer + "/unix");
        return it == endpoints_.end() ? std::string() : it->second;
    }

    CtlReply Ctl(const std::string& printer, std::vector<std::string> words) const {
        // Ten seconds of real time on the test's scaled clock.
        return SendControl(root_ / "ctl", printer, words, 10'000'000);
    }

  private:
    // Splits on '\n'. A final line without a newline is kept, and a trailing newline adds no empty
    // line.
    static std::vector<std::string_view> SplitLines(std::string_view text) {
        std::vector<std::string_view> out;
        std::size_t pos = 0;
        while (pos < text.size()) {
            auto end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            out.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        return out;
    }

    std::filesystem::path root_;
    pid_t pid_ = -1;
    std::map<std::string, std::string> endpoints_;
};

// A PJL client connection.
class Client {
  public:
    // Connects to the loopback address. connected_ records whether connect succeeded, and the
    // socket is kept either way so the destructor closes it.
    explicit Client(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    explicit Client(const std::string& unix_path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // strncpy leaves room for the terminating zero, so a path that is too long is cut short
        // instead of overrunning sun_path.
        std::strncpy(a.sun_path, unix_path.c_str(), sizeof a.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return connected_; }
    int fd() const { return fd_; }

    // Keeps sending until every byte has gone, which covers partial sends. MSG_NOSIGNAL stops a
    // closed peer from raising SIGPIPE, and any error ends the loop silently.
    void Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Reads until `blocks` form feeds have arrived, the peer closes, or the
    // guard expires. `closed` tells whether the peer closed.
    std::string Read(std::size_t blocks, bool* closed = nullptr, std::size_t* reads = nullptr) {
        std::string got;
        const auto until = Guard();
        std::size_t seen = 0;
        while (seen < blocks && WaitFd(fd_, POLLIN, until)) {
            char buf[65536];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // A zero return means the peer closed, and a negative one an error; both are reported
            // through *closed.
            if (n <= 0) {
                if (closed) *closed = true;
                break;
            }
            if (reads) ++*reads;
            got.append(buf, static_cast<std::size_t>(n));
            // Form feeds are counted over everything received so far, so a block that arrives
            // split across several recv calls is still counted once.
            seen = static_cast<std::size_t>(std::count(got.begin(), got.end(), '\f'));
        }
        return got;
    }
    // Sends the commands framed and waits for that many answers, each of which ends in a form
    // feed.
    std::string Ask(std::string_view commands, std::size_t blocks = 1) {
        Send(Framed(commands));
        return Read(blocks);
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

// One value of the status query, as bytes.
std::vector<std::uint8_t> StatusValue(const std::string& reply, const std::string& name) {
    // start skips the "\r\n", the name and the "=". The hex runs up to the next '\r' and is read
    // two digits at a time; an odd last digit is dropped. For example, "\r\nErrPaperJam=0102\r"
    // gives {0x01, 0x02}. A missing name gives no bytes.
    const auto at = reply.find("\r\n" + name + "=");
    if (at == std::string::npos) return {};
    const auto start = at + name.size() + 3;
    const auto hex = reply.substr(start, reply.find('\r', start) - start);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::uint32_t Word(const std::string& status_reply, int word) {
    // Picks one 32-bit word out of the CurrentStatus bytes by index, using the status record's own
    // reader.
    return status::StatusWord(StatusValue(status_reply, "CurrentStatus"), word);
}

// System time of the first event of the printer that contains `what`; -1 if none.
long long EventTime(const SimProcess& sim, std::string_view what) {
    // Each event line begins with the time followed by a space. The match is traced back to the
    // start of its line, and that first field is returned.
    const auto events = sim.Ctl("P1", {"events"}).text;
    const auto at = events.find(what);
    if (at == std::string::npos) return -1;
    const auto line_start = events.rfind('\n', at);
    const auto from = line_start == std::string::npos ? 0 : line_start + 1;
    return std::atoll(events.substr(from, events.find(' ', from) - from).c_str());
}

class ProgramTest : public ::testing::Test {
  protected:
    // Every waiting the simulator does runs a thousand times faster.
    ScopedScaledClock scaled_{0.001};
    // Each test gets its own folder, which serves as the state root and holds the configuration
    // and the control socket.
    test::TempDir dir_;
};

TEST_F(ProgramTest, AnswersOnItsTcpPortByteForByte) {
    SimProcess sim(dir_.path(), "[printer P1]\ndevice.SERVICETAG = ABC1234\noptions = DUPLEX\n");
    Client c(sim.Port("P1"));
    ASSERT_TRUE(c.connected());
    // Three commands in one frame give three answers, each ending in a form feed. An unknown
    // variable is answered with "?".
    EXPECT_EQ(c.Ask("@PJL INFO IWAOPTIONS\r\n@PJL DINQUIRE IWAALTITUDE\r\n"
                    "@PJL DINQUIRE NOTAVARIABLE\r\n",
                    3),
              "@PJL INFO IWAOPTIONS\r\nDUPLEX\r\n\f@PJL DINQUIRE IWAALTITUDE\r\n0\r\n\f"
              "@PJL DINQUIRE NOTAVARIABLE\r\n?\r\n\f");
    const auto device = c.Ask("@PJL INFO IWADEVICE\r\n");
    // The configured SERVICETAG comes first in the device answer, while keys that were not
    // configured keep their defaults, down to RAMDISKDEF at the end.
    EXPECT_TRUE(device.starts_with("@PJL INFO IWADEVICE\r\nSERVICETAG=ABC1234\r\nEXPCODE="))
        << device;
    EXPECT_TRUE(device.ends_with("\r\nRAMDISKDEF=300\r\n\f")) << device;
}

TEST_F(ProgramTest, ServesSeveralPrintersAndAUnixSocket) {
    const auto sock = (dir_.path() / "usb0.sock").string();
    SimProcess sim(dir_.path(),
                   "[printer A]\ndevice.SERVICETAG = AAA\n[printer B]\n"
                   "device.SERVICETAG = BBB\nunix_socket = " +
                       sock + "\n");
    // Each printer gets its own TCP port, and B is also reachable at the configured Unix path.
    ASSERT_NE(sim.Port("A"), sim.Port("B"));
    EXPECT_EQ(sim.UnixPath("B"), sock);
    Client a(sim.Port("A"));
    Client b(sock);
    ASSERT_TRUE(b.connected());
    EXPECT_NE(a.Ask("@PJL INFO IWADEVICE\r\n").find("SERVICETAG=AAA\r\n"), std::string::npos);
    EXPECT_NE(b.Ask("@PJL INFO IWADEVICE\r\n").find("SERVICETAG=BBB\r\n"), std::string::npos);
    // "-" as the printer name addresses the program itself rather than one printer.
    const auto list = sim.Ctl("-", {"list"});
    EXPECT_TRUE(list.ok);
    EXPECT_NE(list.text.find("B unix " + sock), std::string::npos) << list.text;
}

TEST_F(ProgramTest, ValidDefaultPersistsAcrossARestartAndInvalidOneIsIgnored) {
    const std::string config = "[printer P1]\n";
    {
        SimProcess sim(dir_.path(), config);
        Client c(sim.Port("P1"));
        // Inside this scope TIMEOUT=4 is refused, so TIMEOUT still reads 30. The paper default is
        // kept, and the program must exit with status 0 before the second run starts.
        c.Send(Framed("@PJL DEFAULT TIMEOUT=4\r\n@PJL DEFAULT IWADEFAULTPAPER=LETTER\r\n"));
        EXPECT_EQ(c.Ask("@PJL DINQUIRE TIMEOUT\r\n"), "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
        EXPECT_EQ(WEXITSTATUS(sim.Stop()), 0);
    }
    // The second run reads the same state root, so the paper default saved by the first run is
    // still there.
    SimProcess sim(dir_.path(), config);
    Client c(sim.Port("P1"));
    EXPECT_EQ(c.Ask("@PJL DINQUIRE IWADEFAULTPAPER\r\n@PJL DINQUIRE TIMEOUT\r\n", 2),
              "@PJL DINQUIRE IWADEFAULTPAPER\r\nLETTER\r\n\f@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
    // The state file sits under the state root.
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "printersim" / "P1" / "state"));
}

TEST_F(ProgramTest, LockedPanelNeedsTheScrambledPassword) {
    SimProcess sim(dir_.path(), "[printer P1]\n");
    // The lock is set through the control socket with the digits 2468.
    ASSERT_TRUE(sim.Ctl("P1", {"lock", "2468"}).ok);
    Client c(sim.Port("P1"));
    EXPECT_EQ(c.Ask("@PJL DINQUIRE IWAPANELLOCK\r\n"), "@PJL DINQUIRE IWAPANELLOCK\r\nON\r\n\f");
    c.Send(Framed("@PJL DEFAULT IWAALTITUDE=2\r\n"));
    // While the panel is locked, the DEFAULT command is dropped without an error answer, so the
    // altitude still reads 0.
    EXPECT_EQ(c.Ask("@PJL DINQUIRE IWAALTITUDE\r\n"), "@PJL DINQUIRE IWAALTITUDE\r\n0\r\n\f");

    // The lambda builds the quoted IWAPWD line from the pin and the default key. It checks that
    // the answer echoes the line and returns what follows it.
    const auto send = [&c](std::string_view pin) {
        const std::string line =
            "@PJL IWAPWD PNLENCRYPTPWD=\"" + EncodePanelPassword(pin, kDefaultPanelKey) + "\"";
        const auto reply = c.Ask(line + "\r\n");
        EXPECT_TRUE(reply.starts_with(line + "\r\n")) << reply;
        return reply.substr(line.size() + 2);
    };
    EXPECT_EQ(send("8642"), "RESULT=NG\r\n\f");
    EXPECT_EQ(send("2468"), "RESULT=OK\r\n\f");
    c.Send(Framed("@PJL DEFAULT IWAALTITUDE=2\r\n"));
    // Once the right password has been accepted on this connection, the same DEFAULT takes effect.
    EXPECT_EQ(c.Ask("@PJL DINQUIRE IWAALTITUDE\r\n"), "@PJL DINQUIRE IWAALTITUDE\r\n2\r\n\f");
    EXPECT_NE(sim.Ctl("P1", {"events"}).text.find("refused, panel locked: @PJL DEFAULT"),
              std::string::npos);
}

TEST_F(ProgramTest, RebootGoesOfflineWarmsUpAndComesBackReady) {
    // 200 s offline and 300 s warm-up of system time: half a second of real time.
    SimProcess sim(dir_.path(), "[printer P1]\nreboot_offline_ms = 200000\nwarmup_ms = 300000\n");
    Client c(sim.Port("P1"));
    const auto first = c.Ask("@PJL REBOOT\r\n@PJL INFO OVSTATUS\r\n");
    EXPECT_EQ(Word(first, 3), 0x1000u) << "offline right after the restart command";

    // seen keeps each distinct status word in the order observed, until the ready word appears or
    // the guard expires.
    std::vector<std::uint32_t> seen = {Word(first, 3)};
    const auto until = Guard();
    while (seen.back() != 0x1u && std::chrono::steady_clock::now() < until) {
        // 5000 ms of system time is 5 ms of real time on the scaled clock.
        SystemClock().SleepMs(5000);
        const auto w = Word(c.Ask("@PJL INFO OVSTATUS\r\n"), 3);
        if (w != seen.back()) seen.push_back(w);
    }
    // Offline, warming up (unless a poll came too late to see it), ready.
    EXPECT_EQ(seen.back(), 0x1u);
    EXPECT_TRUE(seen == (std::vector<std::uint32_t>{0x1000u, 0x10u, 0x1u}) ||
                seen == (std::vector<std::uint32_t>{0x1000u, 0x1u}));

    // The printer's own record of the phases, in its system time.
    EXPECT_GE(EventTime(sim, "ready") - EventTime(sim, "warming up"), 300000);
    EXPECT_GE(EventTime(sim, "warming up") - EventTime(sim, "REBOOT"), 200000);
}

TEST_F(ProgramTest, StoresAPrintJobAndListsIt) {
    SimProcess sim(dir_.path(), "[printer P1]\nprint_ms = 1000\n");
    Client c(sim.Port("P1"));
    const std::string job =
        "\x1b%-12345X@PJL JOB NAME=\"chart\"\r\n@PJL SET USERNAME=\"carol\"\r\n"
        "@PJL ENTER LANGUAGE=PCL\r\n\x1b"
        "E page data \x00\x01\x02\x1b%-12345X@PJL EOJ\r\n"s;
    // The job is a leading escape sequence, PJL lines, PCL data with zero bytes, and a closing
    // escape sequence with EOJ.
    c.Send(job);
    // The answer to a query sent after the job means the job has been read.
    c.Ask("@PJL DINQUIRE TIMEOUT\r\n");
    const auto jobs = sim.Ctl("P1", {"jobs"});
    ASSERT_TRUE(jobs.ok);
    EXPECT_NE(jobs.text.find("0001-chart.prn kind=pjl bytes="), std::string::npos) << jobs.text;
    EXPECT_NE(jobs.text.find("owner=carol name=chart"), std::string::npos) << jobs.text;
    const auto stored =
        ReadWholeFile(dir_.path() / "printersim" / "P1" / "output" / "0001-chart.prn");
    ASSERT_TRUE(stored);
    // The stored file starts after the nine bytes of the leading "\x1b%-12345X" and keeps
    // everything after them, including the zero bytes.
    EXPECT_EQ(*stored, job.substr(9));

    // It printed: the meter counts it once the engine is done.
    const auto until = Guard();
    // print_ms sets how long printing takes, so the page meter is polled until it reads 1 or the
    // guard expires.
    while (sim.Ctl("P1", {"status"}).text.find("pages=1\n") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        SystemClock().SleepMs(500);
    EXPECT_NE(sim.Ctl("P1", {"status"}).text.find("pages=1\n"), std::string::npos);
}

TEST_F(ProgramTest, StatusQueryReflectsAnOpenCoverAndAJam) {
    SimProcess sim(dir_.path(), "[printer P1]\n");
    ASSERT_TRUE(sim.Ctl("P1", {"cover", "front", "open"}).ok);
    ASSERT_TRUE(sim.Ctl("P1", {"jam", "tray1"}).ok);
    Client c(sim.Port("P1"));
    const auto reply = c.Ask("@PJL INFO OVSTATUS\r\n");
    // With both the cover and the jam set, the status word carries both bits, and the cover and
    // jam fields carry the values set through the control.
    EXPECT_EQ(Word(reply, 3), 0x8000u | 0x10000u);
    EXPECT_EQ(status::ReadU32(StatusValue(reply, "ErrCoverOpen"), 0), kFrontCover);
    EXPECT_EQ(status::ReadU32(StatusValue(reply, "ErrPaperJam"), 0), FindJamLocation("tray1")->bit);
    EXPECT_EQ(status::HardwareErrorCode(status::ReadU32(StatusValue(reply, "ErrHWError"), 0)),
              u"077-300");

    ASSERT_TRUE(sim.Ctl("P1", {"cover", "front", "close"}).ok);
    // Once the cover is closed, only the jam remains, and the hardware error code reported changes
    // with it.
    EXPECT_EQ(status::HardwareErrorCode(
                  status::ReadU32(StatusValue(c.Ask("@PJL INFO OVSTATUS\r\n"), "ErrHWError"), 0)),
              u"071-100");
    ASSERT_TRUE(sim.Ctl("P1", {"jam", "clear"}).ok);
    // After the jam is cleared, the word returns to 0x1, the same value the reboot test waits for
    // as ready.
    EXPECT_EQ(Word(c.Ask("@PJL INFO OVSTATUS\r\n"), 3), 0x1u);
}

TEST_F(ProgramTest, PoweredOffPrinterClosesConnections) {
    SimProcess sim(dir_.path(), "[printer P1]\nwarmup_ms = 1000\n");
    Client before(sim.Port("P1"));
    // Power-off closes the connection that was already open.
    ASSERT_TRUE(sim.Ctl("P1", {"power", "off"}).ok);
    bool closed = false;
    before.Read(1, &closed);
    EXPECT_TRUE(closed);
    // A connection made while the printer is off is accepted and then closed without an answer.
    Client during(sim.Port("P1"));
    during.Send(Framed("@PJL DINQUIRE TIMEOUT\r\n"));
    closed = false;
    EXPECT_EQ(during.Read(1, &closed), "");
    EXPECT_TRUE(closed);
    EXPECT_NE(sim.Ctl("P1", {"status"}).text.find("words=0x00000000 0x00000100 0x00000000"),
              std::string::npos);
    ASSERT_TRUE(sim.Ctl("P1", {"power", "on"}).ok);
    Client after(sim.Port("P1"));
    // After power-on, a new connection is answered normally.
    EXPECT_EQ(after.Ask("@PJL DINQUIRE TIMEOUT\r\n"), "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
}

// Each fault gets a fresh connection in its own scope, because some faults close or stall the
// connection they act on.
TEST_F(ProgramTest, FaultModesBreakTheAnswerAsNamed) {
    SimProcess sim(dir_.path(), "[printer P1]\nslow_byte_ms = 200\noptions = DUPLEX TRAY2\n");
    const std::string request = "@PJL INFO IWAOPTIONS\r\n";
    const std::string full = "@PJL INFO IWAOPTIONS\r\nDUPLEX\r\nTRAY2\r\n\f";

    {  // none
        Client c(sim.Port("P1"));
        EXPECT_EQ(c.Ask(request), full);
    }
    {  // unknown: "?" to everything
        ASSERT_TRUE(sim.Ctl("P1", {"fault", "unknown"}).ok);
        Client c(sim.Port("P1"));
        EXPECT_EQ(c.Ask(request), "@PJL INFO IWAOPTIONS\r\n?\r\n\f");
    }
    {  // cut: part of the answer, then the end of the connection
        ASSERT_TRUE(sim.Ctl("P1", {"fault", "cut"}).ok);
        Client c(sim.Port("P1"));
        c.Send(Framed(request));
        bool closed = false;
        const auto got = c.Read(1, &closed);
        EXPECT_TRUE(closed);
        EXPECT_LT(got.size(), full.size());
        EXPECT_TRUE(full.starts_with(got)) << got;
    }
    {  // garbage: as many bytes, but not the answer
        ASSERT_TRUE(sim.Ctl("P1", {"fault", "garbage"}).ok);
        Client c(sim.Port("P1"));
        c.Send(Framed(request));
        std::string got;
        const auto until = Guard();
        // The loop stops at the length of the correct answer, because garbage carries no form feed
        // that Read could count.
        while (got.size() < full.size() && WaitFd(c.fd(), POLLIN, until)) {
            char buf[256];
            const ssize_t n = ::recv(c.fd(), buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        EXPECT_EQ(got.size(), full.size());
        EXPECT_NE(got, full);
    }
    {  // slow: the right answer, one byte every 200 ms of system time
        ASSERT_TRUE(sim.Ctl("P1", {"fault", "slow"}).ok);
        Client c(sim.Port("P1"));
        const auto start = SystemClock().NowMs();
        EXPECT_EQ(c.Ask(request), full);
        // Every byte after the first waits 200 ms, so the answer takes at least (size - 1) × 200
        // ms of system time.
        EXPECT_GE(SystemClock().NowMs() - start, (full.size() - 1) * 200);
    }
    {  // silent: everything is read, nothing is answered, the connection stays
        ASSERT_TRUE(sim.Ctl("P1", {"fault", "silent"}).ok);
        Client c(sim.Port("P1"));
        const auto bytes = Framed(request);
        c.Send(bytes);
        const auto note = "silent: " + std::to_string(bytes.size()) + " bytes read and ignored";
        const auto until = Guard();
        // The event note gives the exact framed byte count, so its appearance shows that every
        // byte has been read.
        while (sim.Ctl("P1", {"events"}).text.find(note) == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            SystemClock().SleepMs(100);
        char b;
        // A non-blocking recv returning EAGAIN means no byte has arrived and the peer has not
        // closed. A close would return 0 instead.
        EXPECT_EQ(::recv(c.fd(), &b, 1, MSG_DONTWAIT), -1);
        EXPECT_EQ(errno, EAGAIN);
    }
}

TEST_F(ProgramTest, MachineCheckProgressArrivesOnTheConnection) {
    SimProcess sim(dir_.path(), "[printer P1]\niot_steps = 3\niot_step_ms = 2000\n");
    Client c(sim.Port("P1"));
    // The reply is the immediate "0" and then one USTATUS block per step, three in all. The first
    // two carry DIAGSTATUS=6 and the last carries DIAGSTATUS=1, so four form feeds are awaited.
    const auto got = c.Ask("@PJL IWAIOTCHECK FUNCTION=FEEDROLL\r\n", 4);
    EXPECT_EQ(got,
              "@PJL IWAIOTCHECK FUNCTION=FEEDROLL\r\n0\r\n\f"
              "@PJL USTATUS IWADIAG\r\nDIAGSTATUS=6\r\nFUNCTION=FEEDROLL\r\n\f"
              "@PJL USTATUS IWADIAG\r\nDIAGSTATUS=6\r\nFUNCTION=FEEDROLL\r\n\f"
              "@PJL USTATUS IWADIAG\r\nDIAGSTATUS=1\r\nFUNCTION=FEEDROLL\r\n\f");
}

TEST_F(ProgramTest, ScenarioFileChangesThePrinterOnTheClock) {
    // The steps fall at 100000, 200000 and 300000 ms of system time, and the file is written next
    // to the configuration.
    WriteFileAtomic(dir_.path() / "trouble.txt",
                    "100000 toner black 3\n+100000 cover toner open\n+100000 jam exit\n");
    SimProcess sim(dir_.path(), "[printer P1]\nscenario = trouble.txt\n");
    const auto until = Guard();
    // Each 20000 ms sleep is 20 ms of real time. Polling stops once the third step has been
    // logged.
    while (sim.Ctl("P1", {"events"}).text.find("scenario line 3") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        SystemClock().SleepMs(20000);
    const auto t1 = EventTime(sim, "scenario line 1: toner black 3");
    const auto t2 = EventTime(sim, "scenario line 2: cover toner open");
    const auto t3 = EventTime(sim, "scenario line 3: jam exit");
    EXPECT_GE(t1, 100000);
    EXPECT_GE(t2 - t1, 100000);
    EXPECT_GE(t3 - t2, 100000);
    Client c(sim.Port("P1"));
    const auto reply = c.Ask("@PJL INFO OVSTATUS\r\n");
    // The cover and jam bits from the earlier status test are joined by 0x2, with black toner at
    // 3.
    EXPECT_EQ(Word(reply, 3), 0x2u | 0x8000u | 0x10000u);
    EXPECT_EQ(status::ReadU32(StatusValue(reply, "ErrCoverOpen"), 0), kTonerCover);
}

// Garbage, huge lines, half frames and a client that never reads do not stop
// the simulator from answering everyone else.
TEST_F(ProgramTest, BadClientsDoNotBlockOthers) {
    SimProcess sim(dir_.path(), "[printer P1]\n");
    const int port = sim.Port("P1");

    // The hog sends 3000 status queries and never reads, so the answers it asked for pile up on
    // the simulator's side.
    Client hog(port);  // asks for megabytes of answers and reads none of them
    std::string many;
    for (int i = 0; i < 3000; ++i)
        many += "@PJL INFO OVSTATUS\r\n";
    hog.Send(Framed(many));

    std::vector<std::unique_ptr<Client>> others;
    // The fifty clients cycle through three kinds of bad input: 14 bytes of binary with an
    // embedded zero, a 200000-byte line with no end, and half of a PCL job.
    for (int i = 0; i < 50; ++i) {
        others.push_back(std::make_unique<Client>(port));
        switch (i % 3) {
            case 0:
                // The explicit length of 14 keeps the bytes after the leading zero.
                others.back()->Send(std::string("\x00\x1b%-123@PJL\xff\xfe", 14));
                break;
            case 1:
                others.back()->Send("@PJL INFO " + std::string(200000, 'Z'));
                break;
            default:
                others.back()->Send("\x1b%-12345X@PJL ENTER LANGUAGE=PCL\r\nhalf a job");
        }
    }
    Client good(port);
    EXPECT_EQ(good.Ask("@PJL DINQUIRE TIMEOUT\r\n"), "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
    // Closing the bad clients must not disturb the good one, which still gets answered.
    others.clear();
    EXPECT_EQ(good.Ask("@PJL DINQUIRE TIMEOUT\r\n"), "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
    EXPECT_TRUE(sim.Alive());
    // The program stops cleanly through its control socket after the flood.
    const auto shutdown = sim.Ctl("-", {"shutdown"});
    EXPECT_TRUE(shutdown.ok) << shutdown.text;
}

// A change that the printer takes but cannot write to its state file would be
// lost at the next start: the control command says so instead of succeeding.
// The state path is a folder, which no user (root included) can write over.
TEST_F(ProgramTest, AChangeThatCannotBeSavedIsReportedAsAFailure) {
    const auto state = dir_.path() / "state-is-a-folder";
    // The state path is a folder, so every save of the state file fails.
    std::filesystem::create_directory(state);
    SimProcess sim(dir_.path(), "[printer P1]\nstate_file = " + state.string() + "\n");
    // Both set and force change kept values, so each reply must say "not saved" and name the state
    // path.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"set", "TIMEOUT", "60"},
          std::vector<std::string>{"force", "IPMODE", "STATIC"}}) {
        const auto reply = sim.Ctl("P1", words);
        EXPECT_TRUE(reply.connected);
        EXPECT_FALSE(reply.ok) << words.front();
        EXPECT_NE(reply.text.find("not saved"), std::string::npos) << reply.text;
        EXPECT_NE(reply.text.find(state.string()), std::string::npos) << reply.text;
    }
    // Commands that change nothing kept are not affected.
    EXPECT_TRUE(sim.Ctl("P1", {"jam", "tray1"}).ok);
    EXPECT_TRUE(sim.Ctl("P1", {"status"}).ok);
}

// However many printer connections are open, the control socket answers, so
// that a flooded printer can still be driven and stopped.
TEST_F(ProgramTest, TheControlSocketAnswersWithEveryPrinterConnectionTaken) {
    SimProcess sim(dir_.path(), "[printer P1]\n");
    const int port = sim.Port("P1");
    std::vector<std::unique_ptr<Client>> flood;
    // 530 connections are opened. The loopback connect succeeds even for those the simulator then
    // closes.
    for (int i = 0; i < 530; ++i)
        flood.push_back(std::make_unique<Client>(port));
    // The last ones are over the cap: the simulator closes them once it took the others.
    ASSERT_TRUE(flood.back()->connected());
    bool closed = false;
    flood.back()->Read(1, &closed);
    ASSERT_TRUE(closed);
    const auto status = sim.Ctl("P1", {"status"});
    EXPECT_TRUE(status.ok) << status.text;
    // Control commands still work while every printer connection is taken.
    EXPECT_TRUE(sim.Ctl("P1", {"jam", "tray1"}).ok);
    flood.clear();
    const auto shutdown = sim.Ctl("-", {"shutdown"});
    EXPECT_TRUE(shutdown.ok) << shutdown.text;
}

TEST_F(ProgramTest, ControlReportsUnknownPrintersAndCommands) {
    SimProcess sim(dir_.path(), "[printer P1]\n");
    // An unknown printer still gets a connected reply, with ok false and a reason that names it.
    const auto nobody = sim.Ctl("P9", {"status"});
    EXPECT_TRUE(nobody.connected);
    EXPECT_FALSE(nobody.ok);
    EXPECT_NE(nobody.text.find("no printer named P9"), std::string::npos);
    EXPECT_FALSE(sim.Ctl("P1", {"cover", "roof", "open"}).ok);
    // The help text lists the command forms, such as "jam LOCATION".
    const auto help = sim.Ctl("P1", {"help"});
    EXPECT_NE(help.text.find("jam LOCATION"), std::string::npos);
}

}  // namespace
}  // namespace ov::printersim
