// The toner alert's rules: alert levels from the printer's values, how the
// reminder state moves on (and what "already ordered" keeps), the layout
// state, the reordering program's arguments, and the telephone list read
// from an ordering file, including files and values that are wrong.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "statuswnd/telephone_list.h"
#include "statuswnd/toner_alert.h"

namespace ov::sw::testing {
namespace {

using Bytes4 = std::vector<std::uint8_t>;

// Packs bytes given black, cyan, magenta, yellow (the reading order) into the
// value's order (yellow first).
std::uint32_t Kcmy(std::uint8_t k, std::uint8_t c, std::uint8_t m, std::uint8_t y) {
    // Black goes in the top byte and yellow in the lowest, so Kcmy(1, 0, 0, 0) is 0x01000000.
    return static_cast<std::uint32_t>(y) | (static_cast<std::uint32_t>(m) << 8) |
           (static_cast<std::uint32_t>(c) << 16) | (static_cast<std::uint32_t>(k) << 24);
}

// The thresholds for the remaining toner: 21 to 100 give none, 16 to 20 low, 6 to 15 lower and 0
// to 5 empty. 254 is empty with supply code 17 and none with 0; 101 and 255 are unknown whatever
// the supply code.
TEST(AlertLevels, LevelPerRemainingToner) {
    struct Case {
        std::uint8_t remain;
        std::uint8_t supply;
        std::uint8_t level;
    };
    const Case cases[] = {{100, 0, kAlertNone}, {21, 0, kAlertNone},     {20, 0, kAlertLow},
                          {16, 0, kAlertLow},   {15, 0, kAlertLower},    {6, 0, kAlertLower},
                          {5, 0, kAlertEmpty},  {0, 0, kAlertEmpty},     {254, 17, kAlertEmpty},
                          {254, 0, kAlertNone}, {101, 0, kAlertUnknown}, {255, 17, kAlertUnknown}};
    for (const Case& c : cases) {
        // The other three cartridges stay at 50, so only byte 3, the black one, varies between
        // cases.
        const Bytes4 remain = {50, 50, 50, c.remain};
        const Bytes4 supplies = {0, 0, 0, c.supply};
        // Reads the level at the same byte position that was varied.
        EXPECT_EQ(ByteOf(ComputeAlertLevels(remain, supplies).levels, 3), c.level)
            << int(c.remain) << " with supply code " << int(c.supply);
    }
}

// A colour at 0 while black has 50 sets the flag; with black also at 0 it stays off. Supply codes
// alone can set it ({0,10,0,3}) or leave it off ({0,17,0,17}), and all-zero codes with full toner
// leave it off.
TEST(AlertLevels, ColourOutOnlyWhileBlackPrints) {
    // Bytes: yellow, magenta, cyan, black.
    EXPECT_TRUE(ComputeAlertLevels(Bytes4{0, 50, 50, 50}, Bytes4{0, 0, 0, 0}).colour_out);
    EXPECT_FALSE(ComputeAlertLevels(Bytes4{0, 50, 50, 0}, Bytes4{0, 0, 0, 0}).colour_out);
    EXPECT_TRUE(ComputeAlertLevels(Bytes4{50, 50, 50, 50}, Bytes4{0, 10, 0, 3}).colour_out);
    EXPECT_FALSE(ComputeAlertLevels(Bytes4{50, 50, 50, 50}, Bytes4{0, 17, 0, 17}).colour_out);
    EXPECT_FALSE(ComputeAlertLevels(Bytes4{50, 50, 50, 50}, Bytes4{0, 0, 0, 0}).colour_out);
}

// With no remaining-toner bytes at all, every level byte reads 0xFF, so no cartridge counts as
// empty and no colour as out.
TEST(AlertLevels, TonerNeverReadIsUnknownNotEmpty) {
    const AlertLevels levels = ComputeAlertLevels({}, Bytes4{0, 0, 0, 0});
    EXPECT_EQ(levels.levels, 0xFFFFFFFFu);
    EXPECT_FALSE(levels.colour_out);
    EXPECT_FALSE(AnyCartridgeEmpty(levels.levels));
}

// Each case gives the new levels, the stored state and the mode, then the state to store and the
// two flags. For example, stored 0x81 (level 1 with the 0x80 bit) and a new level 2 store 0x82
// with no alert. A level back at 0 clears the byte, and level 1 under a stored 0x84 drops the bit,
// stores 1 and alerts again.
TEST(Reminder, MovesOnPerMode) {
    struct Case {
        const char* what;
        std::uint32_t levels;
        std::uint32_t stored;
        AlertMode mode;
        std::uint32_t state;
        bool alert;
        bool still_empty;
    };
    const Case cases[] = {
        {"black falls to low", Kcmy(1, 0, 0, 0), 0, AlertMode::kShow, Kcmy(1, 0, 0, 0), true,
         false},
        {"hidden window stores nothing new", Kcmy(1, 0, 0, 0), 0, AlertMode::kBackground, 0, false,
         false},
        {"background forgets a level that went down", Kcmy(1, 0, 0, 0), Kcmy(4, 0, 0, 0),
         AlertMode::kBackground, 0, false, false},
        {"already ordered, lower level: no alert", Kcmy(2, 0, 0, 0), Kcmy(0x81, 0, 0, 0),
         AlertMode::kShow, Kcmy(0x82, 0, 0, 0), false, false},
        {"new cartridge clears", Kcmy(0, 0, 0, 0), Kcmy(0x82, 0, 0, 0), AlertMode::kShow, 0, false,
         false},
        {"partly used cartridge re-arms", Kcmy(1, 0, 0, 0), Kcmy(0x84, 0, 0, 0), AlertMode::kQuiet,
         Kcmy(1, 0, 0, 0), true, false},
        {"unchanged empty", Kcmy(4, 0, 0, 0), Kcmy(4, 0, 0, 0), AlertMode::kQuiet, Kcmy(4, 0, 0, 0),
         false, true},
        {"unknown changes nothing", Kcmy(0xFF, 0xFF, 0xFF, 0xFF), Kcmy(0x84, 2, 0, 1),
         AlertMode::kShow, Kcmy(0x84, 2, 0, 1), false, false},
    };
    for (const Case& c : cases) {
        // Each result is checked on its own, so one case can report all three mismatches.
        const ReminderUpdate u = UpdateReminder(c.levels, c.stored, c.mode);
        EXPECT_EQ(u.state, c.state) << c.what;
        EXPECT_EQ(u.alert, c.alert) << c.what;
        EXPECT_EQ(u.still_empty, c.still_empty) << c.what;
    }
}

// Black at level 1 gains the 0x80 bit and becomes 0x81. Cyan and magenta have level 0xFF and keep
// their stored bytes unchanged (0x82 and 2), and yellow at level 0 stores 0 despite the stored 4.
TEST(Reminder, AlreadyOrderedKeepsCartridgesOfUnknownLevel) {
    // Black low, cyan unknown with an earlier "already ordered", magenta
    // unknown and never alerted, yellow full.
    EXPECT_EQ(ReminderAlreadyOrdered(Kcmy(1, 0xFF, 0xFF, 0), Kcmy(1, 0x82, 2, 4)),
              Kcmy(0x81, 0x82, 2, 0));
}

// The cases run from the most inputs set to none. With the alert set: other port and error give 5,
// other port alone gives 6, error alone 4, neither 1. Without it: still-empty with error gives 3,
// with alert_hidden 2, alone 0; no inputs at all give 0.
TEST(Layout, FromConnectionAlertAndStatus) {
    struct Case {
        LayoutInputs in;
        int state;
    };
    const Case cases[] = {
        {{.other_port = true, .error = true, .alert = true}, 5},
        {{.other_port = true, .alert = true}, 6},
        {{.error = true, .alert = true}, 4},
        {{.alert = true}, 1},
        {{.error = true, .still_empty = true}, 3},
        {{.still_empty = true, .alert_hidden = true}, 2},
        {{.still_empty = true, .alert_hidden = false}, 0},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutStateAfterAlert(c.in), c.state);
}

// The bytes run yellow, magenta, cyan, black, so black's 45 becomes /KTL:45 and yellow's 10
// becomes /KTL4:10. Black's yield is 3000 and each colour's is 2500. Language 1 gives /DL:"0".
TEST(ReorderArguments, TheDocumentedExample) {
    const Bytes4 remain = {10, 20, 30, 45};
    const auto args = BuildReorderArguments(u"P1", u"ABC1234", 1u, remain);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->text,
              u"/LP:\"P1\" /ST:\"ABC1234\" /DL:\"0\" /KCMY:\"00\" /KTS:3000 /KTL:45 "
              u"/KCMY2:\"10\" /KTS2:2500 /KTL2:30 /KCMY3:\"20\" /KTS3:2500 /KTL3:20 "
              u"/KCMY4:\"30\" /KTS4:2500 /KTL4:10");
    const std::vector<std::u16string> argv = {
        u"/LP:P1",     u"/ST:ABC1234", u"/DL:0",      u"/KCMY:00",   u"/KTS:3000",
        u"/KTL:45",    u"/KCMY2:10",   u"/KTS2:2500", u"/KTL2:30",   u"/KCMY3:20",
        u"/KTS3:2500", u"/KTL3:20",    u"/KCMY4:30",  u"/KTS4:2500", u"/KTL4:10"};
    // argv holds the same switches, one per element and without the quotes.
    EXPECT_EQ(args->argv, argv);
}

// A black byte of 255 leaves /KTS and /KTL empty while the colours keep theirs. An empty tag drops
// /ST entirely, and language 13 gives "99".
TEST(ReorderArguments, UnknownLevelsLanguagesAndTags) {
    const Bytes4 remain = {10, 20, 30, 255};
    const auto args = BuildReorderArguments(u"Orvo 7730cx", u"", 13u, remain);
    ASSERT_TRUE(args);
    EXPECT_TRUE(
        args->text.starts_with(u"/LP:\"Orvo 7730cx\" /DL:\"99\" /KCMY:\"00\" /KTS: /KTL: "));
    // Unquoted in argv, the space stays inside the one element.
    EXPECT_EQ(args->argv[0], u"/LP:Orvo 7730cx");

    // Never read: every yield and level is left empty.
    const auto unread = BuildReorderArguments(u"P", u"T", std::nullopt, {});
    ASSERT_TRUE(unread);
    EXPECT_EQ(unread->text,
              u"/LP:\"P\" /ST:\"T\" /DL:\"99\" /KCMY:\"00\" /KTS: /KTL: "
              u"/KCMY2:\"10\" /KTS2: /KTL2: /KCMY3:\"20\" /KTS3: /KTL3: "
              u"/KCMY4:\"30\" /KTS4: /KTL4:");

    EXPECT_EQ(PanelLanguageCode(14u), u"11");
    EXPECT_EQ(PanelLanguageCode(9u), u"6");
    // A language without a panel code, such as 0, gives "99", as an absent language does.
    EXPECT_EQ(PanelLanguageCode(0u), u"99");

    EXPECT_FALSE(BuildReorderArguments(u"", u"T", 1u, remain));
    // A double quote in the printer name or the tag would end the quoted value early and start
    // another switch, so either one gives no arguments at all; so does an empty printer name.
    EXPECT_FALSE(BuildReorderArguments(u"P\" /X:\"1", u"T", 1u, remain));
    EXPECT_FALSE(BuildReorderArguments(u"P", u"T\"", 1u, remain));
}

TEST(ReorderProgram, OnlyAnAbsolutePath) {
    EXPECT_EQ(UsableReorderProgram(u"/opt/orvo/reorder"), u"/opt/orvo/reorder");
    EXPECT_FALSE(UsableReorderProgram(u"reorder"));
    EXPECT_FALSE(UsableReorderProgram(u"./reorder"));
    EXPECT_FALSE(UsableReorderProgram(u""));
    EXPECT_FALSE(UsableReorderProgram(std::nullopt));
    // A 260-character absolute path is refused even though it starts with "/".
    EXPECT_FALSE(UsableReorderProgram(u"/" + std::u16string(259, u'a')));
}

// Gives the texts BuildTelephoneList asks for by id; any other id gives "?", which would show up
// in an entry.
std::u16string Names(std::uint32_t id) {
    switch (id) {
        case 4500:
            return u"Orvo distributor";
        case 4505:
            return u"United States";
        case 4517:
            return u"Germany";
        case 4528:
            return u"United Kingdom";
        default:
            return u"?";
    }
}

// Builds the list for the locale from the parsed text; by default the model is the one whose
// section kFile holds.
TelephoneList ListOf(std::string_view file, std::uint16_t locale,
                     std::optional<std::u16string> model = u"Orvo 7730cx") {
    return BuildTelephoneList(ini::IniFile::Parse(file), {locale, std::move(model), Names});
}

constexpr std::string_view kFile =
    "[COUNTRY]\n0x0409=USA\n0x0407=GER\n"
    "[Telephone Numbers]\ndefault=1-800-555-0100\n"
    "[Display TelNumber]\nUSA=1-800-555-0100\nGER=\nENG=DISTRIBUTOR\n"
    "[Orvo 7730cx]\nGER=0800 555 0101\nusa=1-800-555-0199\nHQ=+1 555 0102\n";

// 0x0409 (1033) maps to USA and 0x0407 (1031) to GER. The list holds the display numbers, then the
// model's own numbers, with the country named where the key has one; the empty GER display number
// is taken from the model section. Entry 1 is Germany, so 1031 selects 1.
TEST(TelephoneList, NumbersByCountryAndModel) {
    const TelephoneList us = ListOf(kFile, 1033);
    const std::vector<std::u16string> entries = {
        u"1-800-555-0100 - United States", u"0800 555 0101 - Germany",
        u"Orvo distributor - United Kingdom", u"+1 555 0102"};
    EXPECT_EQ(us.entries, entries);  // "usa" of the model is the same key: listed once
    EXPECT_EQ(us.selected, 0);
    EXPECT_EQ(ListOf(kFile, 1031).selected, 1);
    // A locale without a country, or none, takes the default number's entry.
    EXPECT_EQ(ListOf(kFile, 1036).selected, 0);
    EXPECT_EQ(ListOf(kFile, 0).selected, 0);
}

TEST(TelephoneList, BadFilesGiveEmptyLists) {
    const TelephoneList empty;
    EXPECT_EQ(ListOf("", 1033), empty);
    // Unreadable bytes and a key with no name still give an empty list rather than an error.
    EXPECT_EQ(ListOf("\x01\xff garbage = \n=x\n", 1033), empty);
    // A country table alone has no numbers to list.
    EXPECT_EQ(ListOf("[COUNTRY]\n0x0409=USA\n", 1033), empty);
    // Without a model name, even a complete file lists nothing.
    EXPECT_EQ(ListOf(kFile, 1033, std::nullopt), empty);
    // Only empty texts.
    EXPECT_EQ(ListOf("[Display TelNumber]\nUSA=\n[Orvo 7730cx]\n", 1033), empty);
}

// An 80-character value is cut to kMaxTelephoneValueChars. A key that no country maps ("XX") is
// still listed, and as the only entry it is selected.
TEST(TelephoneList, LongValuesAreCut) {
    const std::string number(80, '5');
    const TelephoneList list =
        ListOf("[Display TelNumber]\nXX=" + number + "\n[Orvo 7730cx]\n", 1033);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].size(), kMaxTelephoneValueChars);
    EXPECT_EQ(list.selected, 0);
}

}  // namespace
}  // namespace ov::sw::testing
