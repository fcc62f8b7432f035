// vigilor-host: a Vigilor host for the Printer Status Window (see host.h).
//
//   vigilor-host [--show QUEUE]
//
// Exit status of the host: 0 when it was stopped, 1 when it could not start.
// Of a second invocation, which hands its request to the running host: 0
// done; 1 the running host does not answer; 3 no watched printer has that
// name; 4 the window could not be shown now (the user may not see it, or the
// printer's status is not available). 2 for a bad command line.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "outside/vigilor-host/host.h"
#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/registry/registry.h"
#include "platform/res/language.h"
#include "platform/res/res.h"
#include "platform/sync/atoms.h"
#include "platform/sync/named_mutex.h"
#include "platform/sys/library.h"
#include "platform/text/text.h"
#include "platform/ui/msgbox.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/ovsw_api.h"
#include "statuswnd/window/user_language.h"

namespace ov::vigilor {

namespace ids = res::statuswnd;

namespace {

constexpr std::u16string_view kInstanceMutex = u"Vigilor::HostInstance";
// How long a second vigilor-host waits for the running one's window.
constexpr std::uint32_t kFindHostMs = 10000;
constexpr std::uint32_t kAnswerMs = 15000;

std::uint16_t g_lang = res::kEnglish;

void PrintError(std::uint32_t id, std::u16string_view arg) {
    vigilor::PrintError(g_lang, id, arg);
}

// The host's language: the one Vigilor is set to for all models, else the
// user's.
std::uint16_t HostLanguage() {
    reg::Registry& registry = reg::DefaultRegistry();
    return res::ChooseStatusWindowLanguage(
        {},
        [&] {
            reg::UniqueKey key;
            if (reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvo\\Vigilor",
                             reg::KEY_READ, &key) != reg::ERROR_SUCCESS)
                return res::LangIdRead::NoKey();
            reg::DWORD value = 0;
            if (reg::QueryDword(registry, key.get(), u"LangID", &value) != reg::ERROR_SUCCESS)
                return res::LangIdRead::NoValue();
            return res::LangIdRead::Value(value);
        },
        [] { return sw::UserDefaultUiLanguage(); });
}

bool LoadStatusWindowLibrary(Library* lib) {
    sys::LibraryLoader& loader = sys::DefaultLibraryLoader();
    auto loaded = loader.LoadLibraryW(u"OVSW27Z.DLL");
    if (!loaded) {
        std::fprintf(stderr, "vigilor-host: OVSW27Z.DLL (%u)\n", loaded.error());
        return false;
    }
    lib->module = *loaded;
    auto bind = [&](auto& entry, const char* name) {
        auto proc = loader.GetProcAddress(lib->module, name);
        entry = proc ? reinterpret_cast<std::remove_reference_t<decltype(entry)>>(*proc) : nullptr;
        return entry != nullptr;
    };
    if (bind(lib->initialize, "InitializeStatusWindowEx") &&
        bind(lib->display, "DisplayStatusWindow") && bind(lib->close, "CloseStatusWindow") &&
        bind(lib->destroy, "DestroyStatusWindow"))
        return true;
    std::fprintf(stderr, "vigilor-host: OVSW27Z.DLL (%u)\n", sys::kErrorProcNotFound);
    return false;
}

// Why the state folder, where the host's lock lives, cannot be used.
void PrintStateFolderProblem() {
    const std::filesystem::path dir = paths::RuntimeDir();
    std::error_code why = paths::WhyUnusable(dir);
    if (!why) why = std::make_error_code(std::errc::io_error);  // usable, yet no lock
    std::fprintf(
        stderr, "vigilor-host: %s\n",
        text::ToUtf8(text::Format(Text(g_lang, ids::str::kHostStateFolder),
                                  {text::FromUtf8(dir.string()), text::FromUtf8(why.message())}))
            .c_str());
}

// ------------------------------------------------------------------ a second vigilor-host

ui::HWND FindRunningHost() {
    const std::uint64_t deadline = SystemClock().NowMs() + kFindHostMs;
    for (;;) {
        ui::HWND found = 0;
        ui::EnumWindows(
            [&](ui::HWND h, ui::LPARAM) {
                if (ui::GetClassName(h) != kHostWindowClass) return true;
                found = h;
                return false;
            },
            0);
        if (found || SystemClock().NowMs() >= deadline) return found;
        SystemClock().SleepMs(100);
    }
}

int Forward(const CommandLine& cmd) {
    const ui::HWND host = FindRunningHost();
    if (!host) {
        PrintError(ids::str::kHostNoAnswer, {});
        return kExitFailed;
    }
    ui::LRESULT answer = 0;
    if (!cmd.show) {
        if (!ui::SendMessageTimeout(host, kActivateRequest, 0, 0, ui::SMTO_NORMAL, kAnswerMs,
                                    &answer)) {
            PrintError(ids::str::kHostNoAnswer, {});
            return kExitFailed;
        }
        return kExitOk;
    }
    sync::GlobalAtoms& atoms = sync::SystemAtoms();
    const sync::Atom atom = atoms.GlobalAddAtomW(*cmd.show);
    if (atom == 0) {
        PrintError(ids::str::kHostNoSuchPrinter, *cmd.show);
        return kExitNoSuchQueue;
    }
    const bool answered =
        ui::SendMessageTimeout(host, kShowRequest, atom, 0, ui::SMTO_NORMAL, kAnswerMs, &answer);
    atoms.GlobalDeleteAtom(atom);
    if (!answered) {
        PrintError(ids::str::kHostNoAnswer, {});
        return kExitFailed;
    }
    if (answer == 1) return kExitOk;
    if (answer == 2) {
        PrintError(ids::str::kHostNotShown, *cmd.show);
        return kExitNotShown;
    }
    PrintError(ids::str::kHostNoSuchPrinter, *cmd.show);
    return kExitNoSuchQueue;
}

// ------------------------------------------------------------------ stop signals

// SIGINT and SIGTERM are taken by one thread with sigwait, which asks the
// loop's thread to stop; blocked everywhere else (set before any thread starts).
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    }
    // Without a host loop to stop, the signals end the process as usual.
    void Default() { pthread_sigmask(SIG_UNBLOCK, &set_, nullptr); }
    void Start(ui::ThreadId loop_thread) {
        thread_ = std::thread([this, loop_thread] {
            int sig = 0;
            sigwait(&set_, &sig);
            if (!stopping_) ui::PostThreadMessage(loop_thread, kStopRequest);
        });
    }
    ~StopSignals() {
        if (!thread_.joinable()) return;
        stopping_ = true;
        pthread_kill(thread_.native_handle(), SIGTERM);
        thread_.join();
    }

  private:
    sigset_t set_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace
}  // namespace ov::vigilor

int main(int argc, char** argv) {
    using namespace ov;
    using namespace ov::vigilor;
    StopSignals signals;

    Library lib;
    if (!LoadStatusWindowLibrary(&lib)) return kExitFailed;
    g_lang = HostLanguage();
    ui::msgbox::SetButtonTexts({{ui::IDOK, Text(g_lang, ids::str::kBoxOk)},
                                {ui::IDCANCEL, Text(g_lang, ids::str::kBoxCancel)},
                                {ui::IDYES, Text(g_lang, ids::str::kBoxYes)},
                                {ui::IDNO, Text(g_lang, ids::str::kBoxNo)}});
    // A hive that cannot be read would show as an empty list: name it.
    reg::HiveProblemReport("vigilor-host", Text(g_lang, ids::str::kHostRegistryFile))
        .Check(reg::DefaultRegistry());

    const CommandLine cmd = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!cmd.valid) {
        signals.Default();
        std::fprintf(
            stderr, "%s\n",
            text::ToUtf8(text::Format(Text(g_lang, ids::str::kHostUsage), {u"vigilor-host"}))
                .c_str());
        return kExitUsage;
    }

    // One host per user: a second one hands its request over. Without a
    // state folder to hold that lock there is no telling, and nothing to
    // hand over to.
    sync::NamedMutex instance = sync::NamedMutex::Create(kInstanceMutex);
    const sync::WaitResult taken = instance.Take(0);
    if (!instance || taken == sync::WaitResult::kFailed) {
        signals.Default();
        PrintStateFolderProblem();
        return kExitFailed;
    }
    if (taken != sync::WaitResult::kSignaled && taken != sync::WaitResult::kAbandoned) {
        signals.Default();
        return Forward(cmd);
    }

    signals.Start(ui::GetCurrentThreadId());
    int code = kExitFailed;
    {
        Host host(lib, g_lang);
        if (host.Start(FindWatchedQueues(spool::DefaultSpooler(), reg::DefaultRegistry()), cmd)) {
            host.RunLoop();
            code = kExitOk;
        }
        host.End();
    }
    instance.Release();
    sys::DefaultLibraryLoader().FreeLibrary(lib.module);
    return code;
}
