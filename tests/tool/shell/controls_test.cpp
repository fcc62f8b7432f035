// The shared controls: the link list, the combo-box fillers and text fitting.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/backend.h"
#include "platform/ui/paint.h"
#include "resources/vantrel_ids.h"
#include "tests/platform/ui/testing/harness.h"
#include "tool/base/messages.h"
#include "tool/shell/controls.h"
#include "tool/shell/link_list.h"

namespace ov::shell {

namespace ids = res::vantrel;

namespace {

using ::testing::ElementsAre;
using ui::testing::DialogDriver;
using Rows = std::vector<std::vector<std::u16string>>;

// The dialog holds three items under the ids the tests use: 10 is a single-selection report list
// view, 11 a drop-down list and 12 a static label whose text is "Help".
constexpr char kTemplate[] = R"(dialog 900
size 240 200
style popup caption visible
control listview     10   5   5 200 100  report singlesel showselalways
control dropdownlist 11   5 110  80 100
control static       12   5 130  50  10  text="Help"
)";

// Members are built in declaration order, so scope_ exists before dialog_ is created and outlives
// it, and activations_ is already zero before the dialog's callback can first run; control_ is
// built last and destroyed first.
class ControlsTest : public ::testing::Test {
  protected:
    ControlsTest()
        : dialog_(DialogDriver::Create(
              kTemplate, [this](ui::HWND, ui::UINT m, ui::WPARAM, ui::LPARAM) -> ui::INT_PTR {
                  // The dialog procedure counts only the activation message that a test hands to
                  // Configure, and reports every message as unhandled.
                  if (m == vantrel::VLM_LIST_ACTIVATE) ++activations_;
                  return 0;
              })) {}

    ui::HWND list() const { return dialog_.Item(10); }
    ui::HWND combo() const { return dialog_.Item(11); }
    ui::WindowSnapshot Snapshot(ui::HWND h) const {
        ui::WindowSnapshot s;
        ui::GetWindowSnapshot(h, &s);
        return s;
    }
    // A mouse move over a client point of the list; the cursor it leaves.
    ui::Cursor MoveTo(ui::POINT p) {
        ui::SendMessage(list(), ui::WM_MOUSEMOVE, 0, ui::MAKEPOINTLPARAM(p.x, p.y));
        return Snapshot(list()).cursor;
    }

    ui::testing::UiTestScope scope_;
    int activations_ = 0;
    DialogDriver dialog_;
    LinkListControl control_{UiLanguage(1033)};
};

// Configure(0, -1) gives the list no activation message and plain mode; each ValueRow pairs a
// string id with the item data that the row carries.
TEST_F(ControlsTest, OneColumnRowsComeAndGo) {
    ASSERT_TRUE(control_.Attach(list()));
    ASSERT_TRUE(control_.Configure(0, -1));
    const ValueRow table[] = {
        {ids::str::kOk, 1}, {ids::str::kCancel, 2}, {ids::str::kVantrelCaption, 3}};
    ASSERT_TRUE(control_.FillOneColumn(table));
    EXPECT_EQ(dialog_.Rows(10), (Rows{{u"OK"}, {u"Cancel"}, {u"Vantrel"}}));
    EXPECT_EQ(ui::listview::GetItemData(list(), 2), 3);
    // After filling, the list is sized to its content: exactly the needed height, and the needed
    // width plus 5.
    const ui::SIZE need = ui::listview::ApproximateViewRect(list(), -1);
    EXPECT_EQ(Snapshot(list()).rect.Width(), need.cx + 5);
    EXPECT_EQ(Snapshot(list()).rect.Height(), need.cy);

    // Rows are found by string id, so a second removal of the same id, or of an id that was never
    // filled, fails and leaves the rows as they are.
    EXPECT_TRUE(control_.RemoveRow(ids::str::kCancel));
    EXPECT_FALSE(control_.RemoveRow(ids::str::kCancel));  // no such row: nothing changes
    EXPECT_FALSE(control_.RemoveRow(ids::str::kSelectPrinterCaption));
    EXPECT_EQ(dialog_.Rows(10), (Rows{{u"OK"}, {u"Vantrel"}}));

    // InsertRow puts the row back at its index in the table (1 for Cancel, with its data 2), not
    // at the end; a row already shown counts as success without a duplicate.
    EXPECT_TRUE(control_.InsertRow(table, ids::str::kCancel));  // back at its table index
    EXPECT_TRUE(control_.InsertRow(table, ids::str::kOk));      // there already: nothing happens
    EXPECT_EQ(dialog_.Rows(10), (Rows{{u"OK"}, {u"Cancel"}, {u"Vantrel"}}));
    EXPECT_EQ(ui::listview::GetItemData(list(), 1), 2);
    EXPECT_FALSE(control_.InsertRow(table, ids::str::kSelectPrinterCaption));  // not in the table
    EXPECT_EQ(ui::listview::GetColumnCount(list()), 1);
}

// FillTwoColumns(table, 10, 20, 8) splits the client width around its middle, shifted by 8: a
// client 200 wide gives columns of 92 and 108, which always add up to the full width.
TEST_F(ControlsTest, TwoColumnLabelsAndValues) {
    ASSERT_TRUE(control_.Attach(list()));
    ui::RECT client;
    ui::GetClientRect(list(), &client);
    const LabelRow table[] = {{ids::str::kPrinterNameHeading, ids::str::kSelectPrinterCaption},
                              {ids::str::kConnectedToHeading, ids::str::kVantrelCaption}};
    ASSERT_TRUE(control_.FillTwoColumns(table, 10, 20, 8));
    EXPECT_EQ(ui::listview::GetColumnWidth(list(), 0), client.Width() / 2 - 8);
    EXPECT_EQ(ui::listview::GetColumnWidth(list(), 1), client.Width() / 2 + 8);
    EXPECT_EQ(Snapshot(list()).rect.left, 10);
    EXPECT_EQ(Snapshot(list()).rect.top, 23);
    EXPECT_EQ(dialog_.Rows(10),
              (Rows{{u"Printer Name", u"Select Printer"}, {u"Connected To", u"Vantrel"}}));

    // With false, an empty value is shown as "--"; with true it is shown empty; a heading that no
    // row has fails.
    EXPECT_TRUE(control_.SetValue(ids::str::kConnectedToHeading, u"192.0.2.10", false));
    EXPECT_TRUE(control_.SetValue(ids::str::kPrinterNameHeading, u"",
                                  false));  // not reported by the device
    EXPECT_EQ(dialog_.Rows(10), (Rows{{u"Printer Name", u"--"}, {u"Connected To", u"192.0.2.10"}}));
    EXPECT_TRUE(control_.SetValue(ids::str::kPrinterNameHeading, u"", true));
    EXPECT_EQ(dialog_.Rows(10)[0][1], u"");
    EXPECT_FALSE(control_.SetValue(ids::str::kOk, u"x", false));
}

// A nonzero activation message with 0 turns on link mode: the list is custom drawn and shows a
// hand only over the text of a row whose item data is nonzero (Office 1, Lab 0).
TEST_F(ControlsTest, LinkModeCursorClickAndColours) {
    ASSERT_TRUE(control_.Attach(list()));
    ASSERT_TRUE(control_.Configure(vantrel::VLM_LIST_ACTIVATE, 0));
    EXPECT_EQ(MoveTo(ui::POINT{10, 30}), ui::Cursor::Arrow);  // empty list
    ui::listview::InsertColumn(list(), 0, u"Printer Name", 150);
    ui::listview::InsertItem(list(), 0, u"Office", 1);
    ui::listview::InsertItem(list(), 1, u"Lab", 0);  // unavailable: plain text
    EXPECT_TRUE(Snapshot(list()).has_custom_draw);

    ui::RECT office, lab;
    ASSERT_TRUE(ui::listview::GetItemRect(list(), 0, &office));
    ASSERT_TRUE(ui::listview::GetItemRect(list(), 1, &lab));
    const int text_width = ui::GetTextExtent(control_.link_font(), u"Office").cx;
    EXPECT_EQ(MoveTo(ui::POINT{office.left + 3, office.top + 1}), ui::Cursor::Hand);
    EXPECT_TRUE(control_.over_link());
    // The text is taken to begin two pixels into the row, so left + 2 + text_width + 1 is one
    // pixel past its end and gives the arrow.
    EXPECT_EQ(MoveTo(ui::POINT{office.left + 2 + text_width + 1, office.top + 1}),
              ui::Cursor::Arrow);  // beside the text
    EXPECT_FALSE(control_.over_link());
    EXPECT_EQ(MoveTo(ui::POINT{lab.left + 3, lab.top + 1}), ui::Cursor::Arrow);
    EXPECT_TRUE(control_.link_font().underline);

    EXPECT_TRUE(ui::listview::GetCellStyle(list(), 0, 0).link);
    EXPECT_FALSE(ui::listview::GetCellStyle(list(), 1, 0).link);

    // A press is announced to the parent, then selects the row as usual.
    EXPECT_TRUE(dialog_.SelectRow(10, 1));
    // Pump delivers the queued press: the parent counts exactly one activation, and the selection
    // still moves to row 1.
    dialog_.Pump();
    EXPECT_EQ(activations_, 1);
    EXPECT_EQ(dialog_.SelectedRow(10), 1);

    // On a system colour change the list takes up the current window colour again.
    ui::SendMessage(list(), ui::WM_SYSCOLORCHANGE);
    EXPECT_EQ(ui::GetWindowColors(list()).background, ui::GetSysColor(ui::COLOR_WINDOW));
}

// With -1 the list stays plain even with a message given: no custom draw and no activation on
// selection.
TEST_F(ControlsTest, PlainModeLeavesTheListToItself) {
    ASSERT_TRUE(control_.Attach(list()));
    ASSERT_TRUE(control_.Configure(vantrel::VLM_LIST_ACTIVATE, -1));
    ui::listview::InsertColumn(list(), 0, u"", 150);
    ui::listview::InsertItem(list(), 0, u"Office", 1);
    EXPECT_FALSE(Snapshot(list()).has_custom_draw);
    EXPECT_TRUE(dialog_.SelectRow(10, 0));
    dialog_.Pump();
    EXPECT_EQ(activations_, 0);
    EXPECT_FALSE(control_.Attach(list()));  // one control per list
}

TEST_F(ControlsTest, IntegerRanges) {
    // The sign flag prefixes "+" to positive values only, so 0 shows bare; the selection is the
    // index of the value, (2 - -3) / 1 = 5, and redraw is on again afterwards.
    EXPECT_TRUE(FillIntegerRange(combo(), -3, 3, 1, 2, u"%d", true));
    EXPECT_THAT(dialog_.ComboTexts(11),
                ElementsAre(u"-3", u"-2", u"-1", u"0", u"+1", u"+2", u"+3"));
    EXPECT_EQ(dialog_.ComboSelection(11), 5);
    EXPECT_TRUE(Snapshot(combo()).redraw);

    ui::combo::ResetContent(combo());
    // The format applies to every entry; 10 lies at (10 - 0) / 5 = 2.
    EXPECT_TRUE(FillIntegerRange(combo(), 0, 20, 5, 10, u"%02d", false));
    EXPECT_THAT(dialog_.ComboTexts(11), ElementsAre(u"00", u"05", u"10", u"15", u"20"));
    EXPECT_EQ(dialog_.ComboSelection(11), 2);

    ui::combo::ResetContent(combo());
    // A value that no step reaches fails; a step of 0 fails and adds no entry.
    EXPECT_FALSE(FillIntegerRange(combo(), 0, 20, 5, 7, u"%d", false));  // 7 is not offered
    ui::combo::ResetContent(combo());
    EXPECT_FALSE(FillIntegerRange(combo(), 0, 20, 0, 0, u"%d", false));
    EXPECT_EQ(ui::combo::GetCount(combo()), 0);
}

TEST_F(ControlsTest, DecimalRanges) {
    // Entries show one decimal; 0.1 lies at index 3, counting from -0.2.
    EXPECT_TRUE(FillDecimalRange(combo(), -0.2, 0.2, 0.1, 0.1, true));
    EXPECT_THAT(dialog_.ComboTexts(11), ElementsAre(u"-0.2", u"-0.1", u"0.0", u"+0.1", u"+0.2"));
    EXPECT_EQ(dialog_.ComboSelection(11), 3);

    ui::combo::ResetContent(combo());
    // 0.0 to 3.0 in steps of 0.1 is 30 steps and 31 entries, and 2.7 is found even though 0.1 has
    // no exact binary value.
    EXPECT_TRUE(FillDecimalRange(combo(), 0.0, 3.0, 0.1, 2.7, false));
    EXPECT_EQ(ui::combo::GetCount(combo()), 31);  // no entry lost or doubled by rounding
    EXPECT_EQ(ui::combo::GetLBText(combo(), 30), u"3.0");
    EXPECT_EQ(ui::combo::GetLBText(combo(), dialog_.ComboSelection(11)), u"2.7");
}

TEST_F(ControlsTest, ValueTables) {
    const UiLanguage english(1033);
    const ValueRow table[] = {{ids::str::kOk, 10}, {ids::str::kCancel, 20}};
    // Entries follow table order, each with its value as item data, and the row whose string id
    // matches is selected; an id missing from the table fails.
    EXPECT_TRUE(FillValueTable(combo(), table, ids::str::kCancel, english));
    EXPECT_THAT(dialog_.ComboTexts(11), ElementsAre(u"OK", u"Cancel"));
    EXPECT_EQ(dialog_.ComboSelection(11), 1);
    EXPECT_EQ(ui::combo::GetItemData(combo(), 1), 20);

    ui::combo::ResetContent(combo());
    EXPECT_FALSE(FillValueTable(combo(), table, ids::str::kVantrelCaption, english));
}

TEST_F(ControlsTest, TextFitting) {
    const ui::HWND label = dialog_.Item(12);
    const ui::RECT before = Snapshot(label).rect;
    // The label keeps its top-left corner and grows to the text extent plus 3 in width and plus 2
    // in height.
    ASSERT_TRUE(FitControlToText(label, u"Help", 3, 2));
    const ui::SIZE extent = ui::GetTextExtent(label, u"Help");
    ui::RECT after = Snapshot(label).rect;
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.Width(), extent.cx + 3);
    EXPECT_EQ(after.Height(), extent.cy + 2);

    // The derived font is set on the label and returned; the label is then resized to that font's
    // text extent, 4 higher.
    const ui::FontSpec bold = SetDerivedFont(label, true, 20, 700, true);
    EXPECT_TRUE(bold.underline);
    EXPECT_EQ(bold.weight, 700);
    EXPECT_EQ(ui::GetWindowFont(label), bold);
    const ui::SIZE bold_extent = ui::GetTextExtent(bold, u"Help");
    after = Snapshot(label).rect;
    EXPECT_EQ(after.Width(), bold_extent.cx);
    EXPECT_EQ(after.Height(), bold_extent.cy + 4);
}

}  // namespace
}  // namespace ov::shell
