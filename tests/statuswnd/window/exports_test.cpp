// The exports of libovsw27z.so as a host calls them: the results of
// InitializeStatusWindowEx, the status table, showing, hiding and ending a
// window, and what its main window does with the status manager's messages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/res/res.h"
#include "platform/text/text.h"
#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/messages.h"
#include "statuswnd/status_table.h"
#include "tests/statuswnd/window/library_fixture.h"

namespace ov::sw::testing {

namespace ids = res::statuswnd;

namespace {

using status::ValueId;
using ::testing::ElementsAre;

constexpr char kEmptyHive[] = "Windows Registry Editor Version 5.00\n";
// Message numbers of value changes; the window posts them to itself after a refresh, which
// MessageTest checks by number.
constexpr ui::UINT kTonerRemain = VLM_VALUE_TONER_REMAIN;
constexpr ui::UINT kBinConfig = VLM_VALUE_PRINTER_BIN_CONFIG;
constexpr ui::UINT kCurrentStatus = VLM_VALUE_CURRENT_STATUS;

std::u16string Title(std::uint16_t lang, std::u16string_view printer) {
    const auto format = res::FindString("statuswnd", lang, ids::str::kWindowTitle);
    return text::Format(format ? *format : u"", {printer});
}

// Keeps only the message numbers, so ElementsAre can compare their order.
std::vector<ui::UINT> Numbers(const std::vector<ui::MSG>& messages) {
    std::vector<ui::UINT> out;
    for (const ui::MSG& m : messages)
        out.push_back(m.message);
    return out;
}

// Counts the top-level windows of this process, to show that an initialization which fails before
// its window adds none.
int TopLevelWindowsOfThisProcess() {
    int n = 0;
    ui::EnumWindows(
        [&](ui::HWND h, ui::LPARAM) {
            if (ui::GetWindowProcessId(h) == static_cast<std::uint32_t>(::getpid())) ++n;
            return true;
        },
        0);
    return n;
}

// The control of a page of the window (pages are dialogs under the main window).
ui::HWND Control(ui::HWND main, int page, int id) {
    // Searches two levels, the main window's children and then theirs; the first page with the
    // template id wins, and 0 comes back when none matches.
    for (ui::HWND base : ui::GetChildren(main))
        for (ui::HWND p : ui::GetChildren(base))
            if (ui::GetDialogTemplateId(p) == page) return ui::GetDlgItem(p, id);
    return 0;
}

// ------------------------------------------------------------------ initialization

using InitializeTest = StatusWindowLibraryTest;

// A null pair pointer gives result 0 with error 2. The main-window and accelerator outputs keep
// what they held (77 and null), and no library is loaded.
TEST_F(InitializeTest, WithoutAWindowPairWritesErrorTwoAndCreatesNothing) {
    const int before = TopLevelWindowsOfThisProcess();
    ui::HWND main = 77;
    const ui::AccelTable* accelerators = nullptr;
    std::uint32_t error = 0;
    EXPECT_EQ(initialize_(kPrinter, 0, &host_value_, &main, nullptr, &accelerators, &error), 0);
    EXPECT_EQ(error, 2u);
    EXPECT_EQ(main, 77u);
    EXPECT_EQ(accelerators, nullptr);
    EXPECT_EQ(TopLevelWindowsOfThisProcess(), before);
    EXPECT_TRUE(loader_->LoadCalls().empty());
}

// A null host value or a null printer name gives 1 before any library is loaded, and no main
// window is handed out.
TEST_F(InitializeTest, NoHostValueOrNoPrinterNameIsResultOneWithoutAWindow) {
    StatusWindowHandles h;
    EXPECT_EQ(initialize_(kPrinter, 0, nullptr, &h.main, h.pair, &h.accelerators, &h.error), 1);
    EXPECT_EQ(initialize_(nullptr, 0, &host_value_, &h.main, h.pair, &h.accelerators, &h.error), 1);
    EXPECT_EQ(h.main, 0u);
    EXPECT_TRUE(loader_->LoadCalls().empty());
}

// Without the status manager's library, initialization still makes the window but reports 1 and
// leaves the pair unset; display_ then answers 0 yet shows nothing.
TEST_F(InitializeTest, WithoutTheStatusManagerLibraryTheWindowExistsHidden) {
    loader_->RemoveLibrary(u"OVSRM.DLL");
    const StatusWindowHandles h = Initialize();
    EXPECT_EQ(h.result, 1);
    ASSERT_TRUE(ui::IsWindow(h.main));
    EXPECT_FALSE(ui::IsWindowVisible(h.main));
    EXPECT_EQ(h.pair[0], 0u);  // the pair is handed out only on success
    // Nothing to show without a status manager.
    EXPECT_EQ(display_(h.main, 1), 0);
    EXPECT_FALSE(ui::IsWindowVisible(h.main));
    Destroy(h.main);
    EXPECT_FALSE(ui::IsWindow(h.main));
}

// Each entry's number is its place in the order the library looks the entries up, from 2 to 11. A
// missing RegSetValueHKLM still gives 0, yet the window stays hidden.
TEST_F(InitializeTest, AMissingEntryIsReportedByItsPosition) {
    const struct {
        const char* entry;
        int result;
    } cases[] = {
        {"OpenManagerExW", 2},          {"CloseManager", 3},
        {"GetPrinterStatusW", 4},       {"SetPrinterStatusDirectW", 5},
        {"SetReqPrinterStatusMsgW", 6}, {"ResSetPrinterStatus", 7},
        {"UpdatePrinterStatusW", 8},    {"SetNotificationMsgW", 9},
        {"SetNotificationMsgExW", 10},  {"KillNotificationMsg", 11},
        {"RegSetValueHKLM", 0},
    };
    ServeReadyPrinter();
    for (const auto& c : cases) {
        // A fresh entry table for every case, so exactly one entry is missing at a time.
        auto entries = FakeSrmEntries(&srm_);
        entries.erase(c.entry);
        loader_->AddLibrary(u"OVSRM.DLL", entries);
        const StatusWindowHandles h = Initialize();
        EXPECT_EQ(h.result, c.result) << c.entry;
        EXPECT_TRUE(ui::IsWindow(h.main)) << c.entry;
        EXPECT_FALSE(ui::IsWindowVisible(h.main)) << c.entry;
        Destroy(h.main);
        // However initialization ended, destroying the window must release every reference to the
        // library.
        EXPECT_EQ(loader_->References(u"OVSRM.DLL"), 0) << c.entry;
    }
    // Only the complete library was opened.
    ASSERT_EQ(srm_.opens.size(), 1u);
}

// A failed open, or an open that succeeds without handing back a handle, gives 16; since nothing
// was opened, nothing is closed on destroy.
TEST_F(InitializeTest, AManagerThatCannotBeOpenedIsResultSixteen) {
    srm_.open_result = OVSRM_NO_PRINTER;
    StatusWindowHandles h = Initialize();
    EXPECT_EQ(h.result, 16);
    EXPECT_TRUE(ui::IsWindow(h.main));
    Destroy(h.main);
    EXPECT_EQ(loader_->References(u"OVSRM.DLL"), 0);
    EXPECT_TRUE(srm_.closes.empty());

    srm_.open_result = OVSRM_OK;
    srm_.open_gives_no_handle = true;
    h = Initialize();
    EXPECT_EQ(h.result, 16);
    Destroy(h.main);
    EXPECT_TRUE(srm_.closes.empty());
}

// On success, the window is the first of the pair and stays hidden until display_ is called.
TEST_F(InitializeTest, MakesTheHiddenWindowPairAndRegistersForEveryValue) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(h.result, 0);
    EXPECT_EQ(h.pair[0], h.main);
    EXPECT_FALSE(ui::IsWindowVisible(h.main));
    EXPECT_EQ(ui::GetClassName(h.main), std::u16string(u"PSWWndClass ") + kDriver);
    EXPECT_EQ(ui::GetWindowText(h.main), Title(1033, kPrinterW));

    // The toner alert: a dialog of its own (no owner), titled with the printer.
    EXPECT_EQ(ui::GetDialogTemplateId(h.pair[1]), ids::dlg::kTonerAlertDialog);
    EXPECT_EQ(ui::GetParent(h.pair[1]), 0u);
    EXPECT_FALSE(ui::IsWindowVisible(h.pair[1]));
    EXPECT_EQ(ui::GetWindowText(h.pair[1]), kPrinterW);

    ASSERT_NE(h.accelerators, nullptr);
    ASSERT_EQ(h.accelerators->entries.size(), 1u);
    EXPECT_EQ(h.accelerators->entries[0].key, ui::VK_F5);
    EXPECT_EQ(h.accelerators->entries[0].cmd, ids::ctl::kRefresh);

    ASSERT_EQ(srm_.opens.size(), 1u);
    EXPECT_EQ(srm_.opens[0].printer, kPrinterW);
    // The manager is opened for the printer with mode 3, and every later call must use the handle
    // that open returned.
    EXPECT_EQ(srm_.opens[0].mode, 3u);
    for (OVSRM_HANDLE seen : srm_.handles_seen)
        EXPECT_EQ(seen, kManagerHandle);
    ASSERT_EQ(srm_.manager.registrations.size(), 1u);
    // One registration of the main window covers all 26 values.
    EXPECT_EQ(srm_.manager.registrations[0].count, 26u);
    EXPECT_EQ(srm_.manager.registrations[0].window, h.main);

    // The status page already says what the printer does.
    EXPECT_EQ(ui::GetWindowText(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kStatusText)),
              u"Ready to print");
}

// The library runs on its host's thread only: nothing it does starts another.
TEST_F(InitializeTest, StartsNoThreads) {
    // Counts entries of /proc/self/task, one per thread of this process on Linux.
    const auto threads = [] {
        int n = 0;
        for ([[maybe_unused]] const auto& t :
             std::filesystem::directory_iterator("/proc/self/task"))
            ++n;
        return n;
    };
    // The window system's own thread for the windows of a process (the one
    // that answers other processes) starts with its first top-level window:
    // this one, made by the test, stays up until the end.
    ui::WNDCLASS wc;
    wc.name = u"ThreadCountTestWindow";
    wc.proc = ui::DefWindowProc;
    ui::RegisterClass(wc);
    // Making this window first starts the window system's thread before the first count, so only
    // threads the library starts can change the number.
    const ui::HWND own = ui::CreateWindow(wc.name, u"", ui::WS_POPUP, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(own, 0u);
    ServeReadyPrinter();
    // The 0x8 status bit makes display_ ask the manager for fresh values, so the request path runs
    // too.
    Serve(ValueId::CurrentStatus, Words(0, 0, 0x1, 0x8, 0, 0));
    const int before = threads();
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(h.result, 0);
    ASSERT_EQ(display_(h.main, 1), 0);
    // The refresh-done message and message 1035 exercise handlers that could otherwise hand work
    // to another thread.
    ui::PostMessage(h.main, 1125);
    ui::PostMessage(h.main, 1035);
    Pump();
    ASSERT_EQ(close_(h.main, 1), 0);
    EXPECT_EQ(threads(), before);
    Destroy(h.main);
    EXPECT_EQ(threads(), before);
    ui::DestroyWindow(own);
}

TEST_F(InitializeTest, TheWindowAndDialogProceduresAreExported) {
    for (const char* name :
         {"MainWndProc", "BaseDlgProc", "StsDlgProc01", "StsDlgProc02", "StsDlgProc03",
          "StsDlgProc04", "CsmDlgProc01", "BtnDlgProc", "TonerAlertDlgProc", "UGNotInstWarDlgProc",
          "LinkBtnWndProc", "LogoBmpWndProc", "StsBmpWndProc"})
        EXPECT_NE(dlsym(library_, name), nullptr) << name;
    // Nothing of the library's insides is.
    EXPECT_EQ(dlsym(library_, "_ZN2ov2sw11kStatusTableE"), nullptr);
}

// ------------------------------------------------------------------ status table

using StatusTableTest = StatusWindowLibraryTest;

TEST_F(StatusTableTest, HandsOutTheLibrarysTableAndModule) {
    void* module = nullptr;
    const StatusRow* table = nullptr;
    std::uint32_t count = 0, reserved = 7;
    // The reserved output is preset to 7 to show that the export zeroes it.
    EXPECT_EQ(table_(&module, &table, &count, &reserved), 0);
    // The module handed out is the one the fixture loaded.
    EXPECT_EQ(module, library_);
    EXPECT_EQ(count, 39u);
    EXPECT_EQ(reserved, 0u);
    ASSERT_NE(table, nullptr);
    // The same rows as the table built into this test, pointers followed.
    for (int i = 0; i < kStatusRowCount; ++i) {
        const StatusRow& got = table[i];
        const StatusRow& want = kStatusTable[i];
        EXPECT_EQ(got.index, want.index);
        EXPECT_EQ(got.mask, want.mask) << i;
        EXPECT_EQ(got.word, want.word) << i;
        EXPECT_EQ(got.kind, want.kind) << i;
        EXPECT_EQ(got.message, want.message) << i;
        EXPECT_EQ(got.severity, want.severity) << i;
        EXPECT_EQ(got.overlay_count, want.overlay_count) << i;
        EXPECT_EQ(got.reserved1 | got.reserved2 | got.reserved3 | got.reserved4, 0u) << i;
        ASSERT_EQ(got.details == nullptr, want.details == nullptr) << i;
        // Detail entries are compared up to and including the one whose code starts with zero, the
        // end marker.
        for (int d = 0; want.details; ++d) {
            EXPECT_EQ(std::memcmp(&got.details[d], &want.details[d], sizeof(DetailRow)), 0)
                << i << "/" << d;
            if (want.details[d].code[0] == 0) break;
        }
        ASSERT_EQ(got.overlays == nullptr, want.overlays == nullptr) << i;
        if (want.overlays) {
            // Only one overlay is compared, matching the count of 1 that every row with an overlay
            // carries.
            EXPECT_EQ(std::memcmp(got.overlays, want.overlays, sizeof(PictureOverlay)), 0) << i;
        }
    }
}

// ------------------------------------------------------------------ language

class LanguageTest : public StatusWindowLibraryTest {
  protected:
    // Saves and clears the locale variables, so that only the LANG each case sets can decide the
    // user language.
    void SetUp() override {
        StatusWindowLibraryTest::SetUp();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (const char* v = std::getenv(name)) saved_[name] = v;
            ::unsetenv(name);
        }
    }
    // Restores the variables exactly as they were: unset if they were unset before.
    void TearDown() override {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            ::unsetenv(name);
            if (auto it = saved_.find(name); it != saved_.end())
                ::setenv(name, it->second.c_str(), 1);
        }
        StatusWindowLibraryTest::TearDown();
    }
    std::map<std::string, std::string> saved_;
};

// The model's LangID wins over the global one, which wins over the user's locale. Model 2057 and
// user Portuguese both end up as 1033, and sv_SE gives 1053.
TEST_F(LanguageTest, ModelGlobalAndUserLanguage) {
    const std::u16string model = std::u16string(u"Software\\Orvo\\Vigilor\\Printers\\") + kDriver;
    const std::u16string global = u"Software\\Orvo\\Vigilor";
    const struct {
        const char* what;
        std::optional<std::uint32_t> model_lang;
        bool global_key;
        std::optional<std::uint32_t> global_lang;
        const char* user_locale;
        std::uint16_t want;
    } cases[] = {
        {"model English (United Kingdom)", 2057, true, 1031, "de_DE.UTF-8", 1033},
        {"model German", 1031, true, std::nullopt, "fr_FR.UTF-8", 1031},
        {"global French", std::nullopt, true, 1036, "de_DE.UTF-8", 1036},
        {"user German", std::nullopt, true, std::nullopt, "de_DE.UTF-8", 1031},
        {"user Portuguese", std::nullopt, true, std::nullopt, "pt_PT.UTF-8", 1033},
        {"user Swedish", std::nullopt, true, std::nullopt, "sv_SE", 1053},
    };
    for (const auto& c : cases) {
        // Each case starts again from an empty HKEY_LOCAL_MACHINE, so no LangID from a previous
        // case carries over.
        ASSERT_EQ(registry_->ImportText(reg::HKEY_LOCAL_MACHINE, kEmptyHive), reg::ERROR_SUCCESS);
        // The model key exists in every case; only a LangID value inside it can decide.
        reg::UniqueKey key;
        ASSERT_EQ(reg::CreateKey(*registry_, reg::HKEY_LOCAL_MACHINE, model, &key),
                  reg::ERROR_SUCCESS);
        if (c.model_lang) SetMachineDword(model, u"LangID", *c.model_lang);
        if (c.global_lang) SetMachineDword(global, u"LangID", *c.global_lang);
        ::setenv("LANG", c.user_locale, 1);
        const StatusWindowHandles h = Initialize();
        EXPECT_EQ(ui::GetWindowText(h.main), Title(c.want, kPrinterW)) << c.what;
        Destroy(h.main);
    }
}

// Without the Vigilor key even a German user gets English, and a queue without a driver ignores
// the model's German.
TEST_F(LanguageTest, WithoutTheVigilorKeyOrTheDriverItIsEnglish) {
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // No "Software\Orvo\Vigilor" at all.
    ASSERT_EQ(registry_->ImportText(reg::HKEY_LOCAL_MACHINE, kEmptyHive), reg::ERROR_SUCCESS);
    StatusWindowHandles h = Initialize();
    EXPECT_EQ(ui::GetWindowText(h.main), Title(1033, kPrinterW));
    Destroy(h.main);
    // A queue the spooler does not know has no driver, whatever the model says.
    SetMachineDword(std::u16string(u"Software\\Orvo\\Vigilor\\Printers\\") + kDriver, u"LangID",
                    1031);
    h = Initialize("Elsewhere");
    EXPECT_EQ(ui::GetWindowText(h.main), Title(1033, u"Elsewhere"));
    // With no driver, the class name keeps only its prefix and trailing space.
    EXPECT_EQ(ui::GetClassName(h.main), u"PSWWndClass ");
    Destroy(h.main);
}

// ------------------------------------------------------------------ showing

using DisplayTest = StatusWindowLibraryTest;

// Until its panels come, the shown window says what it knows and nothing
// else: the status text and the two buttons that work; View Print Queue and
// Help stay hidden.
TEST_F(DisplayTest, TheShownWindowSaysOnlyWhatItKnows) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    Pump();
    ASSERT_TRUE(ui::IsWindowVisible(h.main));
    std::vector<std::u16string> shown;
    // Walks every descendant with a stack and collects the texts of the visible ones only.
    std::vector<ui::HWND> todo = ui::GetChildren(h.main);
    while (!todo.empty()) {
        const ui::HWND w = todo.back();
        todo.pop_back();
        for (ui::HWND c : ui::GetChildren(w))
            todo.push_back(c);
        if (ui::IsWindowVisible(w) && !ui::GetWindowText(w).empty())
            shown.push_back(ui::GetWindowText(w));
    }
    // The status tab of a ready printer: its status and toner levels, no
    // consumables line, no advice; the help of the window is still to come.
    EXPECT_THAT(shown, ::testing::UnorderedElementsAre(
                           u"Printing Status:", u"Ready to print", u"Estimated Toner Level:",
                           u"Black", u"Cyan", u"Magenta", u"Yellow", u"OK", u"OK", u"OK", u"OK",
                           u"&View Print Queue", u"&Refresh", u"Close"));
    // Help stays hidden until the window's help arrives.
    EXPECT_FALSE(ui::IsWindowVisible(Control(h.main, ids::dlg::kButtonBar, ids::ctl::kHelp)));
}

// A null handle is refused by all three exports. The toner alert's handle is refused too, and the
// toner alert survives the refused destroy.
TEST_F(DisplayTest, NullOrUnknownHandlesAreRefused) {
    EXPECT_EQ(display_(0, 1), 1);
    EXPECT_EQ(close_(0, 1), 1);
    EXPECT_EQ(destroy_(0), 1);
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    // The toner alert is not a status window.
    EXPECT_EQ(display_(h.pair[1], 1), 1);
    EXPECT_EQ(destroy_(h.pair[1]), 1);
    EXPECT_TRUE(ui::IsWindow(h.pair[1]));
}

TEST_F(DisplayTest, OnRequestShowsTheWindowAtItsSavedPosition) {
    ServeReadyPrinter();
    SavePosition(kPrinterW, 120, 80);
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(h.result, 0);
    EXPECT_EQ(display_(h.main, 1), 0);
    EXPECT_TRUE(ui::IsWindowVisible(h.main));
    EXPECT_EQ(ui::GetForegroundWindow(), h.main);
    // The saved position is applied exactly as stored.
    const ui::RECT r = WindowRect(h.main);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 80);
    // The status page and the button bar are shown.
    EXPECT_TRUE(ui::IsWindowVisible(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kStatusText)));
    EXPECT_TRUE(ui::IsWindowVisible(Control(h.main, ids::dlg::kButtonBar, ids::ctl::kClose)));
}

// A window at 5000, -3000 is moved until it touches the work area's right and top edges, and the
// corrected position is then saved.
TEST_F(DisplayTest, ASavedPositionOffTheScreenIsBroughtBack) {
    ServeReadyPrinter();
    SavePosition(kPrinterW, 5000, -3000);
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    const ui::RECT r = WindowRect(h.main);
    const ui::RECT work = ui::GetPrimaryMonitor().work_area;
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.top, work.top);
    // The position it took is the one remembered now.
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosX"), r.left);
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosY"), r.top);
}

TEST_F(DisplayTest, WithoutASavedPositionTheWindowIsCentred) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    const ui::RECT r = WindowRect(h.main);
    const ui::RECT work = ui::GetPrimaryMonitor().work_area;
    // The margins on opposite sides may differ by one pixel, since an odd leftover cannot be split
    // evenly.
    EXPECT_LE(std::abs((r.left - work.left) - (work.right - r.right)), 1);
    EXPECT_LE(std::abs((r.top - work.top) - (work.bottom - r.bottom)), 1);
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosX"), r.left);
}

// Kind 0 puts the window at the bottom-right corner of the work area, ignores the saved 10, 10 and
// saves the corner instead.
TEST_F(DisplayTest, AutomaticShowingUsesTheBottomRightCorner) {
    ServeReadyPrinter();
    SavePosition(kPrinterW, 10, 10);
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 0), 0);
    EXPECT_TRUE(ui::IsWindowVisible(h.main));
    const ui::RECT r = WindowRect(h.main);
    const ui::RECT work = ui::GetPrimaryMonitor().work_area;
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosX"), r.left);
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosY"), r.top);
}

// An automatic show at the corner brings the window to the foreground, as
// one the user asked for does.
TEST_F(DisplayTest, EveryShowAtTheCornerOrOnRequestTakesTheForeground) {
    ServeReadyPrinter();
    ui::WNDCLASS wc;
    wc.name = u"OvswUserWork";
    wc.proc = ui::DefWindowProc;
    ui::RegisterClass(wc);
    const ui::HWND work =
        ui::CreateWindowEx(0, wc.name, u"Letter", ui::WS_POPUP | ui::WS_CAPTION | ui::WS_VISIBLE, 0,
                           0, 300, 200, 0, 0, 0);
    ASSERT_TRUE(work);
    // Both kinds take the foreground away from another visible window, and neither is shown
    // inactive.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        ui::SetForegroundWindow(work);
        ASSERT_EQ(ui::GetForegroundWindow(), work);
        const StatusWindowHandles h = Initialize();
        ASSERT_EQ(h.result, 0);
        ASSERT_EQ(display_(h.main, kind), 0);
        Pump();
        EXPECT_TRUE(ui::IsWindowVisible(h.main));
        EXPECT_EQ(ui::GetForegroundWindow(), h.main);
        ui::WindowSnapshot shot;
        ASSERT_TRUE(ui::GetWindowSnapshot(h.main, &shot));
        EXPECT_FALSE(shot.shown_inactive);
        Destroy(h.main);
    }
    ui::DestroyWindow(work);
}

// Kinds 0, 1 and 2 all show nothing when authority is 0.
TEST_F(DisplayTest, AUserWithoutAuthoritySeesNothingAndAShownWindowIsHidden) {
    ServeReadyPrinter();
    Serve(ValueId::UserAuthority, U32(0));
    const StatusWindowHandles h = Initialize();
    for (int kind : {0, 1, 2}) {
        EXPECT_EQ(display_(h.main, kind), 0);
        Pump();
        EXPECT_FALSE(ui::IsWindowVisible(h.main)) << kind;
    }

    Serve(ValueId::UserAuthority, U32(1));
    ASSERT_EQ(display_(h.main, 1), 0);
    ASSERT_TRUE(ui::IsWindowVisible(h.main));
    Serve(ValueId::UserAuthority, U32(0));
    // The call itself still returns 0 and leaves the window visible; the window hides only when
    // message 1033, which it posts to itself, is handled.
    EXPECT_EQ(display_(h.main, 1), 0);
    EXPECT_TRUE(ui::IsWindowVisible(h.main));  // hidden by the message it posts
    const auto taken = Pump(h.main);
    EXPECT_THAT(Numbers(taken), ElementsAre(1033u));
    EXPECT_FALSE(ui::IsWindowVisible(h.main));
}

TEST_F(DisplayTest, AnAuthorityThatCannotBeReadShowsNothing) {
    // Never read from the printer: the value reads as zeros, which grant nothing.
    ServeReadyPrinter();
    // With the value erased it reads as zeros, which grant nothing.
    srm_.manager.values.erase(u"UserAuthority");
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(h.result, 0);
    for (int kind : {0, 1, 2}) {
        EXPECT_EQ(display_(h.main, kind), 0);
        Pump();
        EXPECT_FALSE(ui::IsWindowVisible(h.main)) << kind;
    }
}

TEST_F(DisplayTest, NoConnectionShowsNothing) {
    ServeReadyPrinter();
    // With PrinterExtStatus 3 the window is not shown even on request.
    Serve(ValueId::PrinterExtStatus, U32(3));
    const StatusWindowHandles h = Initialize();
    EXPECT_EQ(display_(h.main, 1), 0);
    Pump();
    EXPECT_FALSE(ui::IsWindowVisible(h.main));
}

TEST_F(DisplayTest, AMinimizedWindowIsRestoredAtItsPositionWithoutARefresh) {
    ServeReadyPrinter();
    SavePosition(kPrinterW, 100, 50);
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    // Minimizing through the system command, as a user would.
    ASSERT_TRUE(ui::input::SysCommand(h.main, ui::SC_MINIMIZE));
    ASSERT_TRUE(ui::IsIconic(h.main));
    // Minimizing does not change the remembered position.
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosX"), 100);
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosY"), 50);

    EXPECT_EQ(display_(h.main, 1), 0);
    Pump();
    EXPECT_FALSE(ui::IsIconic(h.main));
    EXPECT_EQ(WindowRect(h.main).left, 100);
    EXPECT_EQ(WindowRect(h.main).top, 50);
    // Restoring a minimized window sends no refresh request to the manager.
    EXPECT_TRUE(srm_.manager.requests.empty());
}

TEST_F(DisplayTest, AHiddenWindowOfAWatchedPrinterAsksForFreshValuesFirst) {
    ServeReadyPrinter();
    Serve(ValueId::CurrentStatus, Words(0, 0, 0x1, 0x8, 0, 0));
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    Pump();
    // Exactly one RefreshStatus request, whose completion is to come back to the main window as
    // message 1125.
    ASSERT_EQ(srm_.manager.requests.size(), 1u);
    EXPECT_EQ(srm_.manager.requests[0].name, u"RefreshStatus");
    EXPECT_EQ(srm_.manager.requests[0].message, 1125u);
    EXPECT_EQ(srm_.manager.requests[0].window, h.main);

    // Not while the service polls the printer anyway.
    ASSERT_EQ(close_(h.main, 1), 0);
    Serve(ValueId::LMStatus, U32(1));
    const StatusWindowHandles other = Initialize();
    srm_.manager.requests.clear();
    ASSERT_EQ(display_(other.main, 1), 0);
    Pump();
    EXPECT_TRUE(srm_.manager.requests.empty());
}

// ------------------------------------------------------------------ hiding and ending

using CloseTest = StatusWindowLibraryTest;

TEST_F(CloseTest, TheCloseButtonAndTheCloseBoxHideTheWindow) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    // Clicking Close or using the close box hides the window; the window itself survives.
    ASSERT_TRUE(ui::input::Click(Control(h.main, ids::dlg::kButtonBar, ids::ctl::kClose)));
    Pump();
    EXPECT_FALSE(ui::IsWindowVisible(h.main));
    EXPECT_TRUE(ui::IsWindow(h.main));

    ASSERT_EQ(display_(h.main, 1), 0);
    ASSERT_TRUE(ui::input::CloseBox(h.main));
    Pump();
    EXPECT_FALSE(ui::IsWindowVisible(h.main));
    EXPECT_TRUE(ui::IsWindow(h.main));
}

// With DualLM 1 and PrinterExtStatus 0, an automatic close (kind 0) leaves the window up, while
// kind 1 hides it. Once PrinterExtStatus reads 7, kind 0 hides it as well.
TEST_F(CloseTest, ThePopUpRulesLeaveAWindowOfAPrinterStillWatchedForTheUser) {
    ServeReadyPrinter();
    Serve(ValueId::DualLM, U32(1));
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 0), 0);
    Serve(ValueId::PrinterExtStatus, U32(0));
    EXPECT_EQ(close_(h.main, 0), 0);
    EXPECT_TRUE(ui::IsWindowVisible(h.main));
    // The user closes it all the same.
    EXPECT_EQ(close_(h.main, 1), 0);
    EXPECT_FALSE(ui::IsWindowVisible(h.main));
    // With the status available the rules close it too.
    Serve(ValueId::PrinterExtStatus, U32(7));
    ASSERT_EQ(display_(h.main, 0), 0);
    EXPECT_EQ(close_(h.main, 0), 0);
    EXPECT_FALSE(ui::IsWindowVisible(h.main));
}

TEST_F(CloseTest, DestroyingReleasesTheManagerAndEndsTheLoop) {
    ServeReadyPrinter();
    SavePosition(kPrinterW, 30, 40);
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(h.result, 0);
    ASSERT_EQ(display_(h.main, 1), 0);
    // The user's move to 200, 150 is what destroying leaves saved, not the position saved earlier.
    ASSERT_TRUE(ui::input::MoveByUser(h.main, 200, 150));
    EXPECT_EQ(destroy_(h.main), 0);
    EXPECT_FALSE(ui::IsWindow(h.main));
    EXPECT_FALSE(ui::IsWindow(h.pair[1]));
    // Destroying cancels the notification 500 and closes the manager's handle.
    EXPECT_THAT(srm_.manager.cancelled, ElementsAre(500u));
    EXPECT_THAT(srm_.closes, ElementsAre(kManagerHandle));
    EXPECT_EQ(loader_->References(u"OVSRM.DLL"), 0);
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosX"), 200);
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosY"), 150);
    ui::MSG m;
    bool quit = false;
    // Drains the whole queue, so the quit message is found wherever it sits.
    while (ui::PeekMessage(&m, 0, 0, 0, ui::PM_REMOVE))
        quit = quit || m.message == ui::WM_QUIT;
    EXPECT_TRUE(quit);
    // The handle names no status window any more.
    EXPECT_EQ(display_(h.main, 1), 1);
}

// ------------------------------------------------------------------ position memory

using PositionTest = StatusWindowLibraryTest;

TEST_F(PositionTest, AMoveIsRememberedUnderTheKeyOfThePrinter) {
    ServeReadyPrinter();
    // The printer name is \\server\Office.
    const StatusWindowHandles h = Initialize("\\\\server\\Office");
    ASSERT_EQ(h.result, 0);
    ASSERT_EQ(display_(h.main, 1), 0);
    ASSERT_TRUE(ui::input::MoveByUser(h.main, 64, 32));
    // Each backslash of the name becomes a comma in the key, so the name does not create nested
    // keys.
    EXPECT_EQ(SavedValue(u",,server,Office", u"PSWPosX"), 64);
    EXPECT_EQ(SavedValue(u",,server,Office", u"PSWPosY"), 32);
    EXPECT_FALSE(KeyExists(reg::HKEY_CURRENT_USER, u"Software\\Orvo\\Vigilor\\\\"));
}

TEST_F(PositionTest, RestoringPutsAWindowLeftOffTheScreenBack) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    // A move off the screen is saved as it is; only restoring the window corrects it.
    ASSERT_TRUE(ui::input::MoveByUser(h.main, 3000, 2000));
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosX"), 3000);
    ASSERT_TRUE(ui::input::SysCommand(h.main, ui::SC_MINIMIZE));
    ASSERT_TRUE(ui::input::SysCommand(h.main, ui::SC_RESTORE));
    const ui::RECT r = WindowRect(h.main);
    const ui::RECT work = ui::GetPrimaryMonitor().work_area;
    // Restoring moves the window to the bottom-right corner of the work area and saves that
    // position.
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosX"), r.left);
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosY"), r.top);
}

// ------------------------------------------------------------------ messages

using MessageTest = StatusWindowLibraryTest;

TEST_F(MessageTest, ACompletedRefreshReadsTonerBinsAndStatusAgain) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    // A Refresh command asks for these five values in one request.
    ASSERT_TRUE(ui::PostMessage(h.main, ui::WM_COMMAND, ui::MAKEWPARAM(ids::ctl::kRefresh, 0)));
    Pump();
    ASSERT_EQ(srm_.manager.requests.size(), 1u);
    EXPECT_EQ(srm_.manager.requests[0].keys,
              u"PrinterExtStatus;CurrentStatus;ServiceTag;DisplayLang;SpoolerStatus");

    // Message 1125 with wParam 5 and lParam 6 completes the refresh.
    ASSERT_TRUE(ui::PostMessage(h.main, 1125, 5, 6));
    const auto taken = Pump(h.main);
    // After completing a refresh, the window posts itself the toner, bin and status messages in
    // this order, each with the same wParam and lParam.
    ASSERT_THAT(Numbers(taken),
                ElementsAre(VLM_REFRESH_DONE, kTonerRemain, kBinConfig, kCurrentStatus));
    for (std::size_t i = 1; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].wParam, 5u);
        EXPECT_EQ(taken[i].lParam, 6);
    }
    ASSERT_EQ(srm_.manager.finishes.size(), 1u);
    // The refresh is finished under the id of the last request, with a reserved value of 0.
    EXPECT_EQ(srm_.manager.finishes[0].request_id, srm_.manager.next_request);
    EXPECT_EQ(srm_.manager.finishes[0].reserved_value, 0u);

    // An update request from outside does the same without finishing anything.
    ASSERT_TRUE(ui::PostMessage(h.main, 2024));
    // Message 2024 posts the same three messages but finishes no request.
    EXPECT_THAT(Numbers(Pump(h.main)),
                ElementsAre(VLM_UPDATE_REQUEST, kTonerRemain, kBinConfig, kCurrentStatus));
    EXPECT_EQ(srm_.manager.finishes.size(), 1u);
}

TEST_F(MessageTest, F5AsksForFreshValuesOnce) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    Pump();
    // The filter runs the accelerator table the way a host's message loop would, turning F5 into
    // the Refresh command.
    ui::SetThreadMessageFilter(
        [&](ui::MSG& m) { return ui::TranslateAccelerator(h.main, *h.accelerators, &m); });
    ASSERT_TRUE(
        ui::input::KeyPress(Control(h.main, ids::dlg::kButtonBar, ids::ctl::kRefresh), ui::VK_F5));
    ui::PumpPending();
    ASSERT_TRUE(
        ui::input::KeyPress(Control(h.main, ids::dlg::kButtonBar, ids::ctl::kRefresh), ui::VK_F5));
    ui::PumpPending();
    ui::SetThreadMessageFilter({});
    // The second press finds the first request still pending.
    EXPECT_EQ(srm_.manager.requests.size(), 1u);
}

TEST_F(MessageTest, AStatusChangeUpdatesTheStatusText) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    const ui::HWND text = Control(h.main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
    ASSERT_EQ(ui::GetWindowText(text), u"Ready to print");

    Serve(ValueId::CurrentStatus, Words(0, 0, 0x8, 0, 0, 0));
    ui::PostMessage(h.main, kCurrentStatus);
    Pump();
    EXPECT_EQ(ui::GetWindowText(text), u"Printing...");

    // A printer error with its code and detail.
    Serve(ValueId::ErrHWError, HwError(16, 316));
    Serve(ValueId::ErrHWErrorDetail, U32(0x1A));
    Serve(ValueId::CurrentStatus, Words(0, 0x80, 0, 0, 0, 0));
    ui::PostMessage(h.main, kCurrentStatus);
    Pump();
    EXPECT_EQ(ui::GetWindowText(text), u"Printer error\n016-316-1a");
    // An error alone sends no refresh request.
    EXPECT_TRUE(srm_.manager.requests.empty());

    // The service starting to watch the printer asks for fresh values.
    Serve(ValueId::CurrentStatus, Words(0, 0x80, 0, 0x8, 0, 0));
    ui::PostMessage(h.main, kCurrentStatus);
    Pump();
    EXPECT_EQ(srm_.manager.requests.size(), 1u);
}

TEST_F(MessageTest, TheJobLineNamesTheJobBeingPrinted) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    // 584 bytes of job information; the job name sits at byte 0 and takes up to 256 characters.
    ByteVector job(584, 0);
    status::PutWide(job, 0, u"Quarterly report.pdf", 256);
    Serve(ValueId::PrintingJobInfo, job);
    ui::PostMessage(h.main, 1029);
    Pump();
    EXPECT_EQ(ui::GetWindowText(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kJobLine)),
              u"Quarterly report.pdf");
}

TEST_F(MessageTest, LostAuthorityOrConnectionHidesAShownWindow) {
    const struct {
        const char* what;
        ValueId id;
        ByteVector value;
        ui::UINT message;
    } cases[] = {
        {"authority", ValueId::UserAuthority, U32(0), 1033},
        {"extended status", ValueId::PrinterExtStatus, U32(0), 1026},
        {"spooler status with the printer gone", ValueId::PrinterExtStatus, U32(1), 1053},
    };
    for (const auto& c : cases) {
        ServeReadyPrinter();
        const StatusWindowHandles h = Initialize();
        ASSERT_EQ(display_(h.main, 1), 0) << c.what;
        Pump();
        ASSERT_TRUE(ui::IsWindowVisible(h.main)) << c.what;
        Serve(c.id, c.value);
        ui::PostMessage(h.main, c.message);
        Pump();
        EXPECT_FALSE(ui::IsWindowVisible(h.main)) << c.what;
        Destroy(h.main);
    }
}

TEST_F(MessageTest, ARenamedPrinterTakesItsSettingsAlong) {
    ServeReadyPrinter();
    SavePosition(kPrinterW, 90, 70);
    // A stored value under the old name's key, so the test can show it moves along with the
    // position.
    ASSERT_EQ(reg::WriteDword(*registry_, reg::HKEY_CURRENT_USER,
                              u"Software\\Orvo\\Vigilor\\Office\\PSW", u"CraRemainToner", 0x81),
              reg::ERROR_SUCCESS);
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(h.result, 0);

    // 520 bytes hold a name of up to 260 UTF-16 characters.
    ByteVector name(520, 0);
    status::PutWide(name, 0, u"Front Desk", 260);
    Serve(ValueId::PrinterName, name);
    ui::PostMessage(h.main, 1034);
    Pump();

    EXPECT_EQ(ui::GetWindowText(h.main), Title(1033, u"Front Desk"));
    EXPECT_EQ(ui::GetWindowText(h.pair[1]), u"Front Desk");
    // The settings move to the new name's key and the old key is removed.
    EXPECT_FALSE(KeyExists(reg::HKEY_CURRENT_USER, u"Software\\Orvo\\Vigilor\\Office"));
    EXPECT_EQ(SavedValue(u"Front Desk", u"PSWPosX"), 90);
    EXPECT_EQ(SavedValue(u"Front Desk", u"PSWPosY"), 70);
    EXPECT_EQ(SavedValue(u"Front Desk", u"CraRemainToner"), 0x81);

    // Later moves go to the new name.
    ASSERT_EQ(display_(h.main, 1), 0);
    ASSERT_TRUE(ui::input::MoveByUser(h.main, 10, 20));
    EXPECT_EQ(SavedValue(u"Front Desk", u"PSWPosX"), 10);
    // After the rename, a move must not recreate the old key.
    EXPECT_FALSE(KeyExists(reg::HKEY_CURRENT_USER, u"Software\\Orvo\\Vigilor\\Office"));
}

TEST_F(MessageTest, ANameThatCannotBeReadRenamesNothing) {
    ServeReadyPrinter();
    SavePosition(kPrinterW, 90, 70);
    const StatusWindowHandles h = Initialize();
    // With the name gone, message 1034 must not rename the window or move the saved settings.
    srm_.manager.values.erase(u"PrinterName");
    ui::PostMessage(h.main, 1034);
    Pump();
    EXPECT_EQ(ui::GetWindowText(h.main), Title(1033, kPrinterW));
    EXPECT_EQ(SavedValue(kPrinterW, u"PSWPosX"), 90);
}

}  // namespace
}  // namespace ov::sw::testing
