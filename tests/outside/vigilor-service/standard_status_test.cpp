// The status of printers that do not answer the status query: IPP attribute
// sets and PJL INFO STATUS codes mapped onto the printer status record, and
// IPP replies that are malformed or hostile.

#include <arpa/inet.h>
#include <cups/ipp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/status_record.h"
#include "outside/vigilor-service/core/ipp_look.h"
#include "outside/vigilor-service/core/standard_status.h"

namespace ov::vigilor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Values = std::map<std::u16string, Bytes>;

// Feeds StandardStatusValues hand-built IPP status and PJL status codes and checks the values it
// writes into the status record: the CurrentStatus words, FWStatus, error values, toner levels and
// tray entries. Table-driven cases cover IPP states and reasons, marker supplies, input trays, and
// PJL codes on their own and mixed with an IPP state. ParsePjlInfoStatus is run on complete,
// partial and malformed replies. ReadIppStatus gets CUPS messages with correct, wrong-typed,
// oversized and corrupt attributes. AskIppPrinter is run against a local socket that stays silent
// or answers garbage. kUnknown is the byte expected wherever a level is not known.
constexpr std::uint8_t kUnknown = 0xFF;

// Reads the given 32-bit word of CurrentStatus. at throws if the value is missing, which fails the
// test.
std::uint32_t Word(const Values& v, int word) {
    return status::StatusWord(v.at(u"CurrentStatus"), word);
}

// By default the marker is toner with a low mark of -1000; cases that need a real low mark pass
// one.
IppStatus::Marker Marker(std::string name, std::string color, int level, int low = -1000,
                         std::string type = "toner") {
    IppStatus::Marker m;
    m.name = std::move(name);
    m.color = std::move(color);
    m.type = std::move(type);
    m.level = level;
    m.low_level = low;
    return m;
}

// ------------------------------------------------------------------ IPP

struct IppCase {
    // what names the case, and the generator below turns it into the test name. state is the IPP
    // printer-state number, with 0 for none given.
    const char* what;
    int state;
    std::vector<std::string> reasons;
    std::uint32_t word2, word3, word4;  // CurrentStatus words expected
    // Expected FWStatus and ErrPaperJam, each read as one 32-bit value.
    std::uint32_t fw_status;
    std::uint32_t paper_jam;
};

class IppStateTest : public ::testing::TestWithParam<IppCase> {};

TEST_P(IppStateTest, StateAndReasonsGiveTheStatusBits) {
    const IppCase& c = GetParam();
    IppStatus ipp;
    ipp.state = c.state;
    ipp.reasons = c.reasons;
    const Values v = StandardStatusValues(ipp, std::nullopt);
    // Word 1 is 0 in every case of the table.
    EXPECT_EQ(Word(v, 1), 0u);
    EXPECT_EQ(Word(v, 2), c.word2);
    EXPECT_EQ(Word(v, 3), c.word3);
    EXPECT_EQ(Word(v, 4), c.word4);
    EXPECT_EQ(status::ReadU32(v.at(u"FWStatus"), 0), c.fw_status);
    EXPECT_EQ(status::ReadU32(v.at(u"ErrPaperJam"), 0), c.paper_jam);
    // Nothing the reply cannot tell is made up.
    EXPECT_EQ(status::ReadU32(v.at(u"ErrHWError"), 0), 0u);
    EXPECT_EQ(status::ReadU32(v.at(u"ErrCoverOpen"), 0), 0u);
}

// Bits combine. Low toner on an idle printer gives 0x3, which is idle's 0x1 plus the 0x2 that low
// toner adds. The jam, cover and low-toner case ORs 0x10000, 0x8000 and 0x2. No state and no
// reasons moves 0x10000 into word 2 and leaves FWStatus 0. A fuser warning leaves the idle result
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, IppStateTest,
    ::testing::Values(
        IppCase{"idle", 3, {"none"}, 0, 0x1, 0, 187, 0},
        IppCase{"processing", 4, {"none"}, 0, 0x8, 0, 177, 0},
        IppCase{"stopped without a reason", 5, {}, 0, 0x1000, 0, 178, 0},
        IppCase{"jam", 3, {"media-jam-error"}, 0, 0x10000, 0, 180, 0x80},
        IppCase{
            "cover and door", 5, {"cover-open-error", "door-open-report"}, 0, 0x8000, 0, 180, 0},
        IppCase{"no paper", 5, {"media-empty-error"}, 0, 0x800000, 0, 180, 0},
        IppCase{"media needed", 4, {"media-needed-warning"}, 0, 0x800000, 0, 180, 0},
        IppCase{"toner empty", 5, {"toner-empty-error"}, 0, 0x4000, 0, 180, 0},
        IppCase{"supply empty", 5, {"marker-supply-empty-error"}, 0, 0x4000, 0, 180, 0},
        IppCase{"toner low, still ready", 3, {"toner-low-report"}, 0, 0x3, 0, 185, 0},
        IppCase{"supply low while printing", 4, {"marker-supply-low-warning"}, 0, 0xA, 0, 177, 0},
        IppCase{"paused", 5, {"paused"}, 0, 0x1000, 0x1, 178, 0},
        IppCase{"offline", 3, {"offline-report"}, 0, 0x1000, 0, 178, 0},
        IppCase{"another error", 3, {"fuser-over-temp-error"}, 0x80, 0, 0, 180, 0},
        IppCase{"another warning says nothing", 3, {"fuser-over-temp-warning"}, 0, 0x1, 0, 187, 0},
        IppCase{"jam, cover and low toner at once",
                3,
                {"media-jam-report", "cover-open-report", "toner-low-report"},
                0,
                0x10000 | 0x8000 | 0x2,
                0,
                180,
                0x80},
        IppCase{"no state, no reason: unknown", 0, {}, 0x10000, 0, 0, 0, 0}),
    [](const auto& info) {
        // Every character that is not a letter or digit becomes an underscore, so "jam, cover and
        // low toner at once" becomes jam__cover_and_low_toner_at_once.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(IppSupplies, MarkersAreFoundByColourOrNameAndTheRestIsUnknown) {
    struct Case {
        const char* what;
        std::vector<IppStatus::Marker> markers;
        std::array<std::uint8_t, 4> remain;    // yellow, magenta, cyan, black
        std::array<std::uint8_t, 4> supplies;  // ErrSupplies codes
    };
    // In the first case, yellow's level 0 gives supply code 2, and magenta's 10, equal to its low
    // mark of 10, gives code 3. Cyan at 80 and black at 60 stay at 0. A level of -3 keeps the
    // cartridge known with remain 254 and code 0, while -2, -1 and 101 make it unknown.
    const Case cases[] = {
        {"by colour, low against marker-low-levels",
         {Marker("C", "#00FFFF", 80, 10), Marker("M", "#ff00ff", 10, 10),
          Marker("Y", "#FFFF00", 0, 10), Marker("K", "#000000", 60, 10)},
         {0, 10, 80, 60},
         {2, 3, 0, 0}},
        {"by name when there is no colour; black not given",
         {Marker("Cyan Toner", "", 50), Marker("Yellow cartridge", "none", 40),
          Marker("Magenta", "", 30)},
         {40, 30, 50, kUnknown},
         {0, 0, 0, kUnknown}},
        {"waste toner and mixed colours are no cartridge",
         {Marker("Black waste", "#000000", 90, -1000, "waste-toner"),
          Marker("Tricolor", "#00FFFF#FF00FF#FFFF00", 20)},
         {kUnknown, kUnknown, kUnknown, kUnknown},
         {kUnknown, kUnknown, kUnknown, kUnknown}},
        {"unknown and unmeasured levels",
         {Marker("K", "#000000", -3), Marker("C", "#00FFFF", -2), Marker("Y", "#FFFF00", 101),
          Marker("M", "#FF00FF", -1)},
         {kUnknown, kUnknown, kUnknown, 254},
         {kUnknown, kUnknown, kUnknown, 0}},
        {"the first marker of a colour counts",
         {Marker("K1", "#000000", 70), Marker("K2", "#000000", 5)},
         {kUnknown, kUnknown, kUnknown, 70},
         {kUnknown, kUnknown, kUnknown, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IppStatus ipp;
        ipp.state = 3;
        ipp.markers = c.markers;
        const Values v = StandardStatusValues(ipp, std::nullopt);
        // Both values are 4 bytes in the order yellow, magenta, cyan, black.
        EXPECT_EQ(v.at(u"TonerRemain"), Bytes(c.remain.begin(), c.remain.end()));
        EXPECT_EQ(v.at(u"ErrSupplies"), Bytes(c.supplies.begin(), c.supplies.end()));
    }
}

// (tray id, paper level) of every PrinterBinConfig entry, all installed.
std::vector<std::pair<int, int>> Trays(const Values& v) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : status::BinConfig(v.at(u"PrinterBinConfig"))) {
        EXPECT_EQ(e.installed, 1);
        out.emplace_back(e.tray_id, e.paper_level);
    }
    return out;
}

TEST(IppTrays, InputTraysGiveTheirLevelsAndWithoutThemTray1IsUnknown) {
    struct Case {
        const char* what;
        std::vector<std::string> trays;
        std::vector<std::pair<int, int>> expected;
    };
    // Levels are a percentage of maxcapacity: 125 of 250 gives 50, and 3 of 1000 rounds up to 1.
    // The manual bypass tray gets id 2001, and its level -3 gives 254. A level below 0, above the
    // capacity, not a number, or a capacity of 0 gives kUnknown. Envelope Feeder and Tray 12 give
    // no entry at all.
    const Case cases[] = {
        {"none given", {}, {{1, kUnknown}}},
        {"levels in percent of the capacity",
         {"type=sheetFeedAutoRemovableTray;maxcapacity=250;level=125;status=0;name=Tray 1;",
          "type=sheetFeedAutoRemovableTray;maxcapacity=500;level=0;name=tray-2;",
          "type=sheetFeedManual;maxcapacity=1;level=-3;name=Bypass Tray;"},
         {{1, 50}, {2, 0}, {2001, 254}}},
        {"a few sheets are at least 1 %", {"maxcapacity=1000;level=3;name=Tray 1;"}, {{1, 1}}},
        {"unknown levels and unknown trays",
         {"maxcapacity=250;level=-2;name=Tray 1;", "maxcapacity=0;level=5;name=Tray 2;",
          "maxcapacity=250;level=300;name=Tray 3;", "level=10;name=Envelope Feeder;",
          "maxcapacity=250;level=x;name=Tray 4;", "name=Tray 12;level=1;maxcapacity=2;"},
         {{1, kUnknown}, {2, kUnknown}, {3, kUnknown}, {4, kUnknown}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IppStatus ipp;
        ipp.state = 3;
        ipp.input_trays = c.trays;
        EXPECT_EQ(Trays(StandardStatusValues(ipp, std::nullopt)), c.expected);
    }
}

TEST(IppValues, EveryValueOfTheStatusQueryIsSetInItsSize) {
    // A default IppStatus, with nothing known, must still produce every value at its full size.
    // CurrentStatus has 24 bytes, which is six 32-bit words.
    const Values v = StandardStatusValues(IppStatus{}, std::nullopt);
    const std::pair<std::u16string, std::size_t> sizes[] = {
        {u"CurrentStatus", 24}, {u"FWStatus", 4},          {u"TonerRemain", 4},
        {u"ErrSupplies", 4},    {u"ErrCoverOpen", 4},      {u"ErrPaperJam", 4},
        {u"ErrNoPaper2", 8},    {u"ErrPeriodicChange", 4}, {u"CurrentFeeder", 4},
        {u"ErrHWError", 4},     {u"ErrHWErrorDetail", 4},  {u"DisplayLang", 4},
        {u"ServiceTag", 64},    {u"PrintingJobInfo", 584}};
    for (const auto& [name, size] : sizes) {
        ASSERT_TRUE(v.count(name)) << std::string(name.begin(), name.end());
        EXPECT_EQ(v.at(name).size(), size) << std::string(name.begin(), name.end());
    }
    // These two values must be all zero bytes, not unknown bytes.
    EXPECT_EQ(v.at(u"PrinterQueue"), Bytes(4, 0));
    EXPECT_EQ(v.at(u"PrinterOptConfig"), Bytes(4, 0));
}

// ------------------------------------------------------------------ PJL

TEST(PjlStatus, CodesGiveTheStatusBits) {
    // no_paper_tray is the 16-bit value at the start of ErrNoPaper2.
    struct Case {
        int code;
        std::uint32_t word2, word3;
        std::vector<std::pair<int, int>> trays;
        int no_paper_tray;
    };
    // Tray codes change the tray list. 11200 leaves the printer ready but gives Tray 2 level 0.
    // 12100 gives Tray 1 level 253. 41100 stops with no paper, gives Tray 1 level 0, and names
    // tray 1 in ErrNoPaper2. A code outside every known range puts 0x10000 in word 2.
    const Case cases[] = {
        {10001, 0, 0x1, {{1, kUnknown}}, 0},
        {10000, 0, 0x40, {{1, kUnknown}}, 0},
        {35078, 0, 0x40, {{1, kUnknown}}, 0},
        {10002, 0, 0x1000, {{1, kUnknown}}, 0},
        {10003, 0, 0x10, {{1, kUnknown}}, 0},
        {10023, 0, 0x8, {{1, kUnknown}}, 0},
        {10006, 0, 0x3, {{1, kUnknown}}, 0},
        {11200, 0, 0x1, {{2, 0}}, 0},    // Tray 2 empty, another feeds
        {12100, 0, 0x1, {{1, 253}}, 0},  // Tray 1 open
        {13000, 0, 0x10000, {{1, kUnknown}}, 0},
        {42103, 0, 0x10000, {{1, kUnknown}}, 0},
        {40021, 0, 0x8000, {{1, kUnknown}}, 0},
        {41100, 0, 0x800000, {{1, 0}}, 1},  // load paper in Tray 1
        {41000, 0, 0x800000, {{1, kUnknown}}, 0},
        {30016, 0, 0x200000, {{1, kUnknown}}, 0},
        {40099, 0, 0x1000, {{1, kUnknown}}, 0},  // waits for the operator
        {50001, 0x80, 0, {{1, kUnknown}}, 0},
        {25000, 0x10000, 0, {{1, kUnknown}}, 0},  // a code nobody knows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const Values v = StandardStatusValues(std::nullopt, c.code);
        EXPECT_EQ(Word(v, 2), c.word2);
        EXPECT_EQ(Word(v, 3), c.word3);
        EXPECT_EQ(Trays(v), c.trays);
        EXPECT_EQ(status::ReadU16(v.at(u"ErrNoPaper2"), 0), c.no_paper_tray);
        // PJL tells nothing of the toner.
        EXPECT_EQ(v.at(u"TonerRemain"), Bytes(4, kUnknown));
    }
}

TEST(PjlStatus, WithIppTheIppStateDecidesTheEngineAndThePjlCodeAddsItsCondition) {
    IppStatus ipp;
    ipp.state = 4;  // processing
    // Under IPP state 4, the PJL ready code does not take away the processing bit 0x8.
    const Values printing = StandardStatusValues(ipp, 10001);
    EXPECT_EQ(Word(printing, 3), 0x8u);
    const Values jammed = StandardStatusValues(ipp, 42000);
    EXPECT_EQ(Word(jammed, 3), 0x10000u);  // the jam stops the engine
}

TEST(PjlStatus, RepliesAreReadOnlyWhenCompleteAndWellFormed) {
    struct Case {
        std::string reply;
        PjlStatusParse expected;
        int code;
    };
    // A lowercase command and a tab before CODE are accepted. A reply without the form feed is
    // incomplete. A code of 11 digits, 2 digits or containing a letter is invalid, and so is a
    // 70000-byte reply with no end, not merely incomplete.
    const Case cases[] = {
        {"@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"Ready\"\r\nONLINE=TRUE\r\n\f",
         PjlStatusParse::kComplete, 10001},
        {"@pjl info status\r\n\tCODE=40021\r\n\f", PjlStatusParse::kComplete, 40021},
        {"@PJL INFO STATUS\r\nCODE=10001\r\n", PjlStatusParse::kIncomplete, 0},
        {"@PJL INF", PjlStatusParse::kIncomplete, 0},
        {"@PJL INFO STATUS\r\n?\r\n\f", PjlStatusParse::kInvalid, 0},
        {"@PJL INFO OVSTATUS\r\n", PjlStatusParse::kInvalid, 0},
        {"HTTP/1.1 400 Bad Request\r\n", PjlStatusParse::kInvalid, 0},
        {"@PJL INFO STATUS\r\nCODE=99999999999\r\n\f", PjlStatusParse::kInvalid, 0},
        {"@PJL INFO STATUS\r\nCODE=12\r\n\f", PjlStatusParse::kInvalid, 0},
        {"@PJL INFO STATUS\r\nCODE=1x001\r\n\f", PjlStatusParse::kInvalid, 0},
        {"@PJL INFO STATUS\r\n" + std::string(70000, 'A'), PjlStatusParse::kInvalid, 0},
        {"@PJL INFO STATUS\f", PjlStatusParse::kInvalid, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 60));
        int code = 0;
        std::size_t consumed = 0;
        EXPECT_EQ(ParsePjlInfoStatus(c.reply, &code, &consumed), c.expected);
        if (c.expected == PjlStatusParse::kComplete) {
            EXPECT_EQ(code, c.code);
            // consumed covers the whole reply, form feed included.
            EXPECT_EQ(consumed, c.reply.size());
        }
    }
}

// ------------------------------------------------------------------ IPP replies

struct IppDeleter {
    void operator()(ipp_t* p) const { ippDelete(p); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

IppPtr Response() {
    // The response copies what it needs from the request, which stays ours.
    const IppPtr request(ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
    // The request is freed on return, and only the response is handed out.
    return IppPtr(ippNewResponse(request.get()));
}

TEST(IppReply, AttributesOfTheRightTypesAreRead) {
    IppPtr r = Response();
    ippAddInteger(r.get(), IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", 5);
    const char* reasons[] = {"media-jam-error", "toner-low-report"};
    ippAddStrings(r.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", 2, nullptr,
                  reasons);
    const char* names[] = {"Cyan Toner", "Black Toner"};
    ippAddStrings(r.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-names", 2, nullptr, names);
    const char* colors[] = {"#00FFFF", "#000000"};
    ippAddStrings(r.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-colors", 2, nullptr, colors);
    const int levels[] = {42, 7};
    ippAddIntegers(r.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-levels", 2, levels);
    const char tray[] = "maxcapacity=100;level=60;name=Tray 1;";
    ippAddOctetString(r.get(), IPP_TAG_PRINTER, "printer-input-tray", tray, sizeof tray - 1);

    // Markers are built by index from the names, colours and levels lists. When marker-low-levels
    // is absent, low_level stays kNotGiven. The tray octet string is read as text.
    const IppStatus s = ReadIppStatus(r.get());
    EXPECT_EQ(s.state, 5);
    EXPECT_EQ(s.reasons, (std::vector<std::string>{"media-jam-error", "toner-low-report"}));
    ASSERT_EQ(s.markers.size(), 2u);
    EXPECT_EQ(s.markers[1].name, "Black Toner");
    EXPECT_EQ(s.markers[1].color, "#000000");
    EXPECT_EQ(s.markers[1].level, 7);
    EXPECT_EQ(s.markers[1].low_level, IppStatus::kNotGiven);
    ASSERT_EQ(s.input_trays.size(), 1u);
    EXPECT_EQ(s.input_trays[0], tray);
}

TEST(IppReply, WrongTypesHugeListsAndLongTextsAreCutOrIgnored) {
    IppPtr r = Response();
    // Wrong types: a keyword state, text levels, integer colours.
    ippAddString(r.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state", nullptr, "idle");
    ippAddString(r.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "marker-levels", nullptr, "50");
    ippAddInteger(r.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-colors", 0xFFFF);
    // A list far longer than any printer has markers.
    std::vector<int> many(5000, 50);
    ippAddIntegers(r.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-low-levels",
                   static_cast<int>(many.size()), many.data());
    std::vector<std::string> names(100, std::string(2000, 'n'));
    std::vector<const char*> name_ptrs;
    for (const auto& n : names)
        name_ptrs.push_back(n.c_str());
    ippAddStrings(r.get(), IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-names",
                  static_cast<int>(name_ptrs.size()), nullptr, name_ptrs.data());
    // Reasons as integers, trays as text: neither counts.
    ippAddInteger(r.get(), IPP_TAG_PRINTER, IPP_TAG_INTEGER, "printer-state-reasons", 7);
    ippAddString(r.get(), IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-input-tray", nullptr,
                 "level=1;name=Tray 1;");

    const IppStatus s = ReadIppStatus(r.get());
    // Every wrongly typed attribute is dropped, so state stays 0 and reasons and trays stay empty.
    EXPECT_EQ(s.state, 0);
    EXPECT_TRUE(s.reasons.empty());
    EXPECT_TRUE(s.input_trays.empty());
    // 100 names are cut to kMaxIppMarkers markers, each name is cut to kMaxIppText characters, and
    // the 5000 low levels do not add markers beyond that cap.
    ASSERT_EQ(s.markers.size(), kMaxIppMarkers);
    for (const auto& m : s.markers) {
        EXPECT_EQ(m.name.size(), kMaxIppText);
        EXPECT_TRUE(m.color.empty());
        EXPECT_EQ(m.level, IppStatus::kNotGiven);
    }
    // What was read maps to a record that says it knows nothing.
    const Values v = StandardStatusValues(s, std::nullopt);
    // As in the no-state table case, 0x10000 goes into word 2.
    EXPECT_EQ(Word(v, 2), 0x10000u);
    EXPECT_EQ(v.at(u"TonerRemain"), Bytes(4, kUnknown));
}

TEST(IppReply, ManyTraysAndReasonsAreCutAndOctetStringsAreReadByTheirLength) {
    IppPtr r = Response();
    std::vector<std::string> reasons(500, "media-jam-error");
    std::vector<const char*> ptrs;
    for (const auto& s : reasons)
        ptrs.push_back(s.c_str());
    ippAddStrings(r.get(), IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons",
                  static_cast<int>(ptrs.size()), nullptr, ptrs.data());
    // No terminator after the value: only its length counts.
    const char bytes[] = {'n', 'a', 'm', 'e', '=', 'T', 'r', 'a', 'y', ' ', '1'};
    ipp_attribute_t* trays =
        ippAddOctetString(r.get(), IPP_TAG_PRINTER, "printer-input-tray", bytes, sizeof bytes);
    // Indices 1 to 99 extend the same attribute to 100 values, beyond kMaxIppTrays.
    for (int i = 1; i < 100; ++i)
        ippSetOctetString(r.get(), &trays, i, bytes, sizeof bytes);
    const IppStatus s = ReadIppStatus(r.get());
    EXPECT_EQ(s.reasons.size(), kMaxIppReasons);
    ASSERT_EQ(s.input_trays.size(), kMaxIppTrays);
    // The value is read by its length, so exactly its 11 bytes are kept.
    EXPECT_EQ(s.input_trays[0], "name=Tray 1");
}

// Reads raw bytes as an IPP message, as they would come off the network.
struct Source {
    // The input bytes, how many there are, and how far ippReadIO has read.
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;
};
ssize_t ReadSource(void* ctx, ipp_uchar_t* buffer, size_t bytes) {
    auto* s = static_cast<Source*>(ctx);
    // For a 28-byte input, the first call with a 4096-byte buffer copies 28 bytes, and the next
    // call returns 0.
    const std::size_t n = std::min(bytes, s->size - s->pos);
    if (n == 0) return 0;  // the end (an empty input has no data pointer at all)
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return static_cast<ssize_t>(n);
}

TEST(IppReply, MalformedBytesNeverCrashTheReading) {
    // A valid reply head, then attributes whose lengths lie.
    const std::vector<std::vector<unsigned char>> inputs = {
        // version 2.0, status 0, request 1, printer group, enum "printer-state" with a
        // value length far beyond the message.
        {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x23, 0x00, 0x0d, 'p',  'r',
         'i',  'n',  't',  'e',  'r',  '-',  's',  't',  'a',  't',  'e',  0xff, 0xff, 0x00},
        // An enum of 2 bytes instead of 4.
        {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x23, 0x00, 0x0d, 'p',  'r',  'i',
         'n',  't',  'e',  'r',  '-',  's',  't',  'a',  't',  'e',  0x00, 0x02, 0x00, 0x03, 0x03},
        // An additional value (empty name) before any attribute.
        {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x04, 0x21, 0x00, 0x00, 0x00, 0x04, 0x00,
         0x00, 0x00, 0x32, 0x03},
        // Cut in the middle of the head.
        {0x02, 0x00, 0x00},
        // Nothing at all.
        {},
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        Source src{inputs[i].data(), inputs[i].size()};
        IppPtr r(ippNew());
        // The read blocks, has no parent message, and fills r with whatever it could parse.
        const ipp_state_t st = ippReadIO(&src, ReadSource, 1, nullptr, r.get());
        // Whatever the library made of it, reading it is safe.
        const IppStatus s = ReadIppStatus(r.get());
        // Either the library reports an error, or the state it kept is 0 or 3.
        EXPECT_TRUE(st == IPP_STATE_ERROR || s.state == 0 || s.state == 3);
    }
    // A null message gives state 0.
    EXPECT_EQ(ReadIppStatus(nullptr).state, 0);
}

TEST(IppAddress, UrisParseOrAreRefused) {
    IppAddress a;
    // A port and a path are taken from the URI. When they are absent, port 631 and resource "/"
    // are used.
    ASSERT_TRUE(ParseIppUri("ipp://127.0.0.1:8631/ipp/print", &a));
    EXPECT_EQ(a.host, "127.0.0.1");
    EXPECT_EQ(a.port, 8631);
    EXPECT_EQ(a.resource, "/ipp/print");
    ASSERT_TRUE(ParseIppUri("ipp://printer.example", &a));
    EXPECT_EQ(a.port, 631);
    EXPECT_EQ(a.resource, "/");
    // An empty string, a non-ipp scheme, a missing host, text that is no URI and an empty host
    // before a port are all refused.
    for (const char* bad : {"", "socket://192.0.2.1:9100", "ipp://", "not a uri", "ipp://:80/x"})
        EXPECT_FALSE(ParseIppUri(bad, &a)) << bad;
    // An address nobody can reach gives no status, and quickly.
    EXPECT_FALSE(AskIppPrinter("ipp://127.0.0.1:1/ipp/print", 500).has_value());
    EXPECT_FALSE(AskIppPrinter("socket://127.0.0.1:1", 500).has_value());
}

// A printer's IPP port that takes the connection, reads the request and then
// answers with `answer` (nothing: it stays silent until the test ends).
class FakeIppPort {
  public:
    explicit FakeIppPort(std::string answer) : answer_(std::move(answer)) {
        // Binding port 0 lets the system pick a free port, and getsockname reads back which one it
        // picked.
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // The thread serves one connection: it reads one chunk, sends answer if there is one, then
        // waits until the client closes or the socket is shut.
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            char buf[4096];
            ::recv(fd, buf, sizeof buf, 0);
            // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE in the test.
            if (!answer_.empty()) ::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            char more;
            ::recv(fd, &more, 1, 0);  // until the client gives up
            ::close(fd);
        });
    }
    // Shutting the listening socket makes a pending accept return, so join does not hang when no
    // client ever came. The socket is closed only after the thread is done with it.
    ~FakeIppPort() {
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    std::string uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }

  private:
    std::string answer_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(IppAsk, APrinterThatIsSilentOrAnswersGarbageGivesNothingWithinTheTimeOut) {
    // The answers are: nothing at all; a body of 3 bytes where 5 are promised; a huge promised
    // length; and text that is not HTTP.
    const std::string answers[] = {
        "",  // silent
        "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 5\r\n\r\n\x02\x00\x00",
        "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 99999999\r\n\r\n"
        "\x02\x00\x00\x00\x00\x00\x00\x01\x04\x23\xff\xff",
        "garbage that is no HTTP at all\r\n\r\n",
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.substr(0, 20));
        FakeIppPort port(answer);
        const auto start = std::chrono::steady_clock::now();
        // Each try gets a 100 ms limit, and none may yield a status.
        EXPECT_FALSE(AskIppPrinter(port.uri(), 100).has_value());
        // The connection and each read wait 100 ms at most; a few of them make
        // a request, never more than a few seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

}  // namespace
}  // namespace ov::vigilor
