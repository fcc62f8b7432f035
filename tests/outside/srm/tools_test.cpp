// The command-line client and the demo environment script, run as a user
// runs them.

#include <signal.h>

#include <cstdlib>
#include <fstream>

#include "platform/registry/file_registry.h"
#include "tests/outside/srm/test_util.h"

namespace ov::srm::testing {
namespace {

// Runs the built ovsrmctl client, the demo-env script and the vigilor-service program as child
// processes, the way a user would, and checks what they print, their exit codes and what they
// leave behind. ToolsTest gives each of its tests an environment with one simulated printer, P1,
// and waits for one refresh of P1 before the test body starts. The demo and service tests build
// their own roots instead. Ctl starts the client with the given arguments, collects everything it
// prints, and only then waits for its exit code.
class ToolsTest : public SrmTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(env_->ok()) << env_->why();
        ASSERT_TRUE(Handle(env_->srm(), u"P1").RefreshAndWait());
    }
    std::unique_ptr<Env> env_ = std::make_unique<Env>(std::vector<SimPrinter>{{"P1"}});
};

// Runs ovsrmctl; its output and exit code.
std::pair<std::string, int> Ctl(const std::vector<std::string>& args) {
    // Child starts the program at once. ReadAll takes its whole output before Wait returns the
    // exit code.
    Child c(BuildProgram("ovsrmctl"), args);
    std::string out = c.ReadAll();
    return {out, c.Wait()};
}

TEST_F(ToolsTest, CtlReadsDecodesAndRelays) {
    auto [status, code] = Ctl({"get", "P1", "CurrentStatus"});
    EXPECT_EQ(code, 0) << status;
    // The value is printed both as a hex dump and as decoded 32-bit words, and word 3 of P1 is
    // expected to be 1.
    EXPECT_NE(status.find("0000: 00 00 00 00"), std::string::npos) << status;
    EXPECT_NE(status.find("word 3 0x00000001"), std::string::npos) << status;

    auto [port, port_code] = Ctl({"get", "P1", "Port"});
    EXPECT_EQ(port_code, 0);
    // Only the start of the port name is checked: the loopback address that follows IP_.
    EXPECT_NE(port.find("port \"IP_127.0.0.1_"), std::string::npos) << port;

    // The text's \r\n written as two characters each.
    auto [reply, reply_code] =
        Ctl({"pjl", "--timeout-ms", "600000", "P1", "@PJL DINQUIRE TIMEOUT\\r\\n"});
    EXPECT_EQ(reply_code, 0);
    // The reply repeats the sent line, then gives the value 30, then the closing form feed and a
    // newline.
    EXPECT_EQ(reply, "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f\n");

    auto [refreshed, refresh_code] =
        Ctl({"refresh", "--timeout-ms", "600000", "P1", "CurrentStatus;FWStatus"});
    // Two value names are joined by a semicolon into one refresh request.
    EXPECT_EQ(refresh_code, 0) << refreshed;

    auto [missing, missing_code] = Ctl({"get", "P1", "NoSuchValue"});
    // An unknown value and an unknown queue both give exit code 2, while an unknown command gives
    // 1.
    EXPECT_EQ(missing_code, 2);
    auto [nobody, nobody_code] = Ctl({"get", "No Such Queue", "CurrentStatus"});
    EXPECT_EQ(nobody_code, 2);
    EXPECT_EQ(Ctl({"frobnicate"}).second, 1);
}

TEST_F(ToolsTest, CtlWatchPrintsEachNotification) {
    // With --count 1 the watcher exits after its first notification, so ReadAll below can reach
    // the end of its output.
    Child watch(BuildProgram("ovsrmctl"), {"watch", "--count", "1", "P1"});
    // The watcher must print its watching line before the cover is opened; otherwise the change
    // could happen before it listens and no notification would reach it.
    ASSERT_NE(watch.ReadUntil("watching").find("watching P1"), std::string::npos);
    ASSERT_TRUE(env_->sim().Ctl("P1", {"cover", "toner", "open"}));
    Handle h(env_->srm(), u"P1");
    // The refresh makes the service read P1 again after the simulator's cover change.
    ASSERT_TRUE(h.RefreshAndWait());
    const std::string out = watch.ReadAll();
    EXPECT_EQ(watch.Wait(), 0) << out;
    EXPECT_NE(out.find(" changed: "), std::string::npos) << out;
}

TEST(DemoEnv, StartsStatusAndStopsLeavingNothingRunning) {
    TempRoot scratch;  // the test's own OVROOT; the demo gets a folder inside it
    const auto dir = scratch.path() / "demo";
    const auto script = (SourceRoot() / "scripts" / "demo-env").string();
    // The demo runs the programs of the build under test, not those of build/.
    ::setenv("OV_BUILD_DIR", BuildProgram("printersim").parent_path().parent_path().c_str(), 1);
    // run puts the script path in front of args, runs it under bash, and returns its output and
    // exit code.
    const auto run = [&](std::vector<std::string> args) {
        Child c("/bin/bash", [&] {
            args.insert(args.begin(), script);
            return args;
        }());
        std::string out = c.ReadAll();
        return std::make_pair(out, c.Wait());
    };
    // The environment speaks the user's language when it is one of the nine.
    const char* const old_lc_messages = std::getenv("LC_MESSAGES");
    // Both locale variables are saved so the test's own environment can be restored after start.
    // LC_ALL is unset because it would override LC_MESSAGES.
    const std::string kept = old_lc_messages ? old_lc_messages : "";
    const char* const old_lc_all = std::getenv("LC_ALL");
    const std::string kept_all = old_lc_all ? old_lc_all : "";
    ::unsetenv("LC_ALL");
    ::setenv("LC_MESSAGES", "sv_SE.UTF-8", 1);
    auto [started, start_code] = run({"start", dir.string(), "--usb"});
    // The locale is restored right after start, before any assertion can end the test with the
    // Swedish locale still set.
    if (old_lc_messages)
        ::setenv("LC_MESSAGES", kept.c_str(), 1);
    else
        ::unsetenv("LC_MESSAGES");
    // LC_ALL is put back only if it was set before.
    if (old_lc_all) ::setenv("LC_ALL", kept_all.c_str(), 1);
    ASSERT_EQ(start_code, 0) << started;
    // The start output must contain an export line that points OVROOT at the demo folder.
    EXPECT_NE(started.find("export OVROOT=" + dir.string()), std::string::npos) << started;
    {
        // The demo keeps its own registry inside the demo folder. The LangID it wrote there is
        // expected to be 1053 for the sv_SE.UTF-8 locale set above.
        reg::FileRegistry demo_registry(dir / "registry");
        reg::DWORD lang = 0;
        EXPECT_EQ(reg::ReadDword(demo_registry, reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Vigilor",
                                 u"LangID", &lang),
                  reg::ERROR_SUCCESS);
        EXPECT_EQ(lang, 1053u);
    }

    auto [status, status_code] = run({"status", dir.string()});
    EXPECT_EQ(status_code, 0) << status;
    EXPECT_NE(status.find("status available"), std::string::npos) << status;

    // The environment serves both queues through the library.
    {
        ::setenv("OVROOT", dir.c_str(), 1);
        // OVROOT is pointed at the demo folder before the Srm is built, so that Bind reaches the
        // demo's service. It is set back to the scratch root afterwards.
        Srm srm;
        std::string why;
        ASSERT_TRUE(srm.Bind(&why)) << why;
        for (const char16_t* queue :
             {u"Orvo 7730cx Color Printer PCL6", u"Orvo 7730cx Color Printer PCL6 (USB)"}) {
            Handle h(srm, queue);
            ASSERT_EQ(h.result(), OVSRM_OK) << text::ToUtf8(queue);
            EXPECT_TRUE(h.RefreshAndWait());
            std::vector<std::uint8_t> ext;
            ASSERT_EQ(h.Read(u"PrinterExtStatus", &ext), OVSRM_OK);
            EXPECT_EQ(U32Of(ext), status::kExtStatusAvailable) << text::ToUtf8(queue);
        }
        ::setenv("OVROOT", scratch.path().c_str(), 1);
    }

    std::vector<int> pids;
    // The pids are read from the pid files while the demo still runs, so they can be probed after
    // stop.
    for (const char* name : {"printersim.pid", "vigilor-service.pid"}) {
        std::ifstream in(dir / name);
        int pid = 0;
        in >> pid;
        ASSERT_GT(pid, 0) << name;
        pids.push_back(pid);
    }
    auto [stopped, stop_code] = run({"stop", dir.string()});
    EXPECT_EQ(stop_code, 0) << stopped;
    // kill with signal 0 only checks that the process exists; a nonzero result means it is gone.
    for (int pid : pids)
        EXPECT_NE(::kill(pid, 0), 0) << "process " << pid << " still runs";
    // After stop, status must fail.
    EXPECT_NE(run({"status", dir.string()}).second, 0);
}

// A hive that cannot be read leaves the service nothing to watch: it says
// so, naming the file and line, and serves on.
TEST(ServiceProgram, NamesABrokenHive) {
    TempRoot root;
    const auto registry = root.path() / "registry";
    std::filesystem::create_directories(registry);
    const auto hive = registry / "HKEY_LOCAL_MACHINE.reg";
    std::ofstream(hive) << "Windows Registry Editor Version 5.00\n\nbroken\n";
    // exec lets the service replace the shell, and 2>&1 sends its error messages into the output
    // the test reads.
    const std::string command = "exec '" + BuildProgram("vigilor-service").string() + "' 2>&1";
    Child service("/bin/sh", {"-c", command});
    // ReadUntil stops at ready, so the check covers everything the service said before it began
    // serving.
    const std::string said = service.ReadUntil("ready");
    EXPECT_NE(
        said.find("vigilor-service: the registry file cannot be read: " + hive.string() + ":3: "),
        std::string::npos)
        << said;
    EXPECT_NE(said.find("ready"), std::string::npos) << said;
    // The service is expected to end with status 0 when stopped.
    EXPECT_EQ(service.Stop(), 0);
}

}  // namespace
}  // namespace ov::srm::testing
