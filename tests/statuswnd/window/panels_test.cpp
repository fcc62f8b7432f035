// The status window's pages as a host shows them: the texts of a status
// however its messages arrive, the panels of both tabs, the toner bars and
// the printer picture as they are drawn, and View Print Queue.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sys/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "resources/statuswnd_ids.h"
#include "statuswnd/messages.h"
#include "tests/statuswnd/window/library_fixture.h"

namespace ov::sw::testing {
namespace {

namespace ids = res::statuswnd;
using status::ValueId;

// DrawnImages compares each image's transparent colour with this exact value, so an image drawn
// with any other key, or with none, reports false.
constexpr ui::COLORREF kMagentaKey = ui::RGB(255, 0, 255);

// Looks two levels down: it checks each direct child of main, then that child's own children, and
// returns the first window whose dialog template id equals page. It returns 0 when nothing at
// either level matches.
ui::HWND Page(ui::HWND main, int page) {
    for (ui::HWND base : ui::GetChildren(main)) {
        if (ui::GetDialogTemplateId(base) == page) return base;
        for (ui::HWND p : ui::GetChildren(base))
            if (ui::GetDialogTemplateId(p) == page) return p;
    }
    return 0;
}

// Yields 0 both when the page is absent and when the page lacks the control, so callers need only
// one check.
ui::HWND Control(ui::HWND main, int page, int id) {
    const ui::HWND p = Page(main, page);
    return p ? ui::GetDlgItem(p, id) : 0;
}

std::u16string Text(ui::HWND main, int page, int id) {
    const ui::HWND c = Control(main, page, id);
    return c ? ui::GetWindowText(c) : u"<none>";
}

// The control must exist and be visible; an absent control counts as not shown.
bool Shown(ui::HWND main, int page, int id) {
    const ui::HWND c = Control(main, page, id);
    return c && ui::IsWindowVisible(c);
}

// Same rule for a whole page: it must be found and be visible.
bool PageShown(ui::HWND main, int page) {
    const ui::HWND p = Page(main, page);
    return p && ui::IsWindowVisible(p);
}

// Resource ids of the images a window last drew, in order, with whether
// magenta was transparent for each.
std::vector<std::pair<int, bool>> DrawnImages(ui::HWND hwnd) {
    // Collects only the image operations that carry an image, in drawing order. Text and other
    // operations are skipped, so the list describes the pictures alone.
    std::vector<std::pair<int, bool>> out;
    for (const ui::DrawOp& op : ui::GetWindowDrawing(hwnd))
        if (op.kind == ui::DrawOp::Kind::Image && op.image)
            out.push_back({op.image->resource_id, op.transparent == kMagentaKey});
    return out;
}

// The picture window: the main window's child that is neither the logo strip
// nor the base dialog (it is the one 225 pixels wide).
ui::HWND Picture(ui::HWND main) {
    // Returns the first child whose client area is 225 by 160, or 0 when no child has that size.
    // Both sizes must match.
    for (ui::HWND c : ui::GetChildren(main)) {
        ui::RECT r;
        ui::GetClientRect(c, &r);
        if (r.Width() == 225 && r.Height() == 160) return c;
    }
    return 0;
}

// Setting the selection alone sends no notification. So this also builds the TCN_SELCHANGE header
// a click would produce and sends it as WM_NOTIFY to the tab control's parent.
void SelectTab(ui::HWND main, int tab) {
    const ui::HWND tabs = Control(main, ids::dlg::kBaseDialog, ids::ctl::kTabControl);
    ui::tab::SetCurSel(tabs, tab);
    ui::NMHDR hdr;
    hdr.hwndFrom = tabs;
    hdr.idFrom = static_cast<std::uint64_t>(ids::ctl::kTabControl);
    hdr.code = ui::TCN_SELCHANGE;
    ui::SendMessage(ui::GetParent(tabs), ui::WM_NOTIFY, static_cast<ui::WPARAM>(hdr.idFrom),
                    reinterpret_cast<ui::LPARAM>(&hdr));
}

// Lays out a bin configuration. A 32-bit tray count sits at offset 0, followed by one zeroed entry
// of kBinEntrySize bytes per tray. In each entry, t[0] is a 16-bit value at +0, t[1] a 16-bit
// value at +2 and t[2] one byte at +6. Three trays give 4 + 3 * kBinEntrySize bytes.
ByteVector Bins(std::initializer_list<std::array<int, 3>> trays) {
    ByteVector out(4 + trays.size() * status::kBinEntrySize, 0);
    status::PutU32(out, 0, static_cast<std::uint32_t>(trays.size()));
    std::size_t at = 4;
    for (const auto& t : trays) {
        status::PutU16(out, at, static_cast<std::uint16_t>(t[0]));
        status::PutU16(out, at + 2, static_cast<std::uint16_t>(t[1]));
        out[at + 6] = static_cast<std::uint8_t>(t[2]);
        at += status::kBinEntrySize;
    }
    return out;
}

// An option configuration whose 32-bit count is zero, so no options follow.
ByteVector NoOptions() {
    return U32(0);
}

class PanelsTest : public StatusWindowLibraryTest {
  protected:
    // A printer with two trays and the SSF, toner as given, shown on request.
    StatusWindowHandles ShowPrinter() {
        // Values must be served before Initialize, because the window reads them when it is
        // created. display_ then shows the window, and Pump lets queued messages lay out the pages
        // before the caller checks them. EXPECT rather than ASSERT keeps the handles returned, so
        // the caller can still destroy the window.
        ServeReadyPrinter();
        Serve(ValueId::PrinterBinConfig, Bins({{1, 1, 80}, {2, 1, 80}, {2001, 1, 80}}));
        Serve(ValueId::PrinterOptConfig, NoOptions());
        const StatusWindowHandles h = Initialize();
        EXPECT_EQ(h.result, 0);
        EXPECT_EQ(display_(h.main, 1), 0);
        Pump();
        return h;
    }
    // How often the status text was composed (it reads ErrHWError each time).
    int TextsComposed() const {
        // Each composition reads ErrHWError once, so the difference between two calls counts the
        // compositions made in between.
        const auto reads = srm_.manager.BufferReads();
        return static_cast<int>(std::count(reads.begin(), reads.end(), u"ErrHWError"));
    }
};

// ------------------------------------------------------------------ message orders

// The service announces PrinterExtStatus before CurrentStatus. Whichever
// message brings the new status first acts on it, and only once.
TEST_F(PanelsTest, AStatusAfterAnOutageIsShownWhateverTheMessageOrder) {
    struct Case {
        const char* what;
        std::vector<ui::UINT> messages;
    };
    const Case cases[] = {
        {"1026 then 1035", {VLM_VALUE_PRINTER_EXT_STATUS, VLM_VALUE_CURRENT_STATUS}},
        {"1035 then 1026", {VLM_VALUE_CURRENT_STATUS, VLM_VALUE_PRINTER_EXT_STATUS}},
        {"1026 alone", {VLM_VALUE_PRINTER_EXT_STATUS}},
        {"1053 then 1035", {VLM_VALUE_SPOOLER_STATUS, VLM_VALUE_CURRENT_STATUS}},
    };
    // Each case starts from a fresh window and destroys it at the end, so no case inherits the
    // status the previous one left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StatusWindowHandles h = ShowPrinter();
        // The printer goes silent: the service says so in both values.
        Serve(ValueId::PrinterExtStatus, U32(0));
        Serve(ValueId::CurrentStatus, Words(0, 0x100, 0, 0, 0, 0));
        // Both values report the outage and both messages are sent, so every case begins from the
        // turned-off text.
        ui::SendMessage(h.main, VLM_VALUE_PRINTER_EXT_STATUS);
        ui::SendMessage(h.main, VLM_VALUE_CURRENT_STATUS);
        Pump();
        EXPECT_EQ(Text(h.main, ids::dlg::kStatusPage, ids::ctl::kStatusText),
                  u"Printer is turned off or the cable is not connected");
        // It comes back with paper jammed in Tray 2.
        Serve(ValueId::PrinterExtStatus, U32(7));
        // All new values are served before any message is sent, so whichever message comes first
        // can compose the full jam text from them.
        Serve(ValueId::CurrentStatus, Words(0, 0, 0x10000, 0, 0, 0));
        Serve(ValueId::ErrPaperJam, U32(0x4));
        // The high half, 72, and the low half, 100, appear in the status text as "072-100", as the
        // error test below expects.
        Serve(ValueId::ErrHWError, U32((72u << 16) | 100));
        // Baseline, so only compositions caused by this case's messages are counted.
        const int composed = TextsComposed();
        for (ui::UINT m : c.messages)
            ui::SendMessage(h.main, m);
        Pump();
        // Only the first nine characters are compared, since the rest of the text names the jam
        // location and the error code.
        EXPECT_EQ(Text(h.main, ids::dlg::kStatusPage, ids::ctl::kStatusText).substr(0, 9),
                  u"Paper Jam");
        // Exactly one composition. In the two-message cases the second message must not compose
        // again, and in the single-message case that one message must be enough.
        EXPECT_EQ(TextsComposed() - composed, 1);
        Destroy(h.main);
    }
}

// ------------------------------------------------------------------ pages

TEST_F(PanelsTest, AReadyPrinterShowsItsTonerAndTheMessagePage) {
    // Byte 3 is black in both values. Black has level 15 and supply code 3, and both tabs are
    // expected to show it as "Low". Yellow, at byte 0 with code 0, shows "OK".
    Serve(ValueId::TonerRemain, ByteVector{95, 50, 10, 15});
    Serve(ValueId::ErrSupplies, ByteVector{0, 0, 0, 3});
    const StatusWindowHandles h = ShowPrinter();
    EXPECT_TRUE(PageShown(h.main, ids::dlg::kMessagePage));
    EXPECT_FALSE(PageShown(h.main, ids::dlg::kRecoveryPage));
    EXPECT_FALSE(PageShown(h.main, ids::dlg::kOrderingPage));
    // With no error, the picture window stays hidden while the toner bars are shown.
    EXPECT_FALSE(ui::IsWindowVisible(Picture(h.main)));
    EXPECT_TRUE(Shown(h.main, ids::dlg::kStatusPage, ids::ctl::kBlackBar));
    EXPECT_EQ(Text(h.main, ids::dlg::kStatusPage, ids::ctl::kBlackState), u"Low");
    EXPECT_EQ(Text(h.main, ids::dlg::kStatusPage, ids::ctl::kYellowState), u"OK");
    EXPECT_EQ(Text(h.main, ids::dlg::kConsumablesPage, ids::ctl::kBlackState), u"Low");
    // A low cartridge brings the red consumables line.
    EXPECT_EQ(Text(h.main, ids::dlg::kMessagePage, ids::ctl::kConsumablesLine),
              u"Your consumables are getting low.");
    // The consumables line must be red, checked through the colours the window reports for that
    // control.
    EXPECT_EQ(
        ui::GetWindowColors(Control(h.main, ids::dlg::kMessagePage, ids::ctl::kConsumablesLine))
            .text,
        ui::RGB(255, 0, 0));
    // A weight of 700 means the heading font is bold.
    EXPECT_EQ(
        ui::GetWindowFont(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kPageHeading)).weight,
        700);
    // Each bar is its level's picture, magenta transparent; byte 3 is black.
    using Drawn = std::vector<std::pair<int, bool>>;
    // Each bar draws exactly one image, with magenta as its transparent colour. Which image is
    // drawn differs with the level.
    EXPECT_EQ(DrawnImages(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kBlackBar)),
              (Drawn{{10119, true}}));
    EXPECT_EQ(DrawnImages(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kYellowBar)),
              (Drawn{{10171, true}}));
    EXPECT_EQ(DrawnImages(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kMagentaBar)),
              (Drawn{{10156, true}}));
    EXPECT_EQ(DrawnImages(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kCyanBar)),
              (Drawn{{10140, true}}));

    // New levels: the panel and the bars follow.
    Serve(ValueId::TonerRemain, ByteVector{95, 50, 10, 200});
    Serve(ValueId::ErrSupplies, ByteVector{0, 0, 0, 0});
    ui::SendMessage(h.main, VLM_VALUE_TONER_REMAIN);
    ui::SendMessage(h.main, VLM_VALUE_ERR_SUPPLIES);
    Pump();
    EXPECT_EQ(Text(h.main, ids::dlg::kStatusPage, ids::ctl::kBlackState), u"OK");
    EXPECT_EQ(DrawnImages(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kBlackBar)),
              (Drawn{{10191, true}}));
    Destroy(h.main);
}

TEST_F(PanelsTest, AnErrorShowsThePictureAndTheAdvice) {
    Serve(ValueId::ErrPaperJam, U32(0x4));
    Serve(ValueId::ErrHWError, U32((72u << 16) | 100));
    // The setup is written out instead of calling ShowPrinter, so the jammed CurrentStatus can be
    // served after ServeReadyPrinter and before Initialize. The lambda lets h stay const.
    const StatusWindowHandles h = [&] {
        ServeReadyPrinter();
        Serve(ValueId::CurrentStatus, Words(0, 0, 0x10000, 0, 0, 0));
        Serve(ValueId::PrinterBinConfig, Bins({{1, 1, 80}, {2, 1, 80}, {2001, 1, 80}}));
        Serve(ValueId::PrinterOptConfig, NoOptions());
        const StatusWindowHandles made = Initialize();
        EXPECT_EQ(display_(made.main, 1), 0);
        Pump();
        return made;
    }();
    // An error swaps the pages: the recovery page, with its advice and Show Me How, replaces the
    // message page. The toner bar and its heading are hidden.
    EXPECT_TRUE(PageShown(h.main, ids::dlg::kRecoveryPage));
    EXPECT_FALSE(PageShown(h.main, ids::dlg::kMessagePage));
    EXPECT_FALSE(Shown(h.main, ids::dlg::kStatusPage, ids::ctl::kBlackBar));
    EXPECT_FALSE(Shown(h.main, ids::dlg::kStatusPage, ids::ctl::kTonerHeading));
    EXPECT_TRUE(Shown(h.main, ids::dlg::kRecoveryPage, ids::ctl::kAdviceText));
    EXPECT_TRUE(Shown(h.main, ids::dlg::kRecoveryPage, ids::ctl::kShowMeHow));
    // The second line is the hardware error, 72 and 100 each padded to three digits.
    EXPECT_EQ(Text(h.main, ids::dlg::kStatusPage, ids::ctl::kStatusText),
              u"Paper Jam has occurred at the Tray 2\n072-100");
    EXPECT_EQ(Text(h.main, ids::dlg::kRecoveryPage, ids::ctl::kAdviceText).substr(0, 15),
              u"Remove the Tray");
    const ui::HWND picture = Picture(h.main);
    ASSERT_TRUE(ui::IsWindowVisible(picture));
    using Drawn = std::vector<std::pair<int, bool>>;
    // Five images: the first has no transparent colour, and the four after it are keyed on
    // magenta.
    EXPECT_EQ(DrawnImages(picture),
              (Drawn{{10200, false}, {10001, true}, {10002, true}, {10226, true}, {10256, true}}));

    // Painting composes the picture from what was read: it asks the status
    // manager nothing.
    const std::size_t reads = srm_.manager.reads.size();
    ui::InvalidateRect(picture);
    Pump();
    EXPECT_EQ(srm_.manager.reads.size(), reads);
    EXPECT_EQ(DrawnImages(picture).size(), 5u);

    // Another jam location repaints the picture from the new value.
    Serve(ValueId::ErrPaperJam, U32(0x10));
    ui::SendMessage(h.main, VLM_VALUE_ERR_PAPER_JAM);
    Pump();
    EXPECT_EQ(DrawnImages(picture).back(), (std::pair{10254, true}));

    // The printer loses Tray 2: the picture is drawn without it.
    Serve(ValueId::PrinterBinConfig, Bins({{1, 1, 80}, {2001, 1, 80}}));
    ui::SendMessage(h.main, VLM_VALUE_PRINTER_BIN_CONFIG);
    Pump();
    EXPECT_EQ(DrawnImages(picture), (Drawn{{10200, false}, {10001, true}, {10254, true}}));

    // Back to ready: toner levels and no advice.
    Serve(ValueId::CurrentStatus, Words(0, 0, 0x1, 0, 0, 0));
    ui::SendMessage(h.main, VLM_VALUE_CURRENT_STATUS);
    Pump();
    EXPECT_FALSE(Shown(h.main, ids::dlg::kRecoveryPage, ids::ctl::kAdviceText));
    EXPECT_EQ(Text(h.main, ids::dlg::kStatusPage, ids::ctl::kStatusText), u"Ready to print");
    Destroy(h.main);
}

TEST_F(PanelsTest, TheConsumablesTabShowsPaperAndTonerWithoutViewPrintQueue) {
    ServeReadyPrinter();
    // The third field of every tray is 0, and Tray 2's second field is 0 too. Tray 1 reads "Add
    // Paper", Tray 2 reads "None" and the SSF reads "No Paper".
    Serve(ValueId::PrinterBinConfig, Bins({{1, 1, 0}, {2, 0, 0}, {2001, 1, 0}}));
    Serve(ValueId::PrinterOptConfig, NoOptions());
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    Pump();
    // Tab 1 replaces the status page with the consumables page and hides View Print Queue.
    // Returning to tab 0 below shows the button again.
    SelectTab(h.main, 1);
    Pump();
    EXPECT_TRUE(PageShown(h.main, ids::dlg::kConsumablesPage));
    EXPECT_FALSE(PageShown(h.main, ids::dlg::kStatusPage));
    EXPECT_FALSE(Shown(h.main, ids::dlg::kButtonBar, ids::ctl::kViewQueue));
    EXPECT_TRUE(Shown(h.main, ids::dlg::kConsumablesPage, ids::ctl::kOrderOnline));
    EXPECT_EQ(Text(h.main, ids::dlg::kConsumablesPage, ids::ctl::kTray1Label), u"Tray 1:");
    EXPECT_EQ(Text(h.main, ids::dlg::kConsumablesPage, ids::ctl::kTray1State), u"Add Paper");
    EXPECT_EQ(Text(h.main, ids::dlg::kConsumablesPage, ids::ctl::kTray2State), u"None");
    EXPECT_EQ(Text(h.main, ids::dlg::kConsumablesPage, ids::ctl::kSsfLabel), u"SSF:");
    EXPECT_EQ(Text(h.main, ids::dlg::kConsumablesPage, ids::ctl::kSsfState), u"No Paper");

    // Tray 1 gets paper.
    Serve(ValueId::PrinterBinConfig, Bins({{1, 1, 60}, {2, 0, 0}, {2001, 1, 0}}));
    ui::SendMessage(h.main, VLM_VALUE_PRINTER_BIN_CONFIG);
    Pump();
    EXPECT_EQ(Text(h.main, ids::dlg::kConsumablesPage, ids::ctl::kTray1State), u"OK");

    SelectTab(h.main, 0);
    Pump();
    EXPECT_TRUE(Shown(h.main, ids::dlg::kButtonBar, ids::ctl::kViewQueue));
    Destroy(h.main);
}

TEST_F(PanelsTest, ANetworkPrinterHasNoOrderingButton) {
    ServeReadyPrinter();
    // A port value starting with "IP_" is what this test treats as a network printer. The ordering
    // button must then be absent from the consumables tab.
    Serve(ValueId::Port, Port(u"IP_192.168.1.20"));
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    Pump();
    SelectTab(h.main, 1);
    Pump();
    EXPECT_FALSE(Shown(h.main, ids::dlg::kConsumablesPage, ids::ctl::kOrderOnline));
    Destroy(h.main);
}

TEST_F(PanelsTest, ValuesThatAreMissingOrShortShowAsEmptyOrNone) {
    // Nothing but the status is known: toner "OK" from zero codes, no tray.
    ServeReadyPrinter();
    // One byte is served where four are indexed, and no bin configuration is served at all. The
    // bars still draw the images expected for this case, and Tray 2 reads "None".
    Serve(ValueId::TonerRemain, ByteVector{1});  // short
    const StatusWindowHandles h = Initialize();
    ASSERT_EQ(display_(h.main, 1), 0);
    Pump();
    EXPECT_EQ(Text(h.main, ids::dlg::kConsumablesPage, ids::ctl::kTray2State), u"None");
    using Drawn = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(DrawnImages(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kYellowBar)),
              (Drawn{{10180, true}}));
    EXPECT_EQ(DrawnImages(Control(h.main, ids::dlg::kStatusPage, ids::ctl::kBlackBar)),
              (Drawn{{10121, true}}));
    Destroy(h.main);
}

// ------------------------------------------------------------------ View Print Queue

class ViewQueueTest : public StatusWindowLibraryTest {
  protected:
    // Launches go to launcher_ for the whole test, and the tests inspect them through Calls().
    // TearDown clears the launcher before the base teardown, so nothing later reaches this
    // fixture's launcher.
    void SetUp() override {
        StatusWindowLibraryTest::SetUp();
        sys::SetDefaultProcessLauncher(launcher_);
    }
    void TearDown() override {
        sys::SetDefaultProcessLauncher(nullptr);
        StatusWindowLibraryTest::TearDown();
    }
    std::shared_ptr<sys::RecordingProcessLauncher> launcher_ =
        std::make_shared<sys::RecordingProcessLauncher>();
};

TEST_F(ViewQueueTest, OpensTheQueuesJobsInTheDesktopViewer) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    // A WM_COMMAND with the button id in the low word and 0 in the high word is what a click on
    // the button sends. The launch is already recorded when SendMessage returns.
    ui::SendMessage(h.main, ui::WM_COMMAND, ui::MAKEWPARAM(ids::ctl::kViewQueue, 0));
    const auto calls = launcher_->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv,
              (std::vector<std::u16string>{u"system-config-printer", u"--show-jobs", kPrinterW}));
    // A successful launch shows no message box.
    EXPECT_TRUE(ui::testing::Boxes().empty());
    Destroy(h.main);
}

TEST_F(ViewQueueTest, NothingToStartTellsTheUser) {
    ServeReadyPrinter();
    const StatusWindowHandles h = Initialize();
    // Launches now fail with file not found. The queued IDOK answers the message box, so the test
    // does not wait on it.
    launcher_->SetFailure(sys::kErrorFileNotFound);
    ui::testing::AnswerNextBoxes({ui::IDOK});
    ui::SendMessage(h.main, ui::WM_COMMAND, ui::MAKEWPARAM(ids::ctl::kViewQueue, 0));
    // The viewer, then the browsers for the print server's page.
    const auto calls = launcher_->Calls();
    // At least two attempts: the viewer first and the opener for the queue's server page last. The
    // number of attempts in between is left open.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].argv[0], u"system-config-printer");
    EXPECT_EQ(calls.back().argv,
              (std::vector<std::u16string>{u"xdg-open", u"http://localhost:631/printers/Office"}));
    const auto boxes = ui::testing::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Exactly one box, naming the queue.
    EXPECT_EQ(boxes[0].text, u"No program to show the print queue of \"Office\" was found.");
    Destroy(h.main);
}

}  // namespace
}  // namespace ov::sw::testing
