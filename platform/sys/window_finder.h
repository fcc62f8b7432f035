#pragma once
// Finding the window of a browser we started and bringing it to the front.
//
// The window system is behind a small interface: a WindowFinder opens a
// session (one connection, used by one thread only) that lists the top-level
// windows and raises one. The real one speaks X11 (window_finder_x11.cpp);
// FakeWindowFinder holds windows in memory for tests.
//
// BrowserWindowSearch runs the search on its own thread so that nobody waits
// for the browser: it notes the windows that exist, then looks again every
// few tens of milliseconds until it finds the browser's window, the time limit
// passes, or its owner stops it. The owner's destructor stops and joins it.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/process.h"

namespace ov::sys {

// A top-level window as the window system describes it.
struct TopLevelWindow {
    std::uint64_t id = 0;
    int pid = 0;            // _NET_WM_PID; 0 when the window does not say
    std::string res_name;   // WM_CLASS, first part
    std::string res_class;  // WM_CLASS, second part
    bool mapped = true;
    bool override_redirect = false;  // menus, tooltips: never the browser's main window
    bool transient = false;          // WM_TRANSIENT_FOR: a dialog of another window
};

// What tells the browser's window from the others.
struct WindowMatch {
    // The started program while it runs; 0 once it has ended (its id may
    // already belong to another process).
    int pid = 0;
    // This process: its own windows are never the browser's.
    int own_pid = 0;
    // The browser's program names, lower case, compared with both parts of
    // WM_CLASS. Empty when the program was a wrapper that names no browser
    // (xdg-open): then any window that is new counts.
    std::vector<std::string> class_names;
};

// The window to bring to the front, or nothing yet. Only mapped windows that
// are neither override-redirect nor transient count. First a window of the
// started program; else a window that was not in `before` whose WM_CLASS is
// one of the names (or any new one when there are no names). In list order.
std::optional<std::uint64_t> ChooseBrowserWindow(const std::vector<TopLevelWindow>& windows,
                                                 const std::set<std::uint64_t>& before,
                                                 const WindowMatch& match);

// The names a started browser's windows are known by: the program's file
// name in lower case, unless the program only hands the address on (xdg-open,
// flatpak, snap, env, a shell), which names nothing.
std::vector<std::string> BrowserClassNames(const std::vector<std::u16string>& argv);

// One connection to the window system, used by one thread only.
class WindowSession {
  public:
    virtual ~WindowSession() = default;
    // The top-level windows, bottom to top where the system tells; nothing
    // once the connection is lost.
    virtual std::optional<std::vector<TopLevelWindow>> TopLevels() = 0;
    // Asks for the window to become the active one and raises it; false when
    // the window is gone or the connection is lost.
    virtual bool Raise(std::uint64_t id) = 0;
};

class WindowFinder {
  public:
    virtual ~WindowFinder() = default;
    // A new session; nullptr when the window system cannot be reached. Never
    // ends the program, whatever the window system does.
    virtual std::unique_ptr<WindowSession> Open() = 0;
};

// The X11 window system of `display` (a DISPLAY value; empty: $DISPLAY).
std::shared_ptr<WindowFinder> MakeX11WindowFinder(std::string display);

// Windows in memory (tests). Any number of sessions share its windows; every
// call is safe from any thread.
class FakeWindowFinder final : public WindowFinder {
  public:
    std::unique_ptr<WindowSession> Open() override;

    void SetWindows(std::vector<TopLevelWindow> windows);
    void AddWindow(TopLevelWindow window);
    // Open fails (no display) while set.
    void SetUnreachable(bool unreachable);
    // Open sessions lose their connection: TopLevels and Raise fail.
    void LoseConnection();
    std::vector<std::uint64_t> Raised() const;
    // How many times a session listed the windows.
    int Listings() const;

  private:
    friend class FakeWindowSession;
    mutable std::mutex mutex_;
    std::vector<TopLevelWindow> windows_;
    std::vector<std::uint64_t> raised_;
    bool unreachable_ = false;
    bool lost_ = false;
    int listings_ = 0;
};

enum class WindowSearchOutcome {
    kSearching,
    kRaised,          // the browser's window was brought to the front
    kTimedOut,        // no window of the browser within the limit
    kStopped,         // the owner stopped it
    kNoWindowSystem,  // the window system could not be reached or went away
};

// The search on its own thread, from construction until it ends or the object
// is destroyed (which stops it and waits for the thread: at most one poll of
// the window system).
class BrowserWindowSearch {
  public:
    static constexpr std::uint32_t kDefaultLimitMs = 15000;
    static constexpr std::uint32_t kDefaultPollMs = 40;

    // Times are system time (the process clock).
    BrowserWindowSearch(std::shared_ptr<WindowFinder> finder, Process started,
                        std::vector<std::string> class_names,
                        std::uint32_t limit_ms = kDefaultLimitMs,
                        std::uint32_t poll_ms = kDefaultPollMs);
    ~BrowserWindowSearch();
    BrowserWindowSearch(const BrowserWindowSearch&) = delete;
    BrowserWindowSearch& operator=(const BrowserWindowSearch&) = delete;

    // Ends the search at once (kStopped unless it had already ended).
    void Stop();
    // Waits up to `ms` of system time for the search to end; its outcome,
    // kSearching while it still runs.
    WindowSearchOutcome Wait(std::uint32_t ms) const;
    // The window raised (kRaised).
    std::optional<std::uint64_t> RaisedWindow() const;

  private:
    void Run();
    // Sleeps one poll; false when stopped meanwhile.
    bool Pause();
    void Finish(WindowSearchOutcome outcome, std::optional<std::uint64_t> window = {});

    std::shared_ptr<WindowFinder> finder_;
    Process started_;
    std::vector<std::string> class_names_;
    std::uint32_t limit_ms_;
    std::uint32_t poll_ms_;

    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool stop_ = false;
    WindowSearchOutcome outcome_ = WindowSearchOutcome::kSearching;
    std::optional<std::uint64_t> raised_;
    std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace ov::sys
