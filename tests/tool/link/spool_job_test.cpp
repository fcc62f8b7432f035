/*
 * Checks SpoolJob and SpoolBytes, which send a byte buffer as one print job to a named printer
 * through a spooler interface. RecordingSpooler records opens, closes, document names and written
 * bytes. PlatformSpooler runs over an in-memory spooler to show a job reaching the port, and
 * failing when any one spooler call fails. In every failure case checked, the job returns false
 * and leaves the printer closed.
 */
#include "tool/link/spool_job.h"

#include <gtest/gtest.h>

#include "platform/spooler/memory_spooler.h"
#include "tool/link/platform_spooler.h"
#include "tool/link/testing/recording_spooler.h"

namespace ov::link {
namespace {

using testing::RecordingSpooler;

// The bytes include NUL and 0xFF, so they must pass through without any text handling.
const std::vector<std::uint8_t> kFile = {0x1B, '%', '-', 0x00, 0xFF};

TEST(SpoolJobTest, WritesAllBytesUnderTheDocumentName) {
    RecordingSpooler spooler;
    spooler.AddPrinter(u"Queue");
    {
        SpoolJob job(spooler);
        EXPECT_TRUE(job.Send(u"Queue", u"Chart \u00e9", kFile));
        // SpoolJob keeps the printer open after Send until the object is destroyed, which is why
        // the scope ends before Closed is checked.
        EXPECT_EQ(spooler.OpenCount(), 1) << "the printer stays open while the job object lives";
    }
    EXPECT_EQ(spooler.Closed(), 1);
    ASSERT_EQ(spooler.Jobs().size(), 1u);
    // The wide name is stored as single-byte text, with é as the one byte 0xE9.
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
        // The long name is added as a real printer, so the last case fails on the length of the
        // name rather than on an unknown printer.
        spooler.AddPrinter(u"Queue" + std::u16string(300, u'x'));
        spooler.FailStartDoc(c.fail_start);
        // In "short write" only 3 of the 5 bytes are accepted, which must count as a failure.
        spooler.LimitWrite(c.write_limit);
        EXPECT_FALSE(SpoolBytes(spooler, c.printer, u"doc", kFile)) << c.name;
        EXPECT_EQ(spooler.OpenCount(), 0) << c.name << ": closed when the job ends";
    }
}

TEST(SpoolJobTest, LongDocumentNameIsCut) {
    RecordingSpooler spooler;
    spooler.AddPrinter(u"Queue");
    ASSERT_TRUE(SpoolBytes(spooler, u"Queue", std::u16string(400, u'd'), kFile));
    // A 400-character name is cut to kMaxDocNameBytes, and the job still succeeds.
    EXPECT_EQ(spooler.Jobs()[0].doc_name.size(), SpoolJob::kMaxDocNameBytes);
}

}  // namespace
}  // namespace ov::link

namespace ov::link {
namespace {

struct PlatformFixture {
    spool::MemorySpooler memory;
    // spooler wraps memory, which must be declared first so that it exists when spooler is
    // constructed.
    PlatformSpooler spooler{memory};
    PlatformFixture() {
        memory.AddLocalPort(u"USB001");
        spool::PrinterInfo2 q;
        q.printer_name = u"Queue";
        q.port_name = u"USB001";
        q.driver_name = u"Orvo 7730cx Color Printer PCL6";
        memory.AddQueue(q);
    }
};

TEST(PlatformSpoolerTest, JobReachesThePort) {
    PlatformFixture f;
    ASSERT_TRUE(SpoolBytes(f.spooler, u"Queue", u"chart", kFile));
    const auto printed = f.memory.PrintedJobs();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].document_name, "chart");
    EXPECT_EQ(printed[0].data, std::string(kFile.begin(), kFile.end()));
}

TEST(PlatformSpoolerTest, EachFailingCallFailsTheJob) {
    // Each of the four calls is failed in turn; the job must fail and nothing may be printed.
    for (auto call : {spool::SpoolerCall::kOpenPrinter, spool::SpoolerCall::kStartDoc,
                      spool::SpoolerCall::kWritePrinter, spool::SpoolerCall::kEndDoc}) {
        PlatformFixture f;
        f.memory.FailCall(call, sys::kErrorGenFailure);
        EXPECT_FALSE(SpoolBytes(f.spooler, u"Queue", u"chart", kFile)) << static_cast<int>(call);
        EXPECT_TRUE(f.memory.PrintedJobs().empty());
    }
    PlatformFixture f;
    EXPECT_FALSE(SpoolBytes(f.spooler, u"Missing", u"chart", kFile));
}

}  // namespace
}  // namespace ov::link
