// The Tray Settings page's logic without its window: the size and type pairs
// each tray refuses, the landscape sizes, the custom-size lists of each unit,
// what a reply stores and the lines an Apply sends for what the controls hold.

#include "tool/pages/tray_settings.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/tray_values.h"
#include "tool/pages/units.h"
#include "tool/shell/ui_language.h"

namespace ov::pages::tray {

namespace ctl = res::vantrel::ctl;
namespace str = res::vantrel::str;

namespace {

using Lines = std::u16string;

// The page's controls as Apply reads them: each list by its selected entry
// (value and text), the custom-size lists by what the user picked.
struct FakeControls final : ApplyControls {
    // A list missing from this map reads as having no selection: Choice gives nullopt and
    // ShownText gives an empty string. UnknownValuesSendNothing erases entries here to stand for a
    // printer value no entry knows.
    std::map<int, ComboItem> selected;     // absent: no selection
    // Only lists the user changed are held here. Show clears the map, so a freshly shown custom
    // size counts as untouched, and Apply sends no dimension for a list not found here.
    std::map<int, std::u16string> edited;  // custom-size lists the user changed
    // Popup check boxes by control id; a missing id makes Checked return nullopt.
    std::map<int, bool> checks;

    // Gives the printer value of the selected entry (the second half of the ComboItem), which is
    // what Apply puts into the PJL lines.
    std::optional<std::u16string> Choice(int control) const override {
        auto it = selected.find(control);
        if (it == selected.end()) return std::nullopt;
        return it->second.value;
    }
    // Gives the text the list displays. CheckPairs compares these texts, not printer values,
    // against the refused pairs.
    std::u16string ShownText(int control) const override {
        auto it = selected.find(control);
        return it == selected.end() ? std::u16string() : it->second.text;
    }
    // The text the user picked in a custom-size list, or nullopt when untouched. This lets Apply
    // skip a dimension that only changed by rounding on display.
    std::optional<std::u16string> EditedDimension(int control) const override {
        auto it = edited.find(control);
        if (it == edited.end()) return std::nullopt;
        return it->second;
    }
    std::optional<bool> Checked(int control) const override {
        auto it = checks.find(control);
        if (it == checks.end()) return std::nullopt;
        return it->second;
    }
};

// A function-local static, built on the first call and shared by every test. English texts make
// the expected strings, such as "Plain" or "B5", fixed.
const shell::UiLanguage& English() {
    static const shell::UiLanguage ui(res::kEnglish);
    return ui;
}

// The entry of a value table with this printer value, as the list shows it.
ComboItem Entry(ValueTable table, std::u16string_view value) {
    // A fresh UiStrings over the shared English language on each call.
    const UiStrings strings(English());
    // Takes the first entry whose printer value equals the value exactly, with case counting. It
    // returns the text first and the value second, the order ShownText and Choice read them in.
    for (const auto& e : table)
        if (e.printer_value == value) return {strings.Text(e.string_id), std::u16string(value)};
    // The test is marked failed but goes on. The empty item returned still counts as a selection,
    // with empty value and text.
    ADD_FAILURE() << "no entry " << text::ToUtf8(value);
    return {};
}

// A printer with Tray 2, its factory settings in millimetres, and the page
// showing them.
struct Stage {
    // One slot per setting, indexed by the constants such as kTray1Size. values holds what the
    // printer has; pending and changed hold what an Apply sent.
    StoredSettings settings{kSettingCount};
    FakeControls controls;
    // Holds TRAY2, so Tray 2 lines are sent. TrayTwoOnlyWithTheOption swaps this for a string
    // without it.
    std::u16string options = u"DUPLEX TRAY2 MPC";

    Stage() {
        // Held in the order of the setting indexes. The Tray 1 height 7016 and width 4961 are in
        // 1/600 inch and show as 297 and 210 mm in the DimensionsShown cases.
        const char16_t* held[kSettingCount] = {u"NORMAL", u"A4",        u"SEF",    u"7016",
                                               u"4961",   u"ON",        u"NORMAL", u"A4",
                                               u"ON",     u"MILLIMETER"};
        for (std::size_t i = 0; i < kSettingCount; ++i)
            settings.values[i] = held[i];
        // Without this the controls would hold nothing, and every list would read as unselected.
        Show();
    }
    // Mirrors what the page shows after a read. The Tray 1 size list takes size and direction
    // together, so DL held with LEF selects the DL_LEF entry.
    void Show() {
        const auto& v = settings.values;
        controls.selected[ctl::kTray1TypeList] = Entry(values::kTray1Media, v[kTray1Media]);
        controls.selected[ctl::kTray1SizeList] = Entry(
            values::kTray1Size, values::Tray1SizeListValue(v[kTray1Size], v[kTray1Direction]));
        controls.selected[ctl::kTray2TypeList] = Entry(values::kTray2Media, v[kTray2Media]);
        controls.selected[ctl::kTray2SizeList] = Entry(values::kTray2Size, v[kTray2Size]);
        controls.checks[ctl::kTray1PopupCheck] = v[kTray1Popup] == u"ON";
        controls.checks[ctl::kTray2PopupCheck] = v[kTray2Popup] == u"ON";
        // Any edit from an earlier step is dropped, so right after a Show an Apply sends nothing
        // for the custom dimensions.
        controls.edited.clear();
    }
    // Stands for the user choosing an entry. Going through Entry makes a value the table lacks
    // fail the test.
    void Pick(int list, ValueTable table, std::u16string_view value) {
        controls.selected[list] = Entry(table, value);
    }
    // As EveryLineInItsOrder shows, this fills pending and changed and leaves values as they were.
    Lines Apply() { return BuildCommands(controls, settings, options); }
    // The printer took everything sent.
    void Confirm() {
        // Only changed slots take their pending value, as a read-back that matched would.
        for (std::size_t i = 0; i < kSettingCount; ++i)
            if (settings.changed[i]) settings.values[i] = settings.pending[i];
        // The direction has no changed flag of its own. It goes along whenever the Tray 1 size was
        // sent.
        if (settings.changed[kTray1Size])
            settings.values[kTray1Direction] = settings.pending[kTray1Direction];
        // Clears the flags and shows again, so the next Apply compares against the confirmed
        // values. CustomSizeOnlyWhatTheUserChanged relies on this when it expects an empty second
        // Apply.
        settings.ClearChanged();
        Show();
    }
};

// ---------------------------------------------------------------------------
// The refused pairs.

// Every size of a tray with every type of it: refused exactly where the
// tray's rule says, and by the first pair of the table that matches.
TEST(TrayPairs, EachTrayRefusesWhatItCannotFeed) {
    // Refused pairs are looked up by displayed text, so the English strings decide which texts the
    // rule is checked with.
    const UiStrings strings(English());
    // Form types, which the sizes of the next set refuse.
    const std::set<std::u16string_view> forms = {u"LETTERHEAD", u"PREPRINTED", u"PREPUNCHED"};
    const std::set<std::u16string_view> no_forms_sizes = {u"A5", u"JISB5", u"EXECUTIVE"};
    // Envelope sizes, which accept only the types in envelope_types. For example, C5 with THICK
    // passes but C5 with NORMAL is refused.
    const std::set<std::u16string_view> envelope_sizes = {u"MONARCH", u"MONARCH_LEF", u"DL",
                                                          u"DL_LEF",  u"C5",          u"COM10"};
    const std::set<std::u16string_view> envelope_types = {u"THICK", u"THICK2", u"ENVELOPE"};
    // One row per tray: its size and type tables, its refused-pair table and the number of pairs
    // that table must hold.
    struct Tray {
        const char* name;
        ValueTable sizes, types;
        std::span<const values::RefusedPair> pairs;
        std::size_t count;
    };
    // Each refused combination must find the pair carrying its own ids. Also, the number found
    // must equal the table's length, so a table with pairs beyond the rule fails.
    const Tray trays[] = {
        {"Tray 1", values::kTray1Size, values::kTray1Media, values::kTray1Refused, 81},
        {"Tray 2", values::kTray2Size, values::kTray2Media, values::kTray2Refused, 9},
    };
    for (const Tray& t : trays) {
        SCOPED_TRACE(t.name);
        std::size_t refused = 0;
        for (const auto& size : t.sizes) {
            for (const auto& type : t.types) {
                // For example, A5 with LETTERHEAD is refused by the first clause, and MONARCH with
                // LABEL by the second.
                const bool expected = (no_forms_sizes.contains(size.printer_value) &&
                                       forms.contains(type.printer_value)) ||
                                      (envelope_sizes.contains(size.printer_value) &&
                                       !envelope_types.contains(type.printer_value));
                const std::u16string size_text = strings.Text(size.string_id);
                const std::u16string type_text = strings.Text(type.string_id);
                // Gives nullptr when no pair matches the two texts.
                const auto* pair = FindRefusedPair(t.pairs, size_text, type_text, strings);
                EXPECT_EQ(pair != nullptr, expected)
                    << text::ToUtf8(size_text) << " / " << text::ToUtf8(type_text);
                if (!pair) continue;
                ++refused;
                // The pair found must carry this very size's and type's string ids, not just
                // matching texts.
                EXPECT_EQ(pair->size_id, static_cast<std::uint32_t>(size.string_id));
                EXPECT_EQ(pair->type_id, static_cast<std::uint32_t>(type.string_id));
            }
        }
        EXPECT_EQ(refused, t.count);
        EXPECT_EQ(t.pairs.size(), t.count);
    }
    // The texts are compared ignoring case, in the language shown.
    EXPECT_NE(FindRefusedPair(values::kTray1Refused, u"c5", u"PLAIN", strings), nullptr);
    const shell::UiLanguage german(1031);
    const UiStrings german_strings(german);
    // The German texts for C5 and Plain match when compared through the German strings.
    EXPECT_NE(FindRefusedPair(values::kTray1Refused, german.LoadString(str::kPaperC5),
                              german.LoadString(str::kMediaPlain), german_strings),
              nullptr);
    // With German strings the English texts find nothing, so the match depends on the language
    // passed in.
    EXPECT_EQ(FindRefusedPair(values::kTray1Refused, u"C5", u"Plain", german_strings), nullptr)
        << "English texts on a German page";
}

// CheckPairs reads the four lists' shown texts and reports the first refused tray, its texts and
// the size list to focus.
TEST(TrayPairs, RefusalNamesTheTrayTextsAndItsSizeList) {
    struct Case {
        const char* name;
        // size1 and type1 are Tray 1 printer values, size2 and type2 are Tray 2's, and options is
        // the printer's options string.
        std::u16string_view size1, type1, size2, type2, options;
        bool refused, tray2;
        std::u16string_view size_text, type_text;
    };
    // "Tray 2 not installed" holds a refused Tray 2 pair but no TRAY2 option, so nothing is
    // reported. "Tray 1 first" has both trays refused and reports Tray 1, with JISB5 shown as
    // "B5".
    const Case cases[] = {
        {"C5 with Plain", u"C5", u"NORMAL", u"A4", u"NORMAL", u"TRAY2", true, false, u"C5",
         u"Plain"},
        {"C5 with Covers", u"C5", u"THICK", u"A4", u"NORMAL", u"TRAY2", false, false, u"", u""},
        {"Monarch Landscape with Label", u"MONARCH_LEF", u"LABEL", u"A4", u"NORMAL", u"TRAY2", true,
         false, u"Monarch Landscape", u"Label"},
        {"Tray 2 A5 with Letterhead", u"A4", u"NORMAL", u"A5", u"LETTERHEAD", u"DUPLEX TRAY2", true,
         true, u"A5", u"Letterhead"},
        {"Tray 2 not installed", u"A4", u"NORMAL", u"A5", u"LETTERHEAD", u"DUPLEX MPC", false,
         false, u"", u""},
        {"Tray 1 first", u"JISB5", u"PREPUNCHED", u"A5", u"LETTERHEAD", u"TRAY2", true, false,
         u"B5", u"Prepunched"},
    };
    const UiStrings strings(English());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeControls controls;
        controls.selected[ctl::kTray1SizeList] = Entry(values::kTray1Size, c.size1);
        controls.selected[ctl::kTray1TypeList] = Entry(values::kTray1Media, c.type1);
        controls.selected[ctl::kTray2SizeList] = Entry(values::kTray2Size, c.size2);
        controls.selected[ctl::kTray2TypeList] = Entry(values::kTray2Media, c.type2);
        const auto refusal = CheckPairs(controls, c.options, strings);
        // ASSERT ends the whole test on a mismatch rather than just this case. This keeps refusal
        // from being read when it is empty.
        ASSERT_EQ(refusal.has_value(), c.refused);
        if (!refusal) continue;
        EXPECT_EQ(refusal->tray2, c.tray2);
        // Focus goes to the size list of whichever tray was refused.
        EXPECT_EQ(refusal->focus_control, c.tray2 ? ctl::kTray2SizeList : ctl::kTray1SizeList);
        EXPECT_EQ(refusal->size_text, c.size_text);
        EXPECT_EQ(refusal->type_text, c.type_text);
    }
}

// ---------------------------------------------------------------------------
// Tables and display.

TEST(TrayValues, LandscapeSizesAreASizeAndADirection) {
    struct Case {
        std::u16string_view size, direction, list_value;
    };
    // Only DL and MONARCH have landscape entries, and lower-case input gives the upper-case value.
    // LEF on A4 stays A4, and an empty size gives an empty value.
    const Case cases[] = {
        {u"DL", u"LEF", u"DL_LEF"},
        {u"dl", u"lef", u"DL_LEF"},
        {u"DL", u"SEF", u"DL"},
        {u"MONARCH", u"LEF", u"MONARCH_LEF"},
        {u"MONARCH", u"", u"MONARCH"},
        {u"A4", u"LEF", u"A4"},
        {u"UNIVERSAL", u"SEF", u"UNIVERSAL"},
        {u"", u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(values::Tray1SizeListValue(c.size, c.direction), c.list_value)
            << text::ToUtf8(c.size) << " " << text::ToUtf8(c.direction);

    // The reverse split: a _LEF value gives the base size with LEF, and any other value gives
    // itself with SEF.
    EXPECT_EQ(values::Tray1SizeFromListValue(u"MONARCH_LEF").size, u"MONARCH");
    EXPECT_EQ(values::Tray1SizeFromListValue(u"MONARCH_LEF").direction, u"LEF");
    EXPECT_EQ(values::Tray1SizeFromListValue(u"DL_LEF").size, u"DL");
    EXPECT_EQ(values::Tray1SizeFromListValue(u"DL").direction, u"SEF");
    EXPECT_EQ(values::Tray1SizeFromListValue(u"A4").size, u"A4");
}

TEST(TrayValues, CustomSizeListsOfEachUnit) {
    struct Case {
        std::u16string_view unit;
        int mode;
        std::size_t heights, widths;
        std::u16string_view first_height, last_height, first_width, last_width;
    };
    // The counts follow from the bounds and step. 127 to 355 in 1 mm steps is 229 entries, 77 to
    // 215 is 139, 5.0 to 14.0 in 0.1 inch steps is 91, and 3.0 to 8.5 is 56.
    const Case cases[] = {
        {u"MILLIMETER", 3, 229, 139, u"127", u"355", u"77", u"215"},
        {u"INCH", 2, 91, 56, u"5.0", u"14.0", u"3.0", u"8.5"},
        {u"inch", 2, 91, 56, u"5.0", u"14.0", u"3.0", u"8.5"},
        // Any other unit is millimetres, in the lists and in Apply alike.
        {u"", 3, 229, 139, u"127", u"355", u"77", u"215"},
        {u"CENTIMETER", 3, 229, 139, u"127", u"355", u"77", u"215"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.unit));
        // "inch" in lower case gets the inch lists, so the unit is compared ignoring case.
        const values::LengthUnitLists& lists = values::ListsForUnit(c.unit);
        EXPECT_EQ(lists.conversion_mode, c.mode);
        const auto heights = values::CustomSizeTexts(lists.height);
        const auto widths = values::CustomSizeTexts(lists.width);
        ASSERT_EQ(heights.size(), c.heights);
        ASSERT_EQ(widths.size(), c.widths);
        EXPECT_EQ(heights.front(), c.first_height);
        EXPECT_EQ(heights.back(), c.last_height);
        EXPECT_EQ(widths.front(), c.first_width);
        EXPECT_EQ(widths.back(), c.last_width);
        // Each list's default text must be one of its own entries.
        EXPECT_NE(std::find(heights.begin(), heights.end(), lists.height.default_text),
                  heights.end());
        EXPECT_NE(std::find(widths.begin(), widths.end(), lists.width.default_text), widths.end());
    }
}

// Printer values in 1/600 inch as the lists show them: rounded to the list's
// step, clamped to its bounds; what is no number shows the lower bound.
TEST(TrayValues, DimensionsShownInTheUnitAndClamped) {
    struct Case {
        bool inch;
        bool height;
        std::u16string_view printer, shown;
    };
    // The numbers are traced through the conversion. 5000/600 inch is 211.67 mm and shows 212. 0
    // and 99999 clamp to 127 and 355. 8400 is 14.0 inch. -600 clamps to 3.0. "abc" and "x7016"
    // show the lower bound, and empty stays empty.
    const Case cases[] = {
        {false, true, u"7016", u"297"},  {false, false, u"4961", u"210"},
        {false, true, u"5000", u"212"},  {false, true, u"0", u"127"},
        {false, true, u"99999", u"355"}, {false, false, u"abc", u"77"},
        {false, true, u"", u""},         {true, true, u"7016", u"11.7"},
        {true, true, u"8400", u"14.0"},  {true, false, u"5100", u"8.5"},
        {true, true, u"0", u"5.0"},      {true, false, u"-600", u"3.0"},
        {true, true, u"x7016", u"5.0"},
    };
    for (const Case& c : cases) {
        const values::LengthUnitLists& lists =
            c.inch ? values::kInchLists : values::kMillimeterLists;
        EXPECT_EQ(
            ShownDimension(c.printer, c.height ? lists.height : lists.width, lists.conversion_mode),
            c.shown)
            << c.inch << " " << text::ToUtf8(c.printer);
    }
}

// A German locale ("," as the decimal point) in a folder of its own, made
// with the system's locale compiler, for as long as the test runs.
class GermanLocale : public ::testing::Test {
  protected:
    // mkdtemp writes the unique name into the array in place, so the array must be writable.
    void SetUp() override {
        char folder[] = "/tmp/ov-locale-XXXXXX";
        if (!mkdtemp(folder)) GTEST_SKIP() << "no temporary folder for the locale";
        folder_ = folder;
        // localedef compiles de_DE into the temporary folder, with its output thrown away.
        const std::string make =
            "localedef -i de_DE -f UTF-8 '" + folder_.string() + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            GTEST_SKIP() << "de_DE.UTF-8 is not installed and localedef could not make it";
        // The earlier LOCPATH is kept so TearDown can put it back.
        old_locpath_ = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
        // glibc looks for compiled locales under LOCPATH, so this must be set before setlocale is
        // called.
        setenv("LOCPATH", folder_.c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 could not be set";
        // Makes sure the test really runs with a comma decimal point. Without it, a passing test
        // would prove nothing.
        ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    }
    // Runs even after a skip in SetUp. The C locale comes back first, so no later test parses
    // numbers with a comma.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        if (old_locpath_.empty())
            unsetenv("LOCPATH");
        else
            setenv("LOCPATH", old_locpath_.c_str(), 1);
        // Removal errors are taken into the error_code instead of being thrown, and an empty
        // folder_ means mkdtemp failed and there is nothing to remove.
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

  private:
    std::filesystem::path folder_;
    std::string old_locpath_;
};

// The program takes the user's locale (the window system sets it at start);
// the numbers of the lists and of the printer stay the same under it.
TEST_F(GermanLocale, NumbersDoNotFollowTheLocale) {
    // Mode 2 is the conversion mode the inch lists carry, as CustomSizeListsOfEachUnit checks.
    const values::CustomSizeList& heights = values::kInchLists.height;
    EXPECT_EQ(ShownDimension(u"7016", heights, 2), u"11.7");
    // 11.7 × 600 gives 7020 and 14.0 × 600 gives 8400, both read with a point under a comma
    // locale.
    EXPECT_EQ(ToPrinterUnit(2, u"11.7"), u"7020");
    EXPECT_EQ(ToPrinterUnit(2, u"14.0"), u"8400");
    const auto texts = values::CustomSizeTexts(heights);
    // The list texts keep the point too, so the shown value still finds its entry.
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"11.7"), texts.end());
}

TEST(TrayValues, CustomSizeGroupFollowsTheSelectedSize) {
    // Only UNIVERSAL turns the group on. An empty size gives nullopt whatever the second argument
    // is.
    EXPECT_EQ(CustomSizeEnabled(u"UNIVERSAL", true), true);
    EXPECT_EQ(CustomSizeEnabled(u"A4", true), false);
    EXPECT_EQ(CustomSizeEnabled(u"", true), std::nullopt);
    EXPECT_EQ(CustomSizeEnabled(u"", false), std::nullopt);
}

// ---------------------------------------------------------------------------
// Reading.

ReplyList Reply(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> kv) {
    // Each entry is keyed by the full DINQUIRE line with its CRLF, the form StoreReply matches.
    ReplyList list;
    for (const auto& [variable, value] : kv)
        list.Append(ReplyEntry{u"@PJL DINQUIRE " + std::u16string(variable) + u"\r\n",
                               std::u16string(value)});
    return list;
}

TEST(TrayReply, ReadTakesEverythingAndTheUnitAlways) {
    Stage s;
    vantrel::PrinterContext context;
    ReplyList list = Reply({{u"INTRAY1SIZE", u"DL"},
                            {u"IWAINTRAY1DIRECTION", u"LEF"},
                            {u"IWALENGTHUNIT", u"INCH"},
                            {u"IWATRAY2POP", u"OFF"}});
    // An INFO reply of key=value lines; only SERVICETAG is checked here.
    list.Append(ReplyEntry{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG=TAG1\r\nFWVER=201403101200"});
    // The options text is stored as the printer sent it, line breaks included.
    list.Append(ReplyEntry{u"@PJL INFO IWAOPTIONS\r\n", u"DUPLEX\r\nTRAY2"});
    // Verification(false) is a plain read, and the values are stored directly.
    Verification read(false);
    StoreReply(list, read, s.settings, context);
    EXPECT_EQ(s.settings.values[kTray1Size], u"DL");
    EXPECT_EQ(s.settings.values[kTray1Direction], u"LEF");
    EXPECT_EQ(s.settings.values[kTray2Popup], u"OFF");
    EXPECT_EQ(s.settings.values[kLengthUnit], u"INCH");
    EXPECT_EQ(context.service_tag, u"TAG1");
    EXPECT_EQ(context.printer_options, u"DUPLEX\r\nTRAY2");

    // A read-back compares what was sent; the unit is taken whatever it finds.
    s.settings.pending[kTray1Size] = u"C5";
    s.settings.changed[kTray1Size] = true;
    Verification verify(true);
    StoreReply(Reply({{u"INTRAY1SIZE", u"DL"}, {u"IWALENGTHUNIT", u"MILLIMETER"}}), verify,
               s.settings, context);
    EXPECT_TRUE(verify.Failed());
    // The unit is stored even during a read-back that failed.
    EXPECT_EQ(s.settings.values[kLengthUnit], u"MILLIMETER");
}

// The direction has no flag of its own: a read-back that finds another
// direction than the one sent is not a failure.
TEST(TrayReply, DirectionIsNotCompared) {
    Stage s;
    vantrel::PrinterContext context;
    s.Pick(ctl::kTray1SizeList, values::kTray1Size, u"DL_LEF");
    // The Apply puts DL and LEF into pending, which the read-back is then compared against.
    ASSERT_FALSE(s.Apply().empty());
    Verification verify(true);
    StoreReply(Reply({{u"INTRAY1SIZE", u"DL"}, {u"IWAINTRAY1DIRECTION", u"SEF"}}), verify,
               s.settings, context);
    // Size DL matches what was sent. SEF differs from the LEF sent, but the direction is not
    // compared.
    EXPECT_FALSE(verify.Failed());
    // After Commit the direction the printer reported is what is held.
    verify.Commit();
    EXPECT_EQ(s.settings.values[kTray1Direction], u"SEF");
}

// ---------------------------------------------------------------------------
// Apply.

TEST(TrayApply, NothingChangedSendsNothing) {
    Stage s;
    // Factory settings shown as held: nothing is sent.
    EXPECT_EQ(s.Apply(), u"");
    // Custom size shown as the printer holds it: the dimensions it shows
    // rounded (5000 shows 212 mm, which converts back to 5008) are not sent.
    s.settings.values[kTray1Size] = u"UNIVERSAL";
    // 5000 is shown as 212 mm, and 212 mm converts back to 5008. Because Show leaves the list
    // untouched, the difference is not sent.
    s.settings.values[kTray1Height] = u"5000";
    s.Show();
    EXPECT_EQ(s.Apply(), u"");
    // In inches 5000 shows as 8.3, which converts to 4980, and that is also not sent.
    s.settings.values[kLengthUnit] = u"INCH";
    s.Show();
    EXPECT_EQ(s.Apply(), u"");
}

TEST(TrayApply, EveryLineInItsOrder) {
    Stage s;
    s.Pick(ctl::kTray1TypeList, values::kTray1Media, u"ENVELOPE");
    s.Pick(ctl::kTray1SizeList, values::kTray1Size, u"UNIVERSAL");
    s.controls.edited[ctl::kTray1HeightList] = u"250";
    s.controls.edited[ctl::kTray1WidthList] = u"150";
    // Unchecking both popups changes them from the held ON.
    s.controls.checks[ctl::kTray1PopupCheck] = false;
    s.Pick(ctl::kTray2TypeList, values::kTray2Media, u"RECYCLED");
    s.Pick(ctl::kTray2SizeList, values::kTray2Size, u"LEGAL");
    s.controls.checks[ctl::kTray2PopupCheck] = false;
    // The order is fixed: Tray 1 media, size, direction, height, width, popup, then Tray 2 media,
    // direction, size, popup. With millimetres, 250 converts to 5906 and 150 to 3543.
    EXPECT_EQ(s.Apply(),
              u"@PJL DEFAULT IWAINTRAY1MEDIA=ENVELOPE\r\n"
              u"@PJL DEFAULT INTRAY1SIZE=UNIVERSAL\r\n"
              u"@PJL DEFAULT IWAINTRAY1DIRECTION=SEF\r\n"
              u"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=5906\r\n"
              u"@PJL DEFAULT IWAINTRAY1SIZE_WIDTH=3543\r\n"
              u"@PJL DEFAULT IWATRAY1POP=OFF\r\n"
              u"@PJL DEFAULT IWAINTRAY2MEDIA=RECYCLED\r\n"
              u"@PJL DEFAULT IWAINTRAY2DIRECTION=SEF\r\n"
              u"@PJL DEFAULT INTRAY2SIZE=LEGAL\r\n"
              u"@PJL DEFAULT IWATRAY2POP=OFF\r\n");
    // Values are the printer's only once it confirms them.
    EXPECT_EQ(s.settings.values[kTray1Media], u"NORMAL");
    // The converted height waits in pending, and values keeps the factory 7016.
    EXPECT_EQ(s.settings.values[kTray1Height], u"7016");
    EXPECT_EQ(s.settings.pending[kTray1Height], u"5906");
}

TEST(TrayApply, SizeAndDirection) {
    struct Case {
        const char* name;
        std::u16string_view held_size, held_direction, picked;
        Lines lines;
    };
    // Case by case, MONARCH_LEF splits into MONARCH and LEF. Landscape DL changed to DL sends SEF.
    // A held "dl"/"lef" already shows DL_LEF, so nothing goes. A4 held with LEF is corrected to
    // SEF. An empty direction counts as SEF.
    const Case cases[] = {
        {"Monarch Landscape", u"A4", u"SEF", u"MONARCH_LEF",
         u"@PJL DEFAULT INTRAY1SIZE=MONARCH\r\n@PJL DEFAULT IWAINTRAY1DIRECTION=LEF\r\n"},
        {"DL Landscape to DL", u"DL", u"LEF", u"DL",
         u"@PJL DEFAULT INTRAY1SIZE=DL\r\n@PJL DEFAULT IWAINTRAY1DIRECTION=SEF\r\n"},
        {"DL Landscape kept", u"dl", u"lef", u"DL_LEF", u""},
        {"A4 fed long edge first is set right", u"A4", u"LEF", u"A4",
         u"@PJL DEFAULT INTRAY1SIZE=A4\r\n@PJL DEFAULT IWAINTRAY1DIRECTION=SEF\r\n"},
        {"no direction held counts as short edge", u"A4", u"", u"A4", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        s.settings.values[kTray1Size] = c.held_size;
        s.settings.values[kTray1Direction] = c.held_direction;
        // Show runs again so the lists reflect the held size and direction before the pick.
        s.Show();
        s.Pick(ctl::kTray1SizeList, values::kTray1Size, c.picked);
        EXPECT_EQ(s.Apply(), c.lines);
    }
}

// The custom height and width go only when the user picked another entry
// than the one shown; the unit decides how they convert.
TEST(TrayApply, CustomSizeOnlyWhatTheUserChanged) {
    struct Case {
        const char* name;
        std::u16string_view unit;
        std::optional<std::u16string_view> height, width;
        Lines lines;
    };
    // 14.0 and 8.5 inch give 8400 and 5100, and 11.8 gives 7080. 215 mm is 5078.7 and gives 5079,
    // and 300 mm is 7086.6 and gives 7087. CENTIMETER and an empty unit convert as millimetres.
    const Case cases[] = {
        {"inches, both", u"INCH", u"14.0", u"8.5",
         u"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=8400\r\n@PJL DEFAULT IWAINTRAY1SIZE_WIDTH=5100\r\n"},
        {"inches, height only", u"INCH", u"11.8", std::nullopt,
         u"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=7080\r\n"},
        {"millimetres, width only", u"MILLIMETER", std::nullopt, u"215",
         u"@PJL DEFAULT IWAINTRAY1SIZE_WIDTH=5079\r\n"},
        {"another unit is millimetres", u"CENTIMETER", u"300", std::nullopt,
         u"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=7087\r\n"},
        {"no unit is millimetres", u"", u"300", std::nullopt,
         u"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=7087\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s;
        // UNIVERSAL keeps Custom Size selected, so the edited dimensions count.
        s.settings.values[kTray1Size] = u"UNIVERSAL";
        s.settings.values[kLengthUnit] = c.unit;
        s.Show();
        if (c.height) s.controls.edited[ctl::kTray1HeightList] = *c.height;
        if (c.width) s.controls.edited[ctl::kTray1WidthList] = *c.width;
        EXPECT_EQ(s.Apply(), c.lines);
        s.Confirm();
        // Confirm clears the flags and shows again with no edits, so nothing is left to send.
        EXPECT_EQ(s.Apply(), u"") << "a second Apply with nothing touched";
    }

    // A size other than Custom Size sends no dimensions.
    Stage s;
    s.settings.values[kTray1Size] = u"UNIVERSAL";
    s.Show();
    // A picked LETTER overrides the edited height. Only the size and its SEF direction go.
    s.Pick(ctl::kTray1SizeList, values::kTray1Size, u"LETTER");
    s.controls.edited[ctl::kTray1HeightList] = u"300";
    EXPECT_EQ(s.Apply(),
              u"@PJL DEFAULT INTRAY1SIZE=LETTER\r\n@PJL DEFAULT IWAINTRAY1DIRECTION=SEF\r\n");
}

TEST(TrayApply, TrayTwoOnlyWithTheOption) {
    Stage s;
    s.Pick(ctl::kTray2TypeList, values::kTray2Media, u"COLOR");
    // A Tray 2 media change also sends the Tray 2 direction as SEF.
    EXPECT_EQ(s.Apply(),
              u"@PJL DEFAULT IWAINTRAY2MEDIA=COLOR\r\n"
              u"@PJL DEFAULT IWAINTRAY2DIRECTION=SEF\r\n");
    s.Confirm();
    // With no TRAY2 in the options, three Tray 2 changes send nothing.
    s.options = u"DUPLEX MPC";
    s.Pick(ctl::kTray2TypeList, values::kTray2Media, u"FINE");
    s.Pick(ctl::kTray2SizeList, values::kTray2Size, u"A5");
    s.controls.checks[ctl::kTray2PopupCheck] = false;
    EXPECT_EQ(s.Apply(), u"");
}

// A printer value no entry knows leaves its list without a selection: nothing
// is sent for it, and the Tray 1 size and direction stay as they are.
TEST(TrayApply, UnknownValuesSendNothing) {
    Stage s;
    // These values have no entry in the lists, and Show is not called, so Entry is never asked for
    // them.
    s.settings.values[kTray1Media] = u"TRANSPARENCY";
    s.settings.values[kTray1Size] = u"B6";
    s.settings.values[kTray1Direction] = u"LEF";
    s.controls.selected.erase(ctl::kTray1TypeList);
    s.controls.selected.erase(ctl::kTray1SizeList);
    s.controls.checks[ctl::kTray1PopupCheck] = false;
    // The popup is the only control that reads as changed.
    EXPECT_EQ(s.Apply(), u"@PJL DEFAULT IWATRAY1POP=OFF\r\n");
    // No size was taken from the list, so nothing waits in pending and the held B6 stays.
    EXPECT_TRUE(s.settings.pending[kTray1Size].empty());
    EXPECT_EQ(s.settings.values[kTray1Size], u"B6");
}

// An Apply the printer did not confirm is sent again by the next one, with
// what the user picked since.
TEST(TrayApply, UnconfirmedLinesGoAgain) {
    Stage s;
    s.settings.values[kTray1Size] = u"UNIVERSAL";
    s.Show();
    s.Pick(ctl::kTray1SizeList, values::kTray1Size, u"MONARCH_LEF");
    const Lines first = s.Apply();
    EXPECT_EQ(first,
              u"@PJL DEFAULT INTRAY1SIZE=MONARCH\r\n@PJL DEFAULT IWAINTRAY1DIRECTION=LEF\r\n");
    EXPECT_EQ(s.settings.values[kTray1Size], u"UNIVERSAL") << "not confirmed";
    // Nothing was confirmed, so the changed flags still stand and the same lines go again.
    EXPECT_EQ(s.Apply(), first);

    s.Pick(ctl::kTray1SizeList, values::kTray1Size, u"UNIVERSAL");
    s.controls.edited[ctl::kTray1HeightList] = u"300";
    // The size line still goes although UNIVERSAL is what the printer holds, now carrying the new
    // pick in place of MONARCH. 300 mm converts to 7087.
    EXPECT_EQ(s.Apply(),
              u"@PJL DEFAULT INTRAY1SIZE=UNIVERSAL\r\n"
              u"@PJL DEFAULT IWAINTRAY1DIRECTION=SEF\r\n"
              u"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=7087\r\n");
    // Still unconfirmed, so the same three lines are sent once more.
    EXPECT_EQ(s.Apply(),
              u"@PJL DEFAULT INTRAY1SIZE=UNIVERSAL\r\n"
              u"@PJL DEFAULT IWAINTRAY1DIRECTION=SEF\r\n"
              u"@PJL DEFAULT IWAINTRAY1SIZE_HEIGHT=7087\r\n");
}

}  // namespace
}  // namespace ov::pages::tray
