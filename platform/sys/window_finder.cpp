// Choosing the browser's window among the top-level windows, the search that
// polls for it on its own thread, and the in-memory window finder of the tests.

#include "platform/sys/window_finder.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/clock/clock.h"
#include "platform/text/text.h"

namespace ov::sys {

namespace {

// The cast matters because std::tolower is undefined for negative char values, and UTF-8 bytes
// above 0x7F are negative where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A window is a candidate only if it is shown, is neither a popup nor a dialog, and is not owned
// by this process.
bool Counts(const TopLevelWindow& w, const WindowMatch& match) {
    if (!w.mapped || w.override_redirect || w.transient) return false;
    // own_pid 0 turns the own-window filter off, and a window that reports no pid (0) is never
    // taken for this process's own.
    return match.own_pid == 0 || w.pid != match.own_pid;
}

// The names are expected in lower case already; only the window's two WM_CLASS parts are lowered
// here.
bool NamedAs(const TopLevelWindow& w, const std::vector<std::string>& names) {
    const std::string name = Lower(w.res_name);
    const std::string cls = Lower(w.res_class);
    // An empty entry never matches, so a window with an empty WM_CLASS part cannot be picked
    // through it.
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return !n.empty() && (n == name || n == cls); });
}

}  // namespace

std::optional<std::uint64_t> ChooseBrowserWindow(const std::vector<TopLevelWindow>& windows,
                                                 const std::set<std::uint64_t>& before,
                                                 const WindowMatch& match) {
    // This pass ignores `before`, so the started program's window is taken even when it existed at
    // the start.
    if (match.pid > 0)
        for (const auto& w : windows)
            if (Counts(w, match) && w.pid == match.pid) return w.id;
    for (const auto& w : windows) {
        if (!Counts(w, match) || before.contains(w.id)) continue;
        // Example: with windows [A old, B new "Gedit", C new "Firefox"] and names {"firefox"}, the
        // loop skips A and B and returns C; with no names it returns B.
        if (match.class_names.empty() || NamedAs(w, match.class_names)) return w.id;
    }
    return std::nullopt;
}

// Example: u"/usr/bin/Firefox" gives {"firefox"}, while u"/usr/bin/xdg-open" or an argv[0] ending
// in '/' gives {}.
std::vector<std::string> BrowserClassNames(const std::vector<std::u16string>& argv) {
    if (argv.empty()) return {};
    std::string program = text::ToUtf8(argv.front());
    if (auto slash = program.rfind('/'); slash != std::string::npos)
        program = program.substr(slash + 1);
    program = Lower(program);
    // Programs that pass the address on to some other program.
    static constexpr std::array<std::string_view, 9> kWrappers = {
        "xdg-open", "flatpak", "snap", "env", "sh", "bash", "dash", "gio", "sensible-browser"};
    if (program.empty() ||
        std::find(kWrappers.begin(), kWrappers.end(), program) != kWrappers.end())
        return {};
    return {program};
}

// The search

BrowserWindowSearch::BrowserWindowSearch(std::shared_ptr<WindowFinder> finder, Process started,
                                         std::vector<std::string> class_names,
                                         std::uint32_t limit_ms, std::uint32_t poll_ms)
    : finder_(std::move(finder)),
      started_(std::move(started)),
      class_names_(std::move(class_names)),
      limit_ms_(limit_ms),
      poll_ms_(std::max<std::uint32_t>(poll_ms, 1)) {
    // The thread starts in the body, after every member it reads has been initialised.
    thread_ = std::thread([this] { Run(); });
}

BrowserWindowSearch::~BrowserWindowSearch() {
    // Stop comes before join so that a Pause in progress wakes at once instead of sleeping out its
    // poll.
    Stop();
    if (thread_.joinable()) thread_.join();
}

void BrowserWindowSearch::Stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    cv_.notify_all();
}

WindowSearchOutcome BrowserWindowSearch::Wait(std::uint32_t ms) const {
    std::unique_lock lock(mutex_);
    // Finish notifies cv_, so this returns as soon as an outcome is set, or after `ms` with
    // kSearching.
    SystemClock().WaitFor(cv_, lock, ms,
                          [&] { return outcome_ != WindowSearchOutcome::kSearching; });
    return outcome_;
}

std::optional<std::uint64_t> BrowserWindowSearch::RaisedWindow() const {
    std::lock_guard lock(mutex_);
    return raised_;
}

bool BrowserWindowSearch::Pause() {
    std::unique_lock lock(mutex_);
    // The wait is on the same cv_ that Stop notifies, so a stop ends the sleep early.
    SystemClock().WaitFor(cv_, lock, poll_ms_, [&] { return stop_; });
    return !stop_;
}

void BrowserWindowSearch::Finish(WindowSearchOutcome outcome, std::optional<std::uint64_t> window) {
    std::lock_guard lock(mutex_);
    // kRaised stands even after a Stop, because the window has already been raised; any other
    // outcome after a Stop reads kStopped.
    outcome_ = (stop_ && outcome != WindowSearchOutcome::kRaised) ? WindowSearchOutcome::kStopped
                                                                  : outcome;
    raised_ = window;
    cv_.notify_all();
}

void BrowserWindowSearch::Run() {
    // Taken before connecting, so the time spent opening the session counts toward the limit.
    const std::uint64_t start = SystemClock().NowMs();
    auto session = finder_ ? finder_->Open() : nullptr;
    if (!session) return Finish(WindowSearchOutcome::kNoWindowSystem);
    // The windows that were there before the browser's can only be told
    // apart by the process id that owns them.
    const auto initial = session->TopLevels();
    if (!initial) return Finish(WindowSearchOutcome::kNoWindowSystem);
    std::set<std::uint64_t> before;
    WindowMatch match{0, static_cast<int>(::getpid()), class_names_};
    // Without a started process (pid 0), every window already present goes into `before`.
    const int pid = started_ ? started_.Id() : 0;
    for (const auto& w : *initial)
        if (pid == 0 || w.pid != pid) before.insert(w.id);

    for (auto windows = initial;;) {
        // A program that has ended is looked for by name only: its id may
        // already be another program's.
        match.pid = (pid > 0 && !started_.HasExited()) ? pid : 0;
        if (auto found = ChooseBrowserWindow(*windows, before, match)) {
            if (session->Raise(*found)) return Finish(WindowSearchOutcome::kRaised, found);
            // Gone before it could be raised: it is no longer a candidate.
            before.insert(*found);
        }
        // The limit is checked only after a look, so limit_ms 0 still lists and tries once before
        // kTimedOut.
        if (SystemClock().NowMs() - start >= limit_ms_)
            return Finish(WindowSearchOutcome::kTimedOut);
        if (!Pause()) return Finish(WindowSearchOutcome::kStopped);
        windows = session->TopLevels();
        if (!windows) return Finish(WindowSearchOutcome::kNoWindowSystem);
    }
}

// The in-memory window system

class FakeWindowSession final : public WindowSession {
  public:
    explicit FakeWindowSession(FakeWindowFinder& finder) : finder_(finder) {}
    std::optional<std::vector<TopLevelWindow>> TopLevels() override {
        std::lock_guard lock(finder_.mutex_);
        if (finder_.lost_) return std::nullopt;
        // Counts every successful listing, including the first one Run takes before its loop.
        ++finder_.listings_;
        return finder_.windows_;
    }
    bool Raise(std::uint64_t id) override {
        std::lock_guard lock(finder_.mutex_);
        if (finder_.lost_) return false;
        auto& ws = finder_.windows_;
        auto it = std::find_if(ws.begin(), ws.end(), [&](const auto& w) { return w.id == id; });
        if (it == ws.end()) return false;
        // The list runs bottom to top, like the stacking order.
        std::rotate(it, it + 1, ws.end());
        finder_.raised_.push_back(id);
        return true;
    }

  private:
    FakeWindowFinder& finder_;
};

std::unique_ptr<WindowSession> FakeWindowFinder::Open() {
    std::lock_guard lock(mutex_);
    // Run then ends with kNoWindowSystem before any listing.
    if (unreachable_) return nullptr;
    return std::make_unique<FakeWindowSession>(*this);
}

void FakeWindowFinder::SetWindows(std::vector<TopLevelWindow> windows) {
    std::lock_guard lock(mutex_);
    windows_ = std::move(windows);
}

void FakeWindowFinder::AddWindow(TopLevelWindow window) {
    std::lock_guard lock(mutex_);
    windows_.push_back(std::move(window));
}

void FakeWindowFinder::SetUnreachable(bool unreachable) {
    std::lock_guard lock(mutex_);
    unreachable_ = unreachable;
}

void FakeWindowFinder::LoseConnection() {
    std::lock_guard lock(mutex_);
    // The flag lives on the finder and is never cleared, so every session, including ones opened
    // later, fails from now on.
    lost_ = true;
}

std::vector<std::uint64_t> FakeWindowFinder::Raised() const {
    std::lock_guard lock(mutex_);
    return raised_;
}

int FakeWindowFinder::Listings() const {
    std::lock_guard lock(mutex_);
    return listings_;
}

}  // namespace ov::sys
