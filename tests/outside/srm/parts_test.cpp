// The pieces of the service that decide what a byte stream means: the frames
// of the client protocol, the printer's status reply, and the record's view
// of what changed.

#include <gtest/gtest.h>

#include <string>

#include "common/status_record.h"
#include "outside/srm-protocol/protocol.h"
#include "outside/vigilor-service/core/record.h"
#include "outside/vigilor-service/core/status_query.h"
#include "platform/text/text.h"

namespace ov::vigilor {
namespace {

namespace wire = srm::wire;
using namespace std::string_literals;

// ------------------------------------------------------------------ frames

std::string Header(std::uint32_t length, std::uint16_t type, std::uint16_t flags) {
    // Builds a 12-byte header: the length as four little-endian bytes, then type and flags as two
    // little-endian bytes each, then sequence 7. For example, length 4 gives the bytes 04 00 00
    // 00.
    std::string h(4, '\0');
    for (int i = 0; i < 4; ++i)
        h[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    h += static_cast<char>(type & 0xFF);
    h += static_cast<char>(type >> 8);
    h += static_cast<char>(flags & 0xFF);
    h += static_cast<char>(flags >> 8);
    h += "\x07\0\0\0"s;  // sequence 7
    return h;
}

// Two real frames from wire::Writer, fed one byte at a time; after each byte the inner loop drains
// every frame that has become whole.
TEST(FrameParser, SplitsFramesAcrossArbitraryReads) {
    const std::string a = wire::Writer().Str16(u"CurrentStatus").Finish(wire::Type::kGet, 1);
    const std::string b = wire::Writer().U32(5).Finish(wire::Type::kRelease, 2);
    const std::string stream = a + b;
    // Byte by byte: a frame appears exactly when its last byte arrived.
    wire::FrameParser parser;
    std::vector<wire::Frame> frames;
    for (char c : stream) {
        parser.Feed(&c, 1);
        wire::Frame f;
        while (parser.Next(&f) == wire::FrameParser::Status::kFrame)
            frames.push_back(f);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, wire::Type::kGet);
    EXPECT_EQ(frames[0].sequence, 1u);
    wire::Reader r(frames[0].payload);
    std::u16string name;
    EXPECT_TRUE(r.Str16(&name));
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(name, u"CurrentStatus");
    EXPECT_EQ(frames[1].type, wire::Type::kRelease);
    // Nothing stays buffered once the second frame's last byte has been taken.
    EXPECT_EQ(parser.Buffered(), 0u);
}

// Each stream is a header alone; Next must answer kBad from the header, without waiting for
// payload bytes.
TEST(FrameParser, RefusesStreamsThatCannotBeFrames) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"length below the header", Header(4, 2, 0)},
        {"length above the bound", Header(wire::kMaxFrameBytes + 1, 2, 0)},
        {"flags set", Header(8, 2, 1)},
    };
    for (const auto& c : cases) {
        wire::FrameParser parser;
        parser.Feed(c.bytes.data(), c.bytes.size());
        wire::Frame f;
        EXPECT_EQ(parser.Next(&f), wire::FrameParser::Status::kBad) << c.what;
    }
}

// Each payload promises more than it holds: a text count of 0x7FFFFFFF with two bytes after it, a
// count of 1 with a single byte (half of one UTF-16 unit), a block of 16 bytes with three, or a
// number of two bytes. The read must fail, the reader must not count as done, and any later read
// must fail too.
TEST(WireReader, NeverReadsBeyondThePayload) {
    enum Field { kText, kBlock, kNumber };
    struct Case {
        const char* what;
        Field field;
        std::string payload;
    } cases[] = {
        {"text count beyond the payload", kText, "\xFF\xFF\xFF\x7F"s + "ab"},
        {"text count of half a unit", kText, "\x01\x00\x00\x00"s + "a"},
        {"byte count beyond the payload", kBlock, "\x10\x00\x00\x00"s + "abc"},
        {"number cut short", kNumber, "\x01\x02"s},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes(c.payload.begin(), c.payload.end());
        wire::Reader r(bytes);
        std::u16string text;
        std::vector<std::uint8_t> block;
        std::uint32_t n;
        const bool read = c.field == kText    ? r.Str16(&text)
                          : c.field == kBlock ? r.Bytes(&block)
                                              : r.U32(&n);
        EXPECT_FALSE(read) << c.what;
        EXPECT_FALSE(r.Done()) << c.what;
        EXPECT_FALSE(r.U8(nullptr)) << c.what << ": reads stay failed";
    }
}

// Names are split on ';'; an empty list or any empty name between, before or after a separator
// makes the whole result empty.
TEST(WireNames, SplitsListsAndRefusesEmptyNames) {
    EXPECT_EQ(*wire::SplitNames(u"CurrentStatus;PrinterName;PortEx"),
              (std::vector<std::u16string>{u"CurrentStatus", u"PrinterName", u"PortEx"}));
    for (std::u16string_view bad : {u"", u";", u"A;", u";A", u"A;;B"})
        EXPECT_FALSE(wire::SplitNames(bad)) << text::ToUtf8(bad);
}

// ------------------------------------------------------------------ status reply

std::string HexOf(std::size_t bytes, std::uint8_t fill = 0) {
    // HexOf writes `bytes` copies of `fill` as uppercase hex; HexOf(4, 100) gives "64646464",
    // which decodes to four bytes of 100.
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        out += digits[fill >> 4];
        out += digits[fill & 15];
    }
    return out;
}

// A reply as the printer writes it, with `lines` as its body.
std::string Reply(const std::vector<std::string>& lines) {
    // The lines are joined with CRLF, put after the echoed query line, and closed with CRLF and a
    // form feed.
    std::string body;
    for (const auto& l : lines)
        body += (body.empty() ? "" : "\r\n") + l;
    return "@PJL INFO OVSTATUS\r\n" + body + "\r\n\f";
}

// A reply the parser must accept: 24 bytes of CurrentStatus, FWStatus 0xBB, four toner bytes of
// 100, PrinterBinConfig with count 1 in its first four little-endian bytes followed by 12 record
// bytes (16 in all), and an empty PrinterQueue with count 0.
std::vector<std::string> GoodLines() {
    return {"CurrentStatus=" + HexOf(24), "FWStatus=BB000000", "TonerRemain=" + HexOf(4, 100),
            "PrinterBinConfig=01000000" + HexOf(12), "PrinterQueue=00000000"};
}

TEST(StatusReply, ReadsACompleteReply) {
    const std::string reply = Reply(GoodLines());
    StatusReply parsed;
    ASSERT_EQ(ParseStatusReply(reply, &parsed), ReplyState::kComplete);
    // `consumed` covers the whole reply, up to and including the form feed.
    EXPECT_EQ(parsed.consumed, reply.size());
    EXPECT_EQ(parsed.values.at(u"FWStatus"), (Bytes{0xBB, 0, 0, 0}));
    EXPECT_EQ(parsed.values.at(u"TonerRemain"), (Bytes{100, 100, 100, 100}));
    EXPECT_EQ(parsed.values.at(u"PrinterBinConfig").size(), 16u);

    // Every shorter piece is only incomplete, never wrong.
    for (std::size_t n = 0; n < reply.size(); ++n)
        EXPECT_EQ(ParseStatusReply(reply.substr(0, n), &parsed), ReplyState::kIncomplete) << n;

    // Bytes after the block are not part of it.
    ASSERT_EQ(ParseStatusReply(reply + "@PJL", &parsed), ReplyState::kComplete);
    EXPECT_EQ(parsed.consumed, reply.size());
}

TEST(StatusReply, RefusesWhatIsNoStatusReply) {
    // Builds the good reply with one line replaced, so each case breaks exactly one rule.
    auto with = [](std::size_t index, std::string line) {
        auto lines = GoodLines();
        lines[index] = std::move(line);
        return Reply(lines);
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"garbage from the first byte", "\x93\x11zq"s},
        {"another query's echo", "@PJL INFO IWADEVICE\r\n"},
        {"unknown to the printer", "@PJL INFO OVSTATUS\r\n?\r\n\f"},
        {"empty body", "@PJL INFO OVSTATUS\r\n\r\n\f"},
        {"no line end before the form feed", "@PJL INFO OVSTATUS\r\nFWStatus=00000000\f"},
        {"odd hex", with(1, "FWStatus=BB00000")},
        {"not hex", with(1, "FWStatus=GG000000")},
        {"wrong fixed size", with(0, "CurrentStatus=" + HexOf(20))},
        {"count disagrees with records", with(3, "PrinterBinConfig=02000000" + HexOf(12))},
        {"a required value missing", Reply({"FWStatus=00000000"})},
        {"a value twice",
         Reply({"CurrentStatus=" + HexOf(24), "FWStatus=00000000", "FWStatus=00000000"})},
        {"endless text without a form feed",
         "@PJL INFO OVSTATUS\r\n" + std::string(kMaxStatusReplyBytes, 'A')},
    };
    // The "endless text" case must give kInvalid rather than kIncomplete: once the size bound is
    // passed without a form feed, waiting for more bytes is over.
    for (const auto& c : cases) {
        StatusReply parsed;
        EXPECT_EQ(ParseStatusReply(c.bytes, &parsed), ReplyState::kInvalid) << c.what;
    }
}

TEST(StatusReply, TheRequestIsFramedOnce) {
    // The query is wrapped in the UEL sequence exactly once before and once after it.
    EXPECT_EQ(StatusQueryRequest(), "\x1b%-12345X@PJL INFO OVSTATUS\r\n\x1b%-12345X");
}

// ------------------------------------------------------------------ record

std::uint32_t Word(const Record& r, int word) {
    // 0xDEADBEEF marks a missing value, so an absent CurrentStatus cannot pass as an expected
    // status word.
    const Bytes* cs = r.Find(u"CurrentStatus");
    return cs ? status::StatusWord(*cs, word) : 0xDEADBEEF;
}

std::uint32_t U32(const Record& r, std::u16string_view name) {
    const Bytes* b = r.Find(name);
    return b ? status::ReadU32(*b, 0) : 0xDEADBEEF;
}

// Word 3 is written at byte offset 8 of a zeroed 24-byte CurrentStatus, where Word(r, 3) reads it
// back; FWStatus is the given number as a 32-bit value.
std::map<std::u16string, Bytes> Answer(std::uint32_t word3, std::uint32_t fw) {
    Bytes cs(24, 0);
    status::PutU32(cs, 8, word3);
    return {{u"CurrentStatus", cs}, {u"FWStatus", U32Value(fw)}};
}

// Before any look the printer's own values are absent, while the service's values already exist:
// PrinterExtStatus 0, UserAuthority with its low bit set, CompulsivePolling 0.
TEST(Record, PrinterValuesAreUnknownUntilTheFirstLook) {
    Record r;
    EXPECT_EQ(r.Find(u"CurrentStatus"), nullptr);
    EXPECT_EQ(r.Find(u"FWStatus"), nullptr);
    EXPECT_EQ(U32(r, u"PrinterExtStatus"), 0u);
    EXPECT_EQ(U32(r, u"UserAuthority") & 1, 1u);
    EXPECT_EQ(U32(r, u"CompulsivePolling"), 0u);
}

// The service's own flags can be set for tests (the program's --user-authority,
// --compulsive-polling, --dual-lm and --lm-status); a look leaves them alone.
TEST(Record, FixedFlagsAreTakenAsGivenAndKept) {
    // The four fixed values are UserAuthority, CompulsivePolling, DualLM and LMStatus, in the
    // order the checks below read them.
    Record r(FixedValues{0, 1, 1, 1});
    r.ApplyPoll(PollOutcome::kAnswered, Answer(0x1, 187));
    EXPECT_EQ(U32(r, u"UserAuthority"), 0u);
    EXPECT_EQ(U32(r, u"CompulsivePolling"), 1u);
    EXPECT_EQ(U32(r, u"DualLM"), 1u);
    EXPECT_EQ(U32(r, u"LMStatus"), 1u);
}

TEST(Record, OutcomesOfALook) {
    struct Case {
        const char* what;
        PollOutcome outcome;
        std::uint32_t ext;
        std::uint32_t word2;
        std::uint32_t word3;
    } cases[] = {
        {"answered", PollOutcome::kAnswered, status::kExtStatusAvailable, 0, 0x1},
        {"switched off", PollOutcome::kOff, status::kExtStatusAvailable, kWord2PowerOff, 0},
        {"no usable answer", PollOutcome::kFailed, 0, kWord2StateUnknown, 0},
    };
    // Each case starts from an earlier answer with word 3 = 0x8000. Only kAnswered takes the new
    // word 3; being off or failing sets word 3 to 0 and word 2 to the power-off or unknown state,
    // and only failure clears PrinterExtStatus.
    for (const auto& c : cases) {
        Record r;
        r.ApplyPoll(PollOutcome::kAnswered, Answer(0x8000, 180));  // something before
        r.ApplyPoll(c.outcome, Answer(0x1, 187));
        EXPECT_EQ(U32(r, u"PrinterExtStatus"), c.ext) << c.what;
        EXPECT_EQ(Word(r, 1), 0u) << c.what;
        EXPECT_EQ(Word(r, 2), c.word2) << c.what;
        EXPECT_EQ(Word(r, 3), c.word3) << c.what;
    }
}

// ApplyPoll returns only the names whose bytes changed: everything on the first answer, nothing
// for the same answer again, just CurrentStatus when only word 3 moves.
TEST(Record, ReportsOnlyRealChanges) {
    Record r;
    NameSet first = r.ApplyPoll(PollOutcome::kAnswered, Answer(0x1, 187));
    EXPECT_TRUE(first.count(u"CurrentStatus") && first.count(u"FWStatus") &&
                first.count(u"PrinterExtStatus"));
    EXPECT_TRUE(r.ApplyPoll(PollOutcome::kAnswered, Answer(0x1, 187)).empty());
    EXPECT_EQ(r.ApplyPoll(PollOutcome::kAnswered, Answer(0x8000, 187)), NameSet{u"CurrentStatus"});
    // A failed look changes the status words and the completeness, nothing else.
    EXPECT_EQ(r.ApplyPoll(PollOutcome::kFailed, {}),
              (NameSet{u"CurrentStatus", u"PrinterExtStatus"}));
    // A second failure in a row changes nothing, so nothing is reported.
    EXPECT_TRUE(r.ApplyPoll(PollOutcome::kFailed, {}).empty());
}

TEST(Record, TheSpoolerSideOfTheRecord) {
    Record r;
    r.ApplyPoll(PollOutcome::kAnswered, Answer(0x1, 187));
    QueueState q;
    q.name = u"Office";
    q.port_name = u"USB001";
    q.exists = true;
    spool::JobInfo1 job;
    job.document = u"Report";
    job.user_name = u"alice";
    q.jobs = {job, job};
    r.ApplyQueue(q);
    EXPECT_EQ(U32(r, u"SpoolerStatus"), kSpoolerQueueReady);
    EXPECT_EQ(status::PortName(*r.Find(u"Port")), u"USB001");
    // The port value keeps a fixed size of 516 bytes, and the printer name is read as wide text of
    // at most 260 units.
    EXPECT_EQ(r.Find(u"Port")->size(), 516u);
    EXPECT_EQ(status::ReadWide(*r.Find(u"PrinterName"), 0, 260), u"Office");
    const auto jobs = status::Jobs(*r.Find(u"SpoolerQueue"));
    ASSERT_EQ(jobs.records.size(), 2u);
    EXPECT_EQ(status::JobOwner(jobs.records[1]), u"alice");
    EXPECT_EQ(Word(r, 4) & kWord4QueuePaused, 0u);

    // Paused: not ready in the spooler, and the printer's status says so.
    q.paused_or_offline = true;
    // Pausing is reported as a change of SpoolerStatus, which drops to 0, and also sets the paused
    // bit in word 4.
    EXPECT_TRUE(r.ApplyQueue(q).count(u"SpoolerStatus"));
    EXPECT_EQ(U32(r, u"SpoolerStatus"), 0u);
    EXPECT_EQ(Word(r, 4) & kWord4QueuePaused, kWord4QueuePaused);

    // Gone.
    q.exists = false;
    q.paused_or_offline = false;
    // A queue that no longer exists is not ready, and it is not reported as paused either.
    r.ApplyQueue(q);
    EXPECT_EQ(U32(r, u"SpoolerStatus"), 0u);
    EXPECT_EQ(Word(r, 4) & kWord4QueuePaused, 0u);
}

}  // namespace
}  // namespace ov::vigilor
