/*
 * Checks the status-record readers against hand-built byte buffers: the fixed catalogue, job
 * queues, strings, bin configuration, status words and codes. Buffers that are short, torn or
 * over-claiming show that every read stops at the end of the bytes.
 */
#include "common/status_record.h"

#include <gtest/gtest.h>

namespace ov::status {
namespace {

// The buffer is a 4-byte count followed by whole zeroed records with only the owner set. `claimed`
// is written regardless of how many records follow.
std::vector<std::uint8_t> Queue(std::uint32_t claimed, std::size_t records_present,
                                std::u16string_view owner) {
    std::vector<std::uint8_t> q(4 + records_present * kJobRecordSize, 0);
    PutU32(q, 0, claimed);
    for (std::size_t i = 0; i < records_present; ++i)
        PutWide(q, 4 + i * kJobRecordSize + kJobOwnerOffset, owner, kJobOwnerChars);
    return q;
}

// Job records view the bytes they came from: a temporary buffer must not compile.
template <class Buffer>
concept JobsAccepts = requires(Buffer&& b) {
    Jobs(std::forward<Buffer>(b));
};
// An rvalue vector must be rejected at compile time, so no record view can outlive its buffer.
// Lvalue references and Bytes views are accepted.
static_assert(!JobsAccepts<std::vector<std::uint8_t>>);
static_assert(JobsAccepts<const std::vector<std::uint8_t>&>);
static_assert(JobsAccepts<Bytes>);

TEST(CatalogueTest, OrderSizesAndMessagesAreFixed) {
    ASSERT_EQ(kCatalogue.size(), 26u);
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(kCatalogue[i].id), i);
    EXPECT_EQ(Entry(ValueId::CurrentStatus).size, 24u);
    EXPECT_EQ(Entry(ValueId::ErrPaperJam).message, 1042u);
    EXPECT_EQ(Entry(ValueId::SpoolerStatus).message, 1053u);
    int refresh = 0;
    for (const auto& e : kCatalogue)
        refresh += e.refresh_member;
    EXPECT_EQ(refresh, 5);
    EXPECT_EQ(FindEntry(u"DualLM"), &Entry(ValueId::DualLM));
    // Name lookup is case-sensitive.
    EXPECT_EQ(FindEntry(u"duallm"), nullptr);
}

TEST(LayoutTest, QueueCountsOnlyWhatTheBytesHold) {
    const auto honest = Queue(3, 3, u"alice");
    EXPECT_EQ(Jobs(honest).records.size(), 3u);
    // The count claims a million records but the bytes hold two. The claimed value is kept, yet
    // only two records are yielded.
    const auto lying_bytes = Queue(1000000, 2, u"bob");
    auto lying = Jobs(lying_bytes);
    EXPECT_EQ(lying.claimed, 1000000u);
    ASSERT_EQ(lying.records.size(), 2u);
    EXPECT_EQ(JobOwner(lying.records[1]), u"bob");
    // Two bytes cannot hold the 4-byte count, so no records are read.
    const std::vector<std::uint8_t> short_count{1, 0};
    EXPECT_TRUE(Jobs(short_count).records.empty());
}

TEST(LayoutTest, StringsWithoutTerminatorEndWithTheBuffer) {
    std::vector<std::uint8_t> tag(64, 0);
    for (std::size_t i = 0; i < 32; ++i)
        PutU16(tag, 2 * i, u'A');
    // 32 characters fill all 64 bytes with no terminator. A limit of 31 stops at 31; a limit of
    // 1000 stops at the buffer's end, 32.
    EXPECT_EQ(ReadWide(tag, 0, 31).size(), 31u);
    EXPECT_EQ(ReadWide(tag, 0, 1000).size(), 32u);
    std::vector<std::uint8_t> odd = {'A', 0, 'B'};  // half a character at the end
    EXPECT_EQ(ReadWide(odd, 0, 10), u"A");
    EXPECT_EQ(PortName(std::vector<std::uint8_t>{1, 2, 3}), u"");
}

TEST(LayoutTest, BinConfigWithWildCount) {
    std::vector<std::uint8_t> bins;
    PutU32(bins, 0, 0xFFFFFFFF);
    PutU16(bins, 4, 2001);
    PutU16(bins, 6, 1);
    PutU16(bins, 8, 9);
    // 4 header bytes, 12 for one entry and 5 torn bytes: exactly one entry is read despite the
    // count.
    bins.resize(4 + 12 + 5);  // one whole entry and a torn one
    // Byte 10 is offset 6 of the first entry, the paper level. Tray id and paper size come from
    // offsets 0 and 4.
    bins[10] = 80;
    auto entries = BinConfig(bins);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].tray_id, 2001);
    EXPECT_EQ(entries[0].paper_size, 9);
    EXPECT_EQ(entries[0].paper_level, 80);
}

TEST(LayoutTest, WordsAndCodes) {
    std::vector<std::uint8_t> status(24, 0);
    PutU32(status, 4, 0x400);
    PutU32(status, 12, 0x8);
    EXPECT_EQ(StatusWord(status, 2), 0x400u);
    EXPECT_EQ(StatusWord(status, 4), 0x8u);
    EXPECT_EQ(StatusWord(status, 7), 0u);
    // Ten bytes are too short for word 3, which then reads 0 instead of the set bits.
    EXPECT_EQ(StatusWord(std::vector<std::uint8_t>(10, 0xFF), 3), 0u);
    EXPECT_EQ(HardwareErrorCode((16u << 16) | 700u), u"016-700");
    EXPECT_TRUE(ExtStatusValid(std::vector<std::uint8_t>{7, 0, 0, 0}));
    // Needs four bytes and a leading 7. A leading 3 fails, and two bytes fail even with 7 first.
    EXPECT_FALSE(ExtStatusValid(std::vector<std::uint8_t>{3, 0, 0, 0}));
    EXPECT_FALSE(ExtStatusValid(std::vector<std::uint8_t>{7, 0}));
}

}  // namespace
}  // namespace ov::status
