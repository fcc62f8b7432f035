// Bidirectional support of the queues that share the served printer's port.

#include "tool/shell/bidi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/spooler/memory_spooler.h"
#include "platform/sync/atom_table.h"
#include "tests/tool/shell/test_support.h"

namespace ov::shell {
namespace {

using namespace std::string_literals;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Queue;

constexpr std::uint32_t kBidi = spool::kPrinterAttributeEnableBidi;
constexpr std::uint32_t kBase = spool::kPrinterAttributeLocal | spool::kPrinterAttributeShared;

class BidiTest : public ::testing::Test {
  protected:
    BidiTest() {
        spooler_.AddLocalPort(u"USB001");
        spooler_.AddLocalPort(u"USB002");
        spooler_.AddQueue(Queue(u"Office", u"USB001", testing::kDriver, kBase | kBidi));
        auto copy = Queue(u"Office Copy", u"usb001", testing::kDriver, kBase | kBidi);
        copy.comment = u"second tray set-up";
        copy.priority = 7;
        spooler_.AddQueue(copy);
        spooler_.AddQueue(Queue(u"Office Old", u"USB001", testing::kDriver, kBase));
        spooler_.AddQueue(Queue(u"Lab", u"USB002", testing::kDriver, kBase | kBidi));
        spooler_.AddQueue(Queue(u"Guarded", u"USB001", testing::kDriver, kBase | kBidi));
        spooler_.DenyAdministration(u"Guarded");
    }

    std::uint32_t Attributes(std::u16string_view name) const {
        return spooler_.Queue(name)->attributes;
    }

    spool::MemorySpooler spooler_;
};

TEST_F(BidiTest, SiblingsOnThePortAreSwitchedOffAndBackOn) {
    const spool::PrinterInfo2 copy_before = *spooler_.Queue(u"Office Copy");
    BidiSuspension bidi(spooler_);
    // The served name may be spelled in another case.
    ::testing::internal::CaptureStderr();
    bidi.Suspend(u"OFFICE", u"USB001");
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The queue this user may not change is named in the log, and only it.
    EXPECT_THAT(log, ::testing::HasSubstr("\"Guarded\""));
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("Office")));
    EXPECT_THAT(bidi.suspended(), ElementsAre(u"Office Copy"));
    EXPECT_EQ(Attributes(u"Office Copy"), kBase);      // port compared ignoring case
    EXPECT_EQ(Attributes(u"Office"), kBase | kBidi);   // the served queue itself
    EXPECT_EQ(Attributes(u"Lab"), kBase | kBidi);      // another port
    EXPECT_EQ(Attributes(u"Guarded"), kBase | kBidi);  // cannot be changed: left alone
    EXPECT_EQ(Attributes(u"Office Old"), kBase);

    // Only the one bit changed; everything else was written back as read.
    spool::PrinterInfo2 expected = copy_before;
    expected.attributes = kBase;
    EXPECT_EQ(*spooler_.Queue(u"Office Copy"), expected);

    const auto writes_before = spooler_.SetPrinterCalls().size();
    bidi.Restore();
    EXPECT_EQ(*spooler_.Queue(u"Office Copy"), copy_before);
    // The sibling that was already off is neither switched on nor written.
    EXPECT_EQ(Attributes(u"Office Old"), kBase);
    const auto writes = spooler_.SetPrinterCalls();
    ASSERT_EQ(writes.size(), writes_before + 1);
    EXPECT_EQ(writes.back().printer_name, u"Office Copy");
    EXPECT_THAT(bidi.suspended(), IsEmpty());
    bidi.Restore();  // nothing left to do
    EXPECT_EQ(spooler_.SetPrinterCalls().size(), writes_before + 1);
}

TEST_F(BidiTest, RestoreKeepsChangesMadeMeanwhile) {
    BidiSuspension bidi(spooler_);
    bidi.Suspend(u"Office", u"USB001");
    auto changed = *spooler_.Queue(u"Office Copy");
    changed.comment = u"changed while the Vantrel ran";
    spooler_.UpdateQueue(changed);
    bidi.Restore();
    EXPECT_EQ(spooler_.Queue(u"Office Copy")->comment, u"changed while the Vantrel ran");
    EXPECT_EQ(Attributes(u"Office Copy"), kBase | kBidi);
}

TEST_F(BidiTest, AQueueListThatCannotBeReadChangesNothing) {
    spooler_.FailCall(spool::SpoolerCall::kEnumPrinters, sys::kErrorAccessDenied);
    BidiSuspension bidi(spooler_);
    bidi.Suspend(u"Office", u"USB001");
    EXPECT_THAT(bidi.suspended(), IsEmpty());
    EXPECT_THAT(spooler_.SetPrinterCalls(), IsEmpty());
}

// A Vantrel that is killed leaves its journal behind; the next one switches
// the listed siblings on again, but never those of a Vantrel that still runs.
class BidiJournalTest : public BidiTest {
  protected:
    BidiJournalTest()
        : dir_(std::filesystem::temp_directory_path() /
               ("bidi-journal-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
    }
    ~BidiJournalTest() override { std::filesystem::remove_all(dir_); }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / name) << text;
    }
    // The pid of a process that has ended.
    static pid_t EndedPid() {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(0);
        ::waitpid(pid, nullptr, 0);
        return pid;
    }

    std::filesystem::path dir_;
};

TEST_F(BidiJournalTest, ListsTheSwitchedOffQueuesUntilRestored) {
    BidiSuspension bidi(spooler_);
    bidi.SetJournalDir(dir_);
    bidi.Suspend(u"Office", u"USB001");
    const sync::ProcessKey me = sync::CurrentProcess();
    const auto journal = dir_ / ("bidi-" + std::to_string(me.pid) + "-" + std::to_string(me.start));
    EXPECT_EQ(Read(journal), "Office Copy\n");
    bidi.Restore();
    EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST_F(BidiJournalTest, AJournalOfAnEndedProcessIsRecovered) {
    BidiSuspension bidi(spooler_);
    bidi.Suspend(u"Office", u"USB001");  // switches "Office Copy" off, as a killed run would
    spooler_.UpdateQueue([&] {
        auto lab = *spooler_.Queue(u"Lab");
        lab.attributes = kBase;
        return lab;
    }());
    const sync::ProcessKey me = sync::CurrentProcess();
    ASSERT_NE(me.start, 0u);
    const std::string pid = std::to_string(me.pid);
    const std::string dead = "bidi-" + std::to_string(EndedPid());
    // An earlier process that had this process's pid: not this one.
    const std::string reused = "bidi-" + pid + "-" + std::to_string(me.start - 1);
    const std::string alive = "bidi-" + pid + "-" + std::to_string(me.start);
    const std::string alive_by_pid = "bidi-" + std::to_string(::getppid());
    Write(dead, "Office Copy\nNo Such Queue\n");
    Write(reused, "Office Old\n");
    Write(alive, "Lab\n");
    Write(alive_by_pid, "Lab\n");
    for (const char* foreign : {"bidi-notapid", "bidi-12-", "bidi-12-x", "bidi--3"})
        Write(foreign, "Lab\n");

    BidiSuspension::RecoverAbandoned(spooler_, dir_);
    EXPECT_EQ(Attributes(u"Office Copy"), kBase | kBidi);
    EXPECT_FALSE(std::filesystem::exists(dir_ / dead));
    EXPECT_EQ(Attributes(u"Office Old"), kBase | kBidi);
    EXPECT_FALSE(std::filesystem::exists(dir_ / reused));
    // The running processes and the foreign files are left alone.
    EXPECT_EQ(Attributes(u"Lab"), kBase);
    for (const std::string& kept :
         {alive, alive_by_pid, "bidi-notapid"s, "bidi-12-"s, "bidi-12-x"s, "bidi--3"s})
        EXPECT_TRUE(std::filesystem::exists(dir_ / kept)) << kept;
}

}  // namespace
}  // namespace ov::shell
