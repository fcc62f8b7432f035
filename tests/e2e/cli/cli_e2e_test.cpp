// vantrel-cli end to end: the program runs on queues of simulated printers
// through the status service and the status manager library, as a user or a
// script runs it. One environment serves the whole suite: P1 with every
// option, P2 without Tray 2 (nor the banner sheets, which need it), P3
// with a locked panel. The clock runs scaled in
// the programs, so the engine's waits pass quickly.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tests/outside/srm/support/srm_env.h"
#include "tool/shell/ui_language.h"

namespace ov::e2e {
namespace {

namespace fs = std::filesystem;
namespace str = res::vantrel::str;
using Lines = std::vector<std::string>;

// Exit status is 128 plus the signal when the program was killed, and -1 when the pipes could not
// be made. The output fields hold the whole of stdout and stderr.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Expected messages come from the English string table, so the tests follow wording changes in the
// resources.
std::string English(std::uint32_t id) {
    return text::ToUtf8(shell::UiLanguage(res::kEnglish).LoadString(id));
}

// Runs vantrel-cli with `args`; `password` (when given) is readable on
// descriptor 3, which --password-fd 3 names.
Result RunCli(const Lines& args, const std::string* password = nullptr) {
    int out[2], err[2], pw[2] = {-1, -1};
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    if (password && pipe(pw) != 0) return {};
    // Taken before the fork, so the child can tell whether its parent is already gone.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // It dies with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, no death signal was armed, so the child
        // leaves at once.
        if (getppid() != parent) _exit(127);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (password) dup2(pw[0], 3);
        // Every inherited descriptor above 2, or above 3 with a password, is closed. This includes
        // the password pipe's write end; otherwise the program reading descriptor 3 would never
        // see its end.
        const int keep = password ? 4 : 3;
        for (int fd = keep; fd < 1024; ++fd)
            close(fd);
        const std::string program = srm::testing::BuildProgram("vantrel-cli").string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the handlers and stdio buffers the child
        // copied from the test.
        _exit(127);
    }
    // Without these closes the reads below would never see end of file, since the parent would
    // still hold the write ends.
    close(out[1]);
    close(err[1]);
    if (password) {
        close(pw[0]);
        (void)!write(pw[1], password->data(), password->size());
        close(pw[1]);
    }
    Result r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open_fds = 2;
    // Both pipes are drained together, so the program never blocks on a full stderr pipe while
    // stdout is read. A minute with no event ends the loop.
    while (open_fds > 0 && poll(fds, 2, 60'000) > 0) {
        for (pollfd& f : fds) {
            if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(f.fd, buf, sizeof buf);
            // A read of 0 or an error ends that stream only; the other is still read.
            if (n <= 0) {
                close(f.fd);
                f.fd = -1;
                --open_fds;
                continue;
            }
            (f.fd == out[0] ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
        }
    }
    // Closes any pipe left open when poll timed out or failed.
    for (pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal maps to 128 plus its number, as shells report it: SIGKILL gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

// Splits at '\n'. A trailing newline adds no empty last line, and a '\r' stays in the line.
Lines SplitLines(const std::string& s) {
    Lines lines;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliE2eTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // One clock and one set of printers serve every test, so any setting a test changes is
        // seen by the tests after it.
        clock_ = std::make_unique<ScopedScaledClock>(0.1);
        const Lines quick = {"reboot_offline_ms = 1000", "warmup_ms = 2000"};
        Lines no_tray2 = quick;
        no_tray2.push_back("options = DUPLEX MPC");
        Lines locked = quick;
        locked.push_back("panel_password = 1234");
        locked.push_back("panel_lock = on");
        locked.push_back("panel_auth = printer");
        // P2 differs from P1 only by its options line, and P3 only by its panel lines.
        env_ = std::make_unique<srm::testing::Env>(
            std::vector<srm::testing::SimPrinter>{{"P1", quick}, {"P2", no_tray2}, {"P3", locked}});
    }
    static void TearDownTestSuite() {
        env_.reset();
        clock_.reset();
    }
    // Each test stops here with the environment's reason when it failed to start.
    void SetUp() override { ASSERT_TRUE(env_->ok()) << env_->why(); }

    static std::string Ctl(const std::string& printer, const Lines& words) {
        std::string text;
        // A failed control command is reported, but its text is still returned.
        EXPECT_TRUE(env_->sim().Ctl(printer, words, &text)) << words[0] << ": " << text;
        return text;
    }
    static std::string Setting(const std::string& printer, const std::string& name) {
        std::string v = Ctl(printer, {"get", name});
        // Trims line endings so the value compares to a bare string.
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r'))
            v.pop_back();
        return v;
    }
    // The DEFAULT lines a printer received so far, as "VARIABLE=value".
    static Lines Defaults(const std::string& printer) {
        // A line "... DEFAULT POWERSAVETIME=7" yields "POWERSAVETIME=7". Tests compare the count
        // before and after a command to show nothing was sent.
        constexpr std::string_view kTaken = " DEFAULT ";
        Lines found;
        for (const std::string& e : SplitLines(Ctl(printer, {"events"})))
            if (const auto at = e.find(kTaken); at != std::string::npos)
                found.push_back(e.substr(at + kTaken.size()));
        return found;
    }

    static inline std::unique_ptr<ScopedScaledClock> clock_;
    static inline std::unique_ptr<srm::testing::Env> env_;
};

TEST_F(CliE2eTest, GetShowsThePagesWordsAndBadNamesListWhatIsAllowed) {
    // Without --raw the values come as display names. With --quiet, stderr stays empty on success.
    Result r = RunCli({"get", "P1", "INTRAY1SIZE", "IWAINTRAY1MEDIA", "IWATRAY1POP", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SplitLines(r.out),
              (Lines{"INTRAY1SIZE=A4", "IWAINTRAY1MEDIA=Plain", "IWATRAY1POP=On"}));
    EXPECT_EQ(r.err, "");

    r = RunCli({"get", "P1", "INTRAY1SIZE", "IWAINTRAY1MEDIA", "--raw", "--json", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"INTRAY1SIZE\":\"A4\",\"IWAINTRAY1MEDIA\":\"NORMAL\"}\n");

    // An unknown name exits 1, and the message names both the bad name and an allowed one.
    r = RunCli({"get", "P1", "NOSUCH"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "NOSUCH") && Has(r.err, "INTRAY1SIZE")) << r.err;

    // A value the list does not hold names the list; nothing is sent.
    const std::size_t before = Defaults("P1").size();
    r = RunCli({"set", "P1", "IWAINTRAY1MEDIA=Cardboard", "--quiet"});
    EXPECT_EQ(r.status, 1);
    // Allowed values are listed as the display name with the raw word in brackets.
    EXPECT_TRUE(Has(r.err, "Cardboard") && Has(r.err, "Plain (NORMAL)")) << r.err;
    EXPECT_EQ(Defaults("P1").size(), before);

    // Tray 2 is not offered by P2: not listed, and refused by name.
    r = RunCli({"list", "P2", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    // list prints the name, group and allowed values separated by tabs, with the values joined by
    // " | ".
    EXPECT_TRUE(Has(r.out, "IWAINTRAY1MEDIA\tTray Settings\tPlain | ")) << r.out;
    EXPECT_FALSE(Has(r.out, "IWAINTRAY2MEDIA")) << r.out;
    r = RunCli({"get", "P2", "IWAINTRAY2MEDIA", "--quiet"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "IWAINTRAY2MEDIA")) << r.err;
}

TEST_F(CliE2eTest, AForbiddenTrayPairIsRefusedAndNothingSent) {
    const std::size_t before = Defaults("P1").size();
    // A size forbidden with the tray's current media exits 2, unlike the exit 1 for a name or
    // value outside the lists.
    Result r = RunCli({"set", "P1", "INTRAY1SIZE=Envelope #10", "--quiet"});
    EXPECT_EQ(r.status, 2) << r.err;
    std::string refused = English(str::kTray1PairRefused);
    // Cut at the first %s, so only the fixed text before the inserted value is matched.
    refused = refused.substr(0, refused.find("%s"));
    EXPECT_TRUE(Has(r.err, refused) && Has(r.err, "Envelope #10")) << r.err;
    EXPECT_EQ(Defaults("P1").size(), before);
    EXPECT_EQ(Setting("P1", "INTRAY1SIZE"), "A4");

    // A pair the tray feeds is applied and read back.
    r = RunCli({"set", "P1", "IWAINTRAY1MEDIA=ENVELOPE", "INTRAY1SIZE=DL_LEF", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Setting("P1", "INTRAY1SIZE"), "DL");
    EXPECT_EQ(Setting("P1", "IWAINTRAY1DIRECTION"), "LEF");
    r = RunCli({"get", "P1", "INTRAY1SIZE", "--quiet"});
    EXPECT_EQ(r.out, "INTRAY1SIZE=DL Landscape\n");
    // Puts P1 back to Plain and A4, because later tests share it.
    r = RunCli({"set", "P1", "IWAINTRAY1MEDIA=NORMAL", "INTRAY1SIZE=A4", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(CliE2eTest, ALockedPanelTakesThePasswordFromADescriptor) {
    // Three wrong passwords, one per line, all read from descriptor 3.
    const std::string wrong = "1111\n2222\n3333\n";
    Result r =
        RunCli({"set", "P3", "IWANMPAPER_DSTY=LIGHT", "--password-fd", "3", "--quiet"}, &wrong);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(Has(r.err, English(str::kInvalidPassword))) << r.err;
    EXPECT_TRUE(Has(r.err, English(str::kAuthFailed))) << r.err;
    // The panel kept its old value after the failed attempts.
    EXPECT_EQ(Setting("P3", "IWANMPAPER_DSTY"), "HEAVY");

    const std::string right = "1234\n";
    r = RunCli({"set", "P3", "IWANMPAPER_DSTY=LIGHT", "--password-fd", "3", "--quiet"}, &right);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Setting("P3", "IWANMPAPER_DSTY"), "LIGHT");
}

TEST_F(CliE2eTest, ExportFromOnePrinterImportsIntoOneWithoutTray2) {
    // Set through the simulator, so the export carries known values, one of them for Tray 2.
    Ctl("P1", {"set", "POWERSAVETIME", "7"});
    Ctl("P1", {"set", "IWAINTRAY2MEDIA", "RECYCLED"});
    Ctl("P1", {"set", "IWALBPAPER_DSTY", "LIGHT"});
    const Result exported = RunCli({"export", "P1", "--quiet"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(exported.out.starts_with("VANTREL-SETTINGS 1\n")) << exported.out;
    EXPECT_TRUE(Has(exported.out, "\nPOWERSAVETIME=7\n")) << exported.out;
    EXPECT_TRUE(Has(exported.out, "\nIWAINTRAY2MEDIA=RECYCLED\n")) << exported.out;
    EXPECT_TRUE(Has(exported.out, "\nIPMODE=")) << exported.out;
    EXPECT_TRUE(Has(exported.out, "\nIPMODE=")) << exported.out;

    const fs::path file = env_->root() / "p1.settings";
    std::ofstream(file) << exported.out;

    // A dry run says what would change and sends nothing.
    const std::size_t before = Defaults("P2").size();
    // A dry run reports "would be applied" while the DEFAULT count stays the same.
    Result r = RunCli({"import", "P2", file.string(), "--dry-run", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "POWERSAVETIME: would be applied\n")) << r.out;
    EXPECT_EQ(Defaults("P2").size(), before);

    r = RunCli({"import", "P2", file.string(), "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    const Lines report = SplitLines(r.out);
    const auto said = [&](const std::string& line) {
        return std::find(report.begin(), report.end(), line) != report.end();
    };
    EXPECT_TRUE(said("POWERSAVETIME: applied")) << r.out;
    EXPECT_TRUE(said("IWALBPAPER_DSTY: applied")) << r.out;
    EXPECT_TRUE(said("IWAINTRAY1MEDIA: unchanged")) << r.out;
    // Tray 2's own settings and the banner sheets, which need Tray 2.
    const Lines tray2_only = {"IWAINTRAY2MEDIA", "INTRAY2SIZE", "IWATRAY2POP", "IWACBANNER",
                              "IWABANNERTRAY"};
    // Network addresses are never copied unless asked.
    const Lines network = {"IPMODE", "IPADDRESS", "SNMADDRESS", "GTWADDRESS"};
    // Network lines are checked only for the names the export contains.
    for (const std::string& n : network)
        if (Has(exported.out, "\n" + n + "=")) {
            EXPECT_TRUE(said(n + ": skipped (network address; use --with-network)")) << r.out;
        }
    // P2 has no Tray 2, so Tray 2's settings and the banner ones that need it are skipped.
    for (const std::string& tray2 : tray2_only)
        EXPECT_TRUE(said(tray2 + ": skipped (not offered by this printer)")) << r.out;
    EXPECT_EQ(Setting("P2", "POWERSAVETIME"), "7");
    EXPECT_EQ(Setting("P2", "IWALBPAPER_DSTY"), "LIGHT");

    // The shared settings now read the same on both printers.
    const Result again = RunCli({"export", "P2", "--quiet"});
    Lines p1, p2;
    // Each printer keeps its own address.
    const auto named = [](const std::string& line, const Lines& names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return line.starts_with(n + "="); });
    };
    // P1's lines without comments, Tray 2 and network must equal P2's lines without comments and
    // network, in the same order.
    for (const std::string& l : SplitLines(exported.out))
        if (!l.starts_with("#") && !named(l, tray2_only) && !named(l, network)) p1.push_back(l);
    for (const std::string& l : SplitLines(again.out))
        if (!l.starts_with("#") && !named(l, network)) p2.push_back(l);
    EXPECT_EQ(p1, p2);
}

TEST_F(CliE2eTest, AFaultyFileIsRefusedWithItsLineBeforeAnythingIsSent) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The cases are a wrong header version, a line without '=', and an unknown name. Each must
    // exit 1 with no output and name its line.
    const Case cases[] = {
        {"VANTREL-SETTINGS 9\nPOWERSAVETIME=5\n", "line 1:"},
        {"VANTREL-SETTINGS 1\nPOWERSAVETIME=5\nTIMEOUT\n", "line 3:"},
        {"VANTREL-SETTINGS 1\nPOWERSAVETIME=5\nIWAFAXRESOLUTION=FINE\n",
         "line 3: IWAFAXRESOLUTION is not a setting"},
    };
    const std::size_t before = Defaults("P2").size();
    for (const Case& c : cases) {
        // The same file is overwritten for each case.
        const fs::path file = env_->root() / "bad.settings";
        std::ofstream(file) << c.text;
        const Result r = RunCli({"import", "P2", file.string(), "--quiet"});
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Checked after all cases: none of them sent anything to P2.
    EXPECT_EQ(Defaults("P2").size(), before);
}

TEST_F(CliE2eTest, ReportsAndChecksRunThePagesButtons) {
    Result r = RunCli({"report", "P1", "errlog", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The printer prints the report as a job of its own.
    EXPECT_TRUE(
        srm::testing::Eventually([] { return Has(Ctl("P1", {"jobs"}), "name=report-ERRLOG"); }));

    r = RunCli({"check", "P1", "ENVIRONMENT", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, English(str::kTemperatureInside))) << r.out;

    // An unknown check exits 1, and the message lists an allowed one.
    r = RunCli({"check", "P1", "WARPDRIVE", "--quiet"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r.err, "WARPDRIVE") && Has(r.err, "CLEANDEVELOPER")) << r.err;
}

TEST_F(CliE2eTest, APrinterThatStopsAnsweringLeavesAReport) {
    const fs::path file = env_->root() / "some.settings";
    std::ofstream(file) << "VANTREL-SETTINGS 1\nIWANMPAPER_DSTY=LIGHT\nPOWERSAVETIME=9\n";
    // Power is restored right after the import, before any check, so P2 is never left off for
    // later tests.
    Ctl("P2", {"power", "off"});
    const Result r = RunCli({"import", "P2", file.string(), "--quiet"});
    Ctl("P2", {"power", "on"});
    // Exit 3 marks a printer that stopped answering. Each setting of the file gets its own
    // not-applied line, in file order.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(SplitLines(r.out),
              (Lines{"IWANMPAPER_DSTY: not applied (the printer stopped answering)",
                     "POWERSAVETIME: not applied (the printer stopped answering)"}));
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace ov::e2e
