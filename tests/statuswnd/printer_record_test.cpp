// The record's reading protocol, the change-notification registration and the
// refresh request with the session's polling mutex.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/sync/named_mutex.h"
#include "platform/text/text.h"
#include "statuswnd/printer_record.h"
#include "tests/statuswnd/fakes.h"

namespace ov::sw {
namespace {

using status::ValueId;
using testing::ByteVector;
using ::testing::Each;
using ::testing::ElementsAre;
using testing::FakeMutex;
using testing::FakeStatusManager;

// Copies the record's byte view into a ByteVector, so the expectations compare contents element by
// element and print them when they fail.
ByteVector Bytes(status::Bytes b) {
    return {b.begin(), b.end()};
}

// The fake manager logs reads, registrations, cancellations, requests and finishes, and the fake
// mutex logs its opens, takes and releases; the tests assert on those logs.
class PrinterRecordTest : public ::testing::Test {
  protected:
    FakeStatusManager manager_;
    FakeMutex mutex_;
};

// A value with a 4-byte catalogue size is read once, straight into a 4-byte buffer, with no size
// query first; the queried value in the next test takes two reads instead.
TEST_F(PrinterRecordTest, FixedSizeValueIsReadIntoABufferOfItsCatalogueSize) {
    manager_.Set(ValueId::TonerRemain, {10, 20, 30, 40});
    PrinterStatusRecord record(manager_, mutex_);
    EXPECT_EQ(record.Read(ValueId::TonerRemain), OVSRM_OK);
    ASSERT_EQ(manager_.reads.size(), 1u);
    EXPECT_TRUE(manager_.reads[0].with_buffer);
    EXPECT_EQ(manager_.reads[0].size, 4u);
    EXPECT_EQ(Bytes(record.Value(ValueId::TonerRemain)), (ByteVector{10, 20, 30, 40}));
}

// A value without a fixed size takes two reads. The first has no buffer and size 0 and learns the
// length. The second has a buffer of exactly that length, here the encoded two-owner queue.
TEST_F(PrinterRecordTest, QueriedValueAsksItsSizeFirst) {
    const ByteVector queue = testing::Queue({u"alice", u"bob"});
    manager_.Set(ValueId::PrinterQueue, queue);
    PrinterStatusRecord record(manager_, mutex_);
    EXPECT_EQ(record.Read(ValueId::PrinterQueue), OVSRM_OK);
    ASSERT_EQ(manager_.reads.size(), 2u);
    EXPECT_FALSE(manager_.reads[0].with_buffer);
    EXPECT_EQ(manager_.reads[0].size, 0u);
    EXPECT_TRUE(manager_.reads[1].with_buffer);
    EXPECT_EQ(manager_.reads[1].size, queue.size());
    EXPECT_EQ(Bytes(record.Value(ValueId::PrinterQueue)), queue);
}

// A value whose reads fail reads as zeros of its catalogue size, so that for
// example UserAuthority 0 keeps the window hidden; and a failed read never
// leaves what the manager scribbled into its buffer.
TEST_F(PrinterRecordTest, FailedFirstReadGivesZerosOfTheCatalogueSize) {
    // Two failures are queued. The first read gets OVSRM_BUSY and the immediate retry gets
    // OVSRM_NOT_CONNECTED. Read reports the retry's code, and both attempts count as buffer reads.
    manager_.Set(ValueId::UserAuthority, testing::U32(1));
    manager_.FailNext(ValueId::UserAuthority, {OVSRM_BUSY, OVSRM_NOT_CONNECTED});
    PrinterStatusRecord record(manager_, mutex_);
    // Before any read the value has no buffer at all. The failed read gives it 4 zero bytes, not
    // the value 1 that was set.
    EXPECT_FALSE(record.HasBuffer(ValueId::UserAuthority));
    EXPECT_EQ(record.Read(ValueId::UserAuthority), OVSRM_NOT_CONNECTED);
    EXPECT_EQ(manager_.BufferReads().size(), 2u);
    ASSERT_TRUE(record.HasBuffer(ValueId::UserAuthority));
    EXPECT_EQ(Bytes(record.Value(ValueId::UserAuthority)), (ByteVector{0, 0, 0, 0}));

    // The second attempt follows a failure at once and keeps its result.
    manager_.FailNext(ValueId::UserAuthority, {OVSRM_BUSY});
    // Only one failure is queued this time, so the retry succeeds and the stored 1 replaces the
    // zeros.
    EXPECT_EQ(record.Read(ValueId::UserAuthority), OVSRM_OK);
    EXPECT_EQ(Bytes(record.Value(ValueId::UserAuthority)), testing::U32(1));
}

// Once a read has succeeded, two failures in a row leave the earlier words in place. The value
// still shows 0x1 in word 3, not the 0x8 the manager now holds, and Read reports the second
// failure's code.
TEST_F(PrinterRecordTest, FailedLaterReadKeepsThePreviousContents) {
    manager_.Set(ValueId::CurrentStatus, testing::Words(0, 0, 0x1, 0, 0, 0));
    PrinterStatusRecord record(manager_, mutex_);
    ASSERT_EQ(record.Read(ValueId::CurrentStatus), OVSRM_OK);
    manager_.Set(ValueId::CurrentStatus, testing::Words(0, 0, 0x8, 0, 0, 0));
    manager_.FailNext(ValueId::CurrentStatus, {OVSRM_BUSY_POLLING, OVSRM_BUSY_POLLING});
    EXPECT_EQ(record.Read(ValueId::CurrentStatus), OVSRM_BUSY_POLLING);
    EXPECT_EQ(Bytes(record.Value(ValueId::CurrentStatus)), testing::Words(0, 0, 0x1, 0, 0, 0));
}

// SpoolerQueue was never set in the fake, so its read fails. A queried entry has no catalogue size
// to fill with zeros, so the result is an existing buffer of length 0, not a missing one.
TEST_F(PrinterRecordTest, QueriedValueThatCannotBeReadIsEmptyNotMissing) {
    PrinterStatusRecord record(manager_, mutex_);  // the service has no queue yet
    EXPECT_NE(record.Read(ValueId::SpoolerQueue), OVSRM_OK);
    EXPECT_TRUE(record.HasBuffer(ValueId::SpoolerQueue));
    EXPECT_TRUE(record.Value(ValueId::SpoolerQueue).empty());
}

// The announced length 0xFFFFFFF0 is turned down before any buffer read is tried. Read returns
// kReadOutOfMemory, and the value still counts as having a buffer.
TEST_F(PrinterRecordTest, AbsurdAnnouncedSizeIsRefusedAsOutOfMemory) {
    manager_.announced[u"PrinterBinConfig"] = 0xFFFFFFF0u;
    PrinterStatusRecord record(manager_, mutex_);
    EXPECT_EQ(record.Read(ValueId::PrinterBinConfig), kReadOutOfMemory);
    EXPECT_TRUE(manager_.BufferReads().empty());
    EXPECT_TRUE(record.HasBuffer(ValueId::PrinterBinConfig));
}

// GiveZeroBufferIfNone leaves a value that already has contents alone, so the 580 bytes of 7 stay.
// A value that was never read gets zeros of its catalogue size, 584 bytes for PrintingJobInfo.
TEST_F(PrinterRecordTest, ZeroBufferOnlyForAValueWithoutOne) {
    manager_.Set(ValueId::SendingJobInfo, ByteVector(580, 7));
    PrinterStatusRecord record(manager_, mutex_);
    record.Read(ValueId::SendingJobInfo);
    record.GiveZeroBufferIfNone(ValueId::SendingJobInfo);
    record.GiveZeroBufferIfNone(ValueId::PrintingJobInfo);
    EXPECT_THAT(Bytes(record.Value(ValueId::SendingJobInfo)), Each(7));
    EXPECT_EQ(Bytes(record.Value(ValueId::PrintingJobInfo)), ByteVector(584, 0));
}

// One registration covers all 26 values. The keys go as one semicolon-joined wide string together
// with the window handle, and each key is paired by position with a message number: Port gets
// 1025, CurrentStatus 1035 and TonerRemain 1038. The numbers 1039, 1040 and 1045 are skipped.
TEST_F(PrinterRecordTest, RegistrationNamesAllValuesWithTheirMessages) {
    PrinterStatusRecord record(manager_, mutex_);
    record.RegisterNotifications(0x1234);
    ASSERT_EQ(manager_.registrations.size(), 1u);
    const auto& r = manager_.registrations[0];
    EXPECT_EQ(r.count, 26u);
    EXPECT_EQ(text::ToUtf8(r.keys),
              "Port;PrinterExtStatus;SpoolerQueue;SendingJobInfo;PrintingJobInfo;PrinterQueue;"
              "PrinterBinConfig;PrinterOptConfig;UserAuthority;PrinterName;CurrentStatus;"
              "CompulsivePolling;LMStatus;TonerRemain;ErrCoverOpen;ErrPaperJam;ErrSupplies;"
              "ErrPeriodicChange;CurrentFeeder;ErrNoPaper2;ServiceTag;DisplayLang;ErrHWError;"
              "ErrHWErrorDetail;DualLM;SpoolerStatus");
    EXPECT_EQ(r.window, 0x1234u);
    EXPECT_THAT(r.messages, ElementsAre(1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034,
                                        1035, 1036, 1037, 1038, 1041, 1042, 1043, 1044, 1046, 1047,
                                        1048, 1049, 1050, 1051, 1052, 1053));
    EXPECT_TRUE(manager_.cancelled.empty());

    // Registering again replaces the first registration; cancelling ends the second.
    record.RegisterNotifications(0x1234);
    // The handles 500 and 501 come from the fake manager. Registering again cancels the first
    // handle before the new registration is made.
    EXPECT_THAT(manager_.cancelled, ElementsAre(500u));
    // The second CancelNotifications finds nothing registered, so the log gains only 501.
    record.CancelNotifications();
    record.CancelNotifications();
    EXPECT_THAT(manager_.cancelled, ElementsAre(500u, 501u));
}

// When the manager refuses the registration, the record stays unregistered and CancelNotifications
// sends nothing, so no handle is cancelled that was never given.
TEST_F(PrinterRecordTest, RefusedRegistrationIsNeverCancelled) {
    manager_.registration_result = OVSRM_NOT_CONNECTED;
    PrinterStatusRecord record(manager_, mutex_);
    record.RegisterNotifications(1);
    EXPECT_FALSE(record.registered());
    record.CancelNotifications();
    EXPECT_TRUE(manager_.cancelled.empty());
}

// RequestRefresh opens the session mutex by name and takes it once. It then sends RefreshStatus
// for five values, with the window and reply message 1125, and keeps the mutex held while the
// request is pending.
TEST_F(PrinterRecordTest, RefreshRequestHoldsTheMutexUntilCompletion) {
    PrinterStatusRecord record(manager_, mutex_);
    EXPECT_EQ(record.RequestRefresh(0x99), OVSRM_OK);
    EXPECT_THAT(mutex_.opened, ElementsAre(u"OVPSP:PollingMutex"));
    ASSERT_EQ(manager_.requests.size(), 1u);
    const auto& q = manager_.requests[0];
    EXPECT_EQ(q.name, u"RefreshStatus");
    EXPECT_EQ(q.keys, u"PrinterExtStatus;CurrentStatus;ServiceTag;DisplayLang;SpoolerStatus");
    // keys_bytes counts UTF-16 units at two bytes each plus a two-byte terminator: the
    // 67-character key list gives 2 * 67 + 2 = 136.
    EXPECT_EQ(q.keys_bytes, 2 * q.keys.size() + 2);
    EXPECT_EQ(q.window, 0x99u);
    EXPECT_EQ(q.message, 1125u);
    EXPECT_TRUE(record.refresh_pending());
    EXPECT_EQ(mutex_.held(), 1);

    // While it is pending nothing more is asked, and the mutex is not taken
    // again (it is recursive for its owner and would stay held once too often).
    EXPECT_EQ(record.RequestRefresh(0x99), 0);
    EXPECT_EQ(manager_.requests.size(), 1u);
    EXPECT_EQ(mutex_.takes, 1);

    // Message 1125: the request ends with a pointer to a 32-bit zero, passed
    // twice, the mutex goes back, and the window re-reads three values.
    EXPECT_THAT(record.RefreshCompleted(), ElementsAre(1038u, 1031u, 1035u));
    // 77 is the request id the fake handed out, and the completion passes it back. By the
    // registration pairing above, the three returned messages are those of TonerRemain,
    // PrinterBinConfig and CurrentStatus.
    ASSERT_EQ(manager_.finishes.size(), 1u);
    EXPECT_EQ(manager_.finishes[0].request_id, 77u);
    // Both reserved pointer arguments carry the same non-null address, and the 32-bit value at
    // that address is 0.
    EXPECT_NE(manager_.finishes[0].reserved1, nullptr);
    EXPECT_EQ(manager_.finishes[0].reserved1, manager_.finishes[0].reserved2);
    EXPECT_EQ(manager_.finishes[0].reserved_value, 0u);
    // Completion clears the pending flag and gives back the single take, so held() drops to 0.
    EXPECT_FALSE(record.refresh_pending());
    EXPECT_EQ(mutex_.held(), 0);

    // The mutex was opened once and is kept.
    EXPECT_EQ(record.RequestRefresh(0x99), OVSRM_OK);
    // A new request after completion reuses the handle already opened, so the log still holds one
    // name.
    EXPECT_EQ(mutex_.opened.size(), 1u);
}

// When another client holds the mutex, the take fails. RequestRefresh returns 0, sends no request,
// and nothing becomes pending.
TEST_F(PrinterRecordTest, NoRequestWhileAnotherClientHoldsTheMutex) {
    mutex_.held_elsewhere = true;
    PrinterStatusRecord record(manager_, mutex_);
    EXPECT_EQ(record.RequestRefresh(1), 0);
    EXPECT_TRUE(manager_.requests.empty());
    EXPECT_FALSE(record.refresh_pending());
}

// If the named mutex cannot be opened, the outcome matches the held-elsewhere case: 0, no request,
// nothing pending.
TEST_F(PrinterRecordTest, NoRequestWithoutTheMutex) {
    mutex_.can_open = false;
    PrinterStatusRecord record(manager_, mutex_);
    EXPECT_EQ(record.RequestRefresh(1), 0);
    EXPECT_TRUE(manager_.requests.empty());
    EXPECT_FALSE(record.refresh_pending());
}

// A refused request returns the manager's error and releases the mutex straight away: one take,
// nothing held and nothing pending.
TEST_F(PrinterRecordTest, RefusedRequestGivesTheMutexBackAtOnce) {
    manager_.request_result = OVSRM_NOT_CONNECTED;
    PrinterStatusRecord record(manager_, mutex_);
    EXPECT_EQ(record.RequestRefresh(1), OVSRM_NOT_CONNECTED);
    EXPECT_FALSE(record.refresh_pending());
    EXPECT_EQ(mutex_.takes, 1);
    EXPECT_EQ(mutex_.held(), 0);
}

// UpdateRequested is static and yields the same three re-read messages as a completion. A
// completion that arrives with no request pending finishes nothing and releases nothing, so it
// cannot free a mutex this record does not hold.
TEST_F(PrinterRecordTest, UpdateRequestAndStrayCompletionLeaveTheMutexAlone) {
    PrinterStatusRecord record(manager_, mutex_);
    EXPECT_THAT(PrinterStatusRecord::UpdateRequested(), ElementsAre(1038u, 1031u, 1035u));
    EXPECT_THAT(record.RefreshCompleted(), ElementsAre(1038u, 1031u, 1035u));
    EXPECT_TRUE(manager_.finishes.empty());
    EXPECT_EQ(mutex_.releases, 0);
}

// Destroying the record while a request is still pending gives back its take, which leaves the
// mutex free.
TEST_F(PrinterRecordTest, RequestNeverCompletedIsGivenBackWithTheRecord) {
    {
        PrinterStatusRecord record(manager_, mutex_);
        record.RequestRefresh(1);
        EXPECT_EQ(mutex_.held(), 1);
    }
    EXPECT_EQ(mutex_.held(), 0);
}

// The same with the session's real named mutex, held by another thread.
class PollingMutexTest : public ::testing::Test {
  protected:
    // mkdtemp replaces the XXXXXX in place, which is why it gets the string's writable buffer.
    // OVROOT is then pointed at the new directory, and any earlier value is saved for TearDown.
    void SetUp() override {
        std::string dir = (std::filesystem::temp_directory_path() / "ovsw.XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        root_ = dir;
        if (const char* old = std::getenv("OVROOT")) saved_root_ = old;
        ::setenv("OVROOT", root_.c_str(), 1);
    }
    // Restores OVROOT exactly: back to the saved value, or unset if there was none. remove_all
    // takes an error_code so that a failed cleanup does not throw out of TearDown.
    void TearDown() override {
        if (saved_root_)
            ::setenv("OVROOT", saved_root_->c_str(), 1);
        else
            ::unsetenv("OVROOT");
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::filesystem::path root_;
    std::optional<std::string> saved_root_;
};

// A second thread creates the mutex under kPollingMutexName, takes it with a zero wait and holds
// it until it is told to release.
TEST_F(PollingMutexTest, HeldByAnotherClientMeansNoRequest) {
    FakeStatusManager manager;
    SystemNamedMutex mutex;
    PrinterStatusRecord record(manager, mutex);

    // taken reports whether the other thread's zero-wait take succeeded. release tells it when to
    // give the mutex back, so the first request below runs while the mutex is certainly held.
    std::promise<bool> taken;
    std::promise<void> release;
    std::thread other([&] {
        const sync::NamedMutex held = sync::NamedMutex::Create(kPollingMutexName);
        const sync::WaitResult r = held.Take(0);
        taken.set_value(r == sync::WaitResult::kSignaled);
        release.get_future().wait();
        held.Release();
    });
    // Waits until the other thread holds the mutex before asking; without the wait, the request
    // could get in first.
    ASSERT_TRUE(taken.get_future().get());
    EXPECT_EQ(record.RequestRefresh(1), 0);
    EXPECT_TRUE(manager.requests.empty());
    EXPECT_FALSE(record.refresh_pending());
    release.set_value();
    other.join();

    // Free again: the request goes out and the mutex is this thread's until
    // the completion, so another client cannot take it meanwhile.
    EXPECT_EQ(record.RequestRefresh(1), OVSRM_OK);
    EXPECT_TRUE(record.refresh_pending());
    // The probe needs a fresh thread because the mutex is recursive for its owner, so this thread
    // could take it again even while the record holds it.
    const auto other_can_take = [] {
        bool ok = false;
        std::thread t([&] {
            const sync::NamedMutex m = sync::NamedMutex::Create(kPollingMutexName);
            ok = m.Take(0) == sync::WaitResult::kSignaled;
            if (ok) m.Release();
        });
        t.join();
        return ok;
    };
    // Between request and completion the mutex belongs to this thread and the probe fails; after
    // RefreshCompleted the probe succeeds.
    EXPECT_FALSE(other_can_take());
    record.RefreshCompleted();
    EXPECT_TRUE(other_can_take());
}

}  // namespace
}  // namespace ov::sw
