// Showing a top-level window: which show commands activate it and take the
// keyboard from the window the user works in, which restore a minimized one,
// and what the implementation is told (shown without activation) so that the
// desktop leaves the focus alone too.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/backend.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/testing/harness.h"

namespace ov::ui {
namespace {

class ShowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.name = u"OvShowTest";
        wc.proc = DefWindowProc;
        RegisterClass(wc);
    }
    HWND Make(DWORD style) {
        return CreateWindowEx(0, u"OvShowTest", u"", WS_POPUP | WS_CAPTION | style, 0, 0, 200, 100,
                              0, 0, 0);
    }
    static bool ShownInactive(HWND hwnd) {
        WindowSnapshot shot;
        return GetWindowSnapshot(hwnd, &shot) && shot.shown_inactive;
    }
    testing::UiTestScope scope_;
};

TEST_F(ShowTest, OnlyTheActivatingCommandsTakeTheKeyboard) {
    struct Case {
        int cmd;
        bool from_minimized;
        bool activates;
        bool minimized_after;
    };
    const Case cases[] = {
        {SW_SHOW, false, true, false},
        {SW_SHOWNORMAL, false, true, false},
        {SW_RESTORE, true, true, false},
        {SW_SHOWNA, false, false, false},
        {SW_SHOWNOACTIVATE, false, false, false},
        {SW_SHOWNOACTIVATE, true, false, false},
        {SW_SHOWMINNOACTIVE, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "command " << c.cmd << (c.from_minimized ? " minimized" : ""));
        const HWND work = Make(WS_VISIBLE);
        SetFocus(work);
        ASSERT_EQ(GetActiveWindow(), work);
        const HWND shown = Make(0);
        if (c.from_minimized) {
            ShowWindow(shown, SW_SHOWMINNOACTIVE);
            ShowWindow(shown, SW_HIDE);
        }
        ShowWindow(shown, c.cmd);
        EXPECT_TRUE(IsWindowVisible(shown));
        EXPECT_EQ(IsIconic(shown), c.minimized_after);
        EXPECT_EQ(GetActiveWindow(), c.activates ? shown : work);
        if (!c.activates) {
            EXPECT_EQ(GetFocus(), work);
        }
        EXPECT_EQ(ShownInactive(shown), !c.activates);
        // Activated later (the user clicks it): it is an ordinary window again.
        SetActiveWindow(shown);
        EXPECT_FALSE(ShownInactive(shown));
        DestroyWindow(shown);
        DestroyWindow(work);
    }
}

}  // namespace
}  // namespace ov::ui
