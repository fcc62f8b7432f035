/*
 * Checks the reply handling the pages use when they read a printer. A parsed reply is tested for
 * completeness against a table of query records, and each table's shape is checked at compile
 * time. Fields are cut from a block's body by key, firmware dates are compared, and in a two-phase
 * read the probe's reply picks the second query list. Replies are written as PJL text and turned
 * into a ReplyList by Parse, so each case reads like the printer's answer.
 */
#include "tool/pages/reply_check.h"

#include <gtest/gtest.h>

#include "tool/pages/system_settings_queries.h"
#include "tool/pages/two_phase.h"

namespace ov::pages {
namespace {

// EXPECT rather than ASSERT lets a fixture that fails to parse still return its list, so the
// remaining checks run.
ReplyList Parse(std::u16string_view text) {
    ReplyList list;
    EXPECT_TRUE(link::ParseReply(text, list)) << "fixture must parse";
    return list;
}

// Slot 0 of each record is the query, and the later slots are markers that the body of its block
// must contain. Presence makes a record that the block alone satisfies, even with an empty body.
constexpr QueryRecord kClockTable[] = {
    QueryRecord{{u"@PJL INFO CLOCKSETTING\r\n", u"YEAR=", u"HOUR=", u"TZ_HOUR="}},
    QueryRecord{{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
// Checked at compile time: a record with an empty slot before a filled one, as in kGapTable, is
// rejected.
static_assert(IsWellFormed(kClockTable));
constexpr QueryRecord kGapTable[] = {QueryRecord{{u"A", u"", u"B"}}};
static_assert(!IsWellFormed(kGapTable));

TEST(CompletenessTest, EveryRecordAndMarkerMustBeThere) {
    const std::u16string clock =
        u"@PJL INFO CLOCKSETTING\r\nYEAR=2024\r\nTZ_HOUR=1\r\nHOUR=9\r\n\f";
    const std::u16string device = u"@PJL INFO IWADEVICE\r\nSERVICETAG=ABC\r\n\f";
    const std::u16string options = u"@PJL INFO IWAOPTIONS\r\n\r\n\f";
    struct Case {
        const char* name;
        std::u16string reply;
        bool complete;
    };
    // Blocks are matched to records by command, ignoring case, while markers match
    // case-sensitively. When one command has two blocks, only the first is checked, so an
    // IWADEVICE block without SERVICETAG= fails even though a later one has it.
    const Case cases[] = {
        {"all present, presence-only record with an empty body", clock + device + options, true},
        {"order of blocks does not matter", options + device + clock, true},
        {"record missing", clock + device, false},
        {"marker missing",
         u"@PJL INFO CLOCKSETTING\r\nYEAR=2024\r\nHOUR=9\r\n\f" + device + options, false},
        {"markers are case-sensitive",
         u"@PJL INFO IWADEVICE\r\nservicetag=abc\r\n\f" + clock + options, false},
        {"keys compare ignoring case", u"@pjl info iwaoptions\r\n\r\n\f" + clock + device, true},
        {"only the first entry of a key counts",
         u"@PJL INFO IWADEVICE\r\nX=1\r\n\f" + device + clock + options, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReplyComplete(Parse(c.reply), kClockTable), c.complete) << c.name;
    // An empty table asks for nothing, so even an empty reply is complete.
    EXPECT_TRUE(IsReplyComplete(ReplyList(), QueryTable()));
}

TEST(CompletenessTest, QueryTextIsSlotZeroInOrder) {
    // The command text is slot 0 of each record in table order, with nothing added between them,
    // since each query already ends in CR LF.
    EXPECT_EQ(QueryCommandText(kClockTable),
              u"@PJL INFO CLOCKSETTING\r\n@PJL INFO IWADEVICE\r\n@PJL INFO IWAOPTIONS\r\n");
}

TEST(ExtractFieldTest, FindsWholeKeysOnly) {
    const std::u16string clock = u"TZ_HOUR=-5\r\nTZ_MIN=0\r\nHOUR=10\r\nMIN=30\r\nSEC=0";
    const std::u16string tcpip = u"WLIPADDRESS=c0a80001\r\nIPADDRESS=0a000001\r\n";
    struct Case {
        std::u16string_view body;
        std::u16string_view key;
        std::u16string_view terminator;
        std::u16string_view value;
    };
    // A key is found only as a whole key, so HOUR= does not match inside TZ_HOUR=, nor IPADDRESS=
    // inside WLIPADDRESS=. The value runs to the terminator or to the end of the body. A missing
    // key, an empty key or an empty value all give an empty result.
    const Case cases[] = {
        {clock, u"HOUR=", u"\r\n", u"10"},
        {clock, u"TZ_HOUR=", u"\r\n", u"-5"},
        {clock, u"MIN=", u"\r\n", u"30"},
        {clock, u"SEC=", u"\r\n", u"0"},  // last key runs to the end of the body
        {tcpip, u"IPADDRESS=", u"\r\n", u"0a000001"},
        {tcpip, u"WLIPADDRESS=", u"\r\n", u"c0a80001"},
        {clock, u"YEAR=", u"\r\n", u""},
        {u"HOUR=", u"HOUR=", u"\r\n", u""},
        {u"A=1 B=2", u"B=", u" ", u"2"},
        {u"A=1 B=2", u"A=", u" ", u"1"},
        {u"X=\r\n", u"X=", u"\r\n", u""},
        {u"", u"X=", u"\r\n", u""},
        {u"X=1", u"", u"\r\n", u""},
        {u"KEY==\r\n", u"KEY=", u"=", u""},  // terminator searched after the key
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractField(c.body, c.key, c.terminator), c.value)
            << std::string(c.key.begin(), c.key.end());
}

TEST(FirmwareTest, DatesCompareOnlyAtTwelveDigits) {
    struct Case {
        std::u16string_view version;
        bool is_new;
    };
    // Only exactly twelve digits count. The cut-off lies between 201303262359 and 201303270000.
    // Eight digits, thirteen digits, a letter or an empty text all count as not new.
    const Case cases[] = {
        {u"201303270000", true},
        {u"201303262359", false},
        {u"201412010930", true},
        {u"20130327", false},
        {u"", false},
        {u"2013032700000", false},
        {u"20130327A000", false},
        {u"201303270001", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewFirmware(c.version), c.is_new)
            << std::string(c.version.begin(), c.version.end());
    EXPECT_EQ(CompareFirmwareDates(u"201303270000", u"201303270000"), 0);
    EXPECT_EQ(CompareFirmwareDates(u"201303260000", u"201303252359"), 1);
    EXPECT_EQ(CompareFirmwareDates(u"201303250100", u"201303250200"), -1);
    // CompareFirmwareDates gives -1, 0 or 1 like a three-way compare, and no value when either
    // side is not twelve digits.
    EXPECT_FALSE(CompareFirmwareDates(u"2013", u"201303250200").has_value());
}

TEST(TwoPhaseTest, ProbeDecidesTheSecondList) {
    struct Case {
        std::u16string reply;
        std::u16string auto_off;
        std::uint32_t message;
    };
    // The probe reads AUTOPOWEROFF= from the IWADEVICE block. ON defers the read with the auto-off
    // message. OFF, a missing key, or a reply without that block all give OFF and the message
    // without auto-off.
    const Case cases[] = {
        {u"@PJL INFO IWADEVICE\r\nAUTOPOWEROFF=ON\r\nSERVICETAG=A\r\n\f", u"ON",
         vantrel::VLM_DEFER_READ_WITH_AUTOOFF},
        {u"@PJL INFO IWADEVICE\r\nAUTOPOWEROFF=OFF\r\n\f", u"OFF",
         vantrel::VLM_DEFER_READ_WITHOUT_AUTOOFF},
        {u"@PJL INFO IWADEVICE\r\nSERVICETAG=A\r\n\f", u"OFF",
         vantrel::VLM_DEFER_READ_WITHOUT_AUTOOFF},
        {u"@PJL INFO IWAOPTIONS\r\nDUPLEX\r\n\f", u"OFF", vantrel::VLM_DEFER_READ_WITHOUT_AUTOOFF},
    };
    for (const auto& c : cases) {
        TwoPhaseRead read;
        // A fresh read expects phase one, and the reply to it moves the read on to phase two.
        ASSERT_TRUE(read.ExpectsPhaseOne());
        const ProbeOutcome out = read.OnPhaseOneReply(Parse(c.reply));
        EXPECT_EQ(out.auto_power_off, c.auto_off);
        EXPECT_EQ(out.defer_message, c.message);
        EXPECT_FALSE(read.ExpectsPhaseOne());
    }

    using namespace system_settings;
    const PhaseTwoLists lists{kQueriesWithoutAutoOff, kQueriesWithAutoOff,
                              kQueriesWithAutoOffOldFirmware};
    // ON is compared ignoring case. With new firmware it picks the 34-record list and with old
    // firmware the 33-record one; OFF or an empty value picks the 30-record list whatever the
    // firmware.
    EXPECT_EQ(ChooseQueryList(lists, u"ON", true).size(), 34u);
    EXPECT_EQ(ChooseQueryList(lists, u"on", false).size(), 33u);
    EXPECT_EQ(ChooseQueryList(lists, u"OFF", true).size(), 30u);
    EXPECT_EQ(ChooseQueryList(lists, u"", true).size(), 30u);
    TwoPhaseRead read;
    read.OnPhaseOneReply(ReplyList());
    // OnPhaseTwoReply hands back the chosen list itself, compared here by address, and returns the
    // read to phase one.
    EXPECT_EQ(read.OnPhaseTwoReply(lists, u"ON", true).data(), kQueriesWithAutoOff);
    EXPECT_TRUE(read.ExpectsPhaseOne()) << "the next reply starts a new read";
}

TEST(TwoPhaseTest, SystemSettingsListsDifferOnlyByTheAutoOffRecords) {
    using namespace system_settings;
    // Counts the records of a table whose query equals the given text.
    auto count = [](QueryTable t, std::u16string_view query) {
        int n = 0;
        for (const auto& r : t)
            n += r.Query() == query;
        return n;
    };
    EXPECT_EQ(count(kQueriesWithAutoOff, u"@PJL DINQUIRE IWAOFFMODEAUTOSW\r\n"), 1);
    EXPECT_EQ(count(kQueriesWithAutoOffOldFirmware, u"@PJL DINQUIRE IWAOFFMODEAUTOSW\r\n"), 0);
    EXPECT_EQ(count(kQueriesWithAutoOffOldFirmware, u"@PJL DINQUIRE OFFMODETIME\r\n"), 1);
    EXPECT_EQ(count(kQueriesWithoutAutoOff, u"@PJL DINQUIRE IWAOFFMODESW\r\n"), 0);
    EXPECT_EQ(count(kQueriesWithoutAutoOff, u"@PJL INFO IWADEVICE\r\n"), 1);
    // The auto-off list asks for IWADEVICE twice, and record 2 is the extra one, with
    // AUTOPOWEROFF= as its first marker. The list without auto-off ends with the SERVICETAG=
    // device record at 28 and the options record at 29.
    EXPECT_EQ(count(kQueriesWithAutoOff, u"@PJL INFO IWADEVICE\r\n"), 2);
    EXPECT_EQ(kQueriesWithAutoOff[2].slot[1], u"AUTOPOWEROFF=");
    EXPECT_EQ(kQueriesWithoutAutoOff[29].Query(), u"@PJL INFO IWAOPTIONS\r\n");
    EXPECT_EQ(kQueriesWithoutAutoOff[28].slot[1], u"SERVICETAG=");
}

}  // namespace
}  // namespace ov::pages
