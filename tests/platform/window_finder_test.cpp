// The browser window search: which window is the browser's, the search on its
// own thread against windows in memory, the launcher's choice of whether to
// search at all, and the X11 finder against a real X server (Xvfb) and a fake
// browser program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/clock/clock.h"
#include "platform/sys/browser.h"
#include "platform/sys/window_finder.h"
#include "platform/text/text.h"
#include "tests/platform/scoped_env.h"

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ov::sys {
namespace {

namespace fs = std::filesystem;
using Outcome = WindowSearchOutcome;

TopLevelWindow Win(std::uint64_t id, int pid, std::string name, std::string cls = "") {
    TopLevelWindow w;
    w.id = id;
    w.pid = pid;
    w.res_name = std::move(name);
    w.res_class = std::move(cls);
    return w;
}

TopLevelWindow Flagged(TopLevelWindow w, bool mapped, bool override_redirect, bool transient) {
    w.mapped = mapped;
    w.override_redirect = override_redirect;
    w.transient = transient;
    return w;
}

// Which window

TEST(ChooseBrowserWindowTest, StartedProgramFirstThenNewWindowsByName) {
    constexpr int kStarted = 500;
    constexpr int kOwn = 77;
    const std::vector<std::string> firefox = {"firefox"};
    struct Case {
        const char* what;
        std::vector<TopLevelWindow> windows;
        std::set<std::uint64_t> before;
        WindowMatch match;
        std::optional<std::uint64_t> expected;
    };
    const std::vector<Case> cases = {
        {"the started program's window wins over a new one with the name",
         {Win(1, 900, "firefox"), Win(2, kStarted, "Navigator", "Firefox")},
         {},
         {kStarted, kOwn, firefox},
         2},
        {"override-redirect, transient and unmapped windows never count",
         {Flagged(Win(1, kStarted, "x"), true, true, false),
          Flagged(Win(2, kStarted, "x"), true, false, true),
          Flagged(Win(3, kStarted, "x"), false, false, false), Win(4, kStarted, "x")},
         {},
         {kStarted, kOwn, firefox},
         4},
        {"a window that was there before is not the new one, whatever its name",
         {Win(1, 900, "firefox"), Win(2, 901, "firefox")},
         {1},
         {kStarted, kOwn, firefox},
         2},
        {"either part of WM_CLASS, in any case",
         {Win(1, 0, "Navigator", "FIREFOX")},
         {},
         {0, kOwn, firefox},
         1},
        {"once the program has ended its id is not looked for",
         {Win(1, kStarted, "other")},
         {},
         {0, kOwn, firefox},
         std::nullopt},
        {"a wrapper that names no browser: any new window",
         {Win(1, 900, "term"), Win(2, 901, "chromium")},
         {1},
         {0, kOwn, {}},
         2},
        {"a wrapper: a window that was there before never counts",
         {Win(1, 900, "term")},
         {1},
         {0, kOwn, {}},
         std::nullopt},
        {"this program's own windows never count",
         {Win(1, kOwn, "firefox"), Win(2, kOwn, "dialog")},
         {},
         {0, kOwn, {}},
         std::nullopt},
        {"nothing new with the name",
         {Win(1, 900, "term"), Win(2, 901, "chromium")},
         {},
         {kStarted, kOwn, firefox},
         std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseBrowserWindow(c.windows, c.before, c.match), c.expected) << c.what;
}

TEST(ChooseBrowserWindowTest, ProgramsThatHandTheAddressOnNameNoBrowser) {
    using Argv = std::vector<std::u16string>;
    EXPECT_EQ(BrowserClassNames(Argv{u"/usr/bin/Firefox-ESR", u"http://h/"}),
              (std::vector<std::string>{"firefox-esr"}));
    EXPECT_EQ(BrowserClassNames(Argv{u"chromium"}), (std::vector<std::string>{"chromium"}));
    for (const char16_t* wrapper : {u"xdg-open", u"/usr/bin/flatpak", u"snap", u"/bin/sh", u""})
        EXPECT_TRUE(BrowserClassNames(Argv{wrapper, u"http://h/"}).empty())
            << text::ToUtf8(wrapper);
    EXPECT_TRUE(BrowserClassNames({}).empty());
}

// The search, against windows in memory

class WindowSearchTest : public ::testing::Test {
  protected:
    ScopedScaledClock clock_;
    std::shared_ptr<FakeWindowFinder> finder_ = std::make_shared<FakeWindowFinder>();
    Process browser_ = Process::MakeFake(4242);

    // Waits until the search has looked at the windows at least `n` times.
    void WaitForListings(int n) {
        while (finder_->Listings() < n)
            SystemClock().SleepMs(1);
    }
};

TEST_F(WindowSearchTest, RaisesTheWindowThatAppearsAndNotTheOnesBefore) {
    finder_->SetWindows({Win(1, 900, "firefox"), Win(2, 901, "editor")});
    BrowserWindowSearch search(finder_, browser_, {"firefox"});
    WaitForListings(2);
    EXPECT_EQ(search.Wait(0), Outcome::kSearching);
    finder_->AddWindow(Win(3, 4242, "Navigator"));
    EXPECT_EQ(search.Wait(kInfinite), Outcome::kRaised);
    EXPECT_EQ(search.RaisedWindow(), 3u);
    EXPECT_EQ(finder_->Raised(), (std::vector<std::uint64_t>{3}));
}

TEST_F(WindowSearchTest, AWrapperThatEndedIsFollowedByNameNotByItsId) {
    finder_->SetWindows({Win(1, 900, "firefox")});
    BrowserWindowSearch search(finder_, browser_, {"firefox"});
    browser_.FinishFake(0);
    WaitForListings(2);
    // Its id now belongs to some other program's window.
    finder_->AddWindow(Win(2, 4242, "other"));
    WaitForListings(4);
    EXPECT_EQ(search.Wait(0), Outcome::kSearching);
    finder_->AddWindow(Win(3, 5000, "firefox"));
    EXPECT_EQ(search.Wait(kInfinite), Outcome::kRaised);
    EXPECT_EQ(search.RaisedWindow(), 3u);
}

TEST_F(WindowSearchTest, GivesUpAfterTheLimitAndWhenTheWindowSystemFails) {
    {
        BrowserWindowSearch search(finder_, browser_, {"firefox"}, 15000);
        EXPECT_EQ(search.Wait(kInfinite), Outcome::kTimedOut);
        // Polled at tens of milliseconds: at most 15000 / 40 looks, not 15000.
        EXPECT_GE(finder_->Listings(), 2);
        EXPECT_LE(finder_->Listings(), 15000 / 40 + 1);
    }
    {
        BrowserWindowSearch search(finder_, browser_, {"firefox"});
        WaitForListings(finder_->Listings() + 2);
        finder_->LoseConnection();
        EXPECT_EQ(search.Wait(kInfinite), Outcome::kNoWindowSystem);
    }
    auto unreachable = std::make_shared<FakeWindowFinder>();
    unreachable->SetUnreachable(true);
    BrowserWindowSearch search(unreachable, browser_, {"firefox"});
    EXPECT_EQ(search.Wait(kInfinite), Outcome::kNoWindowSystem);
    EXPECT_TRUE(finder_->Raised().empty());
}

TEST(WindowSearchStopTest, StoppingEndsTheSearchWithoutWaitingForItsLimit) {
    // Real time and a limit of an hour: only the stop can end it.
    auto finder = std::make_shared<FakeWindowFinder>();
    auto search = std::make_unique<BrowserWindowSearch>(finder, Process::MakeFake(1),
                                                        std::vector<std::string>{"x"}, 3600000);
    while (finder->Listings() < 1)
        SystemClock().SleepMs(1);
    search->Stop();
    EXPECT_EQ(search->Wait(kInfinite), Outcome::kStopped);
    // A running search is stopped and joined by its owner's end.
    search = std::make_unique<BrowserWindowSearch>(finder, Process::MakeFake(1),
                                                   std::vector<std::string>{"x"}, 3600000);
    search.reset();
}

// Whether the launcher searches

class WebPageLauncherTest : public ::testing::Test {
  protected:
    WebPageLauncherTest() { env_.Set("BROWSER", "mybrowser"); }
    ScopedScaledClock clock_;
    std::shared_ptr<FakeWindowFinder> finder_ = std::make_shared<FakeWindowFinder>();
    RecordingProcessLauncher launcher_;
    MapEnvironment env_;
};

TEST_F(WebPageLauncherTest, StartsAndReturnsWithoutSearchingWhereWindowsCannotBeSeen) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> vars;
    };
    const std::vector<Case> cases = {
        {"no display", {}},
        {"an empty display", {{"DISPLAY", ""}}},
        {"Wayland without an X display", {{"WAYLAND_DISPLAY", "wayland-0"}}},
        {"offscreen", {{"DISPLAY", ":0"}, {"OV_UI", "offscreen"}}},
        {"headless", {{"DISPLAY", ":0"}, {"OV_UI", "headless"}}},
    };
    for (const auto& c : cases) {
        MapEnvironment env;
        env.Set("BROWSER", "mybrowser");
        for (const auto& [name, value] : c.vars)
            env.Set(name, value);
        WebPageLauncher web(finder_);
        auto started = web.Open(launcher_, env, u"http://127.0.0.1/setting/rptsvr.htm");
        ASSERT_TRUE(started) << c.what;
        EXPECT_EQ(started.value().argv, (std::vector<std::u16string>{
                                            u"mybrowser", u"http://127.0.0.1/setting/rptsvr.htm"}))
            << c.what;
        EXPECT_EQ(web.Search(), nullptr) << c.what;
    }
    EXPECT_EQ(finder_->Listings(), 0);
}

TEST_F(WebPageLauncherTest, OnAnXDisplayTheNewWindowIsRaisedInTheBackground) {
    env_.Set("DISPLAY", ":5");
    env_.Set("WAYLAND_DISPLAY", "wayland-0");
    WebPageLauncher web(finder_);
    ASSERT_TRUE(web.Open(launcher_, env_, u"http://h/"));
    ASSERT_NE(web.Search(), nullptr);
    const int pid = launcher_.Processes().back().Id();
    finder_->AddWindow(Win(9, pid, "whatever"));
    EXPECT_EQ(web.Search()->Wait(kInfinite), Outcome::kRaised);
    EXPECT_EQ(finder_->Raised(), (std::vector<std::uint64_t>{9}));

    // No browser started: no search either.
    launcher_.SetFailure(kErrorFileNotFound);
    EXPECT_FALSE(web.Open(launcher_, env_, u"http://h/"));
    EXPECT_EQ(web.Search(), nullptr);
}

// The X11 finder on a real X server

fs::path TestProgramDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// An Xvfb of the test's own on a display number nobody uses.
class Xvfb {
  public:
    Xvfb() {
        const fs::path program = FindProgram("Xvfb");
        if (program.empty()) return;
        for (int n = 90 + ::getpid() % 300, tries = 0; tries < 40; ++n, ++tries) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            auto started = launcher_.CreateProcessW({text::FromUtf8(program.string()),
                                                     text::FromUtf8(":" + std::to_string(n)),
                                                     u"-nolisten", u"tcp"});
            if (!started) return;
            process_ = started.value();
            // Up when its socket is there; ended when the number was taken
            // meanwhile. A server that does neither within ten seconds is
            // given up.
            const std::uint64_t start = SystemClock().NowMs();
            while (!fs::exists(socket) && !process_.HasExited() &&
                   SystemClock().NowMs() - start < 10000)
                SystemClock().SleepMs(10);
            if (fs::exists(socket) && !process_.HasExited()) {
                display_ = ":" + std::to_string(n);
                return;
            }
            Stop();
        }
    }
    ~Xvfb() { Stop(); }
    void Stop() {
        if (!process_) return;
        process_.Terminate();
        process_.Wait(kInfinite);
    }
    const std::string& display() const { return display_; }

  private:
    SpawnProcessLauncher launcher_;
    Process process_;
    std::string display_;
};

// The test's own look at the server: what a client that did nothing to the
// windows sees.
class XView {
  public:
    explicit XView(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~XView() {
        if (display_) XCloseDisplay(display_);
    }
    explicit operator bool() const { return display_ != nullptr; }

    // A plain window, mapped on top of the others.
    void Cover() {
        const Window w =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 300, 0, 0, 0);
        XMapRaised(display_, w);
        XSync(display_, False);
    }
    // The res_name of the topmost window.
    std::string TopName() {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        std::string name;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n) &&
            n > 0) {
            XClassHint hint{};
            if (XGetClassHint(display_, children[n - 1], &hint)) {
                if (hint.res_name) name = hint.res_name;
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        }
        if (children) XFree(children);
        return name;
    }

  private:
    Display* display_;
};

class X11WindowFinderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
        xvfb_ = std::make_unique<Xvfb>();
        ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start";
        display_env_.emplace("DISPLAY", xvfb_->display());
        view_ = std::make_unique<XView>(xvfb_->display());
        ASSERT_TRUE(*view_);
        view_->Cover();
    }
    void TearDown() override {
        // A connection must be closed before its server goes; the fake
        // browsers end with their display.
        view_.reset();
        xvfb_.reset();
    }

    // Opens an address with $BROWSER set to the fake browser and `options`.
    WindowSearchOutcome OpenAndWait(const std::string& options, std::uint64_t* raised) {
        MapEnvironment env;
        env.Set("DISPLAY", xvfb_->display());
        env.Set("BROWSER", (TestProgramDir() / "fake-browser").string() + " " + options);
        WebPageLauncher web;
        SpawnProcessLauncher launcher;
        auto started = web.Open(launcher, env, u"http://127.0.0.1/setting/rptsvr.htm");
        EXPECT_TRUE(started);
        if (!started || !web.Search()) return WindowSearchOutcome::kNoWindowSystem;
        const auto outcome = web.Search()->Wait(kInfinite);
        *raised = web.Search()->RaisedWindow().value_or(0);
        return outcome;
    }

    std::unique_ptr<Xvfb> xvfb_;
    std::optional<ov::testing::ScopedEnv> display_env_;
    std::unique_ptr<XView> view_;
};

TEST_F(X11WindowFinderTest, FindsTheStartedProgramsWindowByItsIdAndRaisesIt) {
    // Its WM_CLASS does not give it away: only _NET_WM_PID does. Xvfb has no
    // window manager, so there is no client list and the root's children count.
    std::uint64_t raised = 0;
    EXPECT_EQ(OpenAndWait("--class Navigator %s", &raised), Outcome::kRaised);
    EXPECT_NE(raised, 0u);
    EXPECT_EQ(view_->TopName(), "Navigator");
}

TEST_F(X11WindowFinderTest, FollowsAWrapperThatEndedByTheBrowsersName) {
    std::uint64_t raised = 0;
    EXPECT_EQ(OpenAndWait("--wrapper --no-pid --class fake-browser %s", &raised), Outcome::kRaised);
    EXPECT_EQ(view_->TopName(), "fake-browser");
}

TEST_F(X11WindowFinderTest, ErrorsAndALostServerNeverEndTheProgram) {
    auto session = MakeX11WindowFinder(xvfb_->display())->Open();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->TopLevels());
    // A window that does not exist (or vanished): a protocol error, swallowed.
    EXPECT_FALSE(session->Raise(0x3fffff0));
    EXPECT_TRUE(session->TopLevels());
#if defined(__SANITIZE_THREAD__)
    // Xlib itself, uninstrumented, unlocks its display lock twice on the way
    // back from a lost connection when the I/O error handler returns.
    GTEST_SKIP() << "a lost X server is not run under ThreadSanitizer (Xlib's own locking)";
#endif
    // The server goes away under an open connection.
    view_.reset();
    xvfb_->Stop();
    EXPECT_FALSE(session->TopLevels());
    EXPECT_FALSE(session->Raise(1));
    session.reset();
    EXPECT_EQ(MakeX11WindowFinder(xvfb_->display())->Open(), nullptr);
}

}  // namespace
}  // namespace ov::sys
