// The automatic pop-up end to end: with the default settings a job of the
// user that waits in a printer with an open cover brings the window up, and
// once the cover is closed and the job printed the window hides itself.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/clock/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/ovsw_api.h"
#include "tests/outside/srm/support/srm_env.h"

namespace ov::sw::e2e {
namespace {

using srm::testing::Env;
using srm::testing::Eventually;
using srm::testing::ServiceArgs;
using srm::testing::SimPrinter;

constexpr std::uint32_t kPollMs = 100'000;
constexpr char kQueue[] = "Office";

std::string LoginName() {
    const passwd* pw = getpwuid(geteuid());
    return pw && pw->pw_name ? pw->pw_name : "";
}

ui::HWND StatusText(ui::HWND main) {
    for (ui::HWND base : ui::GetChildren(main))
        for (ui::HWND p : ui::GetChildren(base))
            if (ui::GetDialogTemplateId(p) == res::statuswnd::dlg::kStatusPage)
                return ui::GetDlgItem(p, res::statuswnd::ctl::kStatusText);
    return 0;
}

bool PumpUntil(const std::function<bool()>& done) {
    return Eventually([&] {
        ui::PumpPending();
        return done();
    });
}

TEST(PopUpEndToEndTest, AnOwnJobBehindAnOpenCoverPopsTheWindowUpUntilItPrinted) {
    ScopedScaledClock clock{0.01};
    ServiceArgs args;
    args.interval_ms = kPollMs;
    Env env({SimPrinter(kQueue, {}, true)}, args);
    ASSERT_TRUE(env.ok()) << env.why();
    void* module = dlopen(
        (std::filesystem::path(std::getenv("OV_TEST_BIN")) / "lib" / "libovsw27z.so").c_str(),
        RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module) << dlerror();
    const auto initialize =
        reinterpret_cast<PFN_InitializeStatusWindowEx>(dlsym(module, "InitializeStatusWindowEx"));
    const auto destroy =
        reinterpret_cast<PFN_DestroyStatusWindow>(dlsym(module, "DestroyStatusWindow"));
    ASSERT_TRUE(initialize && destroy);

    static int host_value = 1;
    ui::HWND main = 0;
    ui::HWND pair[2] = {0, 0};
    const ui::AccelTable* accelerators = nullptr;
    std::uint32_t error = 0;
    ASSERT_EQ(initialize(kQueue, 0, &host_value, &main, pair, &accelerators, &error), 0);

    // The open cover alone (no job) keeps the window hidden.
    const ui::HWND text = StatusText(main);
    ASSERT_NE(text, 0u);
    ASSERT_TRUE(PumpUntil([&] { return ui::GetWindowText(text) == u"Ready to print"; }));
    ASSERT_TRUE(env.sim().Ctl(kQueue, {"cover", "front", "open"}));
    ASSERT_TRUE(PumpUntil([&] { return ui::GetWindowText(text) != u"Ready to print"; }));
    EXPECT_FALSE(ui::IsWindowVisible(main));

    const std::string user = LoginName();
    ASSERT_FALSE(user.empty());
    ASSERT_TRUE(env.sim().Ctl(kQueue, {"queue", "add", user, "doc"}));
    EXPECT_TRUE(PumpUntil([&] { return ui::IsWindowVisible(main); }))
        << "the window never popped up";

    ASSERT_TRUE(env.sim().Ctl(kQueue, {"cover", "front", "close"}));
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindowVisible(main); }))
        << "the window stayed up after the job printed";

    EXPECT_EQ(destroy(main), 0);
    ui::MSG m;
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
        if (m.message == ui::WM_QUIT) break;
    dlclose(module);
}

}  // namespace
}  // namespace ov::sw::e2e
