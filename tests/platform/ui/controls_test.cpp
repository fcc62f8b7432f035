// Controls: what user actions and thin calls do to their state, and which
// notifications reach the parent in which order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/paint.h"
#include "tests/platform/ui/testing/harness.h"

namespace ov::ui {
namespace {

using testing::DialogDriver;

// One dialog holding every control the tests drive, looked up by the ids 10 to 22 through
// page_.Item; the owner-drawn control 21 and the Apply button 22 start disabled, and the click
// test relies on the button being disabled.
constexpr char kPage[] = R"(dialog 109
size 300 200
style popup caption
control listview     10  0   0 100 100 report singlesel showselalways fullrow
control tab          11 110  0 150  40
control edit         12 110 50  60  12
control edit         13 110 70  60  12 number
control edit         14 110 90  60  12 password
control edit         15 110 110 60  24 multiline readonly vscroll
control dropdownlist 16 180 50  60  80 sort
control datetime     17 180 70  60  12
control ipaddress    18 180 90  60  12
control progress     19 180 110 60  10
control checkbox     20 180 130 60  10 text="Auto"
control ownerdraw    21 10 150 40 15 disabled
control button       22 60 150 40 15 text="Apply" disabled
)";

// One notification as the parent saw it.
struct Note {
    // Control id: the low word of wParam for WM_COMMAND, the whole wParam for WM_NOTIFY.
    int id = 0;
    // Notification code; with id it is all a WM_COMMAND fills in, so such expectations are written
    // as {id, code}.
    int code = 0;
    // Row, IP field or clicked item; stays -1 for codes that carry none.
    int item = -1;
    // Set only for list row changes; every other note keeps 0.
    UINT old_state = 0;
    // The row's new state bits for list changes, or the value an IP field reported.
    UINT new_state = 0;
    // Compares all five fields, so an expected note written with fewer fields also requires the
    // defaults for the rest.
    bool operator==(const Note&) const = default;
};

// Formats each note as "{id,code,item,old->new} " so a failed comparison prints the list actually
// received.
std::string Describe(const std::vector<Note>& notes) {
    std::string s;
    for (const auto& n : notes)
        s += "{" + std::to_string(n.id) + "," + std::to_string(n.code) + "," +
             std::to_string(n.item) + "," + std::to_string(n.old_state) + "->" +
             std::to_string(n.new_state) + "} ";
    return s;
}

// Records, in arrival order, every WM_COMMAND and WM_NOTIFY the page sends its parent;
// refuse_rows_ and refuse_tab_ turn the matching "changing" notifications into refusals.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambda captures this, so the dialog's notifications land in this fixture's members
        // for as long as it lives.
        page_ = DialogDriver::Create(
            kPage, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Proc(h, m, w, l); });
        ASSERT_TRUE(page_.hwnd());
        // Shown because clicks on hidden controls fail and owner drawing does not happen while
        // hidden, as the tests below check.
        ShowWindow(page_.hwnd(), SW_SHOW);
    }

    // Records a note and returns 0 for every message except refused changes and WM_DRAWITEM, which
    // return 1.
    INT_PTR Proc(HWND, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_COMMAND) {
            notes_.push_back(Note{LOWORD(w), HIWORD(w)});
            return 0;
        }
        if (m == WM_NOTIFY) {
            // lParam carries a pointer to the notification header; the wider structures read below
            // begin with that header, so the casts read the same memory.
            auto* hdr = reinterpret_cast<NMHDR*>(static_cast<std::uintptr_t>(l));
            Note n{static_cast<int>(w), hdr->code};
            if (hdr->code == LVN_ITEMCHANGING || hdr->code == LVN_ITEMCHANGED) {
                auto* lv = reinterpret_cast<NMLISTVIEW*>(hdr);
                n.item = lv->iItem;
                n.old_state = lv->uOldState;
                n.new_state = lv->uNewState;
                // A refused change is still recorded, which is why the expected lists hold an
                // LVN_ITEMCHANGING with no matching LVN_ITEMCHANGED.
                if (hdr->code == LVN_ITEMCHANGING && refuse_rows_) {
                    notes_.push_back(n);
                    return 1;
                }
            }
            if (hdr->code == TCN_SELCHANGING && refuse_tab_) {
                notes_.push_back(n);
                return 1;
            }
            // Field and value are recorded before the write-back, so the note keeps what the
            // control proposed while the field ends up holding the parent's value.
            if (hdr->code == IPN_FIELDCHANGED) {
                auto* ip = reinterpret_cast<NMIPADDRESS*>(hdr);
                n.item = ip->iField;
                n.new_state = static_cast<UINT>(ip->iValue);
                if (ip->iValue == 13) ip->iValue = 31;  // the parent corrects it
            }
            // Lets NM_CLICK notes carry the clicked row, as in {10, NM_CLICK, 2}.
            if (hdr->code == NM_CLICK) n.item = reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem;
            notes_.push_back(n);
            return 0;
        }
        if (m == WM_DRAWITEM) {
            // Fills the item's whole rectangle with one colour; the paint test checks for exactly
            // one FillRect of that rectangle on the control.
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(static_cast<std::uintptr_t>(l));
            dis->canvas->FillRect(dis->rcItem, RGB(255, 0, 255));
            ++draws_;
            return 1;
        }
        return 0;
    }

    // Hands over everything recorded so far; clear() is needed because a moved-from vector is only
    // guaranteed valid, not empty.
    std::vector<Note> Take() {
        auto n = std::move(notes_);
        notes_.clear();
        return n;
    }

    // Declared before page_, so it is built before the dialog and torn down after it.
    testing::UiTestScope scope_;
    std::vector<Note> notes_;
    // When set, each LVN_ITEMCHANGING is answered with 1.
    bool refuse_rows_ = false;
    // When set, each TCN_SELCHANGING is answered with 1.
    bool refuse_tab_ = false;
    // Number of WM_DRAWITEM messages handled.
    int draws_ = 0;
    // Last: the dialog still notifies while it is destroyed.
    DialogDriver page_;
};

// One column and four rows "Row 0" to "Row 3"; row i gets item data 100 + i, so row 2 holds 102.
void FillList(HWND list) {
    listview::InsertColumn(list, 0, u"", 100);
    for (int i = 0; i < 4; ++i)
        listview::InsertItem(list, i, u"Row " + std::u16string(1, u'0' + i), 100 + i);
}

// Short names for the two row state bits the expected notes use.
constexpr UINT SEL = LVIS_SELECTED, FOC = LVIS_FOCUSED;

// Moving from row 0 to row 2 comes as three changes, each a CHANGING then CHANGED pair: row 0
// drops its selection, then its focus, then row 2 gains both; the click note comes last.
TEST_F(ControlsTest, ClickingAnotherRowAnnouncesOldSelectionThenFocusThenNewRow) {
    HWND list = page_.Item(10);
    FillList(list);
    ASSERT_TRUE(listview::SetItemState(list, 0, SEL | FOC, SEL | FOC));
    // Drops the notes produced by the setup's own state change.
    Take();
    ASSERT_TRUE(page_.SelectRow(10, 2));
    const std::vector<Note> expected = {
        {10, LVN_ITEMCHANGING, 0, SEL | FOC, FOC},
        {10, LVN_ITEMCHANGED, 0, SEL | FOC, FOC},
        {10, LVN_ITEMCHANGING, 0, FOC, 0},
        {10, LVN_ITEMCHANGED, 0, FOC, 0},
        {10, LVN_ITEMCHANGING, 2, 0, SEL | FOC},
        {10, LVN_ITEMCHANGED, 2, 0, SEL | FOC},
        {10, NM_CLICK, 2},
    };
    auto got = Take();
    // Focus notifications of the list itself come first.
    std::erase_if(got, [](const Note& n) { return n.code == NM_SETFOCUS; });
    EXPECT_EQ(got, expected) << Describe(got);
    EXPECT_EQ(page_.SelectedRow(10), 2);
    EXPECT_EQ(listview::GetNextItem(list, -1, LVNI_FOCUSED), 2);
}

// With every change refused, row 1 is asked first to drop its selection and then to drop its
// focus, each time from its untouched SEL|FOC state; row 3 is never asked, and the click is still
// reported.
TEST_F(ControlsTest, ARefusedRowChangeAnnouncesBothLossesAndChangesNothing) {
    HWND list = page_.Item(10);
    FillList(list);
    listview::SetItemState(list, 1, SEL | FOC, SEL | FOC);
    Take();
    refuse_rows_ = true;
    page_.SelectRow(10, 3);
    auto got = Take();
    std::erase_if(got, [](const Note& n) { return n.code == NM_SETFOCUS; });
    const std::vector<Note> expected = {
        {10, LVN_ITEMCHANGING, 1, SEL | FOC, FOC},
        {10, LVN_ITEMCHANGING, 1, SEL | FOC, SEL},
        {10, NM_CLICK, 3},
    };
    EXPECT_EQ(got, expected) << Describe(got);
    EXPECT_EQ(listview::GetItemState(list, 1, SEL | FOC), SEL | FOC);
    EXPECT_EQ(listview::GetItemState(list, 3, SEL | FOC), 0u);
}

// LVN_KEYDOWN arrives before the move; End goes to the last of four rows (3), and Up then goes one
// row back (2).
TEST_F(ControlsTest, ListKeysMoveTheSelectionAfterAnnouncingTheKey) {
    HWND list = page_.Item(10);
    FillList(list);
    listview::SetItemState(list, 0, SEL | FOC, SEL | FOC);
    Take();
    ASSERT_TRUE(page_.Key(10, VK_END));
    auto got = Take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().code, LVN_KEYDOWN);
    EXPECT_EQ(page_.SelectedRow(10), 3);
    ASSERT_TRUE(page_.Key(10, VK_UP));
    EXPECT_EQ(page_.SelectedRow(10), 2);
}

TEST_F(ControlsTest, ListRowsInsertDeleteAndSize) {
    HWND list = page_.Item(10);
    FillList(list);
    listview::InsertColumn(list, 1, u"Value", 50);
    listview::SetItemText(list, 1, 1, u"ON");
    // Cells of row 1 in column order: the label from FillList, then the text just set in column 1.
    EXPECT_EQ(page_.Rows(10)[1], (std::vector<std::u16string>{u"Row 1", u"ON"}));
    EXPECT_EQ(listview::FindItem(list, -1, u"Row 2"), 2);
    EXPECT_EQ(listview::GetItemData(list, 2), 102);
    EXPECT_TRUE(listview::DeleteItem(list, 0));
    // There is no row 7, so the delete fails and changes nothing.
    EXPECT_FALSE(listview::DeleteItem(list, 7));
    // Deleting row 0 moves every later row up by one, so "Row 2" is now at index 1; the width of
    // 150 checked next is the two columns, 100 + 50.
    EXPECT_EQ(listview::FindItem(list, -1, u"Row 2"), 1);
    // Header 24 + 3 rows of 18 (headless metrics).
    EXPECT_EQ(listview::ApproximateViewRect(list), (SIZE{150, 24 + 3 * 18}));
    // A click where a row is drawn hits that row.
    RECT r;
    ASSERT_TRUE(listview::GetItemRect(list, 2, &r));
    EXPECT_EQ(listview::HitTest(list, POINT{r.left + 1, r.top + 1}), 2);
    EXPECT_EQ(listview::HitTest(list, POINT{1, 1}), -1);  // the header
}

// A refused switch keeps tab 0 and sends no TCN_SELCHANGE; once allowed, TCN_SELCHANGING and
// TCN_SELCHANGE are the last two notes.
TEST_F(ControlsTest, ARefusedTabChangeKeepsTheTab) {
    HWND tabs = page_.Item(11);
    tab::InsertItem(tabs, 0, u"Status");
    tab::InsertItem(tabs, 1, u"Consumables");
    EXPECT_EQ(tab::GetCurSel(tabs), 0);
    refuse_tab_ = true;
    // SelectTab reports false when the parent refuses.
    EXPECT_FALSE(page_.SelectTab(11, 1));
    EXPECT_EQ(page_.TabSelection(11), 0);
    auto got = Take();
    EXPECT_EQ(got.back(), (Note{11, TCN_SELCHANGING}));
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const Note& n) { return n.code == TCN_SELCHANGE; }),
              0);
    refuse_tab_ = false;
    EXPECT_TRUE(page_.SelectTab(11, 1));
    got = Take();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], (Note{11, TCN_SELCHANGING}));
    EXPECT_EQ(got.back(), (Note{11, TCN_SELCHANGE}));
    // Code changes the tab without notifications.
    tab::SetCurSel(tabs, 0);
    EXPECT_TRUE(Take().empty());
    RECT area{0, 0, 300, 80};
    // Turning the window rectangle into the display area moves each side in by 2, except the top,
    // which drops 26 to clear the tab row; passing true turns the result back into the exact
    // original.
    tab::AdjustRect(tabs, false, &area);
    EXPECT_EQ(area, (RECT{2, 26, 298, 78}));
    tab::AdjustRect(tabs, true, &area);
    EXPECT_EQ(area, (RECT{0, 0, 300, 80}));
}

TEST_F(ControlsTest, TypingFollowsTheEditsRules) {
    // Each case clears the edit, sets a limit, types, and counts one EN_CHANGE per accepted
    // character; a limit of 0 keeps every character, as the first "Hello" case shows.
    struct Case {
        int id;
        int limit;
        std::u16string typed;
        std::u16string expected;
        int changes;
    };
    // The number edit drops 'a' and '-'; the limit of 2 keeps "20" of "2024"; the read-only edit
    // keeps nothing and sends no EN_CHANGE.
    const Case cases[] = {
        {12, 0, u"Hello", u"Hello", 5},   {12, 3, u"Hello", u"Hel", 3},
        {13, 0, u"1a2-3", u"123", 3},     {13, 2, u"2024", u"20", 2},
        {14, 0, u"secret", u"secret", 6}, {15, 0, u"nothing", u"", 0},  // read-only
    };
    for (const auto& c : cases) {
        HWND h = page_.Item(c.id);
        SetWindowText(h, u"");
        edit::SetLimitText(h, c.limit);
        // Discards the EN_CHANGE that SetWindowText on a single-line edit sends, so only the
        // typing is counted.
        Take();
        EXPECT_TRUE(page_.Type(c.id, c.typed));
        // On failure the typed text is printed, converted to UTF-8 for the stream.
        EXPECT_EQ(page_.Text(c.id), c.expected) << text::ToUtf8(c.typed);
        auto got = Take();
        EXPECT_EQ(std::count_if(got.begin(), got.end(),
                                [&](const Note& n) { return n.code == EN_CHANGE; }),
                  c.changes)
            << text::ToUtf8(c.typed);
    }
    // The password edit took typing like any other; only its display character differs, and it is
    // '*'.
    EXPECT_EQ(edit::GetPasswordChar(page_.Item(14)), u'*');
    // Typing replaces the whole text; backspace removes the last character.
    SetWindowText(page_.Item(12), u"abc");
    // Starting from "abc", "x" and "y" replace the text with "xy", and the backspace leaves "x".
    page_.Type(12, u"xy\b");
    EXPECT_EQ(page_.Text(12), u"x");
}

// Of the four calls made from code, only SetWindowText on the single-line edit produces a note; a
// user selection in the combo then ends with CBN_SELCHANGE.
TEST_F(ControlsTest, CodeChangesNotifyOnlyWhereThePlatformDoes) {
    Take();
    SetWindowText(page_.Item(12), u"code");  // single-line edit: EN_CHANGE
    SetWindowText(page_.Item(15), u"log");   // multi-line: none
    HWND combo = page_.Item(16);
    combo::AddString(combo, u"b");
    combo::SetCurSel(combo, 0);
    EXPECT_EQ(Take(), (std::vector<Note>{{12, EN_CHANGE}}));
    EXPECT_TRUE(page_.Select(16, 0));
    auto got = Take();
    EXPECT_EQ(got.back(), (Note{16, CBN_SELCHANGE}));
}

// The sorted list ignores case, so "Alpha" comes before "beta"; every index used below refers to
// that order.
TEST_F(ControlsTest, ComboEntriesSortAndFind) {
    HWND combo = page_.Item(16);
    for (auto t : {u"beta", u"Alpha", u"gamma"})
        combo::AddString(combo, t);
    EXPECT_EQ(page_.ComboTexts(16), (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
    combo::SetItemData(combo, 1, 77);
    EXPECT_EQ(combo::GetItemData(combo, 1), 77);
    // Index 9 is past the three entries.
    EXPECT_EQ(combo::GetItemData(combo, 9), CB_ERR);
    // The exact search ignores case; FindString matches a prefix, also ignoring case, so "Be"
    // finds "beta".
    EXPECT_EQ(combo::FindStringExact(combo, -1, u"GAMMA"), 2);
    EXPECT_EQ(combo::FindString(combo, -1, u"Be"), 1);
    EXPECT_EQ(combo::FindString(combo, -1, u"delta"), CB_ERR);
    combo::SetCurSel(combo, 2);
    // Selecting an entry puts its text into the combo's window text.
    EXPECT_EQ(GetWindowText(combo), u"gamma");
    combo::DeleteString(combo, 0);
    EXPECT_EQ(combo::GetCurSel(combo), 1);  // the selection moves with its entry
    combo::DeleteString(combo, 1);
    // Deleting the selected entry leaves no selection and an empty text.
    EXPECT_EQ(combo::GetCurSel(combo), -1);
    EXPECT_EQ(GetWindowText(combo), u"");
    EXPECT_EQ(combo::SetCurSel(combo, 5), CB_ERR);
}

// SYSTEMTIME fields run year, month, day of week, day, hour, minute, second, milliseconds, so the
// range is 2001-01-01 to 2099-12-31 23:59:59 and t is 2024-02-29 13:05.
TEST_F(ControlsTest, DateTimePickerFormatsRangesAndNotifies) {
    HWND picker = page_.Item(17);
    SYSTEMTIME min{2001, 1, 0, 1, 0, 0, 0, 0}, max{2099, 12, 0, 31, 23, 59, 59, 0};
    datetime::SetRange(picker, GDTR_MIN | GDTR_MAX, min, max);
    SYSTEMTIME t{2024, 2, 0, 29, 13, 5, 0, 0};
    EXPECT_TRUE(datetime::SetSystemTime(picker, t));
    struct Case {
        const char16_t* format;
        const char16_t* shown;
    };
    // hh gives the 12-hour 01 and HH the 24-hour 13; single letters drop the padding, tt adds PM,
    // ddd and MMM abbreviate names, and quoted text is copied as is; the empty format falls back
    // to M/d/yyyy.
    for (const auto& c :
         {Case{u"MM/dd/yy", u"02/29/24"}, Case{u"dd/MM/yy", u"29/02/24"},
          Case{u"yy/MM/dd", u"24/02/29"}, Case{u"hh:mm", u"01:05"}, Case{u"HH:mm", u"13:05"},
          Case{u"h:m tt", u"1:5 PM"}, Case{u"ddd d MMM yyyy 'at' H", u"Thu 29 Feb 2024 at 13"},
          Case{u"", u"2/29/2024"}}) {
        datetime::SetFormat(picker, c.format);
        EXPECT_EQ(datetime::GetDisplayText(picker), c.shown);
    }
    // 2023 is no leap year, so February 29 is rejected.
    SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_FALSE(datetime::SetSystemTime(picker, bad));
    SYSTEMTIME early{1999, 5, 0, 5, 0, 0, 0, 0};
    // The user's time 1999-05-05 lies before the minimum, so the picker ends on 2001-01-01 and
    // sends exactly one DTN_DATETIMECHANGE.
    Take();
    ASSERT_TRUE(page_.SetTime(17, early));  // kept within the range
    SYSTEMTIME got;
    datetime::GetSystemTime(picker, &got);
    EXPECT_EQ(got.wYear, 2001);
    EXPECT_EQ(got.wMonth, 1);
    EXPECT_EQ(got.wDay, 1);
    EXPECT_EQ(Take(), (std::vector<Note>{{17, DTN_DATETIMECHANGE}}));
    ASSERT_TRUE(page_.SetTime(17, early));  // no change, no notification
    EXPECT_TRUE(Take().empty());
}

// A new control is blank, and GetAddress returns the number of filled fields, here 0, writing 0
// over a's 1.
TEST_F(ControlsTest, IpAddressFieldsRangesAndBlankState) {
    HWND ip = page_.Item(18);
    EXPECT_TRUE(ipaddr::IsBlank(ip));
    std::uint32_t a = 1;
    EXPECT_EQ(ipaddr::GetAddress(ip, &a), 0);
    EXPECT_EQ(a, 0u);
    ipaddr::SetAddress(ip, MAKEIPADDRESS(192, 168, 0, 10));
    EXPECT_EQ(ipaddr::GetText(ip), u"192.168.0.10");
    // Field 0 now accepts only 1 to 223, so the user's 250 is stored as 223 and reported in the IP
    // note before the EN_CHANGE; old_state stays 0 because Proc never sets it for this code.
    ipaddr::SetRange(ip, 0, 1, 223);
    Take();
    ASSERT_TRUE(page_.SetIpField(18, 0, 250));
    EXPECT_EQ(ipaddr::GetField(ip, 0), 223);
    EXPECT_EQ(Take(), (std::vector<Note>{{18, IPN_FIELDCHANGED, 0, 0, 223}, {18, EN_CHANGE}}));
    // The parent rewrites 13 in the notification, so the field keeps 31.
    ASSERT_TRUE(page_.SetIpField(18, 2, 13));
    EXPECT_EQ(ipaddr::GetField(ip, 2), 31);
    // -1 blanks field 3: the text ends in a dot, only 3 fields count as filled, and the blank
    // field reads as 0 in the address.
    ASSERT_TRUE(page_.SetIpField(18, 3, -1));
    EXPECT_EQ(ipaddr::GetText(ip), u"223.168.31.");
    EXPECT_EQ(ipaddr::GetAddress(ip, &a), 3);
    EXPECT_EQ(a, static_cast<std::uint32_t>(MAKEIPADDRESS(223, 168, 31, 0)));
    ipaddr::ClearAddress(ip);
    EXPECT_TRUE(ipaddr::IsBlank(ip));
}

// SetPos returns the previous position (0) and clamps 15 to the top of 0..10; -3 clamps to 0, and
// narrowing the range to 2..4 lifts the position to 2.
TEST_F(ControlsTest, ProgressPositionStaysInItsRange) {
    HWND bar = page_.Item(19);
    progress::SetRange(bar, 0, 10);
    EXPECT_EQ(progress::SetPos(bar, 15), 0);
    EXPECT_EQ(progress::GetPos(bar), 10);
    progress::SetPos(bar, -3);
    EXPECT_EQ(progress::GetPos(bar), 0);
    progress::SetRange(bar, 2, 4);
    EXPECT_EQ(progress::GetPos(bar), 2);
}

// A click works only on an enabled, visible control; disabling the dialog blocks its controls too,
// so SetChecked fails and the checkbox keeps its state.
TEST_F(ControlsTest, DisabledOrHiddenControlsCannotBeUsed) {
    EXPECT_FALSE(page_.Click(22));
    EnableWindow(page_.Item(22), true);
    Take();
    EXPECT_TRUE(page_.Click(22));
    EXPECT_EQ(Take().back(), (Note{22, BN_CLICKED}));
    ShowWindow(page_.Item(22), SW_HIDE);
    EXPECT_FALSE(page_.Click(22));
    EXPECT_TRUE(page_.SetChecked(20, true));
    EXPECT_EQ(page_.Checked(20), BST_CHECKED);
    EnableWindow(page_.hwnd(), false);  // as under a modal dialog
    EXPECT_FALSE(page_.SetChecked(20, false));
    EXPECT_EQ(page_.Checked(20), BST_CHECKED);
}

// The first pump draws the owner-drawn control once, even though it is disabled, and 40x15 dialog
// units at 2 pixels each give the 80x30 rectangle; while the dialog is hidden an invalidation
// draws nothing, and showing it again draws once more.
TEST_F(ControlsTest, OwnerDrawnButtonsArePaintedWhileVisible) {
    page_.Pump();
    EXPECT_EQ(draws_, 1);
    auto drawing = GetWindowDrawing(page_.Item(21));
    ASSERT_EQ(drawing.size(), 1u);
    EXPECT_EQ(drawing[0].kind, DrawOp::Kind::FillRect);
    EXPECT_EQ(drawing[0].rect, (RECT{0, 0, 80, 30}));
    ShowWindow(page_.hwnd(), SW_HIDE);
    InvalidateRect(page_.Item(21));
    page_.Pump();
    EXPECT_EQ(draws_, 1);
    ShowWindow(page_.hwnd(), SW_SHOW);
    page_.Pump();
    EXPECT_EQ(draws_, 2);
}

TEST_F(ControlsTest, MultiLineReadOnlyEditScrollsToItsLastLine) {
    HWND log = page_.Item(15);
    std::u16string text;
    for (int i = 0; i < 10; ++i)
        text += u"line\r\n";
    text += u"last";
    SetWindowText(log, text);
    EXPECT_EQ(edit::GetLineCount(log), 11);
    EXPECT_EQ(edit::GetFirstVisibleLine(log), 0);
    edit::ScrollToEnd(log);
    // 24 dialog units = 48 pixels = 3 lines of 16.
    EXPECT_EQ(edit::GetFirstVisibleLine(log), 8);
}

// The edit messages a page uses to follow a growing text: the line count,
// scrolling by lines (never past the last line at the bottom), the selection
// and scrolling to the caret. A one-line edit has no lines to scroll.
TEST_F(ControlsTest, EditMessagesCountSelectAndScrollByLines) {
    HWND log = page_.Item(15);
    std::u16string text;
    for (int i = 0; i < 10; ++i)
        text += u"line\r\n";  // 6 characters a line
    text += u"last";
    SetWindowText(log, text);
    const auto top = [&] { return SendMessage(log, EM_GETFIRSTVISIBLELINE); };
    EXPECT_EQ(SendMessage(log, EM_GETLINECOUNT), 11);
    EXPECT_EQ(top(), 0);
    const struct {
        LPARAM lines;
        LRESULT top;
    } scrolls[] = {{2, 2}, {1, 3}, {-1, 2}, {100, 8}, {-100, 0}, {11, 8}, {0, 8}};
    for (const auto& s : scrolls) {
        SCOPED_TRACE(s.lines);
        EXPECT_EQ(SendMessage(log, EM_LINESCROLL, 0, s.lines), 1);
        EXPECT_EQ(top(), s.top);
    }

    // The caret on line 5 from the top: it comes in at the bottom, and back
    // in at the top when it is above the view.
    SendMessage(log, EM_LINESCROLL, 0, -100);
    SendMessage(log, EM_SETSEL, 30, 32);
    int start = -1, end = -1;
    SendMessage(log, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 30);
    EXPECT_EQ(end, 32);
    SendMessage(log, EM_SCROLLCARET);
    EXPECT_EQ(top(), 3);
    SendMessage(log, EM_SETSEL, 0, 0);
    SendMessage(log, EM_SCROLLCARET);
    EXPECT_EQ(top(), 0);
    SendMessage(log, EM_SETSEL, 0, -1);  // all: the caret at the end
    SendMessage(log, EM_SCROLLCARET);
    EXPECT_EQ(top(), 8);

    HWND line = page_.Item(12);
    SetWindowText(line, u"one line");
    EXPECT_EQ(SendMessage(line, EM_GETLINECOUNT), 1);
    EXPECT_EQ(SendMessage(line, EM_LINESCROLL, 0, 5), 0);
    EXPECT_EQ(SendMessage(line, EM_GETFIRSTVISIBLELINE), 0);
}

}  // namespace
}  // namespace ov::ui
