/*
 * Checks that SpoolJob and SpoolBytes hand a byte buffer to a recording spooler under a document
 * name. It also checks that each failure comes back as false, that the printer is closed in every
 * case, and that long names are cut to SpoolJob::kMaxDocNameBytes.
 */
#include "tool/link/spool_job.h"

#include <gtest/gtest.h>

#include "tool/link/testing/recording_spooler.h"

namespace ov::link {
namespace {

using testing::RecordingSpooler;

// Holds a zero byte, so the recorded payload can only match if it is passed by length and does not
// stop at that byte.
const std::vector<std::uint8_t> kFile = {0x1B, '%', '-', 0x00, 0xFF};

TEST(SpoolJobTest, WritesAllBytesUnderTheDocumentName) {
    RecordingSpooler spooler;
    spooler.AddPrinter(u"Queue");
    {
        SpoolJob job(spooler);
        EXPECT_TRUE(job.Send(u"Queue", u"Chart \u00e9", kFile));
        EXPECT_EQ(spooler.OpenCount(), 1) << "the printer stays open while the job object lives";
    }
    // Leaving the scope destroyed the job, and that is when the printer gets its single close.
    EXPECT_EQ(spooler.Closed(), 1);
    ASSERT_EQ(spooler.Jobs().size(), 1u);
    // The UTF-16 name arrives as 8-bit text, with é as the byte 0xE9.
    EXPECT_EQ(spooler.Jobs()[0].doc_name, "Chart \xe9");
    EXPECT_EQ(spooler.Jobs()[0].bytes, kFile);
    EXPECT_TRUE(spooler.Jobs()[0].ended);
}

TEST(SpoolJobTest, FailuresAreFalse) {
    struct Case {
        const char* name;
        std::u16string printer;
        bool fail_start;
        std::uint32_t write_limit;
    };
    const Case cases[] = {
        {"unknown printer", u"Other", false, 0xFFFFFFFFu},
        {"document refused", u"Queue", true, 0xFFFFFFFFu},
        {"short write", u"Queue", false, 3},
        {"name longer than the buffer", u"Queue" + std::u16string(300, u'x'), false, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        RecordingSpooler spooler;
        spooler.AddPrinter(u"Queue");
        // This printer is registered so that the overlong-name case fails on the name itself, not
        // as an unknown printer.
        spooler.AddPrinter(u"Queue" + std::u16string(300, u'x'));
        spooler.FailStartDoc(c.fail_start);
        spooler.LimitWrite(c.write_limit);
        EXPECT_FALSE(SpoolBytes(spooler, c.printer, u"doc", kFile)) << c.name;
        EXPECT_EQ(spooler.OpenCount(), 0) << c.name << ": closed when the job ends";
    }
}

TEST(SpoolJobTest, LongDocumentNameIsCut) {
    RecordingSpooler spooler;
    spooler.AddPrinter(u"Queue");
    ASSERT_TRUE(SpoolBytes(spooler, u"Queue", std::u16string(400, u'd'), kFile));
    // 400 UTF-16 characters are cut to the byte limit instead of failing the job.
    EXPECT_EQ(spooler.Jobs()[0].doc_name.size(), SpoolJob::kMaxDocNameBytes);
}

}  // namespace
}  // namespace ov::link
