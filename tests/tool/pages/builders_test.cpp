/*
 * Checks the helpers a settings page uses to fill combo boxes, turn a user's choice into a PJL
 * command and take the printer's reply back. FakeStrings gives a few text ids a French display
 * text and an English text. A setting is held as a stored value, a pending value and a changed
 * flag. The Build functions compare a new value with the stored one, set the pending value and the
 * flag, and return either a filled command or an empty string. Verification compares reply values
 * with the pending ones, and the unit functions convert between entered text and printer numbers.
 */
#include "tool/pages/builders.h"

#include <gtest/gtest.h>

#include <map>

#include "tool/pages/combo.h"
#include "tool/pages/units.h"

namespace ov::pages {
namespace {

// Texts of a few ids, with a French user interface.
class FakeStrings final : public StringSource {
  public:
    // An id without a text gives an empty string.
    std::u16string Text(std::uint32_t id) const override {
        auto it = fr_.find(id);
        return it == fr_.end() ? std::u16string() : it->second;
    }
    std::u16string English(std::uint32_t id) const override {
        auto it = en_.find(id);
        return it == en_.end() ? std::u16string() : it->second;
    }

  private:
    std::map<std::uint32_t, std::u16string> fr_ = {
        {7437, u"Désactivé"}, {7438, u"Activé"}, {7446, u"Bac 1"}, {7447, u"Bac 2"}};
    std::map<std::uint32_t, std::u16string> en_ = {
        {7437, u"Off"}, {7438, u"On"}, {7446, u"Tray 1"}, {7447, u"Tray 2"}};
};

// Each entry pairs a text id with the value sent to the printer; kEnglishValued leaves every value
// empty.
constexpr ValueEntry kTone[] = {{7437, u"OFF"}, {7438, u"NORMAL"}};
constexpr ValueEntry kEnglishValued[] = {{7446, u""}, {7447, u""}};

TEST(ComboTest, FillRangeWithAndWithoutSign) {
    ComboModel c;
    // 1 to 30 in steps of 1 gives 30 items, with 3 selected.
    FillRange(c, 1, 30, 1, 3);
    ASSERT_EQ(c.items.size(), 30u);
    EXPECT_EQ(c.items.front().text, u"1");
    EXPECT_EQ(c.items.back().text, u"30");
    ASSERT_NE(c.Selected(), nullptr);
    EXPECT_EQ(c.Selected()->text, u"3");

    ComboModel signed_list;
    // The final true puts a + before positive numbers and leaves 0 and negatives as they are.
    FillRange(signed_list, -2, 2, 1, 1, true);
    std::vector<std::u16string> texts;
    for (const auto& i : signed_list.items)
        texts.push_back(i.text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"-2", u"-1", u"0", u"+1", u"+2"}));
    EXPECT_EQ(signed_list.Selected()->text, u"+1");

    ComboModel two_ranges;  // "0, then 3 to 300"
    // A second FillRange appends: 1 item for 0 and 298 for 3 to 300 make 299, and the selection
    // lands on 60.
    FillRange(two_ranges, 0, 0, 1, 60);
    FillRange(two_ranges, 3, 300, 1, 60);
    EXPECT_EQ(two_ranges.items.size(), 299u);
    EXPECT_EQ(two_ranges.Selected()->text, u"60");
}

TEST(ComboTest, ValueTablesFillSelectAndMap) {
    const FakeStrings s;
    ComboModel c;
    // Items show the French text and keep the printer value; 7438 chooses the default item by its
    // text id.
    FillFromValues(c, kTone, 2, 7438, s);
    ASSERT_EQ(c.items.size(), 2u);
    EXPECT_EQ(c.items[0].text, u"Désactivé");
    EXPECT_EQ(c.items[0].value, u"OFF");
    EXPECT_EQ(c.Selected()->value, u"NORMAL");

    // Values match without regard to case. The last argument is the default's text, used when the
    // value is empty.
    SelectByValue(c, u"off", s.Text(7438));
    EXPECT_EQ(c.selected, 0);
    SelectByValue(c, u"", s.Text(7438));
    EXPECT_EQ(c.selected, 1) << "empty value shows the default";
    SelectByValue(c, u"LOUD", s.Text(7438));
    EXPECT_EQ(c.selected, -1) << "unknown value shows no selection";

    ComboModel english;
    FillFromValues(english, kEnglishValued, 2, 7446, s);
    // When the printer value is empty, the English text becomes the value.
    EXPECT_EQ(english.items[1].value, u"Tray 2") << "empty printer value is the English text";

    EXPECT_EQ(MapToDisplay(u"normal", kTone, 2, s), u"Activé");
    EXPECT_EQ(MapToDisplay(u"NORMAL", kTone, 1, s), u"") << "only the first `count` entries";
    EXPECT_EQ(MapToDisplay(u"", kTone, 2, s), u"");
    // When an entry's value is empty, its English text is matched instead, without regard to case.
    EXPECT_EQ(MapToDisplay(u"TRAY 1", kEnglishValued, 2, s), u"Bac 1");

    ComboModel numbers;
    FillRange(numbers, 0, 0, 1, 60);
    FillRange(numbers, 3, 300, 1, 60);
    // Text 2 is not in the list, so the fallback 60 is selected.
    SelectByText(numbers, u"0", u"60");
    EXPECT_EQ(numbers.Selected()->text, u"0");
    SelectByText(numbers, u"2", u"60");
    EXPECT_EQ(numbers.Selected()->text, u"60");

    // In these cases ON in any case checks the box, OFF or any other non-empty value clears it,
    // and an empty value keeps the given default.
    EXPECT_TRUE(CheckFromValue(u"on", false));
    EXPECT_FALSE(CheckFromValue(u"OFF", true));
    EXPECT_FALSE(CheckFromValue(u"YES", true));
    EXPECT_TRUE(CheckFromValue(u"", true));
    EXPECT_EQ(TextOrFallback(u"", u"--"), u"--");
}

// One setting as a page holds it.
struct Slot {
    std::u16string stored;
    std::u16string pending;
    bool changed = false;
    // ref binds to the slot's own fields, so the builders and the verification change the slot in
    // place.
    SettingRef ref() { return {stored, pending, changed}; }
};

TEST(BuilderTest, ChangeRule) {
    struct Case {
        const char* name;
        std::u16string new_value;
        std::u16string stored;
        bool changed;
        Compare compare;
        std::u16string command;
        std::u16string pending_after;
        bool changed_after;
    };
    const std::u16string fmt = u"@PJL DEFAULT TIMEOUT=%s\r\n";
    // A command is built when the value differs from the stored one or the flag is already set. An
    // empty value, or one with a line break, never builds a command.
    const Case cases[] = {
        {"unchanged", u"30", u"30", false, Compare::kExact, u"", u"", false},
        {"changed", u"45", u"30", false, Compare::kExact, u"@PJL DEFAULT TIMEOUT=45\r\n", u"45",
         true},
        {"flag already set sends again", u"30", u"30", true, Compare::kExact,
         u"@PJL DEFAULT TIMEOUT=30\r\n", u"30", true},
        {"case-insensitive builders ignore case", u"normal", u"NORMAL", false, Compare::kIgnoreCase,
         u"", u"", false},
        {"text builder compares exactly", u"abc", u"ABC", false, Compare::kExact,
         u"@PJL DEFAULT TIMEOUT=abc\r\n", u"abc", true},
        {"empty value never sent", u"", u"30", true, Compare::kExact, u"", u"", true},
        {"line break cannot add a command", u"30\r\n@PJL REBOOT", u"30", false, Compare::kExact,
         u"", u"", false},
        {"stored empty after a failed read", u"15", u"", false, Compare::kExact,
         u"@PJL DEFAULT TIMEOUT=15\r\n", u"15", true},
    };
    for (const auto& c : cases) {
        Slot setting{c.stored, u"", c.changed};
        EXPECT_EQ(BuildCommand(c.new_value, setting.ref(), fmt, c.compare), c.command) << c.name;
        EXPECT_EQ(setting.stored, c.stored) << c.name << ": the printer has not taken anything yet";
        EXPECT_EQ(setting.pending, c.pending_after) << c.name;
        EXPECT_EQ(setting.changed, c.changed_after) << c.name;
    }
}

TEST(BuilderTest, ValueSources) {
    const FakeStrings s;
    const std::u16string fmt = u"V=%s\r\n";
    // Each Slot starts with the given stored value, nothing pending and the flag clear.
    auto fresh = [](std::u16string stored = u"") { return Slot{std::move(stored), u"", false}; };

    ComboModel tone;
    FillFromValues(tone, kTone, 2, 7438, s);
    Slot t = fresh(u"OFF");
    // The stored OFF differs from the selected NORMAL, so a command is built and the flag is set.
    EXPECT_EQ(BuildFromCombo(tone, t.ref(), fmt), u"V=NORMAL\r\n");
    tone.selected = -1;
    EXPECT_TRUE(t.changed);
    EXPECT_EQ(BuildFromCombo(tone, t.ref(), fmt), u"") << "no selection, no command";

    ComboModel zone;
    zone.items = {{u"UTC +5:45", u"5:45"}, {u"UTC -3:30", u"-3:30"}, {u"UTC 0:00", u"0:00"}};
    struct Zone {
        int index;
        std::u16string_view hour, minute;
    };
    // Hour and minute are split from the selected item's value. Minute 0 matches the stored 0, so
    // no command is built for it and the flag stays clear.
    for (const Zone& z : {Zone{0, u"5", u"45"}, Zone{1, u"-3", u"30"}, Zone{2, u"0", u"0"}}) {
        zone.selected = z.index;
        Slot h = fresh(u"-5");
        Slot m = fresh(u"0");
        EXPECT_EQ(BuildFromTimeCombo(zone, TimePart::kHour, h.ref(), u"%s"), z.hour);
        EXPECT_EQ(BuildFromTimeCombo(zone, TimePart::kMinute, m.ref(), u"%s"),
                  z.minute != u"0" ? z.minute : u"");
        EXPECT_EQ(m.changed, z.minute != u"0");
    }
    EXPECT_EQ(TimeValuePart(u"+9:05", TimePart::kHour), u"9");
    EXPECT_EQ(TimeValuePart(u"+9:05", TimePart::kMinute), u"5");
    EXPECT_EQ(TimeValuePart(u"0+5:00", TimePart::kHour), u"5") << "one leading 0, then one +";
    EXPECT_EQ(TimeValuePart(u"12", TimePart::kMinute), u"") << "no colon, no minute";

    Slot c1 = fresh(u"OFF");
    EXPECT_EQ(BuildFromCheck(true, c1.ref(), fmt), u"V=ON\r\n");
    Slot c2 = fresh(u"off");
    EXPECT_EQ(BuildFromCheck(false, c2.ref(), fmt), u"");

    const DateTime picked{2024, 3, 7, 9, 5, 0};
    Slot y = fresh(u"2024");
    // Year 2024 equals the stored value, so nothing is sent. Month 3 and minute 5 differ and are
    // sent without leading zeros.
    EXPECT_EQ(BuildFromDateTime(picked, DateTimeField::kYear, y.ref(), fmt), u"");
    Slot mo = fresh(u"12");
    EXPECT_EQ(BuildFromDateTime(picked, DateTimeField::kMonth, mo.ref(), fmt), u"V=3\r\n");
    Slot mi = fresh(u"4");
    EXPECT_EQ(BuildFromDateTime(picked, DateTimeField::kMinute, mi.ref(), fmt), u"V=5\r\n");

    Slot b = fresh(u"3");
    // 00000011 is 3, equal to the stored value; 10000001 is 128 + 1 = 129.
    EXPECT_EQ(BuildFromBase2Text(u"00000011", b.ref(), fmt), u"");
    EXPECT_EQ(BuildFromBase2Text(u"10000001", b.ref(), fmt), u"V=129\r\n");
    EXPECT_EQ(Base2ToDecimal(u""), u"");
    // Empty text or non-binary text converts to empty.
    EXPECT_EQ(Base2ToDecimal(u"x1"), u"");

    Slot u = fresh(u"1260");
    EXPECT_EQ(BuildFromUnitText(u"0.21", 0, u.ref(), fmt), u"") << "0.21 x 6000 is 1260, not 1259";
    // Mode 0 multiplies by 6000, so 0.5 gives 3000.
    EXPECT_EQ(BuildFromUnitText(u"0.5", 0, u.ref(), fmt), u"V=3000\r\n");
    EXPECT_EQ(BuildFromUnitText(u"", 0, u.ref(), fmt), u"");

    // Empty commands are dropped when joining.
    EXPECT_EQ(JoinCommands({u"A\r\n", u"", u"B\r\n"}), u"A\r\nB\r\n");
}

TEST(VerificationTest, ReplyValuesByFlags) {
    // The printer held 30; 45 was sent when the flag is set.
    struct Case {
        const char* name;
        bool verify_pass;
        bool changed;
        std::u16string reply;
        VerifyStep step;
        std::u16string stored_after;
    };
    // Outside a pass the reply is always stored. In a pass, a changed setting matches or
    // mismatches on its pending 45 without regard to case, and the reply is stored either way. An
    // unchanged setting is deferred and keeps 30.
    const Case cases[] = {
        {"read", false, false, u"45", VerifyStep::kTaken, u"45"},
        {"read with a value pending", false, true, u"50", VerifyStep::kTaken, u"50"},
        {"printer took it, ignoring case", true, true, u"45", VerifyStep::kMatched, u"45"},
        {"printer kept its value", true, true, u"30", VerifyStep::kMismatch, u"30"},
        {"printer holds a third value", true, true, u"50", VerifyStep::kMismatch, u"50"},
        {"unchanged setting in a pass", true, false, u"50", VerifyStep::kDeferred, u"30"},
    };
    for (const auto& c : cases) {
        Slot setting{u"30", c.changed ? u"45" : u"", c.changed};
        EXPECT_EQ(TakeReplyValue(setting.ref(), c.reply, c.verify_pass), c.step) << c.name;
        EXPECT_EQ(setting.stored, c.stored_after) << c.name;
        EXPECT_EQ(setting.changed, c.changed) << c.name << ": the page clears the flag";
    }

    // A pass: the pending values compared ignoring case; the unchanged
    // settings follow the printer only when nothing differed.
    for (const bool differs : {false, true}) {
        SCOPED_TRACE(differs);
        Slot sent{u"OFF", u"on", true};
        Slot other{u"15", u"", false};
        Verification pass(true);
        pass.Take(sent.ref(), differs ? u"OFF" : u"ON");
        pass.Take(other.ref(), u"20");
        // Commit applies deferred replies only when no pending value differed, so other stays 15
        // when sent mismatches.
        pass.Commit();
        EXPECT_EQ(pass.Failed(), differs);
        EXPECT_EQ(sent.stored, differs ? u"OFF" : u"ON") << "what the printer reports";
        EXPECT_EQ(sent.pending, u"on") << "kept for the next Apply";
        EXPECT_EQ(other.stored, differs ? u"15" : u"20");
    }
}

TEST(UnitsTest, ConversionTable) {
    struct To {
        int mode;
        std::u16string_view text, printer;
    };
    // Mode 0 multiplies by 6000, and modes 2 and 4 by 600. Modes 1, 3 and 5 also divide by 25.4
    // and drop the fraction: 216 × 6000 / 25.4 is 51023.6, giving 51023. 0.0001 × 6000 is 0.6,
    // giving 0. Unparsable text gives 0, 1e99999999999 gives 1 × 6000, and unknown modes, empty
    // text and 999999999 give empty.
    const To to[] = {
        {0, u"8.5", u"51000"},
        {0, u"0.0001", u"0"},
        {1, u"216", u"51023"},
        {2, u"11", u"6600"},
        {4, u"2.5", u"1500"},
        {3, u"216", u"5102"},
        {5, u"216", u"5102"},
        {0, u"", u""},
        {9, u"1", u""},
        {1, u"abc", u"0"},
        {0, u"1e99999999999", u"6000"},
        {0, u"999999999", u""},
    };
    for (const auto& c : to)
        EXPECT_EQ(ToPrinterUnit(c.mode, c.text), c.printer) << c.mode << " " << c.text.size();

    struct From {
        int mode;
        std::u16string_view printer;
        double min, max;
        std::u16string_view format, text;
    };
    // Reading back divides by the same factors and clamps to min and max. 120000 / 6000 is 20,
    // shown as the maximum 14.0; 100 in mode 5 is about 4.2, raised to 76.
    const From from[] = {
        {0, u"51000", 3, 14, u"%.1f", u"8.5"}, {0, u"120000", 3, 14, u"%.1f", u"14.0"},
        {1, u"51023", 76, 356, u"%d", u"216"}, {2, u"6600", 0, 100, u"%.0f", u"11"},
        {3, u"5102", 76, 356, u"%d", u"216"},  {5, u"100", 76, 356, u"%d", u"76"},
        {0, u"", 3, 14, u"%.1f", u""},         {7, u"1", 0, 9, u"%d", u""},
    };
    for (const auto& c : from)
        EXPECT_EQ(FromPrinterUnit(c.mode, c.printer, c.min, c.max, c.format), c.text) << c.mode;
}

TEST(UnitsTest, CharacterChecks) {
    EXPECT_TRUE(AllCharsIn(u"0123", u"0123456789"));
    EXPECT_FALSE(AllCharsIn(u"12a", u"0123456789"));
    // Empty text passes, since no character falls outside the set.
    EXPECT_TRUE(AllCharsIn(u"", u"0"));
    EXPECT_TRUE(AllCharsInRange(u"AZ", u'A', u'Z'));
    EXPECT_FALSE(AllCharsInRange(u"A\u00e9", u' ', u'~'));
    // A base-2 field has exactly eight characters, each 0 or 1.
    EXPECT_TRUE(IsBase2Field(u"01011010"));
    EXPECT_FALSE(IsBase2Field(u"0101101"));
    EXPECT_FALSE(IsBase2Field(u"010110102"));
    EXPECT_FALSE(IsBase2Field(u"0101101a"));
}

}  // namespace
}  // namespace ov::pages
