// The notification area: icons added, changed and removed by window and
// number, the refusals of the call, clicks posted as the icon's callback
// message, and icons whose window went away.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/tray.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/testing/harness.h"

namespace ov::ui {
namespace {

// The icon's callback message; a click arrives with the icon number in wParam and the mouse
// message in lParam, as the click test checks.
constexpr UINT kCallback = WM_APP + 7;

// A window that records the messages it receives, and clears the icons left
// in the notification area when the test ends.
class TrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.name = u"TrayTestWindow";
        // Captures this, so it records into the current fixture; only callback messages are kept,
        // and everything goes on to DefWindowProc.
        wc.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == kCallback) received_.push_back(MSG{h, m, w, l, 0});
            return DefWindowProc(h, m, w, l);
        };
        // A failed ASSERT in SetUp skips the test body.
        ASSERT_NE(RegisterClass(wc), 0);
        hwnd_ = CreateWindow(u"TrayTestWindow", u"", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0);
        ASSERT_NE(hwnd_, 0u);
    }
    void TearDown() override {
        // Every listed icon is deleted, not just this window's, so the next test starts with an
        // empty notification area.
        for (const TrayIconSnapshot& i : GetTrayIcons()) {
            NOTIFYICONDATAW d;
            d.hWnd = i.hwnd;
            d.uID = i.id;
            Shell_NotifyIconW(NIM_DELETE, d);
        }
        SetNoNotificationAreaForTesting(false);
        if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
        // Unregistered so the next SetUp registers the class afresh, with a procedure bound to the
        // new fixture.
        UnregisterClass(u"TrayTestWindow");
    }

    // The default flags name the message, icon and tip; tests pass fewer flags to check that
    // fields not named are ignored.
    NOTIFYICONDATAW Data(UINT id, UINT flags = NIF_MESSAGE | NIF_ICON | NIF_TIP) const {
        NOTIFYICONDATAW d;
        d.hWnd = hwnd_;
        d.uID = id;
        d.uFlags = flags;
        d.uCallbackMessage = kCallback;
        d.hIcon = icon_;
        d.szTip = u"Printers";
        return d;
    }

    testing::UiTestScope scope_;
    HWND hwnd_ = 0;
    // Snapshots compare this shared pointer by identity, so the icon the tray reports must be this
    // very object.
    ImagePtr icon_ = std::make_shared<Image>(Image{Image::Kind::Icon, 20001, 16, 16, {1, 2, 3}});
    std::vector<MSG> received_;
};

TEST_F(TrayTest, AddModifyDeleteByWindowAndNumber) {
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, Data(1)));
    // Only the tip is named, so icon 2 gets no callback message and no icon.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, Data(2, NIF_TIP)));
    auto icons = GetTrayIcons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].hwnd, hwnd_);
    EXPECT_EQ(icons[0].id, 1u);
    EXPECT_EQ(icons[0].callback_message, kCallback);
    EXPECT_EQ(icons[0].icon, icon_);
    EXPECT_EQ(icons[0].tip, u"Printers");
    // Only the fields uFlags names count.
    EXPECT_EQ(icons[1].callback_message, 0u);
    EXPECT_EQ(icons[1].icon, nullptr);

    // A change touches only what uFlags names.
    NOTIFYICONDATAW tip = Data(1, NIF_TIP);
    tip.szTip = u"Office";
    // Both are cleared but not named in uFlags, so the checks below expect the old icon and
    // callback message.
    tip.hIcon = nullptr;
    tip.uCallbackMessage = 0;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, tip));
    TrayIconSnapshot one;
    ASSERT_TRUE(GetTrayIcon(hwnd_, 1, &one));
    EXPECT_EQ(one.tip, u"Office");
    EXPECT_EQ(one.icon, icon_);
    EXPECT_EQ(one.callback_message, kCallback);

    // Flags 0: the window and the number alone identify the icon to delete.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, Data(1, 0)));
    // A null snapshot pointer is allowed when only the icon's existence is asked.
    EXPECT_FALSE(GetTrayIcon(hwnd_, 1, nullptr));
    icons = GetTrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, 2u);
}

TEST_F(TrayTest, RefusalsLeaveTheIconsAsTheyWere) {
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, Data(1)));
    // Created and destroyed at once, leaving a handle that no longer names a window.
    const HWND gone = CreateWindow(u"TrayTestWindow", u"", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0);
    ASSERT_TRUE(DestroyWindow(gone));

    auto with = [&](UINT id, HWND hwnd, std::u16string tip) {
        NOTIFYICONDATAW d = Data(id);
        d.hWnd = hwnd;
        d.szTip = std::move(tip);
        return d;
    };
    const struct {
        const char* what;
        DWORD message;
        NOTIFYICONDATAW data;
    } cases[] = {
        {"add of an icon already there", NIM_ADD, with(1, hwnd_, u"again")},
        {"modify of an unknown number", NIM_MODIFY, with(9, hwnd_, u"x")},
        {"modify of another window's icon", NIM_MODIFY, with(1, gone, u"x")},
        {"delete of an unknown number", NIM_DELETE, with(9, hwnd_, u"")},
        {"delete of another window's icon", NIM_DELETE, with(1, gone, u"")},
        {"add without a window", NIM_ADD, with(3, 0, u"x")},
        {"add for a destroyed window", NIM_ADD, with(3, gone, u"x")},
        {"an unknown request", 7, with(1, hwnd_, u"x")},
    };
    // After each refused call, exactly the one original icon remains with its original tip.
    for (const auto& c : cases) {
        EXPECT_FALSE(Shell_NotifyIconW(c.message, c.data)) << c.what;
        const auto icons = GetTrayIcons();
        ASSERT_EQ(icons.size(), 1u) << c.what;
        EXPECT_EQ(icons[0].tip, u"Printers") << c.what;
    }
}

TEST_F(TrayTest, AClickIsPostedAsTheCallbackMessage) {
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, Data(4)));
    for (UINT mouse : {WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK}) {
        received_.clear();
        ASSERT_TRUE(ClickTrayIcon(hwnd_, 4, mouse));
        // ClickTrayIcon posts the message, so nothing arrives until the loop is pumped.
        EXPECT_TRUE(received_.empty()) << "posted, not sent";
        PumpPending();
        ASSERT_EQ(received_.size(), 1u) << mouse;
        EXPECT_EQ(received_[0].hwnd, hwnd_);
        EXPECT_EQ(received_[0].wParam, 4u);
        EXPECT_EQ(received_[0].lParam, static_cast<LPARAM>(mouse));
    }
    received_.clear();
    // A button-down press is refused, and so is number 5, which has not been added yet.
    EXPECT_FALSE(ClickTrayIcon(hwnd_, 4, WM_LBUTTONDOWN));
    EXPECT_FALSE(ClickTrayIcon(hwnd_, 5, WM_LBUTTONUP));
    // An icon without a callback message reports nothing.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, Data(5, NIF_TIP)));
    // Icon 5 was added with NIF_TIP only, so it has no callback message and the click is refused.
    EXPECT_FALSE(ClickTrayIcon(hwnd_, 5, WM_LBUTTONUP));
    PumpPending();
    EXPECT_TRUE(received_.empty());
}

TEST_F(TrayTest, IconsOfADestroyedWindowGoWithIt) {
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, Data(1)));
    // TearDown then finds hwnd_ already gone and skips destroying it.
    ASSERT_TRUE(DestroyWindow(hwnd_));
    EXPECT_FALSE(GetTrayIcon(hwnd_, 1, nullptr));
    EXPECT_FALSE(ClickTrayIcon(hwnd_, 1, WM_LBUTTONUP));
    EXPECT_TRUE(GetTrayIcons().empty());
}

TEST_F(TrayTest, WithoutANotificationAreaNothingIsAdded) {
    // TearDown turns the flag off again for the tests that follow.
    SetNoNotificationAreaForTesting(true);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, Data(1)));
    EXPECT_TRUE(GetTrayIcons().empty());
}

TEST_F(TrayTest, ALongTipIsCutWithoutSplittingACharacter) {
    const struct {
        std::u16string tip;
        std::u16string kept;
    } cases[] = {
        {std::u16string(200, u'a'), std::u16string(kTrayTipMax, u'a')},
        // A character outside the basic plane straddling the limit goes whole.
        {std::u16string(kTrayTipMax - 1, u'a') + u"\U0001F5A8b",
         std::u16string(kTrayTipMax - 1, u'a')},
        {u"short", u"short"},
    };
    // Pre-increment gives ids 11, 12 and 13, one icon per case.
    UINT id = 10;
    for (const auto& c : cases) {
        NOTIFYICONDATAW d = Data(++id);
        d.szTip = c.tip;
        // An overlong tip is cut to fit, not refused.
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, d));
        TrayIconSnapshot got;
        ASSERT_TRUE(GetTrayIcon(hwnd_, id, &got));
        EXPECT_EQ(got.tip, c.kept);
    }
}

}  // namespace
}  // namespace ov::ui
