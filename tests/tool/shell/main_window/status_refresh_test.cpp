/*
 * Tests StatusRefresh, which works on its own thread. It takes a named polling mutex, asks the
 * status manager once to refresh a fixed set of status values and waits a bounded time for the
 * answer. It then releases the request and the mutex and clears a shared busy flag. The fixture
 * binds a StatusManager to a fake whose two request entry points are replaced by RecordRequest and
 * ReleaseRequest, which log into a global Requests object. Start refuses while a refresh is under
 * way and after Stop.
 */
#include "tool/shell/status_refresh.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/sync/named_mutex.h"
#include "tests/platform/ui/testing/harness.h"
#include "tool/link/testing/fake_status_manager.h"

namespace ov::shell {
namespace {

constexpr char16_t kMutex[] = u"OVPSP:PollingMutex";

// What the status manager saw of the refresh requests, and whether it
// answers them.
struct Requests {
    // Guards the recorded vectors, because RecordRequest runs on the refresh thread.
    std::mutex mu;
    std::vector<std::u16string> names;
    std::vector<std::u16string> keys;
    std::vector<std::uint32_t> key_bytes;
    bool answer = true;
    // Counts requests made minus requests released; 0 after a refresh means its request was
    // released.
    std::atomic<int> outstanding{0};
};
// The hooks are plain function pointers with no context, so they reach the fixture through this
// pointer, which the constructor sets and the destructor clears.
Requests* g_requests = nullptr;

int RecordRequest(OVSRM_HANDLE, const char16_t* request, const char16_t* keys,
                  std::uint32_t keys_bytes, OVSRM_EVENT event, std::uint32_t* id) {
    std::lock_guard lock(g_requests->mu);
    g_requests->names.emplace_back(request);
    g_requests->keys.emplace_back(keys);
    g_requests->key_bytes.push_back(keys_bytes);
    g_requests->outstanding++;
    *id = 7;
    // Signalling the event stands for the answer; with answer false the refresh must end through
    // its bounded wait or through Stop.
    if (g_requests->answer) static_cast<const sync::Event*>(event)->Set();
    return OVSRM_OK;
}

int ReleaseRequest(OVSRM_HANDLE, std::uint32_t id, std::uint32_t*, std::uint32_t*) {
    EXPECT_EQ(id, 7u);
    g_requests->outstanding--;
    return OVSRM_OK;
}

class StatusRefreshTest : public ::testing::Test {
  protected:
    StatusRefreshTest() {
        g_requests = &requests;
        const vantrel::SymbolLookup base = fake.Lookup();
        // Only the two request functions are replaced; every other symbol still comes from the
        // fake.
        srm.Bind([base](const char* name) -> void* {
            if (std::string(name) == "SetReqPrinterStatusEventW")
                return reinterpret_cast<void*>(&RecordRequest);
            if (std::string(name) == "ResSetPrinterStatus")
                return reinterpret_cast<void*>(&ReleaseRequest);
            return base(name);
        });
        srm.OpenManagerExW(u"Office Color", 0, OVSRM_MODE_VANTREL, &handle);
    }
    ~StatusRefreshTest() override { g_requests = nullptr; }

    // Whether another thread could take the polling mutex now.
    static bool MutexFree() {
        sync::WaitResult r = sync::WaitResult::kFailed;
        sync::Thread::Start([&] {
            const sync::NamedMutex m = sync::NamedMutex::Create(kMutex);
            // With a zero timeout, a held mutex gives kTimedOut at once; a mutex that is taken is
            // released again, so the check leaves it as it found it.
            r = m.Take(0);
            if (r != sync::WaitResult::kTimedOut) m.Release();
            return 0u;
        }).Wait(kInfinite);
        return r != sync::WaitResult::kTimedOut;
    }

    ui::testing::UiTestScope scope;
    ScopedScaledClock clock{0.001};
    Requests requests;
    link::testing::FakeStatusManager fake;
    vantrel::StatusManager srm;
    OVSRM_HANDLE handle = nullptr;
    // Starts true so that each test can see the refresh clear it.
    std::atomic<bool> busy{true};
};

TEST_F(StatusRefreshTest, AsksForTheStatusValuesOnceAndLetsGoOfTheMutex) {
    StatusRefresh refresh(kMutex, 60000);
    sync::Thread t = refresh.Start(srm, handle, busy);
    ASSERT_TRUE(t);
    EXPECT_EQ(t.Wait(kInfinite), sync::WaitResult::kSignaled);
    EXPECT_FALSE(busy.load());
    EXPECT_FALSE(refresh.under_way());
    ASSERT_EQ(requests.names.size(), 1u);
    EXPECT_EQ(requests.names[0], u"RefreshStatus");
    EXPECT_EQ(requests.keys[0],
              u"CurrentStatus;PrinterDisplay;ServiceTag;DisplayLang;PrinterBinConfig");
    // Counts the bytes of the UTF-16 keys including the terminator: 68 characters give 2 × 69 =
    // 138.
    EXPECT_EQ(requests.key_bytes[0], 2 * (requests.keys[0].size() + 1));
    EXPECT_EQ(requests.outstanding.load(), 0);  // released
    EXPECT_TRUE(MutexFree());
}

TEST_F(StatusRefreshTest, AsksNothingWhileAnotherHolderPolls) {
    const sync::NamedMutex held = sync::NamedMutex::Create(kMutex);
    // The test thread holds the mutex here, so the refresh thread cannot take it.
    ASSERT_NE(held.Take(0), sync::WaitResult::kTimedOut);
    // Set false first, so that finding it true proves the skipped refresh raised it.
    busy = false;
    StatusRefresh refresh(kMutex, 60000);
    sync::Thread t = refresh.Start(srm, handle, busy);
    ASSERT_TRUE(t);
    t.Wait(kInfinite);
    // A refresh that cannot take the mutex sends nothing and sets busy.
    EXPECT_TRUE(busy.load());
    EXPECT_TRUE(requests.names.empty());
    held.Release();
    // Free again: the next refresh asks and clears the flag.
    refresh.Start(srm, handle, busy).Wait(kInfinite);
    EXPECT_FALSE(busy.load());
    EXPECT_EQ(requests.names.size(), 1u);
}

TEST_F(StatusRefreshTest, OneRefreshAtATimeAndStopEndsAWaitingOne) {
    requests.answer = false;
    StatusRefresh refresh(kMutex, kInfinite);
    sync::Thread first = refresh.Start(srm, handle, busy);
    ASSERT_TRUE(first);
    // While it waits for the answer a second request starts nothing.
    while (requests.outstanding.load() == 0)
        SystemClock().SleepMs(1);
    EXPECT_TRUE(refresh.under_way());
    // A second Start while one refresh is under way returns an empty thread, and the first refresh
    // keeps the mutex.
    EXPECT_FALSE(refresh.Start(srm, handle, busy));
    EXPECT_FALSE(MutexFree());
    // Stop ends the waiting refresh, which still releases its request and the mutex.
    refresh.Stop();
    EXPECT_TRUE(first.Ended());
    EXPECT_EQ(requests.names.size(), 1u);
    EXPECT_EQ(requests.outstanding.load(), 0);
    EXPECT_TRUE(MutexFree());
    // Stopped for good.
    EXPECT_FALSE(refresh.Start(srm, handle, busy));
}

TEST_F(StatusRefreshTest, AnUnansweredRequestEndsAfterTheBoundedWait) {
    requests.answer = false;
    // Unanswered again, but with a bound of 5000 instead of kInfinite, so the thread ends on its
    // own.
    StatusRefresh refresh(kMutex, 5000);
    sync::Thread t = refresh.Start(srm, handle, busy);
    ASSERT_TRUE(t);
    EXPECT_EQ(t.Wait(kInfinite), sync::WaitResult::kSignaled);
    EXPECT_EQ(requests.outstanding.load(), 0);
    EXPECT_TRUE(MutexFree());
}

}  // namespace
}  // namespace ov::shell
