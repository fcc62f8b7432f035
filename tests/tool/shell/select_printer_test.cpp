// The Select Printer dialog: which queues it lists, in which order, which can
// be chosen, and when it closes by itself.

#include "tool/shell/select_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/shell/test_support.h"
#include "tests/platform/ui/testing/harness.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kDriver;
using testing::MarkAvailable;
using testing::Queue;
using ui::testing::DialogDriver;
using Rows = std::vector<std::vector<std::u16string>>;

// Mapped below to "model x", so this driver belongs to the same model only if model names are
// matched ignoring case.
constexpr char16_t kPsDriver[] = u"Orvo 7730cx Color Printer PS";
// A driver of another model, used for queues that must never be listed under Model X.
constexpr char16_t kOtherDriver[] = u"Orvo 5100 Mono";

// Every test starts with the same registry of driver-to-model records, four ports, and a status
// manager whose answers come from fake_.
class SelectPrinterTest : public ::testing::Test {
  protected:
    SelectPrinterTest() {
        registry_.ImportText(
            reg::HKEY_LOCAL_MACHINE,
            testing::PrintersKeyText(
                {{kDriver, u"Model X"}, {kPsDriver, u"model x"}, {kOtherDriver, u"Model Y"}}));
        spooler_.AddLocalPort(u"USB001");
        spooler_.AddLocalPort(u"USB002");
        spooler_.AddTcpPort(u"IP_192.0.2.10", u"192.0.2.10");
        spooler_.AddTcpPort(u"IP_gone", u"gone.example");
        // srm_ answers through fake_'s lookup, so MarkAvailable and SetValue on fake_ decide which
        // queues count as ready.
        srm_.Bind(fake_.Lookup());
    }

    // A queue of the model that the status manager reports ready.
    void AddReady(const std::u16string& name, const std::u16string& port,
                  const std::u16string& driver = kDriver) {
        spooler_.AddQueue(Queue(name, port, driver));
        MarkAvailable(fake_, name);
    }

    // Builds a new dialog on each call, so every Run starts from the current spooler state. The
    // steps run while dialog.Run is modal, and shown is read only after Run returns.
    SelectPrinterResult Run(std::u16string_view filter, std::vector<ui::testing::Step> steps,
                            bool* shown = nullptr) {
        SelectPrinterDialog dialog(SelectPrinterServices{spooler_, registry_, resolver_, srm_},
                                   UiLanguage(1033));
        SelectPrinterResult result;
        ui::testing::WithModalSteps(std::move(steps), [&] { result = dialog.Run(filter); });
        if (shown) *shown = dialog.shown();
        return result;
    }

    // Takes the first column of each row, the printer names, in list order.
    static std::vector<std::u16string> Names(const DialogDriver& d) {
        std::vector<std::u16string> names;
        for (const auto& row : d.Rows(ids::ctl::kSelectPrinterList))
            names.push_back(row.at(0));
        return names;
    }

    ui::testing::UiTestScope scope_;
    ScopedScaledClock clock_{0.001};
    spool::MemorySpooler spooler_;
    reg::MemoryRegistry registry_;
    net::ScriptedResolver resolver_;
    link::testing::FakeStatusManager fake_;
    vantrel::StatusManager srm_;
};

// Returns the index of the first row whose name sorts after the given one, ignoring case. An equal
// name goes after its match: ALPHA lands at 1, past Alpha, and Delta lands at 2, before Gamma.
TEST(SortedInsertIndexTest, FirstGreaterNameIgnoringCase) {
    const std::vector<std::u16string> rows = {u"Alpha", u"beta", u"Gamma"};
    EXPECT_EQ(SortedInsertIndex({}, u"x"), 0);
    EXPECT_EQ(SortedInsertIndex(rows, u"aardvark"), 0);
    EXPECT_EQ(SortedInsertIndex(rows, u"ALPHA"), 1);  // after an equal name
    EXPECT_EQ(SortedInsertIndex(rows, u"Delta"), 2);
    EXPECT_EQ(SortedInsertIndex(rows, u"zeta"), 3);
}

// The filter "MODEL x" matches both "Model X" and "model x", so gamma's PS driver is listed.
// Office Mono's model differs, and the lower-case driver name matches no record key, so neither is
// listed.
TEST_F(SelectPrinterTest, ListsTheModelsQueuesSortedIgnoringCase) {
    AddReady(u"beta", u"USB001");
    AddReady(u"Alpha", u"IP_192.0.2.10");
    AddReady(u"gamma", u"USB002", kPsDriver);           // another driver of the same model
    AddReady(u"Office Mono", u"USB001", kOtherDriver);  // another model on the same port
    // The driver name must match the record's key exactly.
    AddReady(u"Lowercase Driver", u"USB001", u"orvo 7730cx color printer pcl6");
    AddReady(u"zulu", u"USB001");  // added last, sorts last
    const auto result =
        Run(u"MODEL x", {[](DialogDriver& d) {
                EXPECT_EQ(ui::GetWindowText(d.hwnd()), u"Select Printer");
                EXPECT_EQ(d.Text(ids::ctl::kSelectPrinterLabel), u"&Please select a printer name.");
                EXPECT_EQ(d.Rows(ids::ctl::kSelectPrinterList), (Rows{{u"Alpha", u"192.0.2.10"},
                                                                      {u"beta", u"USB001"},
                                                                      {u"gamma", u"USB002"},
                                                                      {u"zulu", u"USB001"}}));
                const auto columns = ui::listview::GetColumns(d.Item(ids::ctl::kSelectPrinterList));
                ASSERT_EQ(columns.size(), 2u);
                EXPECT_EQ(columns[0].text, u"Printer Name");
                EXPECT_EQ(columns[1].text, u"Connected To");
                EXPECT_EQ(d.SelectedRow(ids::ctl::kSelectPrinterList), 0);
                // Escape cancels, and no printer comes back.
                d.Key(0, ui::VK_ESCAPE);
            }});
    EXPECT_EQ(result.code, ui::IDCANCEL);
    EXPECT_EQ(result.printer, u"");
}

// Three queues are listed, and only Office can be chosen. Lab has no resolvable address, and Annex
// is reported not ready.
TEST_F(SelectPrinterTest, UnavailableRowsArePlainAndCannotBeChosen) {
    AddReady(u"Office", u"USB001");
    spooler_.AddQueue(Queue(u"Lab", u"IP_gone"));  // no address: never asked
    MarkAvailable(fake_, u"Lab");
    spooler_.AddQueue(Queue(u"Annex", u"USB002"));  // the spooler does not report it ready
    // A zero SpoolerStatus is what makes the status manager call Annex not ready.
    fake_.SetValue(u"Annex", u"SpoolerStatus", testing::Word(0));

    const auto result =
        Run(u"Model X", {[](DialogDriver& d) {
                             EXPECT_THAT(Names(d), ElementsAre(u"Annex", u"Lab", u"Office"));
                             const ui::HWND list = d.Item(ids::ctl::kSelectPrinterList);
                             // Lab's port does not resolve, so the row shows the monitor's host
                             // name.
                             EXPECT_EQ(d.Rows(ids::ctl::kSelectPrinterList)[1][1], u"gone.example");
                             for (int row : {0, 1}) {
                                 const auto plain = ui::listview::GetCellStyle(list, row, 0);
                                 EXPECT_FALSE(plain.link) << row;
                                 EXPECT_EQ(plain.text_color, ui::GetSysColor(ui::COLOR_WINDOWTEXT));
                             }
                             // Only the available row is drawn as a blue link with a focus
                             // rectangle.
                             const auto link = ui::listview::GetCellStyle(list, 2, 0);
                             EXPECT_TRUE(link.link);
                             EXPECT_EQ(link.text_color, ui::RGB(0, 0, 255));
                             EXPECT_TRUE(link.focus_rect_only);

                             // Clicking, double-clicking or OK on an unavailable
                             // row leaves the dialog open.
                             EXPECT_TRUE(d.SelectRow(ids::ctl::kSelectPrinterList, 1));
                             // Each Pump lets the dialog handle the action before the next one, so
                             // a close triggered by it would already show.
                             d.Pump();
                             EXPECT_TRUE(d.DoubleClickRow(ids::ctl::kSelectPrinterList, 0));
                             d.Pump();
                             EXPECT_TRUE(d.Click(ui::IDOK));
                             d.Pump();
                             EXPECT_TRUE(ui::IsWindowVisible(d.hwnd()));
                         },
                         [](DialogDriver& d) {
                             // A click on an available printer's name chooses it at once.
                             EXPECT_TRUE(d.SelectRow(ids::ctl::kSelectPrinterList, 2));
                         }});
    // The second step's single click on Office closed the dialog with OK.
    EXPECT_EQ(result.code, ui::IDOK);
    EXPECT_EQ(result.printer, u"Office");
    EXPECT_TRUE(result.available);
    // The queue without an address was never asked about.
    for (const auto& call : fake_.Calls())
        EXPECT_NE(call.key, u"Lab") << call.entry;
}

// Run is repeated for each way, each time with a new dialog, so a selection never carries over
// between ways.
TEST_F(SelectPrinterTest, WaysToChooseAnAvailableRow) {
    AddReady(u"Office", u"USB001");
    AddReady(u"Lab", u"IP_192.0.2.10");
    const std::vector<std::pair<const char*, ui::testing::Step>> ways = {
        {"double click",
         [](DialogDriver& d) { EXPECT_TRUE(d.DoubleClickRow(ids::ctl::kSelectPrinterList, 1)); }},
        {"OK button", [](DialogDriver& d) { EXPECT_TRUE(d.Click(ui::IDOK)); }},
        {"Enter", [](DialogDriver& d) { EXPECT_TRUE(d.Key(0, ui::VK_RETURN)); }},
    };
    for (const auto& [name, step] : ways) {
        SCOPED_TRACE(name);
        const auto result = Run(u"Model X", {step});
        EXPECT_EQ(result.code, ui::IDOK);
        // The first row is selected at the start; the double click takes the second.
        EXPECT_EQ(result.printer, std::string_view(name) == "double click" ? u"Office" : u"Lab");
        EXPECT_TRUE(result.available);
    }
}

// Lab sorts before Office, so row 0 is the unavailable one. Clicking it and then cancelling
// returns an empty printer, not Lab.
TEST_F(SelectPrinterTest, CancelForgetsARowClickedBefore) {
    AddReady(u"Office", u"USB001");
    spooler_.AddQueue(Queue(u"Lab", u"IP_gone"));
    const auto result = Run(u"Model X", {[](DialogDriver& d) {
                                EXPECT_TRUE(d.SelectRow(ids::ctl::kSelectPrinterList, 0));  // Lab
                                d.Pump();
                                EXPECT_TRUE(d.Click(ui::IDCANCEL));
                            }});
    EXPECT_EQ(result.code, ui::IDCANCEL);
    EXPECT_EQ(result.printer, u"");
}

// Only Office matches the model, so Run ends without showing the dialog. The code is IDCANCEL, yet
// the printer is named and reported available, and no message box appears.
TEST_F(SelectPrinterTest, OneQueueClosesTheDialogBeforeItIsSeen) {
    AddReady(u"Office", u"USB001");
    AddReady(u"Office Mono", u"USB001", kOtherDriver);
    bool shown = true;
    auto result = Run(u"model x", {}, &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(result.code, ui::IDCANCEL);
    EXPECT_EQ(result.printer, u"Office");
    EXPECT_TRUE(result.available);
    EXPECT_THAT(ui::testing::Boxes(), IsEmpty());

    // The same with the one queue not ready: the user is told, and the
    // caller sees it unavailable.
    fake_.SetValue(u"Office", u"SpoolerStatus", testing::Word(0));
    // Boxes holds only this run's warning, since the first run added none.
    result = Run(u"model x", {}, &shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(result.printer, u"Office");
    EXPECT_FALSE(result.available);
    const auto boxes = ui::testing::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Supported printers are not installed in the system.");
    EXPECT_EQ(boxes[0].caption, u"Vantrel");
    EXPECT_EQ(boxes[0].flags & ui::MB_ICONMASK, ui::MB_ICONWARNING);
}

// Each case builds its own spooler and registry but shares the fixture's resolver and status
// manager. An empty list always ends with IDCANCEL and no printer, and the warning appears only
// when the printers key exists.
TEST_F(SelectPrinterTest, NothingToListEndsTheDialog) {
    const struct {
        const char* name;
        bool add_queue;
        bool printers_key;
        std::u16string_view filter;
        bool message;
    } cases[] = {
        {"no queues at all", false, true, u"Model X", true},
        {"no queue of the model", true, true, u"Model Z", true},
        {"no printers key", true, false, u"Model X", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spool::MemorySpooler spooler;
        spooler.AddLocalPort(u"USB001");
        if (c.add_queue) spooler.AddQueue(Queue(u"Office", u"USB001"));
        reg::MemoryRegistry registry;
        if (c.printers_key)
            registry.ImportText(reg::HKEY_LOCAL_MACHINE,
                                testing::PrintersKeyText({{kDriver, u"Model X"}}));
        // Boxes are cleared before each case so the count below belongs to this case alone.
        ui::testing::ClearBoxes();
        SelectPrinterDialog dialog(SelectPrinterServices{spooler, registry, resolver_, srm_},
                                   UiLanguage(1033));
        SelectPrinterResult result;
        ui::testing::WithModalSteps({}, [&] { result = dialog.Run(c.filter); });
        EXPECT_EQ(result.code, ui::IDCANCEL);
        EXPECT_EQ(result.printer, u"");
        EXPECT_EQ(ui::testing::Boxes().size(), c.message ? 1u : 0u);
    }
}

}  // namespace
}  // namespace ov::shell
