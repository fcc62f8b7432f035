// The Vantrel end to end through CUPS. A private cupsd gets the queue of the
// simulated printer from ovsetup, as a user's machine gets the queue of a
// real printer; the queue of the file-backed spooler is removed, so the
// status service, the Vantrel and its print jobs can only find the printer
// through the CUPS queue.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/spooler/cups_spooler.h"
#include "platform/spooler/spooler_config.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/e2e/vantrel/e2e_fixture.h"
#include "tests/platform/cups/private_cupsd.h"
#include "tests/tool/shell/test_support.h"
#include "tool/link/platform_spooler.h"
#include "tool/pages/page_factory.h"
#include "tool/shell/main_window.h"
#include "tool/shell/vantrel_app.h"

namespace ov::e2e {
namespace {

namespace ids = res::vantrel;

// The server, started once for the program.
class CupsServer : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!testing::PrivateCupsd::Installed()) return;
        server_ = testing::PrivateCupsd::Start(&why_);
    }
    void TearDown() override { server_.reset(); }
    static testing::PrivateCupsd* server() { return server_.get(); }
    static const std::string& why() { return why_; }

  private:
    static std::unique_ptr<testing::PrivateCupsd> server_;
    static std::string why_;
};
std::unique_ptr<testing::PrivateCupsd> CupsServer::server_;
std::string CupsServer::why_;
const auto* const kServer = ::testing::AddGlobalTestEnvironment(new CupsServer);

#define SKIP_WITHOUT_CUPSD()                                                                \
    do {                                                                                    \
        if (!testing::PrivateCupsd::Installed())                                            \
            GTEST_SKIP() << "cupsd is not installed (Debian: cups-daemon); the Vantrel is " \
                            "not tried through CUPS";                                       \
        ASSERT_NE(CupsServer::server(), nullptr) << CupsServer::why();                      \
    } while (0)

// Moves the environment's printer `queue` onto CUPS: the service stops, ovsetup
// makes the CUPS queue for the printer's TCP port and chooses the CUPS spooler
// for the state root, the file-backed spooler's queues go, this process
// uses the CUPS spooler, and the service starts again.
void MoveToCups(srm::testing::Env& env, const std::string& queue,
                const srm::testing::ServiceArgs& args) {
    env.StopService();
    const std::string server = CupsServer::server()->Server();
    const std::string command = "'" + std::string(OV_TEST_BIN_DIR) + "/bin/ovsetup' --server " +
                                server + " --queue " + queue + " --port " +
                                std::to_string(env.sim().TcpPort(queue)) + " 127.0.0.1 >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << CupsServer::server()->Log();
    // Only the CUPS queue is left; the port stays, as ovsetup wrote it.
    ASSERT_TRUE(spool::UpdateSpoolerConfig(env.root() / "spooler", [&](spool::SpoolerConfig& c) {
        c.RemoveQueue(text::FromUtf8(queue));
        return spool::Status::Ok();
    }));
    spool::CupsSpoolerOptions options;
    options.server = server;
    spool::SetDefaultSpooler(std::make_shared<spool::CupsSpooler>(options));
    ASSERT_TRUE(env.RestartService(args));
}

constexpr char16_t kReadBack[] = u"@PJL DINQUIRE TIMEOUT\r\n";

// Jobs the server has taken so far.
std::size_t CupsJobsDone() {
    const std::string log = CupsServer::server()->Log();
    std::size_t n = 0;
    for (auto at = log.find("Job completed."); at != std::string::npos;
         at = log.find("Job completed.", at + 1))
        ++n;
    return n;
}

class CupsE2eTest : public E2eTest {
  protected:
    // After the base has closed everything, the file-backed spooler again.
    struct Restore {
        ~Restore() { spool::SetDefaultSpooler(nullptr); }
    } restore_;

    // E2eTest::Start with the printer moved onto CUPS before anything opens it.
    void StartThroughCups() {
        env_ = std::make_unique<srm::testing::Env>(
            std::vector<srm::testing::SimPrinter>{{kQueue, QuickPrinter()}});
        ASSERT_TRUE(env_->ok()) << env_->why();
        ASSERT_NO_FATAL_FAILURE(MoveToCups(*env_, kQueue, {}));
        ASSERT_TRUE(srm::testing::Handle(env_->srm(), kQueue16).RefreshAndWait());
        ASSERT_TRUE(library_.Load());
        ASSERT_EQ(library_.manager().OpenManagerExW(kQueue16, 0, OVSRM_MODE_VANTREL, &handle_),
                  OVSRM_OK);
        ctx_.printer_name = kQueue16;
        ctx_.port_kind = vantrel::PortKind::Network;
        ctx_.status_manager = {&library_.manager(), handle_};
        main_ = std::make_unique<LiveMainWindow>(ctx_);
        ctx_.owner_window.store(main_->hwnd());
    }
};

TEST_F(CupsE2eTest, ASettingIsAppliedAndAChartPrintedThroughTheCupsQueue) {
    SKIP_WITHOUT_CUPSD();
    ASSERT_NO_FATAL_FAILURE(StartThroughCups());
    link::PlatformSpooler spooler(spool::DefaultSpooler());
    page_ =
        std::make_unique<link::testing::TestPage>(ctx_, link::LinkServices{.spooler = &spooler});
    link::testing::PasswordTyper no_password({});

    // A setting, read back as the page verifies it.
    ASSERT_EQ(Setting("TIMEOUT"), "30");
    page_->answer = [](const link::ReplyList& list, ui::LPARAM lparam) -> ui::LRESULT {
        if (lparam != vantrel::VERIFY_PASS) return 0;
        const link::ReplyEntry* e = list.Find(kReadBack);
        return e && e->value == u"45" ? 0 : 2;
    };
    EXPECT_TRUE(
        Request(link::ExchangeMode::kApply, 0, 0, u"@PJL DEFAULT TIMEOUT=45\r\n", kReadBack));
    EXPECT_EQ(Setting("TIMEOUT"), "45");
    EXPECT_TRUE(BoxTexts().empty());

    // A chart, spooled to the CUPS queue, which sends it to the printer.
    const std::size_t before = CupsJobsDone();
    page_->answer = nullptr;
    EXPECT_TRUE(Request(link::ExchangeMode::kSendFile, 0,
                        link::kFlagSpoolFile | link::kFlagChoosePaperSize | link::kFlagNoPanelLock,
                        WriteCharts(), u"Chart"));
    EXPECT_TRUE(BoxTexts().empty());
    std::string jobs;
    EXPECT_TRUE(srm::testing::Eventually([&] {
        jobs = Ctl({"jobs"});
        return jobs.find("name=chart") != std::string::npos;
    })) << jobs;
    EXPECT_GT(CupsJobsDone(), before) << CupsServer::server()->Log();
}

// The rows of a report list: the texts of its first two columns.
std::vector<std::pair<std::u16string, std::u16string>> Rows(ui::HWND list) {
    std::vector<std::pair<std::u16string, std::u16string>> rows;
    const int count = ui::listview::GetItemCount(list);
    for (int i = 0; i < count; ++i)
        rows.emplace_back(ui::listview::GetItemText(list, i, 0),
                          ui::listview::GetItemText(list, i, 1));
    return rows;
}

ui::HWND FindDialog(ui::HWND root, int id) {
    for (ui::HWND child : ui::GetChildren(root)) {
        if (ui::GetDialogTemplateId(child) == id) return child;
        if (ui::HWND found = FindDialog(child, id)) return found;
    }
    return 0;
}

TEST(CupsVantrelTest, ThePrinterInformationIsReadThroughTheCupsQueue) {
    SKIP_WITHOUT_CUPSD();
    ScopedScaledClock clock(0.01);
    srm::testing::ServiceArgs args;
    args.interval_ms = 100'000;
    srm::testing::Env env({srm::testing::SimPrinter(kQueue, {"device.SERIALNUM = SN-CUPS-0042"})},
                          args);
    ASSERT_TRUE(env.ok()) << env.why();
    ASSERT_NO_FATAL_FAILURE(MoveToCups(env, kQueue, args));
    struct Restore {
        ~Restore() { spool::SetDefaultSpooler(nullptr); }
    } restore;

    // The program's own run: it opens the CUPS queue, reads its driver and
    // port, finds the printer's address and shows the Printer Information.
    shell::VantrelApp app;
    app.SetMainWindowRunner(
        shell::MainWindowRunner([](const link::LinkServices& services) -> shell::PageFactory {
            return [services](int id) { return pages::MakeVantrelPage(id, services); };
        }));
    std::thread ui_thread([&] { app.Run(u"/P:" + text::FromUtf8(kQueue)); });
    struct Ending {
        shell::VantrelApp& app;
        std::thread& thread;
        ~Ending() {
            app.RequestEnd();
            thread.join();
        }
    } ending{app, ui_thread};

    ui::HWND main = 0;
    ASSERT_TRUE(srm::testing::Eventually([&] {
        const auto windows = shell::testing::VantrelWindows(::getpid());
        main = windows.empty() ? 0 : windows[0];
        return main != 0;
    }));
    std::vector<std::pair<std::u16string, std::u16string>> rows;
    const bool shown = srm::testing::Eventually([&] {
        const ui::HWND page = FindDialog(main, ids::dlg::kPrinterInfoPage);
        rows = page ? Rows(ui::GetDlgItem(page, ids::ctl::kPrinterInfoList)) : rows;
        return rows.size() == 12 && rows[2].second == u"SN-CUPS-0042" &&
               std::none_of(rows.begin(), rows.end(),
                            [](const auto& row) { return row.second == u"--"; });
    });
    ASSERT_TRUE(shown) << rows.size();
    EXPECT_EQ(rows[3].second, u"Color Laser");
}

}  // namespace
}  // namespace ov::e2e
