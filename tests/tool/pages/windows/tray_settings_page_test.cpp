// The Tray Settings page as a window, on a printer that answers each query
// line from a table: what a read shows in millimetres and inches, the groups
// the options and the size leave enabled, the refused pairs, the lines an
// Apply sends and what a failed read shows.

#include "tool/pages/tray_settings_page.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/text/text.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tests/tool/pages/windows/pagewin_fixture.h"
#include "tool/base/messages.h"
#include "tool/pages/page_factory.h"
#include "tool/pages/reply_check.h"

namespace ov::pages::testing {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;

namespace {

using ui::testing::DialogDriver;
using Texts = std::vector<std::u16string>;

// Fake printer answers are keyed by the whole query line, CRLF included, so these constants must
// match what the page sends character for character.
constexpr char16_t kDevice[] = u"@PJL INFO IWADEVICE\r\n";
constexpr char16_t kOptions[] = u"@PJL INFO IWAOPTIONS\r\n";

// Builds the DINQUIRE line that is the key for one variable's answer; for example,
// Inquiry(u"INTRAY1SIZE") gives "@PJL DINQUIRE INTRAY1SIZE\r\n".
std::u16string Inquiry(std::u16string_view variable) {
    return u"@PJL DINQUIRE " + std::u16string(variable) + u"\r\n";
}

// Each test first changes single answers with Set and then calls Open, because Open is what starts
// the read that consumes them.
class TraySettingsPageTest : public PageWindowTest {
  protected:
    // A printer with Tray 2 and its factory settings in millimetres.
    TraySettingsPageTest() {
        printer_.bodies[kDevice] = "SERVICETAG=SIM7K42\r\nFWVER=201403101200";
        // TRAY2 in the options keeps the Tray 2 controls enabled; InchesAndTheGroups replaces this
        // body without it to see them disabled.
        printer_.bodies[kOptions] = "DUPLEX\r\nTRAY2\r\nMPC";
        // Every variable the page reads gets an answer here; a later Set on the same variable
        // replaces the body under the same key.
        const std::pair<const char16_t*, const char*> factory[] = {
            {u"IWAINTRAY1MEDIA", "NORMAL"},
            {u"INTRAY1SIZE", "A4"},
            {u"IWAINTRAY1DIRECTION", "SEF"},
            {u"IWAINTRAY1SIZE_HEIGHT", "7016"},
            {u"IWAINTRAY1SIZE_WIDTH", "4961"},
            {u"IWATRAY1POP", "ON"},
            {u"IWAINTRAY2MEDIA", "NORMAL"},
            {u"INTRAY2SIZE", "A4"},
            {u"IWATRAY2POP", "ON"},
            {u"IWALENGTHUNIT", "MILLIMETER"},
        };
        for (const auto& [variable, value] : factory)
            Set(variable, value);
    }
    ~TraySettingsPageTest() override { page.reset(); }

    // Takes effect at the next query only, so a Set after Open shapes the read-back that follows
    // an Apply, not what the page already shows.
    void Set(std::u16string_view variable, std::string_view value) {
        printer_.bodies[Inquiry(variable)] = std::string(value);
    }

    // Builds a new page on every call, so looping tests start each case from a fresh read; returns
    // false when PumpUntil gives up before the data arrives and the window is enabled.
    bool Open(const shell::UiLanguage& language = shell::UiLanguage()) {
        page = std::make_unique<TraySettingsPage>();
        d = DialogDriver(Show(*page, 400, language));
        ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
        return PumpUntil(
            [&] { return page->data_acquired() && ui::IsWindowEnabled(page->hwnd()); });
    }
    // Earlier traffic is forgotten first, so OneWay and Queries then hold only this click's lines;
    // the result says whether the click happened, not whether the apply succeeded.
    bool Apply(int button = ctl::kApplyButton) {
        ForgetTraffic();
        const bool clicked = d.Click(button);
        Pump();
        return clicked;
    }

    // Held by pointer so that Open can replace the page; d is rebound to each new window.
    std::unique_ptr<TraySettingsPage> page;
    DialogDriver d;
};

TEST_F(TraySettingsPageTest, ReadShowsWhatThePrinterHolds) {
    Set(u"IWAINTRAY1MEDIA", "envelope");
    Set(u"INTRAY1SIZE", "DL");
    Set(u"IWAINTRAY1DIRECTION", "LEF");
    Set(u"IWATRAY2POP", "OFF");
    Set(u"INTRAY2SIZE", "EXECUTIVE");
    ASSERT_TRUE(Open());

    // The whole read is one query command built from tray::Query(), not one line per variable.
    EXPECT_EQ(Queries(), Texts{QueryCommandText(tray::Query())});
    // These counts fix how many entries each list offers; in millimetres the height list holds 229
    // values.
    EXPECT_EQ(d.ComboTexts(ctl::kTray1TypeList).size(), 15u);
    EXPECT_EQ(d.ComboTexts(ctl::kTray1SizeList).size(), 14u);
    EXPECT_EQ(d.ComboTexts(ctl::kTray2TypeList).size(), 11u);
    EXPECT_EQ(d.ComboTexts(ctl::kTray2SizeList).size(), 7u);
    EXPECT_EQ(d.ComboTexts(ctl::kTray1HeightList).size(), 229u);
    // The lower-case "envelope" still selects the Envelope entry.
    EXPECT_EQ(d.Text(ctl::kTray1TypeList), u"Envelope");
    // Size DL with direction LEF is shown as one combined entry, "DL Landscape".
    EXPECT_EQ(d.Text(ctl::kTray1SizeList), u"DL Landscape");
    // The factory height 7016 and width 4961 show as 297 and 210 when the unit read is MILLIMETER.
    EXPECT_EQ(d.Text(ctl::kTray1HeightList), u"297");
    EXPECT_EQ(d.Text(ctl::kTray1WidthList), u"210");
    EXPECT_EQ(d.Text(ctl::kTray1HeightUnit), u"Millimeters(mm)");
    EXPECT_EQ(d.Checked(ctl::kTray1PopupCheck), ui::BST_CHECKED);
    EXPECT_EQ(d.Checked(ctl::kTray2PopupCheck), ui::BST_UNCHECKED);
    EXPECT_EQ(d.Text(ctl::kTray2SizeList), u"Executive");
    EXPECT_EQ(d.Text(ctl::kTray1TypeLabel), u"&Tray 1 Paper Type");
    EXPECT_EQ(d.Text(ctl::kTray2PopupCheck), u"&On");
    // Right after a read nothing differs from what was read, so Apply stays disabled.
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
    EXPECT_TRUE(d.Enabled(ctl::kTray2TypeList));
    // Not the custom size: its lists wait for it.
    for (int id : {ctl::kTray1HeightList, ctl::kTray1WidthList, ctl::kTray1HeightUnit})
        EXPECT_FALSE(d.Enabled(id)) << id;
    // A successful read shows no message box.
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(TraySettingsPageTest, InchesAndTheGroups) {
    Set(u"IWALENGTHUNIT", "INCH");
    Set(u"INTRAY1SIZE", "UNIVERSAL");
    // With this height below the list's range, the height list shows its lowest entry, 5.0.
    Set(u"IWAINTRAY1SIZE_HEIGHT", "0");  // clamped to the list
    Set(u"IWAINTRAY1SIZE_WIDTH", "5100");
    // Without TRAY2 among the options, every Tray 2 control is disabled.
    printer_.bodies[kOptions] = "DUPLEX\r\nMPC";
    ASSERT_TRUE(Open());
    // In inches the lists are shorter: 91 heights and 56 widths, against 229 heights in
    // millimetres.
    EXPECT_EQ(d.ComboTexts(ctl::kTray1HeightList).size(), 91u);
    EXPECT_EQ(d.ComboTexts(ctl::kTray1WidthList).size(), 56u);
    EXPECT_EQ(d.Text(ctl::kTray1HeightList), u"5.0");
    // The width 5100 shows as 8.5.
    EXPECT_EQ(d.Text(ctl::kTray1WidthList), u"8.5");
    EXPECT_EQ(d.Text(ctl::kTray1WidthUnit), u"Inches(\")");
    EXPECT_TRUE(d.Enabled(ctl::kTray1HeightList));
    for (int id : {ctl::kTray2TypeList, ctl::kTray2SizeList, ctl::kTray2PopupCheck})
        EXPECT_FALSE(d.Enabled(id)) << id;

    // Another size disables the custom-size lists at once.
    ASSERT_TRUE(d.SelectText(ctl::kTray1SizeList, u"Letter"));
    EXPECT_FALSE(d.Enabled(ctl::kTray1HeightList));
    EXPECT_FALSE(d.Enabled(ctl::kTray1WidthUnit));
    // Any change of selection enables Apply.
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
    ASSERT_TRUE(d.SelectText(ctl::kTray1SizeList, u"Custom Size"));
    EXPECT_TRUE(d.Enabled(ctl::kTray1HeightList));
}

TEST_F(TraySettingsPageTest, RefusedPairShowsItsMessageAndSendsNothing) {
    struct Case {
        const char* name;
        int size_list, type_list;
        std::u16string_view size, type;
        std::uint32_t message;
    };
    // Each case is a pair the page refuses on Apply; the message is the string formatted with the
    // size text first and the type text second.
    const Case cases[] = {
        {"C5 with Plain", ctl::kTray1SizeList, ctl::kTray1TypeList, u"C5", u"Plain",
         ids::str::kTray1PairRefused},
        {"Tray 2 A5 with Letterhead", ctl::kTray2SizeList, ctl::kTray2TypeList, u"A5",
         u"Letterhead", ids::str::kTray2PairRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page for each case, so the previous case's selections do not carry over.
        ASSERT_TRUE(Open());
        ASSERT_TRUE(d.SelectText(c.size_list, c.size));
        ASSERT_TRUE(d.SelectText(c.type_list, c.type));
        ASSERT_TRUE(Apply());
        // Boxes gives the full records (text, caption, flags); they are cleared at once so the
        // next case starts with none.
        const auto boxes = ui::testing::Boxes();
        ui::testing::ClearBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text::Format(Text(c.message), {c.size, c.type}));
        EXPECT_EQ(boxes[0].caption, u"Vantrel");
        EXPECT_EQ(boxes[0].flags & ui::MB_ICONWARNING, ui::MB_ICONWARNING);
        // After refusing, focus goes to the size list of the refused pair.
        EXPECT_EQ(ui::GetFocus(), d.Item(c.size_list));
        // A refused pair sends no lines and makes no read-back, and Apply stays enabled for
        // another try.
        EXPECT_TRUE(OneWay().empty());
        EXPECT_TRUE(Queries().empty());
        EXPECT_TRUE(d.Enabled(ctl::kApplyButton));
    }
    // The pair is allowed with Covers.
    ASSERT_TRUE(Open());
    ASSERT_TRUE(d.SelectText(ctl::kTray1SizeList, u"C5"));
    ASSERT_TRUE(d.SelectText(ctl::kTray1TypeList, u"Covers"));
    // These answers are set after selecting but before Apply, so that the read-back confirms what
    // is sent.
    Set(u"INTRAY1SIZE", "C5");
    Set(u"IWAINTRAY1MEDIA", "THICK");
    ASSERT_TRUE(Apply());
    EXPECT_TRUE(TakeBoxes().empty());
    // Lines go out as media, size and direction; Covers is sent as THICK, and the direction is
    // sent along with the size, while the unchanged popup is not sent.
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWAINTRAY1MEDIA=THICK\r\n"
                              u"@PJL DEFAULT INTRAY1SIZE=C5\r\n"
                              u"@PJL DEFAULT IWAINTRAY1DIRECTION=SEF\r\n"});
}

// The pair check compares the texts of the language shown.
TEST_F(TraySettingsPageTest, RefusedPairInFrench) {
    // Language 1036 gives French resources; the texts are loaded rather than written out, so the
    // test does not depend on the translations.
    const shell::UiLanguage french(1036);
    ASSERT_TRUE(Open(french));
    const std::u16string c5 = french.LoadString(ids::str::kPaperC5);
    const std::u16string plain = french.LoadString(ids::str::kMediaPlain);
    ASSERT_TRUE(d.SelectText(ctl::kTray1SizeList, c5));
    ASSERT_TRUE(d.SelectText(ctl::kTray1TypeList, plain));
    // TakeBoxes compares only the texts; the message is formatted from the French strings of both
    // names.
    ASSERT_TRUE(Apply());
    EXPECT_EQ(TakeBoxes(),
              Texts{text::Format(french.LoadString(ids::str::kTray1PairRefused), {c5, plain})});
    EXPECT_TRUE(OneWay().empty());
}

// Custom size in inches: only the dimensions the user picked are sent, and a
// second Apply with nothing touched sends nothing.
TEST_F(TraySettingsPageTest, CustomSizeSendsOnlyWhatWasPicked) {
    Set(u"IWALENGTHUNIT", "INCH");
    Set(u"INTRAY1SIZE", "UNIVERSAL");
    ASSERT_TRUE(Open());
    // In inches the factory height 7016 is shown as 11.7.
    EXPECT_EQ(d.Text(ctl::kTray1HeightList), u"11.7");

    ASSERT_TRUE(d.SelectText(ctl::kTray1TypeList, u"Plain Thick"));
    // The read-back answer that confirms Plain Thick sent as FINE.
    Set(u"IWAINTRAY1MEDIA", "FINE");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWAINTRAY1MEDIA=FINE\r\n"})
        << "11.7 shown for 7016 is not sent back as 7020";

    // Picking 14.0 and 8.5 sends 8400 and 5100; the media is not sent again because the earlier
    // confirmed apply stored it.
    ASSERT_TRUE(d.SelectText(ctl::kTray1HeightList, u"14.0"));
    ASSERT_TRUE(d.SelectText(ctl::kTray1WidthList, u"8.5"));
    Set(u"IWAINTRAY1SIZE_HEIGHT", "8400");
    Set(u"IWAINTRAY1SIZE_WIDTH", "5100");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=8400\r\n"
                              u"@PJL DEFAULT IWAINTRAY1SIZE_WIDTH=5100\r\n"});
    EXPECT_TRUE(TakeBoxes().empty());
    // The stored value is the confirmed read-back, not the picked text.
    EXPECT_EQ(page->stored().values[tray::kTray1Height], u"8400");

    // Picked away and back: the list shows what was read, nothing is sent.
    ASSERT_TRUE(d.SelectText(ctl::kTray1HeightList, u"13.0"));
    ASSERT_TRUE(d.SelectText(ctl::kTray1HeightList, u"14.0"));
    // Selecting the same value again still enables Apply.
    ASSERT_TRUE(d.Enabled(ctl::kApplyButton));
    ASSERT_TRUE(Apply());
    // An Apply that finds no difference sends nothing, reads nothing and disables Apply again.
    EXPECT_TRUE(OneWay().empty());
    EXPECT_TRUE(Queries().empty());
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

// Landscape sizes become a size and a direction; the values are stored only
// once the printer confirms them.
TEST_F(TraySettingsPageTest, LandscapeApplyAndReadBack) {
    ASSERT_TRUE(Open());
    // One landscape entry becomes a size line (MONARCH) and a direction line (LEF).
    ASSERT_TRUE(d.SelectText(ctl::kTray1SizeList, u"Monarch Landscape"));
    ASSERT_TRUE(d.SelectText(ctl::kTray1TypeList, u"Envelope"));
    // The printer keeps A4: the apply fails and nothing is stored.
    ASSERT_TRUE(Apply());
    // Both applies must send these same three lines.
    const Texts lines = {
        u"@PJL DEFAULT IWAINTRAY1MEDIA=ENVELOPE\r\n"
        u"@PJL DEFAULT INTRAY1SIZE=MONARCH\r\n"
        u"@PJL DEFAULT IWAINTRAY1DIRECTION=LEF\r\n"};
    EXPECT_EQ(OneWay(), lines);
    // The read-back still answers A4 and NORMAL, so verification fails: the page shows
    // kSendFailed, keeps the values it read and leaves Apply enabled.
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kSendFailed)});
    EXPECT_EQ(page->stored().values[tray::kTray1Size], u"A4");
    EXPECT_EQ(page->stored().values[tray::kTray1Media], u"NORMAL");
    EXPECT_TRUE(d.Enabled(ctl::kApplyButton));

    // Now it takes them.
    Set(u"INTRAY1SIZE", "MONARCH");
    Set(u"IWAINTRAY1DIRECTION", "LEF");
    Set(u"IWAINTRAY1MEDIA", "ENVELOPE");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), lines);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(page->stored().values[tray::kTray1Size], u"MONARCH");
    EXPECT_EQ(page->stored().values[tray::kTray1Direction], u"LEF");
    // The stored MONARCH with LEF maps back to the combined entry.
    EXPECT_EQ(d.Text(ctl::kTray1SizeList), u"Monarch Landscape");
    EXPECT_FALSE(d.Enabled(ctl::kApplyButton));
}

// Values no entry knows leave their list without a selection and are not
// sent; a failed read shows the defaults in millimetres, all disabled.
TEST_F(TraySettingsPageTest, UnknownValuesAndFailedRead) {
    // B6 and TRANSPARENCY match no entry, so their lists have no selection (-1).
    Set(u"INTRAY1SIZE", "B6");
    Set(u"IWAINTRAY2MEDIA", "TRANSPARENCY");
    Set(u"IWALENGTHUNIT", "INCH");
    ASSERT_TRUE(Open());
    EXPECT_EQ(d.ComboSelection(ctl::kTray1SizeList), -1);
    EXPECT_EQ(d.ComboSelection(ctl::kTray2TypeList), -1);
    // Only the popup change is sent; the lists without a selection contribute no lines.
    ASSERT_TRUE(d.SetChecked(ctl::kTray1PopupCheck, false));
    Set(u"IWATRAY1POP", "OFF");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(OneWay(), Texts{u"@PJL DEFAULT IWATRAY1POP=OFF\r\n"});

    // The answer "?" for one variable makes the whole read fail.
    Set(u"IWATRAY2POP", "?");
    ui::PostMessage(page->hwnd(), vantrel::VLM_PAGE_RELOAD);
    // The reload is posted by hand because Open would wait for a success that does not come;
    // disabled controls mark the end of the failed read.
    ASSERT_TRUE(PumpUntil([&] { return !d.Enabled(ctl::kTray1TypeList); }));
    EXPECT_EQ(TakeBoxes(), Texts{Text(ids::str::kQueryFailed)});
    EXPECT_FALSE(page->data_acquired());
    // The defaults are shown in millimetres even though the printer answered INCH.
    EXPECT_EQ(d.Text(ctl::kTray1TypeList), u"Plain");
    EXPECT_EQ(d.Text(ctl::kTray1SizeList), u"A4");
    EXPECT_EQ(d.Text(ctl::kTray1HeightList), u"297");
    EXPECT_EQ(d.Text(ctl::kTray1WidthList), u"210");
    EXPECT_EQ(d.Text(ctl::kTray1HeightUnit), u"Millimeters(mm)");
    EXPECT_EQ(d.Checked(ctl::kTray1PopupCheck), ui::BST_CHECKED);
    // Every input is disabled, including Apply and the restart button.
    for (int id : {ctl::kTray1SizeList, ctl::kTray2TypeList, ctl::kTray1PopupCheck,
                   ctl::kApplyButton, ctl::kRestartButton})
        EXPECT_FALSE(d.Enabled(id)) << id;
}

TEST(TrayPageFactoryTest, TraySettingsIsBuilt) {
    auto page = MakeVantrelPage(ids::dlg::kTraySettingsPage, {});
    // dynamic_cast gives nullptr when the factory built another page type for this dialog id.
    EXPECT_NE(dynamic_cast<TraySettingsPage*>(page.get()), nullptr);
}

}  // namespace
}  // namespace ov::pages::testing
