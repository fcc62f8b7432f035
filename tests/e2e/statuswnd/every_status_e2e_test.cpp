// Every row of the status table end to end: each condition is set at the
// simulated printer, the status service's next look carries it to the status
// window, which shows the row's text (with its error code) and, for the rows
// that have one, the overlay on the printer picture; clearing the condition
// brings back "Ready to print".
//
// The clock runs a hundred times faster than real time, as in the other
// end-to-end tests of the window.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/user.h"
#include "platform/text/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "resources/statuswnd_ids.h"
#include "tests/e2e/statuswnd/statuswnd_e2e_fixture.h"

namespace ov::sw::e2e {
namespace {

namespace ids = res::statuswnd;

constexpr std::uint32_t kPollMs = 20'000;

// What the printer picture shows beside the printer (and its Tray 2): the
// highlights of the status. The picture is shown for errors only; for the
// other rows the Status tab shows the toner levels instead.
using Highlights = std::vector<int>;
// A one-element sentinel that no list of drawn resource ids can equal, so "picture not shown"
// stays distinct from "picture shown with no highlights", which row 12 expects as an empty
// Highlights{}.
const Highlights kHidden = {-1};
// Rows 9 (with code 042-700), 13, 19 to 23, 25 and 26 expect exactly this one highlight.
const Highlights kGrey = {10302};  // the row's own overlay at (131, 44)

// One trip through a row: the commands that raise the condition, the text and picture expected
// once it shows, and the commands that bring the printer back to ready. Several entries share an
// index to cover different codes or parts under one row.
struct RowCase {
    int index;
    // Each inner vector is one command split into words and sent to the simulator in order. Only
    // its first word is reported if the simulator refuses it.
    std::vector<std::vector<std::string>> set;  // control commands at the printer
    std::u16string text;                        // the status text the window shows
    Highlights picture;
    std::vector<std::vector<std::string>> clear;  // back to ready
    // Left empty, the advice text is not checked at all; only the two row 18 entries set it.
    std::u16string advice_part = {};              // a part of the advice, when it matters
};

// Builds the table on each call. Entries run in the listed order, and each must end at "Ready to
// print" because the loop asserts that before moving on.
std::vector<RowCase> Cases() {
    // The queued job in row 4 is owned by the user running the test, so it counts as one of the
    // user's own jobs.
    const std::string me = text::ToUtf8(sys::GetUserNameW());
    using W = std::vector<std::vector<std::string>>;
    // Rows that toggle a bare condition pass one command: the condition's name followed by "on"
    // for set and "off" for clear.
    auto cond = [](const char* name) { return W{{"condition", name, "on"}}; };
    auto uncond = [](const char* name) { return W{{"condition", name, "off"}}; };
    // Every jam entry in row 14 is undone by this same command, whatever code or place raised the
    // jam.
    const W clear_jam = {{"jam", "clear"}};
    // Row 28 has no clear commands. The warm-up that a reboot starts ends by itself after
    // warmup_ms, which the test sets to 20000 when it starts the environment.
    std::vector<RowCase> rows = {
        {1, cond("no-info"), u"Cannot get printer information", kHidden, uncond("no-info")},
        {2, cond("info-refused"), u"Cannot get printer information", kHidden,
         uncond("info-refused")},
        {3, cond("unsupported"), u"The printer that is currently connected is not supported",
         kHidden, uncond("unsupported")},
        // Only the user's own jobs are being deleted.
        {4,
         {{"condition", "deleting", "on"}, {"queue", "add", me, "Report"}},
         u"Deleting print jobs",
         kHidden,
         {{"queue", "clear"}, {"condition", "deleting", "off"}}},
        {5,
         {{"power", "off"}},
         u"Printer is turned off or the cable is not connected",
         kHidden,
         {{"power", "on"}}},
        {7,
         {{"hwerror", "016-316", "26"}},
         u"Printer error\n016-316-1a",
         Highlights{10301},
         {{"hwerror", "clear"}}},
        {8,
         {{"cover", "front", "open"}},
         u"Front Cover is open\n077-300",
         Highlights{10221, 10204},
         {{"cover", "front", "close"}}},
        {9, cond("overheat"),
         u"An internal temperature of the printer became a high temperature\n042-700", kGrey,
         uncond("overheat")},
        {9,
         {{"condition", "overheat", "on", "142-700"}},
         u"An internal temperature of the printer became a high temperature\n142-700",
         kHidden,
         uncond("overheat")},
        {10,
         {{"supply", "cyan", "1"}},
         u"Cyan Cartridge is either missing or not fully inserted into the printer\n093-972",
         Highlights{10231, 10201},
         {{"supply", "cyan", "auto"}}},
        // Codes 7 and 8 ask the user to check the cartridge too.
        {10,
         {{"supply", "black", "7"}},
         u"Black Cartridge is either missing or not fully inserted into the printer\n093-973",
         Highlights{10234, 10201},
         {{"supply", "black", "auto"}}},
        {10,
         {{"supply", "yellow", "8"}},
         u"Yellow Cartridge is either missing or not fully inserted into the printer\n093-970",
         Highlights{10234, 10201},
         {{"supply", "yellow", "auto"}}},
        {11,
         {{"supply", "magenta", "6"}},
         u"An unsupported Magenta Cartridge is installed\n093-961",
         Highlights{10234, 10203},
         {{"supply", "magenta", "auto"}}},
        {12,
         {{"unit", "drum", "5"}},
         u"PHD Tape Staying\n091-912",
         Highlights{},
         {{"unit", "drum", "0"}}},
        {13, cond("ctd-dirty"), u"CTD Sensor Dirty\n092-310", kGrey, uncond("ctd-dirty")},
        {14,
         {{"jam", "tray1"}},
         u"Paper Jam has occurred at the Tray 1\n071-100",
         Highlights{10225, 10256},
         clear_jam},
        {14,
         {{"jam", "075-102"}},
         u"Paper Jam has occurred at the SSF\n075-102",
         Highlights{10221, 10228, 10255},
         clear_jam},
        {14,
         {{"jam", "077-102"}},
         u"Paper Jam has occurred at Exit\n077-102",
         Highlights{10221, 10227, 10255},
         clear_jam},
        {14,
         {{"jam", "077-103"}},
         u"Paper Jam has occurred at Exit\n077-103",
         Highlights{10221, 10227, 10255},
         clear_jam},
        {14,
         {{"jam", "077-104"}},
         u"Paper Jam has occurred at Exit\n077-104",
         Highlights{10221, 10227, 10255},
         clear_jam},
        {14,
         {{"jam", "077-105"}},
         u"Paper Jam has occurred at Exit\n077-105",
         Highlights{10221, 10227, 10255},
         clear_jam},
        {14,
         {{"jam", "077-107"}},
         u"Paper Jam has occurred at the Duplexer\n077-107",
         Highlights{10221, 10227, 10255},
         clear_jam},
        {14,
         {{"jam", "077-108"}},
         u"Paper Jam has occurred at the Duplexer\n077-108",
         Highlights{10221, 10227, 10255},
         clear_jam},
        {14,
         {{"jam", "077-907"}},
         u"Paper Jam has occurred at the Duplexer\n077-907",
         Highlights{10254},
         clear_jam},
        {14,
         {{"jam", "072-908"}},
         u"Paper Jam has occurred at the Tray 1 or 2\n072-908",
         Highlights{10226, 10225, 10256},
         clear_jam},
        {14,
         {{"jam", "075-922"}},
         u"Remain paper in the SSF\n075-922",
         Highlights{10221, 10228, 10255},
         clear_jam},
        {14,
         {{"jam", "075-923"}},
         u"SSF is not holding the paper correctly\n075-923",
         Highlights{10254},
         clear_jam},
        // A jam without a code of its own: the row's default text.
        {14, {{"jam", "other"}}, u"Paper Jam has occurred.", Highlights{10255}, clear_jam},
        {15,
         {{"supply", "yellow", "14"}},
         u"Yellow Toner Low Density\n093-919",
         Highlights{10234, 10203},
         {{"supply", "yellow", "auto"}}},
        {15,
         {{"supply", "black", "14"}},
         u"Black Toner Low Density\n093-922",
         Highlights{10234, 10203},
         {{"supply", "black", "auto"}}},
        {16,
         {{"supply", "cyan", "9"}},
         u"Cyan Cartridge need to be replaced now\n093-936",
         Highlights{10231, 10203},
         {{"supply", "cyan", "auto"}}},
        {17,
         {{"paper", "tray1", "request"}},
         u"Specified paper is not in Tray 1\n024-965",
         Highlights{10225, 10252, 10203},
         {{"paper", "tray1", "load"}}},
        {17,
         {{"paper", "tray2", "request"}},
         u"Specified paper is not in Tray 2\n024-966",
         Highlights{10226, 10252, 10203},
         {{"paper", "tray2", "load"}}},
        {17,
         {{"paper", "ssf", "request"}},
         u"Specified paper is not in SSF\n024-969",
         Highlights{10251, 10203},
         {{"paper", "ssf", "load"}}},
        // The advice names the requested paper, coated paper included.
        {18,
         {{"paper", "tray2", "type", "12"}, {"paper", "tray2", "mismatch"}},
         u"Actual paper size in tray and specified paper size are different\n024-911",
         Highlights{10226, 10252, 10203},
         {{"paper", "tray2", "load"}, {"paper", "tray2", "type", "auto"}},
         u"Paper Type: Coated"},
        {18,
         {{"paper", "ssf", "type", "24"}, {"paper", "ssf", "mismatch"}},
         u"Actual paper size in tray and specified paper size are different\n024-914",
         Highlights{10251, 10203},
         {{"paper", "ssf", "load"}, {"paper", "ssf", "type", "auto"}},
         u"Paper Type: Coated Thick"},
        {19, cond("memory-full"),
         u"The printer memory is full and cannot continue processing the current print job\n"
         u"016-700",
         kGrey, uncond("memory-full")},
        {20, cond("disk-full"),
         u"The printer memory is full and cannot continue processing the current print job\n"
         u"016-980",
         kGrey, uncond("disk-full")},
        {21, cond("pdl-error"), u"Error relating to PDL emulation problems occurs\n016-720", kGrey,
         uncond("pdl-error")},
        {22, cond("auth-error"), u"Authentication error has occurred\n016-757", kGrey,
         uncond("auth-error")},
        {23, cond("download-error"), u"Firmware download ID error has occurred\n016-383", kGrey,
         uncond("download-error")},
        {24,
         {{"paper", "tray1", "take"}},
         u"No paper detected\n024-965",
         Highlights{10225, 10252, 10202},
         {{"paper", "tray1", "load"}}},
        // The feeder is normally empty; a job that wants paper from it is not.
        {24,
         {{"paper", "ssf", "out"}},
         u"No paper detected\n024-969",
         Highlights{10253},
         {{"paper", "ssf", "load"}}},
        {25, cond("wireless-error"), u"Timeout error has occurred with wireless\n016-920", kGrey,
         uncond("wireless-error")},
        {26, cond("offline"), u"Printer is offline", kGrey, uncond("offline")},
        {27, cond("job-paused"), u"Print job paused", kHidden, uncond("job-paused")},
        {28, {{"reboot"}}, u"Warming up...", kHidden, {}},
        {30, cond("paused"), u"Printer paused", kHidden, uncond("paused")},
        {31, cond("preparing"), u"Preparing for printing documents", kHidden, uncond("preparing")},
        {32,
         {{"toner", "magenta", "15"}},
         u"The Magenta Cartridge needs to be replaced soon\n093-424",
         kHidden,
         {{"toner", "magenta", "100"}}},
        {33,
         {{"supply", "cyan", "10"}},
         u"Cyan Cartridge need to be replaced now\n093-932",
         kHidden,
         {{"supply", "cyan", "auto"}}},
        {34, cond("ctd-warning"), u"CTD Sensor Dirty\n092-310", kHidden, uncond("ctd-warning")},
        {35, {{"sleep"}}, u"Power saving...", kHidden, {{"wake"}}},
        {37, cond("acquiring"), u"Acquiring printer information", kHidden, uncond("acquiring")},
    };
    // The caller gets its own copy, so the loop's iteration cannot be affected by anything else.
    return rows;
}

// The picture window: the main window's 225 by 160 child.
ui::HWND Picture(ui::HWND main) {
    // Children are matched by client size alone, so the first child of the main window that is 225
    // by 160 is taken. If none matches the result is 0, which the test rejects.
    for (ui::HWND c : ui::GetChildren(main)) {
        ui::RECT r;
        ui::GetClientRect(c, &r);
        if (r.Width() == 225 && r.Height() == 160) return c;
    }
    return 0;
}

// Collects the resource id of every image operation in the order the window drew them. Image
// operations that carry no image are skipped.
std::vector<int> DrawnBitmaps(ui::HWND hwnd) {
    std::vector<int> out;
    for (const ui::DrawOp& op : ui::GetWindowDrawing(hwnd))
        if (op.kind == ui::DrawOp::Kind::Image && op.image) out.push_back(op.image->resource_id);
    return out;
}

// The highlights drawn after the background, the printer and Tray 2; kHidden
// while the picture is not shown.
Highlights ShownHighlights(ui::HWND picture) {
    // Visibility is checked first, so a hidden picture's earlier drawing is never counted as
    // highlights.
    if (!ui::IsWindowVisible(picture)) return kHidden;
    Highlights out;
    for (int b : DrawnBitmaps(picture))
        if (b != 10200 && b != 10001 && b != 10002) out.push_back(b);
    return out;
}

using EveryStatusTest = StatusWindowE2eTest;

// A single test walks every entry in sequence, because each entry starts from the ready state that
// the previous one restored.
TEST_F(EveryStatusTest, EveryRowShowsWithinOnePollAndClearsBackToReady) {
    // Print jobs take long enough for an own job to stay in the printer.
    ASSERT_NO_FATAL_FAILURE(
        StartEnvironment(kPollMs, {"print_ms = 100000000", "warmup_ms = 20000"}));
    // A result of 0 from Initialize is the success the rest of the test depends on.
    const HostedWindow w = Initialize();
    ASSERT_EQ(w.result, 0);
    const ui::HWND main = w.main;
    // The status text lives on the status page and the advice on the recovery page; each is looked
    // up once and reused for every row.
    const ui::HWND text = PageControl(main, ids::dlg::kStatusPage, ids::ctl::kStatusText);
    const ui::HWND advice = PageControl(main, ids::dlg::kRecoveryPage, ids::ctl::kAdviceText);
    ASSERT_NE(text, 0u);
    // Pending messages are pumped before each check, so the window handles the service's updates
    // between retries of Eventually.
    auto shows = [&](std::u16string_view want) {
        return Eventually([&] {
            ui::PumpPending();
            return ui::GetWindowText(text) == want;
        });
    };
    // The window must reach ready before it is displayed and before any condition is set, so the
    // first row starts from a known state.
    ASSERT_TRUE(shows(kReady)) << text::ToUtf8(ui::GetWindowText(text));
    // Pumping after display lets the window create and lay out its children before Picture
    // searches them by size.
    ASSERT_EQ(lib().display(main, OVSW_SHOW_REQUESTED), 0);
    ui::PumpPending();
    const ui::HWND picture = Picture(main);
    ASSERT_NE(picture, 0u);

    // The limit is measured in system milliseconds on the fixture's clock and is derived from the
    // same poll interval given to the environment.
    const auto within = srm::testing::ShownAfterTheNextLookWithin(kPollMs);
    for (const RowCase& row : Cases()) {
        SCOPED_TRACE("row " + std::to_string(row.index) + ": " + text::ToUtf8(row.text));
        // The start time is taken before the first set command, so the measured time includes the
        // wait for the service's next look.
        const std::uint64_t start = SystemClock().NowMs();
        // Commands go out in the listed order; for example row 4 turns the deleting condition on
        // and only then queues the job.
        for (const auto& words : row.set)
            ASSERT_TRUE(env().sim().Ctl(kQueue, words)) << words.front();
        // ASSERT ends the whole test at the first row that never shows, since every later row
        // needs the ready state this row would have restored.
        ASSERT_TRUE(shows(row.text)) << "shows " << text::ToUtf8(ui::GetWindowText(text));
        // A row that shows too late is only recorded as a failure; the loop still clears it and
        // goes on to the next row.
        EXPECT_LT(SystemClock().NowMs() - start, within);
        if (!row.advice_part.empty()) {
            EXPECT_NE(ui::GetWindowText(advice).find(row.advice_part), std::u16string::npos)
                << text::ToUtf8(ui::GetWindowText(advice));
        }
        // Invalidating and then pumping forces a fresh paint, so the drawing compared reflects
        // this row rather than the previous one.
        ui::InvalidateRect(picture);
        ui::PumpPending();
        EXPECT_EQ(ShownHighlights(picture), row.picture);

        for (const auto& words : row.clear)
            ASSERT_TRUE(env().sim().Ctl(kQueue, words)) << words.front();
        // Returning to ready before the next row is measured means each row's timing starts from
        // the same state.
        ASSERT_TRUE(shows(kReady)) << "after clearing: " << text::ToUtf8(ui::GetWindowText(text));
    }

    // The window is destroyed only after every row has passed; any earlier ASSERT exits the test
    // before this line.
    Destroy(main);
}

}  // namespace
}  // namespace ov::sw::e2e
