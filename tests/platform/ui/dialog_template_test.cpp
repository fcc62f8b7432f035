// The dialog template parser and dialog units.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "tests/platform/ui/testing/harness.h"

namespace ov::ui {
namespace {

// Comments are free text: an odd quote or a backslash in one is no error.
constexpr char kFull[] = R"(# the "progress dialog
dialog 100
  # text=7421 shows "Please wait\q
caption 7789
size 200 60
font "MS Shell Dlg" 8
style popup caption sysmenu modalframe
class "OVVantrelWndClass"

control static   1000  10 8 180 10  text=7421 noprefix
control progress 1001  10 24 180 10
control button   1     75 40  50 14  text="O\"K\\" default
control listview 1200  0 0 80 100 report singlesel showselalways fullrow notabstop
control edit     2177  1 2 3 4 number hidden disabled
control custom   141   5 6 7 8 class="LinkBtnWnd"
)";

// One template using every statement; control styles start from WS_CHILD | WS_VISIBLE, and the
// button and edit add WS_TABSTOP on their own, as the expected styles show.
TEST(DialogTemplateTest, ParsesEveryStatement) {
    auto r = ParseDialogTemplate(kFull);
    ASSERT_TRUE(r.dialog) << r.error.line << ": " << r.error.message;
    const DialogTemplate& d = *r.dialog;
    EXPECT_EQ(d.id, 100);
    // caption 7789 is kept as a number in the variant, not as text.
    EXPECT_EQ(std::get<int>(d.caption.value), 7789);
    EXPECT_EQ(d.cx, 200);
    EXPECT_EQ(d.cy, 60);
    EXPECT_EQ(d.font_face, u"MS Shell Dlg");
    EXPECT_EQ(d.font_points, 8);
    EXPECT_EQ(d.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    EXPECT_EQ(d.class_name, u"OVVantrelWndClass");
    ASSERT_EQ(d.controls.size(), 6u);

    const auto& label = d.controls[0];
    EXPECT_EQ(label.kind, ControlKind::Static);
    EXPECT_EQ(label.id, 1000);
    EXPECT_EQ(std::get<int>(label.text.value), 7421);
    EXPECT_EQ(label.style, WS_CHILD | WS_VISIBLE | SS_NOPREFIX);

    const auto& ok = d.controls[2];
    EXPECT_EQ(std::get<std::u16string>(ok.text.value), u"O\"K\\");
    EXPECT_EQ(ok.style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    // RECT only groups four numbers here: x, y, width and height.
    EXPECT_EQ((RECT{ok.x, ok.y, ok.cx, ok.cy}), (RECT{75, 40, 50, 14}));

    const auto& list = d.controls[3];
    // fullrow goes to the control's extended style, not its window style, and notabstop leaves
    // WS_TABSTOP out.
    EXPECT_EQ(list.style, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    EXPECT_EQ(list.control_ex_style, LVS_EX_FULLROWSELECT);

    const auto& field = d.controls[4];
    // hidden removes WS_VISIBLE, while the edit keeps its WS_TABSTOP.
    EXPECT_EQ(field.style, WS_CHILD | WS_TABSTOP | WS_DISABLED | ES_NUMBER);

    // class= on a custom control is kept as its class_name.
    EXPECT_EQ(d.controls[5].class_name, u"LinkBtnWnd");
}

TEST(DialogTemplateTest, RejectsMalformedInputWithItsLine) {
    struct Case {
        const char* name;
        std::string text;
        int line;
    };
    const std::string head = "dialog 1\nsize 10 10\n";
    // A control id of -1 is accepted (the limits test uses it), while -2 fails; dialog ids 65536
    // and -1 fail. The explicit length 14 keeps the embedded '\0', the closing quote and the
    // newline in the string.
    const Case cases[] = {
        {"empty", "", 0},
        {"no dialog statement", "size 10 10\n", 1},
        {"no size", "dialog 1\n", 0},
        {"dialog twice", "dialog 1\ndialog 2\nsize 1 1\n", 2},
        {"dialog id too big", "dialog 65536\nsize 1 1\n", 1},
        {"dialog id negative", "dialog -1\nsize 1 1\n", 1},
        {"size missing height", "dialog 1\nsize 10\n", 2},
        {"size negative", "dialog 1\nsize -1 10\n", 2},
        {"size not a number", "dialog 1\nsize 1x 10\n", 2},
        {"size overflows", "dialog 1\nsize 99999999999999999999 1\n", 2},
        {"unknown statement", head + "frobnicate 1\n", 3},
        {"unterminated string", head + "caption \"abc\n", 3},
        {"unknown escape", head + "caption \"a\\q\"\n", 3},
        {"text after quote", head + "caption \"a\"b\n", 3},
        {"font without points", head + "font \"Arial\"\n", 3},
        {"font size zero", head + "font \"Arial\" 0\n", 3},
        {"unknown dialog flag", head + "style popup wobbly\n", 3},
        {"popup and child", head + "style popup child\n", 3},
        {"control too short", head + "control static 1 0 0 10\n", 3},
        {"unknown kind", head + "control slider 1 0 0 10 10\n", 3},
        {"control id too small", head + "control static -2 0 0 10 10\n", 3},
        {"negative width", head + "control static 1 0 0 -5 10\n", 3},
        {"unknown control flag", head + "control static 1 0 0 5 5 number\n", 3},
        {"flag of another kind", head + "control button 1 0 0 5 5 password\n", 3},
        {"custom without class", head + "control custom 1 0 0 5 5\n", 3},
        {"class on a button", head + "control button 1 0 0 5 5 class=\"X\"\n", 3},
        {"text twice", head + "control static 1 0 0 5 5 text=1 text=2\n", 3},
        {"bad text id", head + "control static 1 0 0 5 5 text=abc\n", 3},
        {"image zero", head + "control icon 1 0 0 5 5 image=0\n", 3},
        {"unknown attribute", head + "control static 1 0 0 5 5 colour=3\n", 3},
        {"dangling equals", head + "control static 1 0 0 5 5 =3\n", 3},
        {"NUL byte", head + std::string("caption \"a\0b\"\n", 14), 0},
        {"long line", head + "caption \"" + std::string(5000, 'x') + "\"\n", 3},
    };
    // Every failure must leave no dialog, report the expected line and carry a message.
    for (const auto& c : cases) {
        auto r = ParseDialogTemplate(c.text);
        EXPECT_FALSE(r.dialog) << c.name;
        EXPECT_EQ(r.error.line, c.line) << c.name << ": " << r.error.message;
        EXPECT_FALSE(r.error.message.empty()) << c.name;
    }
}

// 1025 controls exceed the 1024 that the fuzz test also checks; the error falls on the line of the
// 1025th control, 2 + 1025.
TEST(DialogTemplateTest, LimitsOnSizeAndControls) {
    std::string many = "dialog 1\nsize 10 10\n";
    for (int i = 0; i < 1025; ++i)
        many += "control static -1 0 0 1 1\n";
    auto r = ParseDialogTemplate(many);
    EXPECT_FALSE(r.dialog);
    EXPECT_EQ(r.error.line, 2 + 1025);
    // Input one byte longer than 1 MiB is rejected even though it is nothing but comment
    // characters.
    EXPECT_FALSE(ParseDialogTemplate(std::string((1 << 20) + 1, '#')).dialog);
}

TEST(DialogTemplateTest, SurvivesMutatedInput) {
    // Random damage to a valid template never crashes the parser, and what
    // still parses stays within the limits.
    std::mt19937 rng(12345);
    // The fixed seed makes every round repeat exactly, so a failure can be replayed.
    const std::string base = kFull;
    for (int round = 0; round < 3000; ++round) {
        std::string t = base;
        // One to four edits per round: overwrite a byte with any value, erase 1 to 8 characters,
        // insert 1 to 3 copies of a character the syntax gives meaning to (quote, backslash,
        // equals, newline, space, digit, minus), or cut the text off; the loop stops once the text
        // is empty.
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !t.empty(); ++e) {
            std::size_t at = rng() % t.size();
            switch (rng() % 4) {
                case 0:
                    t[at] = static_cast<char>(rng() % 256);
                    break;
                case 1:
                    t.erase(at, 1 + rng() % 8);
                    break;
                case 2:
                    t.insert(at, std::string(1 + rng() % 3, "\"\\=\n 9-"[rng() % 7]));
                    break;
                case 3:
                    t.resize(at);
                    break;
            }
        }
        auto r = ParseDialogTemplate(t);
        // A successful parse must stay within 1024 controls and non-negative sizes, and a failure
        // must come with a message.
        if (r.dialog) {
            EXPECT_LE(r.dialog->controls.size(), 1024u);
            for (const auto& c : r.dialog->controls) {
                EXPECT_GE(c.cx, 0);
                EXPECT_GE(c.cy, 0);
            }
        } else {
            EXPECT_FALSE(r.error.message.empty());
        }
    }
}

TEST(DialogTemplateTest, DialogUnitsBecomePixelsWithTheFontMetrics) {
    testing::UiTestScope scope;
    // Headless: 8x16 pixel characters, so one unit is 2 pixels either way.
    // A child dialog needs a parent.
    EXPECT_EQ(CreateDialogIndirectParam(testing::ParseOrFail("dialog 7\nsize 1 1\nstyle child\n"),
                                        {}, 0, nullptr),
              0u);

    // The client area of 100x50 units becomes 200x100 pixels; the window rectangle adds a dialog
    // frame on each side and the caption on top.
    auto top = testing::DialogDriver::Create(R"(dialog 7
size 100 50
style popup caption
control static 1 10 20 30 40 text="x"
)",
                                             nullptr);
    ASSERT_TRUE(top.hwnd());
    RECT client;
    GetClientRect(top.hwnd(), &client);
    EXPECT_EQ(client, (RECT{0, 0, 200, 100}));
    RECT rc;
    GetWindowRect(top.hwnd(), &rc);
    EXPECT_EQ(rc.Width(), 200 + 2 * GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(rc.Height(),
              100 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME));

    // The static's position of 10,20 and size of 30x40 in units double to 20,40 and 60x80 pixels.
    HWND label = top.Item(1);
    POINT origin{0, 0};
    MapWindowPoints(label, top.hwnd(), &origin, 1);
    EXPECT_EQ(origin, (POINT{20, 40}));
    RECT lc;
    GetClientRect(label, &lc);
    EXPECT_EQ(lc, (RECT{0, 0, 60, 80}));

    // MapDialogRect doubles each of the four values the same way.
    RECT units{4, 8, 6, 16};
    MapDialogRect(top.hwnd(), &units);
    EXPECT_EQ(units, (RECT{8, 16, 12, 32}));

    // A bigger font gives bigger units.
    auto big = testing::DialogDriver::Create("dialog 8\nsize 100 50\nfont \"X\" 16\n", nullptr);
    // With a font size of 16 each unit is 4 pixels, so the same 100x50 gives 400x200.
    GetClientRect(big.hwnd(), &client);
    EXPECT_EQ(client, (RECT{0, 0, 400, 200}));
}

}  // namespace
}  // namespace ov::ui
