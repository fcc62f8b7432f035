// Page Up, Page Down, Home and End pressed inside the shown page scroll it,
// through the application's key filter and the main window, unless the
// focused control uses the key itself.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/shell/main_window/main_window_fixture.h"
#include "tool/pages/settings_page.h"
#include "tool/shell/vantrel_app.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

using pages::PageScroll;
using ui::testing::DialogDriver;

// The page's own controls near its top: the check box right at the top, the
// others fully visible one page step down. The page reaches far below the
// page area.
constexpr int kCheck = 3000;
constexpr int kField = 3001;
constexpr int kNotes = 3002;
constexpr int kList = 3003;
constexpr int kChoice = 3004;
// The rows of the list and the entries of the drop-down list.
constexpr std::u16string_view kRowTexts[] = {u"Tray 1", u"Tray 2", u"Tray 3"};
constexpr int kRows = static_cast<int>(std::size(kRowTexts));

std::string TallTemplate() {
    const auto control = [](std::string_view kind, int id, std::string_view place) {
        return "control " + std::string(kind) + " " + std::to_string(id) + " " +
               std::string(place) + "\n";
    };
    return "dialog 1\nsize 300 1000\nstyle child controlparent vscroll\n" +
           control("static", ids::ctl::kFocusSink, "0 0 0 0") +
           control("checkbox", kCheck, "10 2 80 10") + control("edit", kField, "10 40 80 12") +
           control("edit", kNotes, "100 40 80 30 multiline") +
           control("listview", kList, "10 80 80 40 report singlesel") +
           control("dropdownlist", kChoice, "100 80 80 60");
}

// A settings page taller than the page area; it reads nothing.
class TallPage : public pages::SettingsPage {
  public:
    TallPage(const link::LinkServices& services, int dialog_id)
        : SettingsPage(dialog_id, services) {}
    bool reads_device_data() const override { return false; }

  protected:
    std::optional<ui::DialogTemplate> LoadTemplate() const override {
        return ui::ParseDialogTemplate(TallTemplate()).dialog;
    }
    pages::ControlTable Controls() const override { return {}; }
    void InitControls() override {
        ui::listview::InsertColumn(Item(kList), 0, u"", 60);
        for (int i = 0; i < kRows; ++i) {
            ui::listview::InsertItem(Item(kList), i, kRowTexts[i]);
            ui::combo::AddString(Item(kChoice), kRowTexts[i]);
        }
        ui::combo::SetCurSel(Item(kChoice), 1);
    }
    vantrel::ReplyAnswer StoreReply(const pages::ReplyList&, pages::Verification&) override {
        return vantrel::ReplyAnswer::kAccepted;
    }
};

// The key filter in this thread's loops, as the application's run has it.
class InstalledKeyFilter {
  public:
    explicit InstalledKeyFilter(VantrelApp& app) {
        ui::SetThreadMessageFilter([&app](ui::MSG& m) { return app.FilterMessage(m); });
    }
    ~InstalledKeyFilter() { ui::SetThreadMessageFilter({}); }
    InstalledKeyFilter(const InstalledKeyFilter&) = delete;
    InstalledKeyFilter& operator=(const InstalledKeyFilter&) = delete;
};

class PageKeysTest : public testing::MainWindowFixture {
  protected:
    PageKeysTest() {
        app_services.spooler = &spooler;
        app_services.resolver = &resolver;
    }

    // Runs the main window on the tall page (System Settings' place) with
    // the application's key filter.
    void RunOnTallPage(const std::function<void(DialogDriver&, TallPage&)>& step) {
        VantrelApp app(app_services);
        InstalledKeyFilter filter(app);
        MainWindowServices services = Services();
        services.app = &app;
        const int tall_id = PagesOfTab(1)[0].dialog_id;
        TallPage* tall = nullptr;
        MainWindow window(Start(1, tall_id), UiLanguage(), services,
                          [&](const link::LinkServices& s) {
                              return [&, s](int id) -> std::unique_ptr<HostedPage> {
                                  if (id != tall_id) return MakeEmptyPage(id);
                                  auto page = std::make_unique<TallPage>(s, id);
                                  tall = page.get();
                                  return page;
                              };
                          });
        ASSERT_NE(tall, nullptr);
        RunWith(window, {[&](DialogDriver& d) {
                    ASSERT_EQ(window.host().current_page_window(), tall->hwnd());
                    step(d, *tall);
                    window.context().closing = true;
                    d.Close();
                }});
    }

    // The user presses `vk` in the control `id` (which has the focus).
    static void Press(DialogDriver& d, int id, ui::UINT vk) {
        ASSERT_TRUE(ui::input::Focus(d.Item(id)));
        ASSERT_TRUE(d.Key(id, vk));
    }

    VantrelServices app_services;
};

TEST_F(PageKeysTest, ScrollingKeysScrollThePage) {
    RunOnTallPage([&](DialogDriver& d, TallPage& page) {
        const int max = page.scroll().MaxPosition();
        ASSERT_GT(max, 3 * PageScroll::kPageStep) << "the page must be taller than its area";
        // Keys on the check box, and on the focus sink that a click into the
        // page area focuses.
        const struct {
            const char* name;
            int id;
            ui::UINT vk;
            int position;
        } steps[] = {
            {"page down", kCheck, ui::VK_NEXT, PageScroll::kPageStep},
            // The check box is partly out of view now; the page stays where
            // the keys put it.
            {"page down again", kCheck, ui::VK_NEXT, 2 * PageScroll::kPageStep},
            {"page up", kCheck, ui::VK_PRIOR, PageScroll::kPageStep},
            {"end", kCheck, ui::VK_END, max},
            {"page up from the bottom", kCheck, ui::VK_PRIOR, max - PageScroll::kPageStep},
            {"home", kCheck, ui::VK_HOME, 0},
            {"end on the focus sink", ids::ctl::kFocusSink, ui::VK_END, max},
            {"page up on the focus sink", ids::ctl::kFocusSink, ui::VK_PRIOR,
             max - PageScroll::kPageStep},
            {"page down on the focus sink", ids::ctl::kFocusSink, ui::VK_NEXT, max},
            {"home on the focus sink", ids::ctl::kFocusSink, ui::VK_HOME, 0},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.name);
            Press(d, s.id, s.vk);
            EXPECT_EQ(page.scroll().Position(), s.position);
            EXPECT_EQ(ui::GetScrollPos(page.hwnd(), ui::SB_VERT), s.position);
        }
    });
}

TEST_F(PageKeysTest, CtrlTabAndCtrlPageKeysSwitchTheTabsWithoutScrolling) {
    RunOnTallPage([&](DialogDriver& d, TallPage& page) {
        const auto tabs = d.Tabs(ids::ctl::kTabControl).size();
        ASSERT_EQ(tabs, 3u);
        ASSERT_TRUE(ui::input::Focus(d.Item(kCheck)));
        // Ctrl+Page Up from the page: the previous tab, the page not scrolled
        // on its way out.
        ASSERT_TRUE(d.Key(kCheck, ui::VK_PRIOR, ui::input::kControl));
        EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), 0);
        const struct {
            const char* name;
            ui::UINT vk;
            ui::UINT mods;
            int tab;
        } steps[] = {
            {"ctrl+page down", ui::VK_NEXT, ui::input::kControl, 1},
            {"ctrl+tab", ui::VK_TAB, ui::input::kControl, 2},
            {"ctrl+tab round the end", ui::VK_TAB, ui::input::kControl, 0},
            {"ctrl+shift+tab round the start", ui::VK_TAB, ui::input::kControl | ui::input::kShift,
             2},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.name);
            ui::HWND focus = ui::GetFocus();
            ASSERT_TRUE(focus);
            ASSERT_TRUE(ui::input::KeyPress(focus, s.vk, s.mods));
            d.Pump();
            EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), s.tab);
        }
        (void)page;
    });
}

TEST_F(PageKeysTest, ControlsThatUseTheKeysKeepThem) {
    RunOnTallPage([&](DialogDriver& d, TallPage& page) {
        const int step = PageScroll::kPageStep;
        const struct {
            const char* name;
            int id;
            ui::UINT vk;
            int position;  // from one page step down
        } cases[] = {
            {"end in a multi-line edit", kNotes, ui::VK_END, step},
            {"home in a multi-line edit", kNotes, ui::VK_HOME, step},
            {"page down in a multi-line edit", kNotes, ui::VK_NEXT, step},
            {"page up in a multi-line edit", kNotes, ui::VK_PRIOR, step},
            {"end in a list", kList, ui::VK_END, step},
            {"home in a list", kList, ui::VK_HOME, step},
            {"page down in a list", kList, ui::VK_NEXT, step},
            {"page up in a list", kList, ui::VK_PRIOR, step},
            {"end in a drop-down list", kChoice, ui::VK_END, step},
            {"home in a drop-down list", kChoice, ui::VK_HOME, step},
            {"page down in a drop-down list", kChoice, ui::VK_NEXT, step},
            {"page up in a drop-down list", kChoice, ui::VK_PRIOR, step},
            // An edit field moves its caret with Home and End, and has no use
            // for the page keys.
            {"end in an edit field", kField, ui::VK_END, step},
            {"home in an edit field", kField, ui::VK_HOME, step},
            {"page down in an edit field", kField, ui::VK_NEXT, 2 * step},
            {"page up in an edit field", kField, ui::VK_PRIOR, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Press(d, kCheck, ui::VK_HOME);
            Press(d, kCheck, ui::VK_NEXT);
            ASSERT_EQ(page.scroll().Position(), step);
            Press(d, c.id, c.vk);
            EXPECT_EQ(page.scroll().Position(), c.position);
        }
        // The list and the drop-down list moved their selection themselves.
        Press(d, kList, ui::VK_END);
        EXPECT_EQ(d.SelectedRow(kList), kRows - 1);
        Press(d, kChoice, ui::VK_HOME);
        EXPECT_EQ(d.ComboSelection(kChoice), 0);
        Press(d, kChoice, ui::VK_END);
        EXPECT_EQ(d.ComboSelection(kChoice), kRows - 1);
    });
}

TEST_F(PageKeysTest, KeysOutsideThePageLeaveItAlone) {
    RunOnTallPage([&](DialogDriver& d, TallPage& page) {
        Press(d, kCheck, ui::VK_NEXT);
        ASSERT_EQ(page.scroll().Position(), PageScroll::kPageStep);
        for (ui::UINT vk : {ui::VK_END, ui::VK_HOME, ui::VK_NEXT, ui::VK_PRIOR}) {
            SCOPED_TRACE(vk);
            Press(d, ids::ctl::kTabControl, vk);
            EXPECT_EQ(page.scroll().Position(), PageScroll::kPageStep);
            EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), 1);
        }
    });
}

}  // namespace
}  // namespace ov::shell
