// Dialogs: modal runs, dialog keys, message filters and accelerators, a
// worker talking to a modal dialog, and what the implementation is told.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "tests/platform/ui/testing/harness.h"

namespace ov::ui {
namespace {

using testing::DialogDriver;
using testing::Step;

// The caption and texts are numbers resolved through kStrings; buttons 1 and 2 are IDOK and
// IDCANCEL, the ids that the dialog keys map to.
constexpr char kAsk[] = R"(dialog 131
caption 7824
size 200 80
style popup caption sysmenu modalframe
control static 4300 5 5 190 10 text=7827
control edit   4302 5 20 190 12
control button 1   40 60 50 14 text=7000 default
control button 2  110 60 50 14 text=7001
)";

// Texts for the numbered caption and control texts in kAsk, handed to the drivers along with the
// template.
const testing::Strings kStrings = {
    {7824, u"Select Printer"},
    {7827, u"&Please select a printer name."},
    {7000, u"OK"},
    {7001, u"Cancel"},
};

// Ends with IDOK and keeps the typed text, or with IDCANCEL.
struct AskProc {
    // Points at the fixture's typed_ and commands_, so a copy of the proc held by a driver still
    // writes to them.
    std::u16string* typed;
    int* commands;
    INT_PTR operator()(HWND h, UINT m, WPARAM w, LPARAM) const {
        // Counts clicks on ids up to IDCANCEL; OK stores the edit's text before EndDialog, which
        // is why typed_ can still be read after the dialog is gone.
        if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED && LOWORD(w) <= IDCANCEL) {
            ++*commands;
            if (LOWORD(w) == IDOK) {
                *typed = GetDlgItemText(h, 4302);
                EndDialog(h, IDOK);
            } else if (LOWORD(w) == IDCANCEL) {
                EndDialog(h, IDCANCEL);
            }
            return 1;
        }
        return 0;
    }
};

// scope_ comes first, so it outlives the dialogs each test creates; typed_ and commands_ are
// written by AskProc.
class DialogTest : public ::testing::Test {
  protected:
    testing::UiTestScope scope_;
    std::u16string typed_;
    int commands_ = 0;
};

// RunModal runs the steps in order inside the modal loop; while it runs the owner is disabled, and
// it is enabled again once the click makes the dialog return IDOK.
TEST_F(DialogTest, ModalDialogRunsScriptedStepsAndReturnsItsResult) {
    auto owner = DialogDriver::Create("dialog 101\nsize 100 100\nstyle popup visible\n", nullptr);
    INT_PTR r =
        testing::RunModal(kAsk, AskProc{&typed_, &commands_},
                          {
                              [&](DialogDriver& d) {
                                  // The template id, then the caption resolved from 7824 through
                                  // kStrings.
                                  EXPECT_EQ(GetDialogTemplateId(d.hwnd()), 131);
                                  EXPECT_EQ(GetWindowText(d.hwnd()), u"Select Printer");
                                  EXPECT_EQ(d.Text(4300), u"&Please select a printer name.");
                                  EXPECT_FALSE(IsWindowEnabled(owner.hwnd()));  // the owner waits
                                  EXPECT_TRUE(d.Type(4302, u"Office"));
                              },
                              [](DialogDriver& d) { EXPECT_TRUE(d.Click(IDOK)); },
                          },
                          kStrings, owner.hwnd());
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(typed_, u"Office");
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
}

TEST_F(DialogTest, DialogKeysReachTheDialog) {
    struct Case {
        const char* name;
        UINT vk;
        bool disable_ok;
        INT_PTR result;
        int commands;
    };
    // Each case counts exactly one command: Escape gives IDCANCEL and Enter gives IDOK; with OK
    // disabled Enter does nothing, so a second step closes the dialog.
    const Case cases[] = {
        {"Escape cancels", VK_ESCAPE, false, IDCANCEL, 1},
        {"Enter presses the default button", VK_RETURN, false, IDOK, 1},
        // A disabled default button ignores Enter; the close box cancels.
        {"Enter on a disabled default", VK_RETURN, true, IDCANCEL, 1},
    };
    for (const auto& c : cases) {
        commands_ = 0;
        // The step captures c by reference, which holds because RunModal returns before the next
        // iteration.
        std::vector<Step> steps = {[&](DialogDriver& d) {
            if (c.disable_ok) EnableWindow(d.Item(IDOK), false);
            EXPECT_TRUE(d.Key(4302, c.vk));
        }};
        if (c.disable_ok) steps.push_back([](DialogDriver& d) { EXPECT_TRUE(d.Close()); });
        INT_PTR r = testing::RunModal(kAsk, AskProc{&typed_, &commands_}, steps, kStrings);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(commands_, c.commands) << c.name;
    }
}

// Tab follows template order over the tab stops, skipping the static 4300 and wrapping from Cancel
// to the edit; Shift+Tab goes the other way.
TEST_F(DialogTest, TabMovesTheFocusBetweenTabStops) {
    auto d = DialogDriver::Create(kAsk, AskProc{&typed_, &commands_}, kStrings);
    ShowWindow(d.hwnd(), SW_SHOW);
    SetFocus(d.Item(4302));
    d.Key(4302, VK_TAB);
    EXPECT_EQ(GetFocus(), d.Item(IDOK));
    d.Key(IDOK, VK_TAB);
    EXPECT_EQ(GetFocus(), d.Item(IDCANCEL));
    d.Key(IDCANCEL, VK_TAB);
    EXPECT_EQ(GetFocus(), d.Item(4302));  // round again; statics are no stops
    d.Key(4302, VK_TAB, input::kShift);
    EXPECT_EQ(GetFocus(), d.Item(IDCANCEL));
}

// A window with tabs over its pages; the parent may refuse to leave a tab.
constexpr char kTabbed[] = R"(dialog 140
size 200 120
style popup caption sysmenu visible
control tab    20 5 5 190 90
control edit   21 10 30 100 12
control button 1  40 100 50 14 text=7000 default
)";

// Starting on tab 0 the cases move to 1, 2, round to 0, back round to 2, then to 1; the refused
// case and plain Page Down both stay on 1.
TEST_F(DialogTest, CtrlTabAndCtrlPageKeysSwitchTabsRoundTheEndsUnlessRefused) {
    bool refuse = false;
    // notes holds the code of every WM_NOTIFY; while refuse is set, TCN_SELCHANGING is answered
    // with 1.
    std::vector<UINT> notes;  // notification codes
    auto d = DialogDriver::Create(kTabbed, [&](HWND, UINT m, WPARAM, LPARAM l) -> INT_PTR {
        if (m != WM_NOTIFY) return 0;
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        notes.push_back(static_cast<UINT>(hdr->code));
        return hdr->code == TCN_SELCHANGING && refuse ? 1 : 0;
    });
    HWND tabs = d.Item(20);
    for (auto t : {u"General", u"Network", u"Diagnosis"})
        tab::InsertItem(tabs, tab::GetItemCount(tabs), t);
    tab::SetCurSel(tabs, 0);
    SetFocus(d.Item(21));

    struct Case {
        const char* name;
        UINT vk;
        UINT mods;
        bool refused;
        int tab;
    };
    const Case cases[] = {
        {"Ctrl+Tab", VK_TAB, input::kControl, false, 1},
        {"Ctrl+Page Down", VK_NEXT, input::kControl, false, 2},
        {"Ctrl+Tab round the end", VK_TAB, input::kControl, false, 0},
        {"Ctrl+Shift+Tab round the start", VK_TAB, input::kControl | input::kShift, false, 2},
        {"Ctrl+Page Up", VK_PRIOR, input::kControl, false, 1},
        {"refused", VK_NEXT, input::kControl, true, 1},
        // Without Ctrl the keys keep their own meaning.
        {"Page Down alone", VK_NEXT, 0, false, 1},
    };
    for (const auto& c : cases) {
        refuse = c.refused;
        notes.clear();
        EXPECT_TRUE(d.Key(21, c.vk, c.mods)) << c.name;
        EXPECT_EQ(tab::GetCurSel(tabs), c.tab) << c.name;
        // Notes are compared only when a modifier is held; a refused switch yields TCN_SELCHANGING
        // alone.
        if (c.mods) {
            const std::vector<UINT> expected =
                c.refused ? std::vector<UINT>{static_cast<UINT>(TCN_SELCHANGING)}
                          : std::vector<UINT>{static_cast<UINT>(TCN_SELCHANGING),
                                              static_cast<UINT>(TCN_SELCHANGE)};
            EXPECT_EQ(notes, expected) << c.name;
        }
        // The focus stays where it was: Ctrl+Tab is no Tab.
        EXPECT_EQ(GetFocus(), d.Item(21)) << c.name;
    }
}

// A top-level window that is no dialog but holds a page (the status window's
// make): the keys that reach it give the dialog keys.
class PagedWindowTest : public DialogTest {
  protected:
    // The class proc counts WM_HELP and WM_CLOSE and passes every message on to DefWindowProc, so
    // WM_CLOSE destroys the window, as the Escape test expects.
    void SetUp() override {
        WNDCLASS wc;
        wc.name = u"OvPagedWindowTest";
        wc.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_HELP) ++help_;
            if (m == WM_CLOSE) ++closes_;
            return DefWindowProc(h, m, w, l);
        };
        RegisterClass(wc);
        top_ = CreateWindowEx(0, u"OvPagedWindowTest", u"Status",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 400, 300, 0, 0,
                              0);
        ASSERT_TRUE(top_);
    }
    // Escape may already have destroyed top_; unregistering frees the class name for the next
    // test.
    void TearDown() override {
        if (IsWindow(top_)) DestroyWindow(top_);
        UnregisterClass(u"OvPagedWindowTest");
    }
    // Builds a visible child page of top_ from the given control lines and records the id of each
    // BN_CLICKED.
    DialogDriver Page(const char* controls) {
        std::string t = "dialog 150\nsize 180 100\nstyle child visible\n";
        t += controls;
        return DialogDriver::Create(
            t,
            [this](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) page_commands_.push_back(LOWORD(w));
                return 0;
            },
            {}, top_);
    }
    HWND top_ = 0;
    int help_ = 0;
    int closes_ = 0;
    std::vector<WORD> page_commands_;
};

// Tab skips the static and wraps, and Space toggles the checkbox and presses a button, giving ids
// 31 and 33 in that order; F1 sends WM_HELP up to top_, and Escape, with no cancel button on the
// page, closes top_.
TEST_F(PagedWindowTest, TabF1AndEscWorkWithoutAMouse) {
    auto page = Page(
        "control button 30 5 5 50 14 text=\"Refresh\"\n"
        "control checkbox 31 5 25 80 10 text=\"Alert\"\n"
        "control static 32 5 40 80 10 text=\"Ready\"\n"
        "control button 33 5 60 50 14 text=\"Close\"\n");
    SetFocus(page.Item(30));
    page.Key(30, VK_TAB);
    EXPECT_EQ(GetFocus(), page.Item(31));
    page.Key(31, VK_SPACE);
    EXPECT_EQ(page.Checked(31), BST_CHECKED);
    page.Key(31, VK_TAB);
    EXPECT_EQ(GetFocus(), page.Item(33));  // the static is no stop
    page.Key(33, VK_TAB);
    EXPECT_EQ(GetFocus(), page.Item(30));  // round again
    page.Key(30, VK_TAB, input::kShift);
    EXPECT_EQ(GetFocus(), page.Item(33));
    page.Key(33, VK_SPACE);
    EXPECT_EQ(page_commands_, (std::vector<WORD>{31, 33}));

    page.Key(33, VK_F1);
    EXPECT_EQ(help_, 1);  // WM_HELP goes up to the window
    EXPECT_EQ(closes_, 0);
    page.Key(33, VK_ESCAPE);
    EXPECT_EQ(closes_, 1);  // as its close box
    EXPECT_FALSE(IsWindow(top_));
}

// With an IDCANCEL button on the page, Escape clicks it instead: one IDCANCEL command, and top_
// stays open.
TEST_F(PagedWindowTest, EscPressesThePagesCancelButtonWhenItHasOne) {
    auto page = Page("control edit 40 5 5 80 12\ncontrol button 2 5 60 50 14 text=\"Cancel\"\n");
    SetFocus(page.Item(40));
    page.Key(40, VK_ESCAPE);
    EXPECT_EQ(page_commands_, (std::vector<WORD>{IDCANCEL}));
    EXPECT_EQ(closes_, 0);
    EXPECT_TRUE(IsWindow(top_));
}

// The quit message ends the modal run with result 0 and is posted again with its code 3, so the
// thread's own loop still receives it.
TEST_F(DialogTest, QuitEndsTheModalLoopAndIsPostedAgain) {
    INT_PTR r = testing::RunModal(kAsk, AskProc{&typed_, &commands_},
                                  {[](DialogDriver&) { PostQuitMessage(3); }}, kStrings);
    EXPECT_EQ(r, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

// The filter gets each WM_KEYDOWN before the dialog does; returning true for Escape swallows it,
// so the dialog stays open until Enter gives IDOK. It is reset afterwards so it cannot reach later
// tests.
TEST_F(DialogTest, TheThreadFilterSeesKeysFirstAndCanSwallowThem) {
    std::vector<UINT> keys;
    SetThreadMessageFilter([&](MSG& m) {
        if (m.message != WM_KEYDOWN) return false;
        keys.push_back(static_cast<UINT>(m.wParam));
        return m.wParam == VK_ESCAPE;  // swallowed
    });
    INT_PTR r = testing::RunModal(kAsk, AskProc{&typed_, &commands_},
                                  {
                                      [](DialogDriver& d) { d.Key(4302, VK_ESCAPE); },
                                      [](DialogDriver& d) { d.Key(4302, VK_RETURN); },
                                  },
                                  kStrings);
    SetThreadMessageFilter({});
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(keys, (std::vector<UINT>{VK_ESCAPE, VK_RETURN}));
}

TEST_F(DialogTest, AcceleratorsTurnKeysIntoCommands) {
    std::vector<WORD> commands;
    auto d = DialogDriver::Create(
        "dialog 1\nsize 50 50\nstyle popup visible\n"
        "control button 8 0 0 20 10 text=\"Close\"\n",
        [&](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            if (m == WM_COMMAND) commands.push_back(LOWORD(w));
            return 0;
        });
    // One entry: F5 as a virtual key with no modifier flags, mapped to command 301.
    AccelTable table{{{FVIRTKEY, VK_F5, 301}}};
    input::KeyPress(d.Item(8), VK_F5);
    input::KeyPress(d.Item(8), VK_F5, input::kControl);  // other modifiers: no match
    MSG msg;
    int translated = 0;
    // Drains both queued key presses; only the plain F5 matches, so a single WM_COMMAND 301
    // reaches the dialog.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        if (TranslateAccelerator(d.hwnd(), table, &msg)) ++translated;
    EXPECT_EQ(translated, 1);
    EXPECT_EQ(commands, (std::vector<WORD>{301}));
}

TEST_F(DialogTest, AWorkerTalksToAModalDialogThroughSentAndPostedMessages) {
    // The shape of a progress dialog: a worker starts when the dialog is
    // shown, asks it questions with sent messages and ends it with a posted one.
    constexpr UINT kStepMessage = WM_USER + 1;
    constexpr UINT kEndMessage = WM_USER + 2;
    std::thread worker;
    std::vector<LRESULT> answers;
    ThreadId ui = GetCurrentThreadId();
    ThreadId handled_on = 0;
    auto proc = [&](HWND h, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        // Starts on the first show only; joinable() keeps a later WM_SHOWWINDOW from starting a
        // second thread.
        if (m == WM_SHOWWINDOW && w && !worker.joinable()) {
            worker = std::thread([&answers, h] {
                // Each SendMessage blocks the worker until the proc answers i * 10, so the answers
                // arrive as 10, 20, 30.
                for (int i = 1; i <= 3; ++i)
                    answers.push_back(SendMessage(h, kStepMessage, static_cast<WPARAM>(i)));
                PostMessage(h, kEndMessage, 1);
            });
        }
        if (m == kStepMessage) {
            // Recorded so the test can check that sent messages run on the thread running the
            // dialog, not on the worker.
            handled_on = GetCurrentThreadId();
            return static_cast<INT_PTR>(w) * 10;
        }
        // The posted message ends the modal loop with the worker's value, 1.
        if (m == kEndMessage) EndDialog(h, static_cast<INT_PTR>(w));
        return 0;
    };
    auto t = testing::ParseOrFail(
        "dialog 100\nsize 100 30\nstyle popup\ncontrol progress 1001 5 5 90 10\n");
    INT_PTR r = DialogBoxIndirectParam(t, {}, 0, proc);
    // The dialog has returned; joining before reading answers makes the worker's writes visible.
    worker.join();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(answers, (std::vector<LRESULT>{10, 20, 30}));
    EXPECT_EQ(handled_on, ui);
}

TEST_F(DialogTest, AMessageBoxInsideAModalStepIsAnsweredFromTheScript) {
    // Queues IDCANCEL as the answer to the next message box, so MessageBox returns it without
    // waiting; Boxes() lists each box shown and whether its answer came from the script.
    testing::AnswerNextBoxes({IDCANCEL});
    int answer = 0;
    INT_PTR r = testing::RunModal(kAsk, AskProc{&typed_, &commands_}, {[&](DialogDriver& d) {
                                      answer = MessageBox(d.hwnd(), u"Sure?", u"Vantrel",
                                                          MB_OKCANCEL | MB_ICONQUESTION);
                                      // After the box closes the modal dialog is enabled again and
                                      // can take the click.
                                      EXPECT_TRUE(IsWindowEnabled(d.hwnd()));
                                      d.Click(IDCANCEL);
                                  }},
                                  kStrings);
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(answer, IDCANCEL);
    auto boxes = testing::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Sure?");
    EXPECT_TRUE(boxes[0].scripted);
}

// The wheel over the edit and the page-down request both reach the page's proc, which returns TRUE
// for them.
TEST_F(DialogTest, PageScrollingAndTheWheelOverAControl) {
    std::vector<int> wheel;
    std::vector<WORD> requests;
    auto host = DialogDriver::Create("dialog 102\nsize 200 100\nstyle popup visible\n", nullptr);
    auto page = DialogDriver::Create(
        "dialog 109\nsize 100 300\nstyle child visible vscroll\n"
        "control edit 2177 10 250 40 12\n",
        [&](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            if (m == WM_MOUSEWHEEL) wheel.push_back(GET_WHEEL_DELTA_WPARAM(w));
            if (m == WM_VSCROLL) requests.push_back(LOWORD(w));
            return m == WM_MOUSEWHEEL || m == WM_VSCROLL;
        },
        {}, host.hwnd());
    SCROLLINFO si;
    si.nMax = 599;
    si.nPage = 200;
    si.nPos = 500;
    // With nMax 599 and a page of 200 the highest position is 599 - 200 + 1 = 400, so 500 is
    // lowered to 400 and returned.
    EXPECT_EQ(SetScrollInfo(page.hwnd(), SB_VERT, si), 400);  // the last full page
    EXPECT_EQ(GetScrollPos(page.hwnd(), SB_VERT), 400);
    // Moves the children up 400 pixels: the edit at 10,250 units, which is 20,500 pixels, lands at
    // 20,100.
    ScrollWindow(page.hwnd(), 0, -400);
    RECT r;
    GetWindowRect(page.Item(2177), &r);
    POINT p{r.left, r.top};
    ScreenToClient(page.hwnd(), &p);
    EXPECT_EQ(p, (POINT{20, 100}));
    EXPECT_TRUE(input::Wheel(page.Item(2177), -WHEEL_DELTA));
    EXPECT_EQ(wheel, (std::vector<int>{-WHEEL_DELTA}));
    EXPECT_TRUE(input::Scroll(page.hwnd(), SB_PAGEDOWN));
    EXPECT_EQ(requests, (std::vector<WORD>{SB_PAGEDOWN}));
}

// A copy of the dialog class under a new name, with icon 153, still makes a dialog: its proc gets
// WM_INITDIALOG once and the window carries the icon.
TEST_F(DialogTest, ACopyOfTheDialogClassNamesATemplatesWindow) {
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(kDialogClass, &wc));
    wc.name = u"OVVantrelWndClassTest";
    wc.icon = std::make_shared<Image>(Image{Image::Kind::Icon, 153, 32, 32, {}});
    ASSERT_TRUE(RegisterClass(wc));
    // Registering the same name again fails.
    EXPECT_FALSE(RegisterClass(wc));  // taken
    int inits = 0;
    auto d = DialogDriver::Create(
        "dialog 101\nsize 100 100\nstyle popup visible\nclass \"OVVantrelWndClassTest\"\n",
        [&](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR {
            inits += m == WM_INITDIALOG;
            return 0;
        });
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(IsDialog(d.hwnd()));
    EXPECT_EQ(GetClassName(d.hwnd()), u"OVVantrelWndClassTest");
    WindowSnapshot snap;
    ASSERT_TRUE(GetWindowSnapshot(d.hwnd(), &snap));
    ASSERT_TRUE(snap.icon_big);
    EXPECT_EQ(snap.icon_big->resource_id, 153);
    bool listed = false;
    // The callback stores whether h is the dialog and returns false on a match, which ends the
    // enumeration there.
    EnumWindows([&](HWND h, LPARAM) { return !(listed = h == d.hwnd()); }, 0);
    EXPECT_TRUE(listed);
    // Fails while a window of the class exists; resetting the driver destroys that window, and
    // then unregistering succeeds.
    EXPECT_FALSE(UnregisterClass(u"OVVantrelWndClassTest"));  // still in use
    d = DialogDriver();
    EXPECT_TRUE(UnregisterClass(u"OVVantrelWndClassTest"));
}

// An implementation that records what it is told.
class RecordingBackend : public Backend {
  public:
    // Takes ownership of the base and forwards font, text and monitor queries to it; the screen
    // DPI is fixed at 96, and the wait and wake hooks do nothing.
    explicit RecordingBackend(std::unique_ptr<Backend> base) : base_(std::move(base)) {}
    const char* Name() const override { return "recording"; }
    FontMetrics GetFontMetrics(const FontSpec& f) override { return base_->GetFontMetrics(f); }
    SIZE GetTextExtent(const FontSpec& f, std::u16string_view t) override {
        return base_->GetTextExtent(f, t);
    }
    std::vector<MonitorInfo> GetMonitors() override { return base_->GetMonitors(); }
    int GetScreenDpi() override { return 96; }
    bool WaitForWork(ThreadId, std::uint32_t) override { return false; }
    void Wake(ThreadId) override {}
    // Every record is taken under mu, which the test also locks before reading.
    void OnWindowCreated(HWND h) override {
        std::lock_guard lk(mu);
        created.push_back(h);
    }
    void OnWindowDestroyed(HWND h) override {
        std::lock_guard lk(mu);
        destroyed.push_back(h);
    }
    void OnWindowChanged(HWND h, std::uint32_t c) override {
        std::lock_guard lk(mu);
        // Change flags accumulate per window by OR.
        changes[h] |= c;
    }
    bool BeginMessageBox(const MessageBoxRequest&) override { return false; }
    // Records the top window and the file name only; no file is written.
    bool SaveScreenshot(HWND top, const std::filesystem::path& png) override {
        std::lock_guard lk(mu);
        shots.emplace_back(top, png.filename().string());
        return true;
    }

    // Guards created, destroyed, changes and shots.
    std::mutex mu;
    std::vector<HWND> created, destroyed;
    std::map<HWND, std::uint32_t> changes;
    std::vector<std::pair<HWND, std::string>> shots;

  private:
    std::unique_ptr<Backend> base_;
};

// The recording backend replaces the current one for this test and the headless one is restored at
// the end, with the screenshot directory set in the environment only in between.
TEST_F(DialogTest, TheImplementationMirrorsWindowsAndTakesScreenshots) {
    auto owned = std::make_unique<RecordingBackend>(MakeHeadlessBackend());
    // Raw pointer kept before ownership moves into SetBackend.
    RecordingBackend* rec = owned.get();
    ASSERT_TRUE(SetBackend(std::move(owned)));
    ::setenv("OV_SCREENSHOT_DIR", (scope_.root() / "shots").c_str(), 1);
    {
        auto main = DialogDriver::Create(
            "dialog 101\nsize 100 100\nstyle popup caption visible\n"
            "control static 1206 0 90 100 10 text=\"Ready\"\n",
            nullptr);
        main.Pump();
        auto page = DialogDriver::Create("dialog 109\nsize 50 50\nstyle child visible\n", nullptr,
                                         {}, main.hwnd());
        SetWindowText(main.Item(1206), u"Busy");
        main.Pump();
        HWND label = main.Item(1206);
        {
            std::lock_guard lk(rec->mu);
            // Windows are reported in creation order: the main dialog, its static, then the page.
            EXPECT_EQ(rec->created, (std::vector<HWND>{main.hwnd(), label, page.hwnd()}));
            EXPECT_TRUE(rec->changes[label] & kChangeText);
            EXPECT_TRUE(rec->changes[main.hwnd()] & kChangeVisible);
            // A numbered picture for each window shown; the window's latest
            // picture (written under a temporary name, then renamed) follows
            // the text change.
            std::vector<std::pair<HWND, std::string>> numbered, latest;
            // Names beginning with '.' are the latest pictures, the rest are numbered ones; a
            // numbered name joins the template id and a running count, 101_0001 and then 109_0002.
            for (const auto& shot : rec->shots)
                (shot.second.front() == '.' ? latest : numbered).push_back(shot);
            EXPECT_EQ(numbered, (std::vector<std::pair<HWND, std::string>>{
                                    {main.hwnd(), "101_0001.png"}, {main.hwnd(), "109_0002.png"}}));
            ASSERT_FALSE(latest.empty());
            EXPECT_EQ(latest.back(), std::make_pair(main.hwnd(), std::string(".101_latest.png")));
        }
        WindowSnapshot snap;
        ASSERT_TRUE(GetWindowSnapshot(label, &snap));
        EXPECT_EQ(snap.text, u"Busy");
        EXPECT_EQ(snap.id, 1206);
        // The static at 0,90 with a size of 100x10 units spans 0,180 to 200,200 in pixels.
        EXPECT_EQ(snap.rect, (RECT{0, 180, 200, 200}));
        HWND m = main.hwnd(), p = page.hwnd();
        // The page goes first, then main; the destruction records list the page, then the static,
        // then main.
        page = DialogDriver();
        main = DialogDriver();
        std::lock_guard lk(rec->mu);
        EXPECT_EQ(rec->destroyed, (std::vector<HWND>{p, label, m}));
    }
    ::unsetenv("OV_SCREENSHOT_DIR");
    ASSERT_TRUE(SetBackend(MakeHeadlessBackend()));
}

}  // namespace
}  // namespace ov::ui
