// What the window derives from its record: the connection state, the job
// counters with the user's own jobs, the first reads, and the texts of the
// record's values read from bytes that may not hold what they claim.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text.h"
#include "statuswnd/status_state.h"
#include "statuswnd/status_values.h"
#include "tests/statuswnd/fakes.h"

namespace ov::sw {
namespace {

using status::ValueId;
using testing::ByteVector;
using ::testing::ElementsAreArray;
using testing::FakeMutex;
using testing::FakeStatusManager;
using testing::Port;
using testing::Queue;
using testing::U32;
using testing::Words;

// A bit in word 4 of CurrentStatus; in these cases it makes a printer count as connected only when
// DualLM is 1.
constexpr std::uint32_t kServiceBit = 0x8;  // CurrentStatus word 4

// A printer counts as available when its extended status is 7 (3, with only bits 0 and 1 set, is
// not), or when word 4 has the service bit and DualLM is 1. An available printer on a port
// starting with upper-case USB is local USB, and any other port is another port. A too-short
// extended status means not connected, and a too-short port means another port.
TEST(ConnectionStateTest, AvailabilityAndLocalUsbPort) {
    const ByteVector service_word = Words(0, 0, 0, kServiceBit, 0, 0);
    const ByteVector none = Words(0, 0, 0, 0, 0, 0);
    const struct {
        const char* what;
        ByteVector port;
        ByteVector ext;
        ByteVector dual;
        ByteVector status;
        ConnectionState want;
    } cases[] = {
        {"supported printer on USB", Port(u"USB001"), U32(7), U32(0), none, kLocalUsb},
        {"prefix is case-sensitive", Port(u"usb001"), U32(7), U32(0), none, kOtherPort},
        {"network port", Port(u"IP_192.168.0.9"), U32(7), U32(0), none, kOtherPort},
        {"bits 0 and 1 only", Port(u"USB001"), U32(3), U32(0), service_word, kNotConnected},
        {"service bit with DualLM on USB", Port(u"USB001"), U32(0), U32(1), service_word,
         kLocalUsb},
        {"service bit with DualLM elsewhere", Port(u"LPT1:"), U32(0), U32(1), service_word,
         kOtherPort},
        {"service bit without DualLM", Port(u"USB001"), U32(0), U32(0), service_word,
         kNotConnected},
        {"DualLM without service bit", Port(u"USB001"), U32(0), U32(1), none, kNotConnected},
        {"extended status shorter than 4 bytes", Port(u"USB001"), ByteVector{7, 0}, U32(0), none,
         kNotConnected},
        {"port shorter than 4 bytes", ByteVector{'U', 0, 'S'}, U32(7), U32(0), none, kOtherPort},
        {"port name shorter than the prefix", Port(u"US"), U32(7), U32(0), none, kOtherPort},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionStateOf(c.port, c.ext, c.dual, c.status), c.want) << c.what;
}

// Owner names are compared with only A to Z folded. ALICE and alice match Alice, but alicE2 does
// not. Ë never folds to ë, so ZOË matches nothing, while ZOë matches Zoë.
TEST(CountQueueJobsTest, OwnJobsIgnoreAsciiCaseOnly) {
    const ByteVector queue = Queue({u"ALICE", u"alice", u"Bob", u"alicE2", u"", u"Zoë"});
    EXPECT_EQ(CountQueueJobs(queue, u"Alice").all, 6u);
    EXPECT_EQ(CountQueueJobs(queue, u"Alice").own, 2u);
    EXPECT_EQ(CountQueueJobs(queue, u"bob").own, 1u);
    EXPECT_EQ(CountQueueJobs(queue, u"ZOË").own, 0u);  // only A-Z fold
    EXPECT_EQ(CountQueueJobs(queue, u"zoë").own, 1u);
    EXPECT_EQ(CountQueueJobs(queue, u"ZOë").own, 1u);
    // Without a user name nothing is own, not even a job without an owner.
    EXPECT_EQ(CountQueueJobs(queue, u"").own, 0u);
}

// The queue claims more records than it carries, and only records that fit wholly in the bytes are
// counted. Tearing one byte off the second record leaves one job, and two bytes or none hold no
// record at all.
TEST(CountQueueJobsTest, CountsOnlyTheRecordsTheBytesHold) {
    ByteVector lying = Queue({u"alice", u"alice"}, 1000000);
    EXPECT_EQ(CountQueueJobs(lying, u"alice").all, 2u);
    lying.resize(lying.size() - 1);  // the second record torn
    EXPECT_EQ(CountQueueJobs(lying, u"alice").all, 1u);
    EXPECT_EQ(CountQueueJobs(lying, u"alice").own, 1u);
    EXPECT_EQ(CountQueueJobs(ByteVector{5, 0}, u"alice").all, 0u);
    EXPECT_EQ(CountQueueJobs({}, u"alice").all, 0u);
}

// The login goes through the ANSI code page, so characters outside it come back as ?, and the
// result is cut to 31 bytes. At 33 characters the name is dropped entirely, unlike at 32, where it
// is cut.
TEST(JobUserNameTest, AnsiRoundTripCutTo31Bytes) {
    const struct {
        std::u16string login;
        std::u16string want;
    } cases[] = {
        {u"alice", u"alice"},
        {u"Zoë", u"Zoë"},                                      // in the ANSI code page
        {u"李雷", u"??"},                                      // not in it
        {std::u16string(32, u'x'), std::u16string(31, u'x')},  // cut to 31 bytes
        {std::u16string(33, u'x'), u""},                       // too long to be had at all
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::ToUtf8(JobUserName(c.login)), text::ToUtf8(c.want))
            << text::ToUtf8(c.login);
}

TEST(StatusValuesTest, TextsEndWithTheirBuffer) {
    // A service tag that fills its 64 bytes without a terminator.
    ByteVector tag(64, 0);
    // 32 Ts fill all 64 bytes with no terminator, and the text keeps 31 of them. A lone third byte
    // is not a whole character, so the three bytes give just A.
    for (std::size_t i = 0; i < 32; ++i)
        status::PutU16(tag, 2 * i, u'T');
    EXPECT_EQ(ServiceTagText(tag), std::u16string(31, u'T'));
    EXPECT_EQ(ServiceTagText(ByteVector{'A', 0, 'B'}), u"A");

    // A job name that fills all 584 bytes, and one that is cut short.
    ByteVector job(584, 0);
    for (std::size_t i = 0; i < 292; ++i)
        status::PutU16(job, 2 * i, u'j');
    // A full 584-byte value yields all 292 units, and 7 bytes yield three whole units.
    EXPECT_EQ(PrintingJobName(job).size(), 292u);
    job.resize(7);
    EXPECT_EQ(PrintingJobName(job), u"jjj");
    EXPECT_EQ(PrintingJobName({}), u"");

    ByteVector name;
    status::PutWide(name, 0, u"Office Colour", 260);
    EXPECT_EQ(PrinterNameText(name), u"Office Colour");
    // A 500-character name is capped at kMaxPrinterNameChars.
    ByteVector long_name(1000, 0);
    for (std::size_t i = 0; i < 500; ++i)
        status::PutU16(long_name, 2 * i, u'n');
    EXPECT_EQ(PrinterNameText(long_name).size(), kMaxPrinterNameChars);
}

// state_ is declared after the fakes it is built on, so both exist before its constructor runs;
// alice is the user whose jobs count as own.
class StatusStateTest : public ::testing::Test {
  protected:
    StatusStateTest() : state_(manager_, mutex_, u"alice") {}

    FakeStatusManager manager_;
    FakeMutex mutex_;
    StatusState state_;
};

TEST_F(StatusStateTest, FirstReadsInTheWindowsOrder) {
    // Every catalogue value starts as zeros of its size, and queried values, whose catalogue size
    // is 0, start as 4 zero bytes.
    for (const status::CatalogueEntry& e : status::kCatalogue)
        manager_.Set(e.id, ByteVector(e.size != 0 ? e.size : 4, 0));
    manager_.Set(ValueId::PrinterQueue, Queue({u"ALICE", u"bob"}));
    manager_.Set(ValueId::SpoolerQueue, Queue({u"carol", u"alice", u"Alice"}));
    manager_.Set(ValueId::CurrentStatus, Words(0, 0, 0x1, 0, 0, 0));
    manager_.Set(ValueId::PrinterExtStatus, U32(7));
    manager_.Set(ValueId::Port, Port(u"USB001"));
    // Two failures make UserAuthority's first read and its one retry fail, which is why it appears
    // twice in the order below and ends as 4 zero bytes.
    manager_.FailNext(ValueId::UserAuthority, {OVSRM_BUSY, OVSRM_BUSY});
    state_.FirstReads();

    // Only reads with a buffer are listed, so the size queries of queried values do not appear.
    // Port, CurrentStatus and DualLM are each read twice.
    const std::vector<std::u16string> order = {
        u"PrinterName",
        u"CurrentStatus",
        u"Port",
        u"Port",
        u"PrinterExtStatus",
        u"DualLM",
        u"CurrentStatus",
        u"PrinterQueue",
        u"SpoolerQueue",
        u"CompulsivePolling",
        u"LMStatus",
        u"ErrSupplies",
        u"TonerRemain",
        u"ErrPeriodicChange",
        u"PrinterBinConfig",
        u"PrinterOptConfig",
        u"UserAuthority",
        u"UserAuthority",
        u"ServiceTag",
        u"DisplayLang",
        u"ErrHWError",
        u"ErrHWErrorDetail",
        u"ErrCoverOpen",
        u"DualLM",
        u"SpoolerStatus",
    };
    EXPECT_THAT(manager_.BufferReads(), ElementsAreArray(order));

    // Word 3 bit 0x1 gives index 36, and USB001 with extended status 7 is local USB.
    EXPECT_EQ(state_.status_index(), 36);
    EXPECT_EQ(state_.connection_state(), kLocalUsb);
    const JobCounts& jobs = state_.jobs().current();
    // The printer queue, ALICE and bob, gives 2 jobs with 1 own. The spooler queue, carol, alice
    // and Alice, gives 3 with 2 own. So own_total is 1 + 2 = 3 and overall_total is 2 + 3 = 5.
    EXPECT_EQ(jobs.all_printer, 2u);
    EXPECT_EQ(jobs.own_printer, 1u);
    EXPECT_EQ(jobs.all_spooler, 3u);
    EXPECT_EQ(jobs.own_spooler, 2u);
    EXPECT_EQ(jobs.other_printer, 0u);  // other users' counts start at 0
    EXPECT_EQ(jobs.other_spooler, 0u);
    EXPECT_EQ(jobs.own_total, 3u);
    EXPECT_EQ(jobs.overall_total, 5u);

    // Values that were never there still have buffers of their sizes.
    EXPECT_EQ(state_.record().Value(ValueId::UserAuthority).size(), 4u);
    EXPECT_EQ(status::ReadU32(state_.record().Value(ValueId::UserAuthority), 0), 0u);
    EXPECT_EQ(state_.record().Value(ValueId::SendingJobInfo).size(), 580u);
    EXPECT_EQ(state_.record().Value(ValueId::PrintingJobInfo).size(), 584u);
}

// Each update copies current into previous before counting. After the spooler read, other_spooler
// is 3 - 1 = 2. After the printer read, own_total becomes 1 + 1 = 2 and overall_total 3 + 1 = 4,
// while previous keeps the own_total of 1.
TEST_F(StatusStateTest, QueueChangesRollAndCount) {
    manager_.Set(ValueId::SpoolerQueue, Queue({u"alice", u"bob", u"bob"}));
    EXPECT_TRUE(state_.UpdateJobCounters(QueueKind::kSpooler));
    JobCounts c = state_.jobs().current();
    EXPECT_EQ(c.all_spooler, 3u);
    EXPECT_EQ(c.own_spooler, 1u);
    EXPECT_EQ(c.other_spooler, 2u);
    EXPECT_EQ(c.own_total, 1u);
    EXPECT_EQ(c.overall_total, 3u);
    EXPECT_EQ(state_.jobs().previous().all_spooler, 0u);

    manager_.Set(ValueId::PrinterQueue, Queue({u"Alice"}));
    EXPECT_TRUE(state_.UpdateJobCounters(QueueKind::kPrinter));
    c = state_.jobs().current();
    EXPECT_EQ(c.own_printer, 1u);
    EXPECT_EQ(c.own_total, 2u);
    EXPECT_EQ(c.overall_total, 4u);
    EXPECT_EQ(state_.jobs().previous().own_total, 1u);

    // A failed read is not a queue change: only the previous counts move.
    manager_.FailNext(ValueId::SpoolerQueue, {OVSRM_BUSY, OVSRM_BUSY});
    EXPECT_FALSE(state_.UpdateJobCounters(QueueKind::kSpooler));
    EXPECT_EQ(state_.jobs().current(), c);
    EXPECT_EQ(state_.jobs().previous(), c);

    // A status change rolls too, so a 0 to 1 step is seen only once.
    EXPECT_TRUE(state_.UpdateJobCounters(QueueKind::kNone));
    EXPECT_EQ(state_.jobs().previous(), state_.jobs().current());
}

// With no own jobs the deleting bit gives 38. One of alice's jobs in the printer queue turns it
// into 4, and the replaced 38 is kept as the previous index.
TEST_F(StatusStateTest, DeletingJobsShowsOnlyWithOwnJobs) {
    manager_.Set(ValueId::CurrentStatus, Words(0, 0, 0, 0, 0, 0x4));
    state_.record().Read(ValueId::CurrentStatus);
    EXPECT_EQ(state_.RecomputeStatusIndex(), 38);
    manager_.Set(ValueId::PrinterQueue, Queue({u"ALICE"}));
    state_.UpdateJobCounters(QueueKind::kPrinter);
    EXPECT_EQ(state_.RecomputeStatusIndex(), 4);
    EXPECT_EQ(state_.previous_status_index(), 38);
}

// 0x40000 in word 3 selects index 18, whose advice takes tray, size and type from ErrNoPaper2:
// size 37 with flags 2 is Monarch Landscape, and type 24 is Coated Thick. The severity is an
// error.
TEST_F(StatusStateTest, TextsAndSeverityFromTheRecord) {
    manager_.Set(ValueId::CurrentStatus, Words(0, 0, 0x40000, 0, 0, 0));
    manager_.Set(ValueId::ErrHWError, testing::HwError(24, 911));
    manager_.Set(ValueId::ErrNoPaper2, testing::NoPaper(2, 37, 24, 2));
    state_.record().Read(ValueId::CurrentStatus);
    ASSERT_EQ(state_.RecomputeStatusIndex(), 18);
    const StatusTexts t = state_.ComposeTexts(1033, false, false);
    EXPECT_EQ(t.status,
              u"Actual paper size in tray and specified paper size are different\n024-911");
    EXPECT_EQ(t.advice,
              u"Load the specified paper in Tray 2.\nPaper Size: Monarch Landscape\nPaper Type: "
              u"Coated Thick");
    EXPECT_EQ(state_.severity(), kSeverityError);

    // 0x200 in word 1 gives index 9. With code 142-700 there is no advice and the severity is a
    // warning, as in the Severity test.
    manager_.Set(ValueId::CurrentStatus, Words(0x200, 0, 0, 0, 0, 0));
    manager_.Set(ValueId::ErrHWError, testing::HwError(142, 700));
    state_.record().Read(ValueId::CurrentStatus);
    ASSERT_EQ(state_.RecomputeStatusIndex(), 9);
    EXPECT_EQ(state_.ComposeTexts(1033, false, false).advice, u"");
    EXPECT_EQ(state_.severity(), kSeverityWarning);
}

}  // namespace
}  // namespace ov::sw
