// The shared set-up of the status window's end-to-end tests. See
// statuswnd_e2e_fixture.h.

#include "tests/e2e/statuswnd/statuswnd_e2e_fixture.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/registry/registry.h"
#include "platform/ui/dialog.h"
#include "resources/statuswnd_ids.h"

namespace ov::sw::e2e {

namespace ids = res::statuswnd;

// Reads the OV_TEST_BIN environment variable; when it is unset the result is an empty path, so
// every path built on it (such as "lib/libovsw27z.so") becomes relative to the working directory.
std::filesystem::path BuildDir() {
    const char* bin = std::getenv("OV_TEST_BIN");
    return bin ? std::filesystem::path(bin) : std::filesystem::path();
}

ServiceArgs PollEvery(std::uint32_t ms) {
    ServiceArgs args;
    args.interval_ms = ms;
    return args;
}

std::string LoginName() {
    // Looks up the effective user, not the real one, and gives an empty string when there is no
    // password entry or it has no name.
    const passwd* pw = getpwuid(geteuid());
    return pw && pw->pw_name ? pw->pw_name : "";
}

// Searches exactly two levels: each child of the main window is taken as a base dialog and each of
// its children as a page. The first page whose template id equals `page` decides the result, even
// when it has no control `id`.
ui::HWND PageControl(ui::HWND main, int page, int id) {
    for (ui::HWND base : ui::GetChildren(main))
        for (ui::HWND p : ui::GetChildren(base))
            if (ui::GetDialogTemplateId(p) == page) return ui::GetDlgItem(p, id);
    return 0;
}

bool PumpUntil(const std::function<bool()>& done) {
    return Eventually([&] {
        // Pending messages are handled before each check, so `done` sees the effect of anything
        // the service posted since the last try.
        ui::PumpPending();
        return done();
    });
}

StatusWindowLibrary::StatusWindowLibrary() {
    // RTLD_NOW binds every symbol at load, so a missing dependency fails here rather than at the
    // first call; the handle is never closed.
    void* module = dlopen((BuildDir() / "lib" / "libovsw27z.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        // dlerror can return null, so a fixed reason is kept instead.
        why_ = error ? error : "the library did not load";
        return;
    }
    initialize =
        reinterpret_cast<PFN_InitializeStatusWindowEx>(dlsym(module, "InitializeStatusWindowEx"));
    display = reinterpret_cast<PFN_DisplayStatusWindow>(dlsym(module, "DisplayStatusWindow"));
    close = reinterpret_cast<PFN_CloseStatusWindow>(dlsym(module, "CloseStatusWindow"));
    destroy = reinterpret_cast<PFN_DestroyStatusWindow>(dlsym(module, "DestroyStatusWindow"));
    // ok() needs all four exports; any that is missing leaves its pointer null while the others
    // stay bound.
    if (!ok()) why_ = "an export is missing";
}

void StatusWindowE2eTest::StartEnvironment(std::uint32_t poll_ms,
                                           const std::vector<std::string>& printer_settings) {
    env_ = std::make_unique<Env>(
        std::vector<SimPrinter>{SimPrinter(kQueue, printer_settings, true)}, PollEvery(poll_ms));
    // These ASSERTs return only from this method, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(env_->ok()) << env_->why();
    ASSERT_TRUE(lib_.ok()) << lib_.why();
}

std::filesystem::path StatusWindowE2eTest::HostProgram() {
    return BuildDir() / "bin" / "vigilor-host";
}

HostedWindow StatusWindowE2eTest::Initialize() {
    // Only its address is handed to the library; being static, it stays valid for as long as the
    // library may hold it.
    static int host_value = 1;
    HostedWindow w;
    ui::HWND pair[2] = {0, 0};
    const ui::AccelTable* accelerators = nullptr;
    std::uint32_t error = 0;
    // The library fills the window pair; the alert is its second handle. The accelerator table and
    // the error code are discarded.
    w.result = lib_.initialize(kQueue, 0, &host_value, &w.main, pair, &accelerators, &error);
    w.alert = pair[1];
    return w;
}

void StatusWindowE2eTest::Destroy(ui::HWND main) {
    EXPECT_EQ(lib_.destroy(main), 0);
    ui::MSG m;
    // Drains this thread's queue and stops at the first WM_QUIT, so the quit request does not
    // reach a later pump.
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
        if (m.message == ui::WM_QUIT) break;
}

std::int64_t StatusWindowE2eTest::PumpUntilStatusText(ui::HWND main, std::u16string_view want) {
    const ui::HWND text = PageControl(main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
    // Returns -1 both when the status page or its text control is missing and when the text never
    // matches.
    if (!text) return -1;
    const std::uint64_t start = SystemClock().NowMs();
    const bool seen = PumpUntil([&] { return ui::GetWindowText(text) == want; });
    // Elapsed time comes from the scaled SystemClock, so it is in system milliseconds; at the
    // default scale, 100 of them are one real millisecond.
    return seen ? static_cast<std::int64_t>(SystemClock().NowMs() - start) : -1;
}

void StatusWindowE2eTest::SetPopUpSetting(std::u16string_view name, std::uint32_t value) {
    ASSERT_EQ(reg::WriteDword(reg::DefaultRegistry(), reg::HKEY_CURRENT_USER,
                              u"Software\\Orvo\\Vigilor\\PSW", name, value),
              reg::ERROR_SUCCESS);
}

}  // namespace ov::sw::e2e
