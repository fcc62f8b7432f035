/*
 * Runs the main window modally on the fixture's in-memory status manager, spooler, resolver and
 * recording shell. Each test builds a MainWindow from StartValues and services, then RunWith plays
 * steps against the live dialog. Most steps set context().closing before Close, so the exit
 * question is skipped and the recorded boxes stay as checked. Messages sent with SendMessage are
 * handled at once; posted ones need a Pump. The tests cover tab and page switching, guards for
 * running tests and unsaved changes, port, name and queue changes, refresh threads, help, sizing
 * and reading a PNG header.
 */
#include "tool/shell/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/registry/memory_registry.h"
#include "platform/sync/atoms.h"
#include "platform/sync/event.h"
#include "platform/sync/named_mutex.h"
#include "platform/sync/thread.h"
#include "platform/text/text.h"
#include "platform/ui/input.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/shell/main_window/main_window_fixture.h"
#include "tests/tool/shell/test_support.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_support.h"
#include "tool/shell/instance.h"
#include "tool/shell/page_registry.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

using testing::kServed;
using testing::NameValue;
using testing::PortValue;
using testing::Word32;
using ui::testing::DialogDriver;

// The fixture supplies all setup; the alias only gives these tests their own suite name.
class MainWindowTest : public testing::MainWindowFixture {};

TEST_F(MainWindowTest, ShowsTabsTitleAndTheRequestedPage) {
    // Start(2, page) opens tab 2 straight at the machine check page, skipping the default first
    // tab.
    MainWindow window(Start(2, ids::dlg::kMachineCheckPage), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                // The caption is the printer name and the address, joined by " - ".
                EXPECT_EQ(ui::GetWindowText(d.hwnd()), u"Office Color - 192.0.2.7");
                EXPECT_EQ(d.Tabs(ids::ctl::kTabControl),
                          (std::vector<std::u16string>{u"Printer Settings Report",
                                                       u"Printer Maintenance", u"Diagnosis"}));
                EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), 2);
                EXPECT_EQ(window.host().current_page_id(), ids::dlg::kMachineCheckPage);
                // A forwarded request for tab 0 switches to its first page.
                window.ApplyForwardedStart(0, 0);
                EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), 0);
                EXPECT_EQ(window.host().current_page_id(), ids::dlg::kPrinterInfoPage);
                EXPECT_TRUE(d.SelectTab(ids::ctl::kTabControl, 1));
                // A start on a network port gives tab 1 eleven rows; APortChangeFollowsTheNewPort
                // shows a USB port drops this to ten.
                EXPECT_EQ(window.host().rows().size(), 11u);
                // closing is not set here, so Close raises the exit question, and the queued IDOK
                // accepts it.
                ui::testing::AnswerNextBoxes({ui::IDOK});
                d.Close();
            }});
}

TEST_F(MainWindowTest, PagesReachTheResolverAndTheProgramLauncher) {
    sys::RecordingProcessLauncher launcher;
    MainWindowServices services = Services();
    services.launcher = &launcher;
    link::LinkServices handed;
    // The factory callback runs inside the constructor, so handed is filled without the window
    // ever running.
    MainWindow window(Start(), UiLanguage(), services, [&](const link::LinkServices& s) {
        handed = s;
        return PageFactory(MakeEmptyPage);
    });
    EXPECT_EQ(handed.resolver, &resolver);
    EXPECT_EQ(handed.launcher, &launcher);
    // lang_id comes from the UiLanguage passed to the constructor.
    EXPECT_EQ(handed.lang_id, UiLanguage().LangId());
}

TEST_F(MainWindowTest, RunningTestBlocksTabChangesAndClosing) {
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(
        window, {[&](DialogDriver& d) {
            // Setting test_running directly stands in for a started check. Both the tab change and
            // the close are then refused, with one box each.
            window.context().test_running = true;
            EXPECT_FALSE(d.SelectTab(ids::ctl::kTabControl, 1));
            EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), 0);
            d.Close();
            // The refused close leaves the window alive, so the second Close below still has a
            // window to act on.
            EXPECT_TRUE(ui::IsWindow(d.hwnd()));
            auto boxes = ui::testing::Boxes();
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].text, u"The operation is not possible while the test is running.");
            EXPECT_EQ(boxes[1].text, u"The Vantrel cannot be closed while the test is running.");
            // The closing flag (a lost printer) ends it even during a test.
            window.context().closing = true;
            // The closing flag skips both the test guard and the exit question, so exactly two
            // boxes remain afterwards.
            d.Close();
        }});
    EXPECT_EQ(ui::testing::Boxes().size(), 2u);
}

// A page whose apply button holds unsaved changes while it is enabled.
class EditablePage : public HostedPage {
  public:
    // unsaved only decides whether the apply button starts enabled; that button is the only state
    // of this page the guard looks at.
    explicit EditablePage(bool unsaved) : unsaved_(unsaved) {}
    ui::HWND CreatePageWindow(ui::HWND parent, vantrel::PrinterContext&,
                              const UiLanguage&) override {
        // The template text builds a child dialog with a zero-sized static as focus sink and an
        // apply button at 5,5, 40 by 14. The dialog procedure handles no message.
        const std::string text = "dialog 1\nsize 100 50\nstyle child\ncontrol static " +
                                 std::to_string(ids::ctl::kFocusSink) +
                                 " 0 0 0 0\ncontrol button " +
                                 std::to_string(ids::ctl::kApplyButton) + " 5 5 40 14\n";
        const auto t = ui::ParseDialogTemplate(text);
        const ui::HWND page = ui::CreateDialogIndirectParam(
            *t.dialog, ui::testing::ResourcesFrom({}), parent,
            [](ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM) { return ui::INT_PTR{0}; });
        ui::EnableWindow(ui::GetDlgItem(page, ids::ctl::kApplyButton), unsaved_);
        return page;
    }
    // Returning false means showing this page starts no device read, so no progress dialog comes
    // up between steps.
    bool reads_device_data() const override { return false; }

  private:
    bool unsaved_;
};

// Another Vantrel started for the same printer hands over its command line.
void Forward(ui::HWND window, int tab, int page) {
    // The command line travels as a global atom. It is deleted only after SendMessage returns,
    // because the handler reads it during the call.
    auto& atoms = sync::SystemAtoms();
    const std::string line = "/G:Model /T:" + std::to_string(tab) + " /D:" + std::to_string(page);
    // Widening char by char is enough here, since the line holds only ASCII letters, digits,
    // spaces and punctuation.
    const auto atom = atoms.GlobalAddAtomW(std::u16string(line.begin(), line.end()));
    ui::SendMessage(window, vantrel::VLM_FORWARD_COMMAND_LINE, atom, 0);
    atoms.GlobalDeleteAtom(atom);
}

// A request from another Vantrel leaves the shown page only as a click on a
// tab would: not while a test runs, and not when the user keeps unsaved
// changes. Each case asks both ways and expects the same outcome.
TEST_F(MainWindowTest, AnotherVantrelsRequestIsGuardedAsATabClick) {
    VantrelServices app_services;
    app_services.spooler = &spooler;
    app_services.resolver = &resolver;
    // A VantrelApp on the same spooler and resolver is set as services.app, so the forwarded line
    // reaches a window that has an application.
    VantrelApp app(app_services);
    MainWindowServices services = Services();
    services.app = &app;
    // Page ids come from the page table: the first page of tab 1, then the first and second pages
    // of tab 2.
    const int system_settings = PagesOfTab(1)[0].dialog_id;
    const int chart_print = PagesOfTab(2)[0].dialog_id;
    const int machine_check = PagesOfTab(2)[1].dialog_id;
    const std::u16string leave_question = UiLanguage().LoadString(ids::str::kCancelChanges);
    const std::u16string test_running = UiLanguage().LoadString(ids::str::kTestRunning);
    const struct {
        const char* name;
        bool test_running;
        bool unsaved;
        int answer;  // to the leave question; 0: none asked
        // These are the box texts expected in order; an empty list means no box may appear.
        std::vector<std::u16string> boxes;
        bool switched;
    } cases[] = {
        {"no changes", false, false, 0, {}, true},
        {"a test runs", true, false, 0, {test_running}, false},
        {"unsaved changes kept", false, true, ui::IDCANCEL, {leave_question}, false},
        {"unsaved changes given up", false, true, ui::IDOK, {leave_question}, true},
    };
    const struct {
        const char* name;
        std::function<void(DialogDriver&)> ask;
        int page;  // shown after the switch
    } ways[] = {
        {"tab click", [](DialogDriver& d) { d.SelectTab(ids::ctl::kTabControl, 2); }, chart_print},
        {"forwarded command line", [&](DialogDriver& d) { Forward(d.hwnd(), 2, machine_check); },
         machine_check},
    };
    for (const auto& c : cases) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + w.name);
            // No box and no answer left over from the case before.
            ui::msgbox::ResetForTesting();
            // The factory captures c by reference. That is sound because each window lives only
            // within one pass of the inner loop.
            MainWindow window(Start(1, system_settings), UiLanguage(), services,
                              [&](const link::LinkServices&) {
                                  // Only the starting page is editable; every other id gets an
                                  // empty page, so switching away creates nothing that could ask a
                                  // question.
                                  return [&](int id) -> std::unique_ptr<HostedPage> {
                                      if (id == system_settings)
                                          return std::make_unique<EditablePage>(c.unsaved);
                                      return MakeEmptyPage(id);
                                  };
                              });
            RunWith(window, {[&](DialogDriver& d) {
                        // shown is kept to prove later that a refused request neither destroyed
                        // nor rebuilt the page window.
                        const ui::HWND shown = window.host().current_page_window();
                        ASSERT_NE(shown, ui::HWND{0});
                        // test_running is set only after the start page is up, so the start itself
                        // is never blocked.
                        window.context().test_running = c.test_running;
                        // The answer is queued before the request, because the leave question
                        // comes up during w.ask. An answer of 0 queues nothing.
                        if (c.answer) ui::testing::AnswerNextBoxes({c.answer});
                        w.ask(d);
                        std::vector<std::u16string> boxes;
                        for (const auto& b : ui::testing::Boxes())
                            boxes.push_back(b.text);
                        EXPECT_EQ(boxes, c.boxes);
                        if (c.switched) {
                            EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), 2);
                            EXPECT_EQ(window.host().current_page_id(), w.page);
                        } else {
                            // The page stays with its window and its changes.
                            EXPECT_EQ(d.TabSelection(ids::ctl::kTabControl), 1);
                            EXPECT_EQ(window.host().current_page_id(), system_settings);
                            // The same HWND proves the page window survived; a rebuilt page would
                            // have lost the enabled apply button.
                            EXPECT_EQ(window.host().current_page_window(), shown);
                            EXPECT_EQ(
                                ui::IsWindowEnabled(ui::GetDlgItem(shown, ids::ctl::kApplyButton)),
                                c.unsaved);
                            // Once the page may go, a click shows the tab's first
                            // page: the refused request left nothing behind.
                            window.context().test_running = false;
                            // Disabling the apply button clears the unsaved state, so the
                            // following click switches without a question.
                            ui::EnableWindow(ui::GetDlgItem(shown, ids::ctl::kApplyButton), false);
                            EXPECT_TRUE(d.SelectTab(ids::ctl::kTabControl, 2));
                            EXPECT_EQ(window.host().current_page_id(), chart_print);
                        }
                        // closing is set so Close adds no exit question to a later case's boxes.
                        window.context().closing = true;
                        d.Close();
                    }});
        }
    }
}

TEST_F(MainWindowTest, ClosingAsksFirst) {
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                // IDCANCEL answers the first exit question, so the window stays and closing
                // remains false; IDOK then ends it.
                ui::testing::AnswerNextBoxes({ui::IDCANCEL});
                d.Close();
                EXPECT_FALSE(window.context().closing.load());
                ui::testing::AnswerNextBoxes({ui::IDOK});
                d.Close();
            }});
    auto boxes = ui::testing::Boxes();
    // Two boxes, one per Close. Only the first is checked for text and caption.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Are you sure you want to exit Vantrel?");
    EXPECT_EQ(boxes[0].caption, u"Vantrel");
    // closing is set only by the accepted answer, and it stays set after Run returns.
    EXPECT_TRUE(window.context().closing.load());
}

TEST_F(MainWindowTest, WithoutAStatusManagerConnectionTheWindowEndsWithAMessage) {
    // The library may be unbound, the open may fail as not connected, or the printer may be
    // unknown; each of the three failures must give the same single message.
    const struct {
        const char* what;
        bool bound;
        int open_result;
    } cases[] = {
        {"library not bound", false, OVSRM_OK},
        {"service not reachable", true, OVSRM_NOT_CONNECTED},
        {"printer unknown", true, OVSRM_NO_PRINTER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::testing::ClearBoxes();
        // This StatusManager never has Bind called, unlike the fixture's srm, which is bound in
        // the fixture constructor.
        vantrel::StatusManager unbound;
        // The open result is set on the shared fake for every case; in the unbound case the window
        // is given the unbound manager instead of srm.
        fake.SetOpenResult(c.open_result);
        MainWindowServices services = Services();
        if (!c.bound) services.status_manager = &unbound;
        MainWindow window(Start(), UiLanguage(), services);
        auto tmpl = LoadDialogTemplate(UiLanguage(), ids::dlg::kMainWindow);
        ASSERT_TRUE(tmpl);
        // No step runs: the window ends during its initialisation.
        ui::testing::WithModalSteps({}, [&] { window.Run(*tmpl); });
        const auto boxes = ui::testing::Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, u"Supported printers are not installed in the system.");
        EXPECT_EQ(boxes[0].caption, u"Vantrel");
        // A failed connection ends the window before it registers for notifications.
        EXPECT_EQ(fake.CountCalls("SetNotificationMsgExW"), 0u);
    }
}

TEST_F(MainWindowTest, RegistersForStatusNotificationsAndReleasesThemAtTheEnd) {
    {
        // The inner scope lets the window's destructor run before the calls are counted below.
        MainWindow window(Start(), UiLanguage(), Services());
        RunWith(window, {[&](DialogDriver& d) {
                    EXPECT_TRUE(window.notifications_registered());
                    // While the window runs, exactly one status manager handle is open and the
                    // context points at the bound srm.
                    EXPECT_EQ(fake.OpenHandles(), 1u);
                    EXPECT_EQ(window.context().status_manager.manager, &srm);
                    window.context().closing = true;
                    d.Close();
                }});
        EXPECT_FALSE(window.notifications_registered());
    }
    std::vector<std::u16string> registered;
    for (const auto& call : fake.Calls())
        if (call.entry == "SetNotificationMsgExW") registered.push_back(call.key);
    // A single registration asks for all three keys, joined by semicolons in one key string.
    EXPECT_EQ(registered, std::vector<std::u16string>{u"CurrentStatus;PrinterName;PortEx"});
    EXPECT_EQ(fake.CountCalls("KillNotificationMsg"), 1u);
    // The release happens once, and no handle stays open after the window is gone.
    EXPECT_EQ(fake.OpenHandles(), 0u);
}

// Rows of the Printer Maintenance tab that name Network Settings.
bool ListsNetworkSettings(MainWindow& window) {
    // This searches whatever rows the host shows, so it only means something while tab 1 is
    // selected.
    const auto& rows = window.host().rows();
    return std::any_of(rows.begin(), rows.end(),
                       [](const PageRow& r) { return r.text_id == ids::str::kNetworkSettings; });
}

TEST_F(MainWindowTest, APortChangeFollowsTheNewPort) {
    // Starting on a TCP/IP port, the queue moves to a USB port and back.
    MainWindow window(Start(1), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                ASSERT_TRUE(ListsNetworkSettings(window));
                ASSERT_EQ(window.host().rows().size(), 11u);
                // The options are set here so the test can see a real address change clear them.
                window.context().printer_options = u"OPTIONS";

                // USB001 is a local port: the address becomes the port name itself and the caption
                // follows it.
                SetValue(u"Port", PortValue(u"USB001"));
                SendAndPump(d, vantrel::VLM_PORT_CHANGED);
                EXPECT_EQ(window.context().address, u"USB001");
                EXPECT_EQ(window.context().port_kind, vantrel::PortKind::Usb);
                EXPECT_EQ(ui::GetWindowText(d.hwnd()), u"Office Color - USB001");
                EXPECT_TRUE(window.context().address_changed.load());
                EXPECT_EQ(window.context().printer_options, u"");
                EXPECT_FALSE(ListsNetworkSettings(window));
                // Eleven rows drop to ten, because Network Settings is removed for a USB port.
                EXPECT_EQ(window.host().rows().size(), 10u);

                SetValue(u"Port", PortValue(u"IP_NEW"));
                SendAndPump(d, vantrel::VLM_PORT_CHANGED);
                EXPECT_EQ(window.context().address, u"192.0.2.9");
                const auto& rows = window.host().rows();
                ASSERT_EQ(rows.size(), 11u);
                EXPECT_EQ(rows[10].text_id, ids::str::kNetworkSettings);  // back at its place

                // The other tabs follow the port kind too.
                EXPECT_TRUE(d.SelectTab(ids::ctl::kTabControl, 0));
                EXPECT_TRUE(d.SelectTab(ids::ctl::kTabControl, 1));
                EXPECT_TRUE(ListsNetworkSettings(window));
                window.context().closing = true;
                d.Close();
            }});
    // A port change never asks the user anything.
    EXPECT_TRUE(ui::testing::Boxes().empty());
}

TEST_F(MainWindowTest, APortChangeToTheSameAddressChangesNothing) {
    MainWindow window(Start(1), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                window.context().printer_options = u"OPTIONS";
                SetValue(u"Port", PortValue(u"IP_LAB"));
                SendAndPump(d, vantrel::VLM_PORT_CHANGED);
                EXPECT_FALSE(window.context().address_changed.load());
                EXPECT_EQ(window.context().printer_options, u"OPTIONS");
                // Without a "Port" value the message is ignored.
                SendAndPump(d, vantrel::VLM_PORT_CHANGED);
                // The address is still the starting one after both messages.
                EXPECT_EQ(window.context().address, u"192.0.2.7");
                window.context().closing = true;
                d.Close();
            }});
}

TEST_F(MainWindowTest, APrinterUnreachableAfterAPortChangeEndsTheVantrelWithoutAQuestion) {
    // The cases trace how the reachability check is decided. With the fixture's extended status of
    // 0x7 the window stays, and with 0x3 it ends. With extended status 0 and DualLM 1, a
    // SpoolerStatus of 0x8 keeps it and 0 ends it. Skipping the check keeps it regardless of the
    // values.
    const struct {
        const char* what;
        std::uint32_t ext_status;
        std::uint32_t dual_lm;
        std::uint32_t spooler_status;
        bool skip_check;
        bool ends;
    } cases[] = {
        {"record incomplete", 0x3, 0, 0x8, false, true},
        {"complete record", 0x7, 0, 0, false, false},
        {"second monitor, spooler ready", 0x0, 0x1, 0x8, false, false},
        {"second monitor, spooler not ready", 0x0, 0x1, 0x0, false, true},
        {"check skipped", 0x0, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::testing::ClearBoxes();
        MainWindow window(Start(1), UiLanguage(), Services());
        bool ended_by_port = false;
        RunWith(window, {[&](DialogDriver& d) {
                    // All values are set before the port message, because the check runs inside
                    // that message's handler.
                    window.context().skip_reachability_check = c.skip_check;
                    SetValue(u"PrinterExtStatus", Word32(c.ext_status));
                    SetValue(u"DualLM", Word32(c.dual_lm));
                    SetValue(u"SpoolerStatus", Word32(c.spooler_status));
                    SetValue(u"Port", PortValue(u"USB001"));
                    // The message is sent without pumping: the outcome is visible at once, either
                    // as a destroyed window or as closing being set.
                    ui::SendMessage(d.hwnd(), vantrel::VLM_PORT_CHANGED, 0, 0);
                    ended_by_port = !ui::IsWindow(d.hwnd()) || window.context().closing.load();
                    if (!ended_by_port) {
                        window.context().closing = true;
                        d.Close();
                    }
                }});
        EXPECT_EQ(ended_by_port, c.ends);
        // No case may ask the exit question or show a message, whether the window ended or not.
        EXPECT_TRUE(ui::testing::Boxes().empty());
        if (c.ends) {
            EXPECT_FALSE(window.notifications_registered());
            // An ending caused by the port change releases notifications and clears owner_window
            // to 0.
            EXPECT_EQ(window.context().owner_window.load(), 0u);
        }
        // The fixture default is restored so the next case starts from a complete record.
        SetValue(u"PrinterExtStatus", Word32(0x7));
    }
}

TEST_F(MainWindowTest, ALostPrinterEndsTheProgressAndTheWindowWithoutAQuestion) {
    // A progress dialog of a running exchange, played by a plain window.
    std::vector<ui::WPARAM> ends;
    // This plain window stands in for a progress dialog and records the wparam of every
    // VLM_PROGRESS_END it receives.
    ui::WNDCLASS wc;
    wc.name = u"MainWindowTest.Progress";
    wc.proc = [&](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) -> ui::LRESULT {
        if (m == vantrel::VLM_PROGRESS_END) ends.push_back(w);
        return ui::DefWindowProc(h, m, w, l);
    };
    ui::RegisterClass(wc);
    const ui::HWND progress = ui::CreateWindow(wc.name, u"", ui::WS_POPUP, 0, 0, 10, 10, 0, 0);
    // The exchange's event exists and is never signalled: the wait is bounded.
    const sync::Event exchange = sync::Event::CreateNamed(link::DataEventName(kServed),
                                                          sync::EventKind::kManualReset, false);

    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                window.context().progress_window = progress;
                // The message is posted, so only the Pump in the same step delivers it.
                ui::PostMessage(d.hwnd(), vantrel::VLM_PRINTER_LOST);
                d.Pump();
            }});
    ASSERT_EQ(ends.size(), 1u);
    // The wparam, read as a signed 32-bit value, must be -1.
    EXPECT_EQ(static_cast<std::int32_t>(static_cast<std::uint32_t>(ends[0])), -1);
    EXPECT_TRUE(window.context().closing.load());
    EXPECT_EQ(window.context().owner_window.load(), 0u);
    EXPECT_FALSE(window.notifications_registered());
    // The lost printer releases notifications exactly once, with no box and no question.
    EXPECT_EQ(fake.CountCalls("KillNotificationMsg"), 1u);
    EXPECT_TRUE(ui::testing::Boxes().empty());
    ui::DestroyWindow(progress);
}

TEST_F(MainWindowTest, AQueueThatVanishedEndsTheVantrel) {
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                // While the queue exists, the check leaves the window running.
                SendAndPump(d, vantrel::VLM_CHECK_PRINTER);
                ASSERT_TRUE(ui::IsWindow(d.hwnd()));  // the queue is there
                spooler.RemoveQueue(kServed);
                // Once the queue is removed, the same check ends the window inside SendMessage,
                // without asking anything.
                ui::SendMessage(d.hwnd(), vantrel::VLM_CHECK_PRINTER, 0, 0);
            }});
    EXPECT_TRUE(window.context().closing.load());
    EXPECT_TRUE(ui::testing::Boxes().empty());
}

TEST_F(MainWindowTest, AQuitMessageEndsTheWindowAndTellsTheWorkersItIsClosing) {
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                ASSERT_TRUE(ui::IsWindow(d.hwnd()));
                EXPECT_FALSE(window.context().closing.load());
                // The quit message is posted from inside the step; the window ends on it, sets
                // closing and asks no one.
                ui::PostQuitMessage(0);
            }});
    EXPECT_TRUE(window.context().closing.load());
    EXPECT_TRUE(ui::testing::Boxes().empty());  // nobody was asked
    ui::MSG m;
    // WM_QUIT is still in the queue after Run returns, so the window puts it back for an outer
    // message loop.
    EXPECT_TRUE(ui::PeekMessage(&m, 0, ui::WM_QUIT, ui::WM_QUIT, ui::PM_REMOVE));  // passed on
}

TEST_F(MainWindowTest, TheTrayConfigurationIsReadOnRequest) {
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                // Not delivered: nothing changes.
                SendAndPump(d, vantrel::VLM_BIN_CONFIG_CHANGED);
                // Without a PrinterBinConfig value in the fake, the message leaves the tray
                // configuration empty.
                EXPECT_TRUE(window.context().tray_configuration.empty());
                const std::vector<std::uint8_t> trays = {1, 0, 1, 0, 4, 0, 2, 0, 0, 0, 0, 0};
                SetValue(u"PrinterBinConfig", trays);
                SendAndPump(d, vantrel::VLM_BIN_CONFIG_CHANGED);
                // The stored bytes arrive unchanged in the context.
                EXPECT_EQ(window.context().tray_configuration, trays);
                window.context().closing = true;
                d.Close();
            }});
    // The tray configuration is emptied when the window ends.
    EXPECT_TRUE(window.context().tray_configuration.empty());
}

TEST_F(MainWindowTest, ARefreshRequestStartsOneRefreshThread) {
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                // Showing the first page asked for a refresh already.
                if (sync::Thread first = window.context().refresh_thread) first.Wait(kInfinite);
                fake.ClearCalls();
                ui::SendMessage(d.hwnd(), vantrel::VLM_REQUEST_REFRESH, 0, 0);
                sync::Thread refresh = window.context().refresh_thread;
                ASSERT_TRUE(refresh);
                // The fake never answers: the bounded wait ends the refresh.
                EXPECT_EQ(refresh.Wait(kInfinite), sync::WaitResult::kSignaled);
                // Exactly one status request and one status read are made. The fake never answers,
                // and the wait is bounded by the fixture's refresh_wait_ms of 2000.
                EXPECT_EQ(fake.CountCalls("SetReqPrinterStatusEventW"), 1u);
                EXPECT_EQ(fake.CountCalls("ResSetPrinterStatus"), 1u);
                window.context().closing = true;
                d.Close();
            }});
}

TEST_F(MainWindowTest, TheRefreshAsksNothingWhileThePollingMutexIsHeld) {
    // The test holds the polling mutex itself. Take(0) does not wait, so any result other than a
    // timeout means it is held.
    sync::NamedMutex held = sync::NamedMutex::Create(kPollingMutexName);
    ASSERT_NE(held.Take(0), sync::WaitResult::kTimedOut);
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                fake.ClearCalls();
                ui::SendMessage(d.hwnd(), vantrel::VLM_REQUEST_REFRESH, 0, 0);
                sync::Thread refresh = window.context().refresh_thread;
                ASSERT_TRUE(refresh);
                refresh.Wait(kInfinite);
                // With the mutex taken elsewhere, the refresh only marks monitor_busy and never
                // asks for a status.
                EXPECT_TRUE(window.context().monitor_busy.load());
                EXPECT_EQ(fake.CountCalls("SetReqPrinterStatusEventW"), 0u);
                window.context().closing = true;
                d.Close();
            }});
    // The mutex is released only after the window has ended, so the refresh never sees it free.
    held.Release();
}

TEST_F(MainWindowTest, ARenamedQueueIsServedUnderItsNewName) {
    VantrelServices app_services;
    app_services.spooler = &spooler;
    app_services.resolver = &resolver;
    VantrelApp app(app_services);
    // CheckSingleInstance takes the instance mutex for the served name; the rename must move that
    // mutex.
    ASSERT_TRUE(app.CheckSingleInstance(kServed));
    MainWindowServices services = Services();
    services.app = &app;
    MainWindow window(Start(), UiLanguage(), services);
    RunWith(window, {[&](DialogDriver& d) {
                SetValue(u"PrinterName", NameValue(u"Front Desk"));
                SendAndPump(d, vantrel::VLM_PRINTER_NAME_CHANGED);
                EXPECT_EQ(window.context().printer_name, u"Front Desk");
                EXPECT_EQ(ui::GetWindowText(d.hwnd()), u"Front Desk - 192.0.2.7");
                EXPECT_EQ(app.served_printer(), u"Front Desk");
                bool exists = false;
                // exists is set to true when the named mutex already exists, which here means the
                // app now holds it under the new name.
                sync::NamedMutex::Create(InstanceMutexName(u"Front Desk"), &exists);
                EXPECT_TRUE(exists);
                sync::NamedMutex::Create(InstanceMutexName(kServed), &exists);
                EXPECT_FALSE(exists);  // the old name is free again

                // A name another Vantrel serves: this one asks to close.
                const sync::NamedMutex other =
                    sync::NamedMutex::Create(InstanceMutexName(u"Back Office"));
                SetValue(u"PrinterName", NameValue(u"Back Office"));
                ui::testing::AnswerNextBoxes({ui::IDOK});
                // IDOK answers the exit question, so the window ends with exactly one box.
                ui::SendMessage(d.hwnd(), vantrel::VLM_PRINTER_NAME_CHANGED, 0, 0);
            }});
    const auto boxes = ui::testing::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Are you sure you want to exit Vantrel?");
    EXPECT_TRUE(window.context().closing.load());
}

TEST_F(MainWindowTest, HelpOpensTheHelpOfTheLanguageOrSaysItIsMissing) {
    namespace fs = std::filesystem;
    // A real help folder with a start page is built under the scope root. The second case names a
    // folder that is never created.
    const fs::path help = scope.root() / "help" / "OVTB27E.CHM";
    fs::create_directories(help);
    std::ofstream(help / "index.html") << "<html></html>";
    const struct {
        const char* what;
        fs::path file;
        bool opens;
    } cases[] = {
        {"help folder", help, true},
        {"missing file", scope.root() / "help" / "OVTB27F.CHM", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::testing::ClearBoxes();
        sys::RecordingShell recording;
        MainWindowServices services = Services();
        services.shell = &recording;
        // An explicit help_file takes the place of the language lookup, as HelpFileFor also does
        // in the help tests.
        services.help_file = text::FromUtf8(c.file.string());
        MainWindow window(Start(), UiLanguage(), services);
        RunWith(window, {[&](DialogDriver& d) {
                    // F1 in the page list, and a click on the link.
                    EXPECT_TRUE(d.Key(ids::ctl::kPageList, ui::VK_F1));
                    // F1 and the link each ask for help, so an opened folder records two calls,
                    // both at index.html.
                    EXPECT_TRUE(d.Click(ids::ctl::kHelpLink));
                    window.context().closing = true;
                    d.Close();
                }});
        const auto calls = recording.HelpCalls();
        if (c.opens) {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].file, c.file);
            EXPECT_EQ(calls[0].page, u"index.html");
            EXPECT_TRUE(ui::testing::Boxes().empty());
        } else {
            EXPECT_TRUE(calls.empty());
            const auto boxes = ui::testing::Boxes();
            // A missing file gives one box per request, so there are two, and no call reaches the
            // shell.
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].text, u"Cannot find file.");
            EXPECT_EQ(boxes[0].caption, u"Vantrel");
        }
    }
}

// The desktop's opener finds no browser and ends with a failure after the
// help was handed over: the user is told. An opener that ends well, or still
// runs, says nothing.
TEST_F(MainWindowTest, HelpThatNoBrowserOpensIsReported) {
    namespace fs = std::filesystem;
    const fs::path help = scope.root() / "help" / "OVTB27E.CHM";
    fs::create_directories(help);
    std::ofstream(help / "index.html") << "<html></html>";
    // Exit code 3 stands for an opener that failed; 0 stands for one that succeeded.
    for (const int exit_code : {3, 0}) {
        SCOPED_TRACE(exit_code);
        ui::testing::ClearBoxes();
        sys::RecordingShell recording;
        MainWindowServices services = Services();
        services.shell = &recording;
        services.help_file = text::FromUtf8(help.string());
        MainWindow window(Start(), UiLanguage(), services);
        RunWith(
            window, {[&](DialogDriver& d) {
                EXPECT_TRUE(d.Key(ids::ctl::kPageList, ui::VK_F1));
                const auto calls = recording.HelpCalls();
                ASSERT_EQ(calls.size(), 1u);
                // FinishFake ends the recorded opener with the code. The failure report arrives
                // afterwards through the message loop, so the test pumps until a box appears.
                calls[0].opener.FinishFake(exit_code);
                if (exit_code != 0) {
                    EXPECT_TRUE(testing::PumpUntil([] { return !ui::testing::Boxes().empty(); }));
                }
                window.context().closing = true;
                d.Close();
            }});
        const auto boxes = ui::testing::Boxes();
        if (exit_code != 0) {
            ASSERT_EQ(boxes.size(), 1u);
            // rfind with position 0 only matches at the start, so this checks that the message
            // begins with that text.
            EXPECT_EQ(boxes[0].text.rfind(u"The help could not be opened: no web browser", 0), 0u);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(MainWindowTest, TheWindowKeepsItsWidthAndItsHeightBetweenTheLimits) {
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                const ui::RECT work = ui::GetPrimaryMonitor().work_area;
                // The rules come from the screen dpi and the height of the primary monitor's work
                // area.
                const WindowSizeRules rules = MainWindowSize(ui::GetScreenDpi(), work.Height());
                ui::RECT r{};
                ui::GetWindowRect(d.hwnd(), &r);
                EXPECT_EQ(r.Width(), rules.width);
                // The window opens at the full width and at the minimum height.
                EXPECT_EQ(r.Height(), rules.min_height);
                // One size is too small and one too large. The width always snaps back, and the
                // height is clamped. The upper limit uses max because min_height can exceed
                // max_height: at 144 dpi with a work area of 700, the rules give 864 and 700.
                for (const auto& [w, h] : {std::pair{400, 300}, std::pair{1500, 5000}}) {
                    ui::input::ResizeByUser(d.hwnd(), w, h);
                    ui::GetWindowRect(d.hwnd(), &r);
                    EXPECT_EQ(r.Width(), rules.width);
                    EXPECT_GE(r.Height(), rules.min_height);
                    EXPECT_LE(r.Height(), std::max(rules.min_height, rules.max_height));
                    // The tabs and the page area follow the height.
                    ui::RECT client{}, tabs{};
                    ui::GetClientRect(d.hwnd(), &client);
                    ui::GetWindowRect(d.Item(ids::ctl::kTabControl), &tabs);
                    EXPECT_EQ(tabs.Width(), client.Width());
                    // The Help link: 16 pixels from the right edge, its bottom 8
                    // pixels above the strip's bottom.
                    ui::RECT link = {}, strip = {};
                    ui::GetWindowRect(d.Item(ids::ctl::kHelpLink), &link);
                    ui::GetWindowRect(d.Item(ids::ctl::kStrip), &strip);
                    // Mapping from the screen (window 0) into the main window puts link, strip and
                    // tabs in its client coordinates, so they compare with client.right.
                    ui::MapWindowRect(0, d.hwnd(), &link);
                    ui::MapWindowRect(0, d.hwnd(), &strip);
                    ui::MapWindowRect(0, d.hwnd(), &tabs);
                    EXPECT_EQ(link.right, client.right - 16);
                    EXPECT_EQ(link.bottom, strip.bottom - 8);
                    // The tabs begin exactly one strip height below the strip's top, that is,
                    // directly under the strip.
                    EXPECT_EQ(tabs.top - strip.top, strip.Height());
                }
                window.context().closing = true;
                d.Close();
            }});
}

// Returns 24 zero bytes with word3 copied, in host byte order, to offset 8, the third 32-bit word.
std::vector<std::uint8_t> StatusWords(std::uint32_t word3) {
    std::vector<std::uint8_t> bytes(24, 0);
    std::memcpy(bytes.data() + 8, &word3, 4);
    return bytes;
}

TEST_F(MainWindowTest, StatusChangesReachTheStatusLine) {
    // The value is set before the window is built, so the first status line already shows Cover is
    // Open.
    SetValue(u"CurrentStatus", StatusWords(0x8000));
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                DialogDriver host(window.host().hwnd());
                EXPECT_EQ(host.Text(ids::ctl::kStatusLine), u"Printer Status: Cover is Open");
                SetValue(u"CurrentStatus", StatusWords(0x10000));
                // The change is posted, so the Pump that follows makes the status line read the
                // new value.
                ui::PostMessage(d.hwnd(), vantrel::VLM_STATUS_CHANGED);
                d.Pump();
                EXPECT_EQ(host.Text(ids::ctl::kStatusLine), u"Printer Status: Paper Jam");
                // A page hides an entry through the main window.
                ui::PostMessage(d.hwnd(), vantrel::VLM_HIDE_PAGE_ENTRY, ids::str::kTcpIpSettings);
                d.Pump();
                EXPECT_EQ(window.host().rows().size(), 3u);
                window.context().closing = true;
                d.Close();
            }});
}

TEST_F(MainWindowTest, TheSpoolerDecidesBetweenReadyAndOffline) {
    MainWindow window(Start(), UiLanguage(), Services());
    RunWith(window, {[&](DialogDriver& d) {
                DialogDriver host(window.host().hwnd());
                // The fixture's CurrentStatus is all zeros, so the spooler's queue state alone
                // gives Ready.
                EXPECT_EQ(host.Text(ids::ctl::kStatusLine), u"Printer Status: Ready");
                auto queue = *spooler.Queue(kServed);
                // The work-offline attribute on the queue turns the status into Offline.
                queue.attributes |= spool::kPrinterAttributeWorkOffline;
                ASSERT_TRUE(spooler.UpdateQueue(queue));
                SendAndPump(d, vantrel::VLM_STATUS_CHANGED);
                EXPECT_EQ(host.Text(ids::ctl::kStatusLine), u"Printer Status: Offline");
                spooler.RemoveQueue(kServed);
                // With the queue gone the status becomes Unknown. Unlike VLM_CHECK_PRINTER, this
                // message does not end the window.
                SendAndPump(d, vantrel::VLM_STATUS_CHANGED);
                EXPECT_EQ(host.Text(ids::ctl::kStatusLine), u"Printer Status: Unknown");
                window.context().closing = true;
                d.Close();
            }});
}

TEST_F(MainWindowTest, PagesGetTheLinkServicesOfTheApplication) {
    reg::MemoryRegistry registry;
    // The imported key, named after the driver, holds a four-byte PanelKey and a LangID of 0x407,
    // which is 1031.
    ASSERT_EQ(registry.ImportText(
                  reg::HKEY_LOCAL_MACHINE,
                  "Windows Registry Editor Version 5.00\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvo\\Vigilor\\Printers\\Orvo 7730cx "
                  "Color Printer PCL6]\n\"PanelKey\"=hex:01,02,03,04\n\"LangID\"=dword:00000407\n"),
              reg::ERROR_SUCCESS);
    VantrelServices app_services;
    app_services.spooler = &spooler;
    app_services.registry = &registry;
    app_services.resolver = &resolver;
    VantrelApp app(app_services);
    // SetModelKey points the app at that driver key, from which it reads the panel key and the
    // language.
    app.SetModelKey(u"Orvo 7730cx Color Printer PCL6");
    MainWindowServices services = Services();
    services.app = &app;
    std::vector<int> made;
    link::LinkServices seen;
    // The window gets app.Language() rather than UiLanguage(), so the language id comes from the
    // registry.
    MainWindow window(Start(), app.Language(), services, [&](const link::LinkServices& s) {
        seen = s;
        return [&made](int id) {
            made.push_back(id);
            return MakeEmptyPage(id);
        };
    });
    EXPECT_EQ(seen.lang_id, 1031);
    EXPECT_EQ(seen.panel_key, (link::PanelKey{1, 2, 3, 4}));
    // The link services carry the registry values and a spooler to the pages.
    EXPECT_NE(seen.spooler, nullptr);
    // Every page is made once, in the order of the page table.
    std::vector<int> table;
    for (const auto& p : AllPages())
        table.push_back(p.dialog_id);
    EXPECT_EQ(made, table);
}

TEST(MainWindowRules, SizeFollowsTheScreen) {
    // Worked cases: at 96 dpi with a 1040 work area the height runs from 600 to 1000. With a 500
    // work area, both limits become 500. At 144 dpi with 700, the minimum of 864 stays above the
    // maximum of 700.
    const struct {
        int dpi, work;
        WindowSizeRules expected;
    } cases[] = {
        {96, 1040, {770, 600, 1000}},
        {96, 500, {770, 500, 500}},
        {120, 1040, {924, 720, 1000}},
        {144, 700, {1108, 864, 700}},
    };
    for (const auto& c : cases) {
        const WindowSizeRules r = MainWindowSize(c.dpi, c.work);
        EXPECT_EQ(r.width, c.expected.width) << c.dpi << " " << c.work;
        EXPECT_EQ(r.min_height, c.expected.min_height) << c.dpi << " " << c.work;
        EXPECT_EQ(r.max_height, c.expected.max_height) << c.dpi << " " << c.work;
    }
}

TEST(MainWindowRules, PictureSizesComeFromThePngHeader) {
    // The bytes are the 8-byte signature, a chunk length of 13, "IHDR", then width and height as
    // big-endian 32-bit words, giving 770 by 40.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                     'I',  'H', 'D', 'R', 0,    0,    3,    2,    0, 0, 0, 40};
    ASSERT_TRUE(PngSize(png));
    EXPECT_EQ(*PngSize(png), (ui::SIZE{770, 40}));
    // Twenty bytes end right after the width, so a missing height makes the read fail.
    EXPECT_FALSE(PngSize(std::vector<std::uint8_t>(png.begin(), png.begin() + 20)));
    // A single changed signature byte is enough to reject the data.
    png[1] = 'X';
    EXPECT_FALSE(PngSize(png));
}

}  // namespace
}  // namespace ov::shell
