// ovsetup: the addresses it takes, and the program against a private CUPS
// server: the queue it makes, the registry values it writes, the spooler it
// chooses, and what it does when the server is down or the address is bad.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry/registry.h"
#include "platform/spooler/cups_spooler.h"
#include "tests/platform/cups/private_cupsd.h"
#include "tests/platform/scoped_env.h"
#include "tool/setup/printer_setup.h"

namespace ov::setup {
namespace {

TEST(SetupAddressTest, HostNamesAndAddressesOnly) {
    // Bare host names, IPv4 and IPv6 literals are accepted; ports, paths, queries, brackets,
    // spaces, bad octets, edge hyphens, empty labels and non-ASCII text are refused.
    for (const char* good : {"192.0.2.10", "printer", "printer.example.com", "printer.example.",
                             "p-1.example", "2001:db8::1", "::1", "xn--prnter-bua.example"})
        EXPECT_TRUE(IsUsableAddress(good)) << good;
    for (const char* bad :
         {"", "bad host", "a/b", "host:9100", "192.0.2.256", "192.0.2", "-printer", "printer-",
          "a..b", "user@host", "host?snmp=false", "host#x", "[2001:db8::1]", "2001:db8::g",
          "printer.example.com/printers/x", "\xc3\xa9t\xc3\xa9"})
        EXPECT_FALSE(IsUsableAddress(bad)) << bad;
    // A label of 64 characters is refused, while 63 is accepted.
    EXPECT_FALSE(IsUsableAddress(std::string(64, 'a')));
    EXPECT_TRUE(IsUsableAddress(std::string(63, 'a')));
    // The space in the model becomes an underscore in the queue name.
    EXPECT_EQ(DefaultQueueName("Orvo 7730cx"), "Orvo_7730cx");
}

// One private cupsd serves the whole suite; each test gets its own state folder through OVROOT.
class SetupProgramTest : public ::testing::Test {
  protected:
    // When cupsd is not installed, server_ stays null and SetUp skips; a failed start keeps its
    // reason for SetUp to report.
    static void SetUpTestSuite() {
        if (!testing::PrivateCupsd::Installed()) return;
        std::string why;
        // release hands ownership to the static pointer that TearDownTestSuite deletes.
        server_ = testing::PrivateCupsd::Start(&why).release();
        if (!server_) start_failure_ = new std::string(why);
    }
    static void TearDownTestSuite() {
        delete server_;
        delete start_failure_;
        server_ = nullptr;
        start_failure_ = nullptr;
    }

    void SetUp() override {
        if (!testing::PrivateCupsd::Installed())
            GTEST_SKIP() << "cupsd is not installed (Debian: cups-daemon); ovsetup is not tried "
                            "against a server";
        ASSERT_NE(server_, nullptr) << (start_failure_ ? *start_failure_ : "");
        // count_ grows with each test, so every test gets a new state-N folder on the same server.
        root_ = server_->Folder() / ("state-" + std::to_string(++count_));
        std::filesystem::create_directories(root_);
        // OVROOT is set for the ovsetup child and for Queue's spooler, and restored when env_
        // goes.
        env_ = std::make_unique<testing::ScopedEnv>("OVROOT", root_.string());
        options_.server = server_->Server();
    }

    // Runs ovsetup with `args`; gives its exit status.
    int Run(const std::string& args) {
        const std::string program = std::string(OV_TEST_BIN_DIR) + "/bin/ovsetup";
        // Only the program path is quoted; args are passed as they are, so tests quote their own
        // arguments; out.txt is overwritten on each run.
        const std::string command =
            "'" + program + "' " + args + " >'" + (root_ / "out.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        // -1 when the child did not exit normally, for instance when killed by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The whole of the last run's output; empty when out.txt does not exist.
    std::string Output() const {
        std::string text;
        FILE* f = std::fopen((root_ / "out.txt").c_str(), "r");
        if (!f) return text;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
            text.append(buf, n);
        std::fclose(f);
        return text;
    }
    // Lists local queues on the private server and returns the one with this name; nullopt when
    // the listing fails or no queue matches.
    std::optional<spool::PrinterInfo2> Queue(const std::u16string& name) {
        spool::CupsSpooler spooler(options_);
        auto queues = spooler.EnumPrintersW(spool::kPrinterEnumLocal);
        if (!queues) return std::nullopt;
        for (const auto& q : *queues)
            if (q.printer_name == name) return q;
        return std::nullopt;
    }

    static testing::PrivateCupsd* server_;
    static std::string* start_failure_;
    static int count_;
    std::filesystem::path root_;
    std::unique_ptr<testing::ScopedEnv> env_;
    spool::CupsSpoolerOptions options_;
};

testing::PrivateCupsd* SetupProgramTest::server_ = nullptr;
std::string* SetupProgramTest::start_failure_ = nullptr;
int SetupProgramTest::count_ = 0;

TEST_F(SetupProgramTest, RegistersThePrinterForTheVantrel) {
    // Language 1031 must be written as the LangID registry value below.
    ASSERT_EQ(Run("--server " + server_->Server() + " --language 1031 192.0.2.10"), 0) << Output();
    EXPECT_NE(Output().find("Orvo_7730cx"), std::string::npos) << Output();

    auto q = Queue(u"Orvo_7730cx");
    ASSERT_TRUE(q) << server_->Log();
    EXPECT_EQ(q->driver_name, u"Orvo 7730cx Color Printer PCL6");
    EXPECT_EQ(q->port_name, u"IP_192.0.2.10");
    EXPECT_TRUE(q->attributes & spool::kPrinterAttributeEnableBidi);

    auto& r = reg::DefaultRegistry();
    const std::u16string key = u"SOFTWARE\\Orvo\\Vigilor\\Printers\\Orvo 7730cx Color Printer PCL6";
    std::u16string model, chart, wav;
    reg::DWORD lang = 0;
    EXPECT_EQ(reg::ReadString(r, reg::HKEY_LOCAL_MACHINE, key, u"PrinterModel", 520, &model),
              reg::ERROR_SUCCESS);
    EXPECT_EQ(model, u"Orvo 7730cx");
    EXPECT_EQ(reg::ReadDword(r, reg::HKEY_LOCAL_MACHINE, key, u"LangID", &lang),
              reg::ERROR_SUCCESS);
    EXPECT_EQ(lang, 1031u);
    ASSERT_EQ(reg::ReadString(r, reg::HKEY_LOCAL_MACHINE, key, u"CHARTPATH", 1040, &chart),
              reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::ReadString(r, reg::HKEY_LOCAL_MACHINE, key, u"WAVPATH", 1040, &wav),
              reg::ERROR_SUCCESS);
    // CHARTPATH is OVROOT/data/chart with a trailing slash; the wav folder is only checked to
    // exist.
    const std::string chart_dir = (root_ / "data" / "chart").string() + "/";
    EXPECT_EQ(chart, std::u16string(chart_dir.begin(), chart_dir.end()));
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "data" / "wav"));

    // This user's programs now use that server.
    auto chosen = spool::CupsSpoolerSelected();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->server, server_->Server());

    // Again, for a printer that moved: the same queue, the new address.
    ASSERT_EQ(Run("--server " + server_->Server() + " printer.example"), 0) << Output();
    q = Queue(u"Orvo_7730cx");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->port_name, u"IP_printer.example");
}

TEST_F(SetupProgramTest, RefusesWhatItCannotDoAndChangesNothing) {
    struct Case {
        std::string args;
        int exit;
        const char* said;
    };
    const Case cases[] = {
        {"", 1, "address is missing"},
        {"'bad host'", 1, "not a host name"},
        {"'host/x?y'", 1, "not a host name"},
        {"--port 0 192.0.2.10", 1, "port"},
        {"--port 70000 192.0.2.10", 1, "port"},
        {"--language 9999 192.0.2.10", 1, "language"},
        {"--queue 'two words' 192.0.2.10", 1, "cannot name a CUPS queue"},
        {"--frobnicate 192.0.2.10", 1, "unknown option"},
        {"192.0.2.10 192.0.2.11", 1, "one address"},
        {"--server 127.0.0.1:1 192.0.2.10", 2, "does not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Adds --server unless the case gives its own; --queue Refused names any queue a failed
        // run might leave.
        const std::string server = c.args.find("--server") == std::string::npos
                                       ? "--server " + server_->Server() + " "
                                       : "";
        EXPECT_EQ(Run(server + "--queue Refused " + c.args), c.exit);
        EXPECT_NE(Output().find(c.said), std::string::npos) << Output();
        EXPECT_FALSE(Queue(u"Refused"));
        // A refused run must not record a spooler choice either.
        EXPECT_FALSE(std::filesystem::exists(spool::CupsSpoolerChoicePath()));
    }
    ASSERT_EQ(Run("--help"), 0);
    EXPECT_NE(Output().find("usage: ovsetup"), std::string::npos);
    // The messages speak the language of the locale.
    {
        // LC_ALL reaches the child through the environment and is restored when the block ends.
        testing::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(Run("'bad host'"), 1);
        EXPECT_NE(Output().find("weder ein Hostname noch eine IP-Adresse"), std::string::npos)
            << Output();
    }
}

}  // namespace
}  // namespace ov::setup
