// The Vantrel's start-up run in this process, on an in-memory spooler,
// registry and status manager.

#include "tool/shell/vantrel_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/clock/clock.h"
#include "platform/sync/named_mutex.h"
#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/shell/test_support.h"
#include "tests/platform/ui/testing/harness.h"
#include "tool/base/messages.h"
#include "tool/base/printer_context.h"
#include "tool/shell/start_window.h"
#include "tool/shell/vigilor_registry.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kDriver;
using testing::Queue;
using ui::testing::DialogDriver;

// kBidi is the bit the app clears on the other queues of the served port and restores at the end.
// kBase is set on every queue, so the tests can compare whole attribute words.
constexpr std::uint32_t kBidi = spool::kPrinterAttributeEnableBidi;
constexpr std::uint32_t kBase = spool::kPrinterAttributeLocal;
// This driver is not in the printers key that the constructor imports, so queues that use it are
// not of any listed model.
constexpr char16_t kOtherDriver[] = u"Orvo 7730cx Color Printer PS";

class AppTest : public ::testing::Test {
  protected:
    // Three queues share USB001 and one sits on IP_LAB. Only Office uses the listed driver, and
    // only Office is marked available in the fake status manager.
    AppTest() {
        spooler_.AddLocalPort(u"USB001");
        spooler_.AddTcpPort(u"IP_LAB", u"192.0.2.10");
        spooler_.AddQueue(Queue(u"Office", u"USB001", kDriver, kBase | kBidi));
        // Siblings on the same port, with a driver of no listed model.
        spooler_.AddQueue(Queue(u"Office Copy", u"USB001", kOtherDriver, kBase | kBidi));
        // Office Old starts without bidi, so the end of a run can be checked not to switch on a
        // bit that was off.
        spooler_.AddQueue(Queue(u"Office Old", u"USB001", kOtherDriver, kBase));
        // Lab is on another port, so serving Office must leave its bidi bit alone.
        spooler_.AddQueue(Queue(u"Lab", u"IP_LAB", u"Orvo 5100 Mono", kBase | kBidi));
        // Lists kDriver as "Model X". The /G: tests reach it as both "Model X" and "model x", so
        // model lookup ignores case.
        registry_.ImportText(reg::HKEY_LOCAL_MACHINE,
                             testing::PrintersKeyText({{kDriver, u"Model X"}}));
        // Availability is read through the status-manager library that loader_ provides. Without
        // it (see ModelModeWithoutTheStatusManagerHasNothingToServe) even Office counts as not
        // ready.
        testing::MarkAvailable(fake_, u"Office");
    }

    VantrelServices Services() {
        return VantrelServices{&spooler_, &registry_, &resolver_, loader_.get(), nullptr};
    }

    // Runs the app with no modal window expected.
    void RunQuietly(VantrelApp& app, std::u16string_view line) {
        // The step list is empty, so no dialog is expected to be driven and Run has to return by
        // itself.
        ui::testing::WithModalSteps({}, [&] { app.Run(line); });
    }

    // ASSERT_EQ inside a void helper only leaves the helper on failure, not the calling test.
    void SetDword(std::u16string_view key, std::u16string_view name, reg::DWORD value) {
        ASSERT_EQ(reg::WriteDword(registry_, reg::HKEY_LOCAL_MACHINE, key, name, value),
                  reg::ERROR_SUCCESS);
    }

    // The queue lookup is dereferenced without a check, so the name must be one of the queues
    // added by the fixture or the test.
    std::uint32_t Attributes(std::u16string_view name) const {
        return spooler_.Queue(name)->attributes;
    }

    ui::testing::UiTestScope scope_;
    // The time scale of 0.001 shortens every wait measured through the clock, so timed waits in a
    // run finish quickly.
    ScopedScaledClock clock_{0.001};
    spool::MemorySpooler spooler_;
    reg::MemoryRegistry registry_;
    net::ScriptedResolver resolver_;
    link::testing::FakeStatusManager fake_;
    // Declared after fake_ and initialised from it, so these two declarations must keep this
    // order.
    std::shared_ptr<sys::FakeLibraryLoader> loader_ = testing::LoaderWith(fake_);
};

// Runs the real main window for /p:office and checks the served state from inside the modal loop,
// then checks after Escape that the attributes, the instance mutex and the window handle are all
// undone.
TEST_F(AppTest, ServesThePrinterAndPutsEverythingBackAtTheEnd) {
    VantrelApp app(Services());
    bool ran = false;
    // The step runs while Run is still inside the window's modal loop, so the checks in it see the
    // app mid-run.
    ui::testing::WithModalSteps(
        {[&](DialogDriver& d) {
            ran = true;
            // Served under the queue's own spelling.
            EXPECT_EQ(ui::GetWindowText(d.hwnd()), u"Office - USB001");
            EXPECT_EQ(ui::GetClassName(d.hwnd()), kVantrelWindowClass);
            EXPECT_EQ(ui::GetDialogTemplateId(d.hwnd()), ids::dlg::kMainWindow);
            EXPECT_EQ(app.main_window(), d.hwnd());
            EXPECT_EQ(app.served_printer(), u"Office");
            EXPECT_TRUE(app.instance_held());
            // While Office is served, Office Copy loses bidi and Office Old stays as it was.
            // Office itself and Lab on the other port keep their bits.
            EXPECT_EQ(Attributes(u"Office Copy"), kBase);
            EXPECT_EQ(Attributes(u"Office Old"), kBase);
            EXPECT_EQ(Attributes(u"Office"), kBase | kBidi);
            EXPECT_EQ(Attributes(u"Lab"), kBase | kBidi);
            bool exists = false;
            // Create reports that the name already exists, which shows that the app holds an
            // instance mutex named after the queue.
            sync::NamedMutex::Create(u"OVVANTREL::Office", &exists);
            EXPECT_TRUE(exists);
            // The key filter sits in the window's loop.
            ui::MSG key{d.Item(ids::ctl::kTabControl), ui::WM_KEYDOWN, ui::VK_F5, 0, 0};
            // The filter returns false for the key, and it posts a key-activity message to the
            // main window with kKeyActivityForward in wParam.
            EXPECT_FALSE(ui::CallMessageFilter(key));
            ui::MSG posted;
            EXPECT_TRUE(ui::PeekMessage(&posted, d.hwnd(), vantrel::VLM_KEY_ACTIVITY,
                                        vantrel::VLM_KEY_ACTIVITY, ui::PM_REMOVE));
            EXPECT_EQ(posted.wParam, kKeyActivityForward);
            EXPECT_EQ(posted.lParam, ui::LPARAM{ui::VK_F5});  // the key goes along
            // Escape ends the dialog, and Run then returns 0.
            d.Key(0, ui::VK_ESCAPE);
        }},
        [&] { EXPECT_EQ(app.Run(u"/p:office"), 0); });
    EXPECT_TRUE(ran);
    // After Run the stored window handle is cleared and the instance mutex is released.
    EXPECT_EQ(app.main_window(), 0u);
    EXPECT_FALSE(app.instance_held());
    EXPECT_EQ(Attributes(u"Office Copy"), kBase | kBidi);
    EXPECT_EQ(Attributes(u"Office Old"), kBase);  // was off, stays off
    // exists starts as true, so the check proves that Create set it to false: no one holds the
    // mutex any more.
    bool exists = true;
    sync::NamedMutex::Create(u"OVVANTREL::Office", &exists);
    EXPECT_FALSE(exists);
    // A normal run shows no message box.
    EXPECT_THAT(ui::testing::Boxes(), IsEmpty());
}

// RequestEnd, called from a thread other than the one in the loop, ends the run with the same
// clean-up as closing the window.
TEST_F(AppTest, AnEndRequestedFromAnotherThreadIsAnOrdinaryEnd) {
    VantrelApp app(Services());
    ui::testing::WithModalSteps({[&](DialogDriver&) {
                                    EXPECT_EQ(Attributes(u"Office Copy"), kBase);
                                    // The thread is joined before the step returns, so the end
                                    // request is already made when the loop resumes.
                                    std::thread([&] { app.RequestEnd(); }).join();
                                }},
                                [&] { app.Run(u"/P:Office"); });
    EXPECT_TRUE(app.end_requested());
    EXPECT_FALSE(app.instance_held());
    EXPECT_EQ(Attributes(u"Office Copy"), kBase | kBidi);
    // Empties this thread's message queue so that anything left behind after the run does not
    // reach later tests.
    ui::MSG m;
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE)) {
    }
}

// Each line here returns before a window opens. A blank line or a line with only a tab shows
// nothing. A name or model that matches no servable queue shows one warning box. For example,
// "/P:Office /T:1" looks for a queue named "Office /T:1".
TEST_F(AppTest, StartsThatEndWithoutAWindow) {
    // A queue whose name is the first 259 characters of a longer name.
    const std::u16string long_name = std::u16string(259, u'q');
    // The 260-character case would match this queue if its name were cut short, so adding it
    // checks that the longer name is still refused.
    spooler_.AddQueue(Queue(long_name, u"USB001"));
    const struct {
        const char* name;
        std::u16string line;
        bool message;
    } cases[] = {
        {"empty line", u"", false},
        {"only a tab", u"/T:1", false},
        {"unknown queue", u"/P:No Such Printer", true},
        {"the name runs to the end of the line", u"/P:Office /T:1", true},
        {"a name longer than a queue name can be", u"/P:" + long_name + u"X", true},
        {"no queue of the model", u"/G:Model Z", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::ClearBoxes();
        VantrelApp app(Services());
        bool ran = false;
        // The runner stands in for the main window, so ran becomes true only if Run reaches the
        // point of opening one.
        app.SetMainWindowRunner(
            [&](VantrelApp&, const StartValues&, const ui::DialogTemplate&) { ran = true; });
        RunQuietly(app, c.line);
        EXPECT_FALSE(ran);
        EXPECT_FALSE(app.instance_held());
        const auto boxes = ui::testing::Boxes();
        // ASSERT stops the case before boxes[0] is read when the count is wrong.
        ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes[0].text, u"Supported printers are not installed in the system.");
            EXPECT_EQ(boxes[0].caption, u"Vantrel");
            EXPECT_EQ(boxes[0].flags & ui::MB_ICONMASK, ui::MB_ICONWARNING);
            // For the queue form the warning box has no owner window.
            if (c.line.starts_with(u"/P:")) {
                EXPECT_EQ(boxes[0].owner, 0u);
            }
        }
    }
    // No failed start changes the attributes of the sibling queues.
    EXPECT_EQ(Attributes(u"Office Copy"), kBase | kBidi);
}

// LangID is read from the model's key and otherwise from kVigilorKey. Only its low 16 bits count,
// and 0 or an unsupported value gives 1033. The help file name follows the language and is
// appended to HELPPATH, for example 1036 gives OVTB27F.CHM.
TEST_F(AppTest, LanguageAndHelpFileFollowThePrintersModel) {
    const std::u16string model_key = ModelKeyPath(kDriver);
    // HELPPATH ends in a slash, and the expected paths show the file name appended with nothing in
    // between.
    ASSERT_EQ(reg::WriteString(registry_, reg::HKEY_LOCAL_MACHINE, model_key, u"HELPPATH",
                               u"/opt/orvo/help/"),
              reg::ERROR_SUCCESS);
    const struct {
        const char* name;
        std::optional<reg::DWORD> model;
        std::optional<reg::DWORD> global;
        std::uint16_t lang;
        std::u16string_view help;
    } cases[] = {
        {"per-model language", 1036, 1031, 1036, u"/opt/orvo/help/OVTB27F.CHM"},
        {"only the low 16 bits count", 0x00010000 | 1053, std::nullopt, 1053,
         u"/opt/orvo/help/OVTB27SV.CHM"},
        {"unsupported language", 1049, 1031, 1033, u"/opt/orvo/help/OVTB27E.CHM"},
        {"language 0", 0, 1031, 1033, u"/opt/orvo/help/OVTB27E.CHM"},
        {"falls back to the global value", std::nullopt, 1031, 1031, u"/opt/orvo/help/OVTB27G.CHM"},
        {"nothing set", std::nullopt, std::nullopt, 1033, u"/opt/orvo/help/OVTB27E.CHM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Before each case LangID is deleted from both keys, so no case sees a value left by the
        // one before. The delete results are not checked because the value may be absent.
        reg::UniqueKey key;
        ASSERT_EQ(
            reg::OpenKey(registry_, reg::HKEY_LOCAL_MACHINE, model_key, reg::KEY_ALL_ACCESS, &key),
            reg::ERROR_SUCCESS);
        registry_.RegDeleteValueW(key.get(), u"LangID");
        reg::UniqueKey global;
        ASSERT_EQ(reg::OpenKey(registry_, reg::HKEY_LOCAL_MACHINE, kVigilorKey, reg::KEY_ALL_ACCESS,
                               &global),
                  reg::ERROR_SUCCESS);
        registry_.RegDeleteValueW(global.get(), u"LangID");
        if (c.model) SetDword(model_key, u"LangID", *c.model);
        if (c.global) SetDword(kVigilorKey, u"LangID", *c.global);

        VantrelApp app(Services());
        std::uint16_t lang = 0;
        app.SetMainWindowRunner([&](VantrelApp& a, const StartValues&, const ui::DialogTemplate&) {
            // The language is read inside the runner, at the moment the main window would open,
            // after the app has chosen it.
            lang = a.Language().LangId();
        });
        RunQuietly(app, u"/P:Office");
        // model_key() gives the driver name, which is also the name of the model's registry key.
        EXPECT_EQ(app.model_key(), kDriver);
        EXPECT_EQ(lang, c.lang);
        EXPECT_EQ(app.help_file_path(), c.help);
    }

    // Without "HELPPATH" there is no help file to open.
    registry_.ImportText(reg::HKEY_LOCAL_MACHINE,
                         testing::PrintersKeyText({{kDriver, u"Model X"}}));
    // A new app reads the re-imported model key afresh.
    VantrelApp app(Services());
    app.SetMainWindowRunner([](VantrelApp&, const StartValues&, const ui::DialogTemplate&) {});
    RunQuietly(app, u"/P:Office");
    EXPECT_EQ(app.help_file_path(), u"");
}

// With /G:, a single available queue of the model is opened directly. "/T:1" becomes initial_tab 1
// and "/D:110" becomes kDateTimePage. USB001 gives the port itself as the address and
// PortKind::Usb.
TEST_F(AppTest, ModelModeWithOneReadyQueueOpensItDirectly) {
    VantrelApp app(Services());
    StartValues seen;
    app.SetMainWindowRunner([&](VantrelApp& a, const StartValues& s, const ui::DialogTemplate&) {
        seen = s;
        EXPECT_TRUE(a.model_mode());
        EXPECT_EQ(a.model_key(), kDriver);
    });
    RunQuietly(app, u"/G:model x /T:1 /D:110");
    EXPECT_EQ(seen.printer_name, u"Office");
    EXPECT_EQ(seen.address, u"USB001");
    EXPECT_EQ(seen.port_kind, vantrel::PortKind::Usb);
    EXPECT_EQ(seen.initial_tab, 1);
    EXPECT_EQ(seen.initial_page, ids::dlg::kDateTimePage);
    // Exactly one library load was made, of the status manager, for the availability check.
    EXPECT_THAT(loader_->LoadCalls(), ElementsAre(u"OVSRM.DLL"));
}

// With a loader that has nothing to load, the availability check cannot succeed, so model mode
// finds no ready queue and shows the warning box.
TEST_F(AppTest, ModelModeWithoutTheStatusManagerHasNothingToServe) {
    auto empty = std::make_shared<sys::FakeLibraryLoader>();
    VantrelServices services = Services();
    services.loader = empty.get();
    VantrelApp app(services);
    bool ran = false;
    app.SetMainWindowRunner(
        [&](VantrelApp&, const StartValues&, const ui::DialogTemplate&) { ran = true; });
    RunQuietly(app, u"/G:Model X");
    EXPECT_FALSE(ran);
    EXPECT_EQ(ui::testing::Boxes().size(), 1u);  // the one queue is not available
}

// A queue on the TCP port gets the port's host as its address and PortKind::Network. Without /T:
// and /D: the tab and page are -1.
TEST_F(AppTest, NetworkPrinterStartValues) {
    spooler_.AddQueue(Queue(u"Lab Color", u"IP_LAB", kDriver, kBase));
    VantrelApp app(Services());
    StartValues seen;
    app.SetMainWindowRunner(
        [&](VantrelApp&, const StartValues& s, const ui::DialogTemplate&) { seen = s; });
    RunQuietly(app, u"/P:Lab Color");
    EXPECT_EQ(seen.address, u"192.0.2.10");
    EXPECT_EQ(seen.port_kind, vantrel::PortKind::Network);
    EXPECT_EQ(seen.initial_tab, -1);
    EXPECT_EQ(seen.initial_page, -1);
    EXPECT_EQ(MainWindowTitle(seen.printer_name, seen.address), u"Lab Color - 192.0.2.10");
}

// A Vantrel already serving a printer, played by a window of this process.
class RunningInstance {
  public:
    // Holds the instance mutex under InstanceMutexName, as a serving app would, and creates a
    // visible window titled with the printer name. The window answers printer queries and records
    // forwarded command lines. printer_ is declared before mutex_, so it is already set when the
    // mutex name is built from it.
    RunningInstance(std::u16string printer, std::u16string_view class_name)
        : printer_(std::move(printer)),
          mutex_(sync::NamedMutex::Create(InstanceMutexName(printer_))) {
        ui::WNDCLASS wc;
        wc.name = std::u16string(class_name);
        // The window procedure keeps this, so the object must outlive the window. The destructor
        // destroys the window in its body, before any member is destroyed.
        wc.proc = [this](ui::HWND h, ui::UINT m, ui::WPARAM w, ui::LPARAM l) -> ui::LRESULT {
            if (m == vantrel::VLM_QUERY_PRINTER) {
                ++queries_;
                // wParam carries an atom. AnswerQueryPrinter matches its text against this
                // instance's printer.
                return AnswerQueryPrinter(sync::SystemAtoms(), w, printer_);
            }
            if (m == vantrel::VLM_FORWARD_COMMAND_LINE) {
                // The forwarded line is read from the atom in wParam, and 0 is returned once it is
                // stored.
                forwarded_.push_back(ReadForwardedLine(sync::SystemAtoms(), w));
                return 0;
            }
            return ui::DefWindowProc(h, m, w, l);
        };
        ui::RegisterClass(wc);
        hwnd_ = ui::CreateWindow(wc.name, printer_, ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE, 0, 0,
                                 200, 100, 0, 0);
    }
    ~RunningInstance() { ui::DestroyWindow(hwnd_); }
    ui::HWND hwnd() const { return hwnd_; }
    int queries() const { return queries_; }
    const std::vector<std::u16string>& forwarded() const { return forwarded_; }

  private:
    std::u16string printer_;
    sync::NamedMutex mutex_;
    ui::HWND hwnd_ = 0;
    int queries_ = 0;
    std::vector<std::u16string> forwarded_;
};

// Lab and Office look like running Vantrels, and the stranger serves "Office" under a foreign
// class. A second start for Office must bring the Office window to the front without opening its
// own. The queue form forwards nothing, while the model form forwards its whole line.
TEST_F(AppTest, ASecondStartForTheSamePrinterHandsOverToTheRunningOne) {
    RunningInstance lab(u"Lab", u"OVVantrelWndClass.lab");
    RunningInstance office(u"Office", u"OVVantrelWndClass.office");
    RunningInstance stranger(u"Office", u"SomeOtherClass");  // not a Vantrel window
    ui::SetForegroundWindow(lab.hwnd());
    const struct {
        const char* name;
        std::u16string_view line;
        std::vector<std::u16string> forwarded;
    } cases[] = {
        {"queue form", u"/P:OFFICE", {}},
        {"model form", u"/G:Model X /T:2 /D:111", {u"/G:Model X /T:2 /D:111"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VantrelApp app(Services());
        bool ran = false;
        app.SetMainWindowRunner(
            [&](VantrelApp&, const StartValues&, const ui::DialogTemplate&) { ran = true; });
        // Lab is put in front again for each case, so the switch to Office is seen afresh each
        // time.
        ui::SetForegroundWindow(lab.hwnd());
        RunQuietly(app, c.line);
        EXPECT_FALSE(ran);
        EXPECT_FALSE(app.instance_held());
        EXPECT_EQ(ui::GetForegroundWindow(), office.hwnd());
        // At least one query went to Lab, which answered no.
        EXPECT_GE(lab.queries(), 1);  // asked, and answered "not mine"
        // A window of another class is never asked, even though it holds the same printer's mutex.
        EXPECT_EQ(stranger.queries(), 0);
        EXPECT_EQ(office.forwarded(), c.forwarded);
        EXPECT_EQ(Attributes(u"Office Copy"), kBase | kBidi);  // nothing suspended
    }
    // No atom is left behind by the sender.
    EXPECT_EQ(sync::SystemAtoms().GlobalFindAtomW(u"Office"), 0);
    // The model-form line was passed as an atom, and it too must have been deleted.
    EXPECT_EQ(sync::SystemAtoms().GlobalFindAtomW(u"/G:Model X /T:2 /D:111"), 0);
}

// A running instance for Lab holds only Lab's mutex and answers no for Office, so Office still
// starts and takes its own mutex.
TEST_F(AppTest, AnotherPrintersVantrelDoesNotStopThisOne) {
    RunningInstance lab(u"Lab", u"OVVantrelWndClass.lab");
    VantrelApp app(Services());
    bool ran = false;
    app.SetMainWindowRunner([&](VantrelApp& a, const StartValues&, const ui::DialogTemplate&) {
        ran = true;
        EXPECT_TRUE(a.instance_held());
    });
    RunQuietly(app, u"/P:Office");
    EXPECT_TRUE(ran);
}

// Drives the real StartWindow with atom messages. The printer query ignores case ("OFFICE" gives
// 1), while another name or atom 0 gives 0. A forwarded line without /T: is ignored, and a
// lower-case "/t:1 /d:110" is taken as tab 1 on kDateTimePage.
TEST_F(AppTest, TheWindowAnswersOtherVantrels) {
    VantrelApp app(Services());
    std::optional<ForwardedStart> forwarded;
    app.SetMainWindowRunner([&](VantrelApp& a, const StartValues& s, const ui::DialogTemplate& t) {
        StartWindow window(a, s);
        window.Run(t, a.Language());
        forwarded = window.forwarded();
    });
    auto& atoms = sync::SystemAtoms();
    // The sender owns the atom. It adds it, sends synchronously and deletes it once the reply is
    // back.
    auto send = [&](ui::HWND h, ui::UINT msg, std::u16string_view text) {
        const auto atom = atoms.GlobalAddAtomW(text);
        const auto r = ui::SendMessage(h, msg, atom, 0);
        atoms.GlobalDeleteAtom(atom);
        return r;
    };
    ui::testing::WithModalSteps(
        {[&](DialogDriver& d) {
            EXPECT_EQ(send(d.hwnd(), vantrel::VLM_QUERY_PRINTER, u"OFFICE"), 1);
            EXPECT_EQ(send(d.hwnd(), vantrel::VLM_QUERY_PRINTER, u"Office Copy"), 0);
            EXPECT_EQ(ui::SendMessage(d.hwnd(), vantrel::VLM_QUERY_PRINTER, 0, 0), 0);
            send(d.hwnd(), vantrel::VLM_FORWARD_COMMAND_LINE, u"/D:110");  // no tab: ignored
            send(d.hwnd(), vantrel::VLM_FORWARD_COMMAND_LINE, u"/g:model x /t:1 /d:110");
            // Close ends the dialog. forwarded is copied out inside the runner before Run returns.
            d.Close();
        }},
        [&] { app.Run(u"/P:Office"); });
    ASSERT_TRUE(forwarded.has_value());
    EXPECT_EQ(forwarded->tab, 1);
    EXPECT_EQ(forwarded->page, ids::dlg::kDateTimePage);
}

// The filter posts key activity only for key-down and system-key-down on the main window or its
// controls, and only once a main window is set. Releases, characters and keys on other windows
// post nothing. It returns false in every case.
TEST_F(AppTest, KeyFilterTellsTheMainWindowAboutKeys) {
    VantrelApp app(Services());
    // The template gives the main dialog an edit control with ID 5, which main.Item(5) finds.
    ui::testing::DialogDriver main = ui::testing::DialogDriver::Create(
        "dialog 1\nsize 100 50\nstyle popup\ncontrol edit 5 5 5 50 12\n",
        [](ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM) -> ui::INT_PTR { return 0; });
    ui::testing::DialogDriver other = ui::testing::DialogDriver::Create(
        "dialog 2\nsize 100 50\nstyle popup\n",
        [](ui::HWND, ui::UINT, ui::WPARAM, ui::LPARAM) -> ui::INT_PTR { return 0; });
    // Removes and counts the pending key-activity messages, so each case starts with none queued.
    auto activity = [&] {
        ui::MSG m;
        int n = 0;
        while (ui::PeekMessage(&m, main.hwnd(), vantrel::VLM_KEY_ACTIVITY,
                               vantrel::VLM_KEY_ACTIVITY, ui::PM_REMOVE))
            ++n;
        return n;
    };
    const struct {
        const char* name;
        bool main_set;
        ui::HWND target;
        ui::UINT message;
        int posted;
    } cases[] = {
        {"key on a control of the main window", true, main.Item(5), ui::WM_KEYDOWN, 1},
        {"system key on the main window", true, main.hwnd(), ui::WM_SYSKEYDOWN, 1},
        {"key released", true, main.hwnd(), ui::WM_KEYUP, 0},
        {"character", true, main.Item(5), ui::WM_CHAR, 0},
        {"key on another window", true, other.hwnd(), ui::WM_KEYDOWN, 0},
        {"no main window yet", false, main.hwnd(), ui::WM_KEYDOWN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Handle 0 stands for "no main window yet".
        app.SetMainWindow(c.main_set ? main.hwnd() : 0);
        EXPECT_FALSE(app.FilterMessage(ui::MSG{c.target, c.message, 'A', 0, 0}));
        EXPECT_EQ(activity(), c.posted);
    }
}

// Checks the default values of a fresh PrinterContext. The panel lock starts unknown, new_firmware
// starts true, the other atomics start at zero or false, every status_copy word is zero, and both
// option containers are empty.
TEST(PrinterContextTest, StartsAsThePagesAndTheLinkExpect) {
    vantrel::PrinterContext context;
    EXPECT_EQ(context.panel_lock_state.load(),
              vantrel::PanelLockState::kUnknown);  // not checked yet
    EXPECT_TRUE(context.new_firmware.load());
    EXPECT_EQ(context.status_text_id.load(), 0u);
    EXPECT_EQ(context.owner_window.load(), 0u);
    EXPECT_FALSE(context.closing.load());
    for (const auto& word : context.status_copy)
        EXPECT_EQ(word.load(), 0u);
    EXPECT_TRUE(context.printer_options.empty());
    EXPECT_TRUE(context.auto_power_off.empty());
}

}  // namespace
}  // namespace ov::shell
