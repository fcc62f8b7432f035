// The Vantrel end to end: a simulated printer, the status service watching
// it and the status manager library loaded by name. The main window runs in
// this process on a thread of its own, as the program runs it; the test reads
// what it shows. The clock runs a hundred times faster than real time here
// and in the programs started, so the service's poll interval of 100 s of
// system time is one second of real time.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/outside/srm/support/srm_env.h"
#include "tests/tool/shell/test_support.h"
#include "tool/pages/page_factory.h"
#include "tool/shell/instance.h"
#include "tool/shell/main_window.h"
#include "tool/shell/vantrel_app.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

namespace fs = std::filesystem;
using srm::testing::Env;
using srm::testing::Eventually;
using srm::testing::ServiceArgs;
using srm::testing::SimPrinter;

constexpr std::uint32_t kPollMs = 100'000;
constexpr char kQueue[] = "Office";

ServiceArgs PollEvery(std::uint32_t ms) {
    ServiceArgs args;
    args.interval_ms = ms;
    return args;
}

// The dialog with template `id` among the descendants of `root`.
ui::HWND FindDialog(ui::HWND root, int id) {
    for (ui::HWND child : ui::GetChildren(root)) {
        if (ui::GetDialogTemplateId(child) == id) return child;
        if (ui::HWND found = FindDialog(child, id)) return found;
    }
    return 0;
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

class VantrelEndToEndTest : public ::testing::Test {
  protected:
    ScopedScaledClock clock_{0.01};
};

TEST_F(VantrelEndToEndTest, ThePrinterInformationAndTheStatusLineFollowThePrinter) {
    Env env({SimPrinter(kQueue, {"device.SERIALNUM = SN-E2E-0042"})}, PollEvery(kPollMs));
    ASSERT_TRUE(env.ok()) << env.why();

    // The program's own run: command line, single instance, main window with
    // the real pages, on its own user-interface thread.
    VantrelApp app;
    app.SetMainWindowRunner(MainWindowRunner([](const link::LinkServices& services) -> PageFactory {
        return [services](int id) { return pages::MakeVantrelPage(id, services); };
    }));
    std::thread ui_thread([&] { app.Run(u"/P:" + text::FromUtf8(kQueue)); });
    // However the test ends, the run ends with it.
    struct Ending {
        VantrelApp& app;
        std::thread& thread;
        ~Ending() {
            app.RequestEnd();
            thread.join();
        }
    } ending{app, ui_thread};

    ui::HWND main = 0;
    ASSERT_TRUE(Eventually([&] {
        const auto windows = testing::VantrelWindows(::getpid());
        main = windows.empty() ? 0 : windows[0];
        return main != 0;
    }));
    // The status line as it is now ("" while there is none).
    const auto status_text = [&] {
        const ui::HWND host = FindDialog(main, ids::dlg::kPageHost);
        return host ? ui::GetWindowText(ui::GetDlgItem(host, ids::ctl::kStatusLine))
                    : std::u16string();
    };

    // The first page reads the printer and shows what it reports.
    std::vector<std::pair<std::u16string, std::u16string>> rows;
    const bool shown = Eventually([&] {
        const ui::HWND page = FindDialog(main, ids::dlg::kPrinterInfoPage);
        rows = page ? Rows(ui::GetDlgItem(page, ids::ctl::kPrinterInfoList)) : rows;
        // The page fills its rows on its own thread while this one reads them
        // cell by cell; each cell changes once, from "--" to its value, so a
        // read in which no cell holds "--" any more holds the whole list.
        return rows.size() == 12 && rows[2].second == u"SN-E2E-0042" &&
               std::none_of(rows.begin(), rows.end(),
                            [](const auto& row) { return row.second == u"--"; });
    });
    ASSERT_TRUE(shown) << rows.size();
    EXPECT_EQ(rows[0], std::make_pair(std::u16string(u"Orvo Service Tag Number"),
                                      std::u16string(u"SIM7K42")));
    EXPECT_EQ(rows[3].second, u"Color Laser");
    EXPECT_EQ(rows[7].second, u"201403101200");
    ASSERT_TRUE(Eventually([&] { return status_text() == u"Printer Status: Ready"; }))
        << text::ToUtf8(status_text()) << (ui::IsWindow(main) ? "" : " (the main window ended)");

    // A cover opened at the printer shows at the service's next look; closing
    // it brings back Ready the same way.
    const auto follows = [&](const std::vector<std::string>& command, std::u16string_view want) {
        if (!env.sim().Ctl(kQueue, command)) return std::int64_t{-1};
        const std::uint64_t start = SystemClock().NowMs();
        if (!Eventually([&] { return status_text() == want; })) return std::int64_t{-1};
        return static_cast<std::int64_t>(SystemClock().NowMs() - start);
    };
    const auto within =
        static_cast<std::int64_t>(srm::testing::ShownAfterTheNextLookWithin(kPollMs));
    const std::int64_t open_ms =
        follows({"cover", "front", "open"}, u"Printer Status: Cover is Open");
    ASSERT_GE(open_ms, 0) << text::ToUtf8(status_text());
    EXPECT_LT(open_ms, within);
    const std::int64_t close_ms = follows({"cover", "front", "close"}, u"Printer Status: Ready");
    ASSERT_GE(close_ms, 0) << text::ToUtf8(status_text());
    EXPECT_LT(close_ms, within);

    EXPECT_TRUE(ui::IsWindow(main));
}

// The program itself without a screen: its window is drawn offscreen, and the
// picture it keeps shows the main window once the page has its values.
TEST_F(VantrelEndToEndTest, TheProgramOffscreenLeavesAPictureOfTheMainWindow) {
#if defined(__SANITIZE_THREAD__)
    // The program loads the Qt libraries, which are not built with
    // ThreadSanitizer; the Qt tests of this build cover them with their own
    // suppressions.
    GTEST_SKIP() << "the program's Qt libraries are not instrumented in this build";
#endif
    Env env({SimPrinter(kQueue)}, PollEvery(kPollMs));
    ASSERT_TRUE(env.ok()) << env.why();
    const fs::path shots = env.root() / "screenshots";
    setenv("OV_UI", "offscreen", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("OV_SCREENSHOT_DIR", shots.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    // LeakSanitizer's end-of-process check crashes in its own tracer in this
    // program (Qt with the printing libraries libcups brings), which turns a
    // clean exit into status 1. The program's leaks are checked headless by
    // the other end-to-end tests; this one is about the picture.
    const char* asan_before = std::getenv("ASAN_OPTIONS");
    const std::string asan_saved = asan_before ? asan_before : "";
    setenv("ASAN_OPTIONS",
           (asan_saved.empty() ? "" : asan_saved + ":").append("detect_leaks=0").c_str(), 1);
#endif
    testing::Program program({std::string("/P:") + kQueue});
#if defined(__SANITIZE_ADDRESS__)
    if (asan_before)
        setenv("ASAN_OPTIONS", asan_saved.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
#endif
    setenv("OV_UI", "headless", 1);
    unsetenv("OV_SCREENSHOT_DIR");
    ASSERT_TRUE(program.started());

    // The progress dialog of the first read is pictured; once it has gone the
    // main window (enabled again, the page filled) is pictured after the
    // dialog's last picture. File times are compared with file times (the
    // file system's own clock), and each picture replaces the last one (a new
    // file): whenever this test looks, it cannot miss that order.
    const fs::path latest = shots / "101_latest.png";
    const fs::path progress_latest = shots / "100_latest.png";
    const auto progress_seen = [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(shots, ec))
            if (e.path().filename().string().rfind("100_", 0) == 0) return true;
        return false;
    };
    ASSERT_TRUE(Eventually([&] { return progress_seen(); })) << program.Stderr();
    const auto progress_gone = [&] {
        bool other = false;
        ui::EnumWindows(
            [&](ui::HWND h, ui::LPARAM) {
                other = ui::GetWindowProcessId(h) == static_cast<std::uint32_t>(program.pid()) &&
                        ui::IsWindowVisible(h) &&
                        !ui::GetClassName(h).starts_with(kVantrelWindowClass);
                return !other;
            },
            0);
        return !other;
    };
    ASSERT_TRUE(Eventually(progress_gone)) << program.Stderr();
    const auto identity = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t when_gone = identity(latest);
    ASSERT_TRUE(Eventually([&] {
        std::error_code ec, ec2;
        const auto main_time = fs::last_write_time(latest, ec);
        const auto progress_time = fs::last_write_time(progress_latest, ec2);
        if (ec || ec2 || fs::file_size(latest, ec) == 0) return false;
        return main_time > progress_time || identity(latest) != when_gone;
    })) << program.Stderr();

    program.Signal(SIGTERM);
    ASSERT_TRUE(program.Wait()) << program.Stderr();
    EXPECT_EQ(program.exit_code(), 0) << program.Stderr();
}

}  // namespace
}  // namespace ov::shell
