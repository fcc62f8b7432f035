/*
 * Exercises the vantrel status manager binding, the Relay that writes keyed values through it,
 * ReplyReader and WriteWithRetry, all against FakeStatusManager. The fake records each call's
 * entry name, key, size, data and result. Bound gives a test a status manager bound to the fake,
 * with one printer handle open and the call log emptied. A request goes out as an exchange
 * opening, the framed request, a GetResponse write and a closing write. A reply is read by first
 * asking for its size with no buffer, then reading again into a buffer of that size.
 */
#include "tool/link/relay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock/clock.h"
#include "tool/base/status_manager.h"
#include "tool/link/pjl_message.h"
#include "tool/link/testing/fake_status_manager.h"

namespace ov::link {
namespace {

using testing::FakeStatusManager;

constexpr char16_t kPrinter[] = u"Orvo 7730cx Color Printer PCL6";

// A bound status manager with one handle open on the fake.
struct Bound {
    FakeStatusManager fake;
    vantrel::StatusManager srm;
    OVSRM_HANDLE handle = nullptr;

    Bound() {
        EXPECT_TRUE(srm.Bind(fake.Lookup()));
        EXPECT_EQ(srm.OpenManagerExW(kPrinter, 0, OVSRM_MODE_VANTREL, &handle), 0);
        // Clearing the log after the open leaves only the test's own calls in Calls(), and the
        // exact call counts below depend on that.
        fake.ClearCalls();
    }
    // Each call builds a new Relay on the same status manager and handle.
    Relay relay() const { return Relay(srm, handle); }
};

std::u16string Utf16Of(const std::vector<std::uint8_t>& data) {
    // Each character takes two bytes, and an odd final byte is dropped because size / 2 rounds
    // down. memcpy copies the raw bytes in the machine's byte order.
    std::u16string s(data.size() / 2, u'\0');
    std::memcpy(s.data(), data.data(), s.size() * 2);
    return s;
}

TEST(StatusManagerTest, BindsAllTwentyEntriesOrNone) {
    FakeStatusManager fake;
    vantrel::StatusManager srm;
    ASSERT_TRUE(srm.Bind(fake.Lookup()));
    EXPECT_EQ(vantrel::StatusManager::EntryNames().size(), 20u);
    // No bound entry may carry the name RegSetValueHKLM.
    for (const char* name : vantrel::StatusManager::EntryNames())
        EXPECT_STRNE(name, "RegSetValueHKLM");

    // Leaving out any one of the twenty entries must make Bind fail and report that name as
    // missing. Every call must then return -1 without reaching the library.
    for (const char* missing : vantrel::StatusManager::EntryNames()) {
        FakeStatusManager partial_fake;
        partial_fake.OmitEntry(missing);
        vantrel::StatusManager partial;
        EXPECT_FALSE(partial.Bind(partial_fake.Lookup())) << missing;
        EXPECT_FALSE(partial.IsBound());
        EXPECT_EQ(partial.MissingEntry(), missing);
        OVSRM_HANDLE h = nullptr;
        EXPECT_EQ(partial.OpenManagerExW(kPrinter, 0, 8, &h), -1) << missing;
        std::uint32_t needed = 0;
        EXPECT_EQ(partial.GetPrinterStatusA(h, "VLValue", nullptr, 0, &needed), -1);
        EXPECT_EQ(partial.UpdatePrinterStatusW(h, u"CurrentStatus"), -1);
        EXPECT_EQ(partial_fake.Calls().size(), 0u) << "nothing reaches the library";
    }
    // A null lookup is refused as well.
    EXPECT_FALSE(vantrel::StatusManager().Bind(nullptr));
}

TEST(StatusManagerTest, UnboundOrUnopenedRelayFails) {
    vantrel::StatusManager unbound;
    // An unbound manager fails even with a non-null handle. The second half shows a bound manager
    // with a null handle failing too; in both cases no call reaches the fake.
    const Relay relay(unbound, reinterpret_cast<OVSRM_HANDLE>(1));
    EXPECT_EQ(relay.OpenExchange(ExchangeKind::kMc), -1);
    EXPECT_EQ(relay.SendRequest(u"x"), -1);
    EXPECT_EQ(relay.AskForReply(), -1);
    EXPECT_EQ(relay.SendOneWay(u"x"), -1);

    Bound b;
    const Relay no_handle(b.srm, nullptr);
    const std::uint8_t byte = 0;
    EXPECT_EQ(no_handle.SendBytes({&byte, 1}), -1);
    EXPECT_EQ(no_handle.CloseExchange(), -1);
    std::u16string text;
    ReplyReader reader;
    EXPECT_EQ(reader.Read(no_handle, ReadEntry::kEngine, text), -1);
    EXPECT_TRUE(b.fake.Calls().empty());
}

TEST(FakeStatusManagerTest, NamedValuesFollowTheSizeProtocol) {
    Bound b;
    b.fake.SetValue(kPrinter, u"FWStatus", {0xBB, 0, 0, 0});
    std::uint32_t needed = 0;
    // With no buffer the call returns -36 and reports 4 bytes needed. A 3-byte buffer still
    // returns -36, and only a 4-byte buffer succeeds and copies the value.
    EXPECT_EQ(b.srm.GetPrinterStatusW(b.handle, u"FWStatus", nullptr, 0, &needed), -36);
    EXPECT_EQ(needed, 4u);
    std::uint8_t buf[4] = {};
    EXPECT_EQ(b.srm.GetPrinterStatusW(b.handle, u"FWStatus", buf, 3, &needed), -36);
    EXPECT_EQ(b.srm.GetPrinterStatusW(b.handle, u"FWStatus", buf, 4, &needed), 0);
    EXPECT_EQ(buf[0], 0xBB);
    // A name with no value set gives the result 1 here.
    EXPECT_EQ(b.srm.GetPrinterStatusA(b.handle, "ErrSupplies", buf, 4, &needed), 1);
}

TEST(RelayTest, WritesCarryExactKeysAndByteCounts) {
    Bound b;
    const Relay relay = b.relay();
    PjlMessage m;
    // Seven writes follow: four for a send exchange, then a one-way exchange carrying a framed
    // text and raw bytes.
    ASSERT_EQ(relay.OpenExchange(ExchangeKind::kSend), 0);
    ASSERT_EQ(relay.SendRequest(m.Frame(u"@PJL INFO IWADEVICE\r\n")), 0);
    ASSERT_EQ(relay.AskForReply(), 0);
    ASSERT_EQ(relay.CloseExchange(), 0);
    ASSERT_EQ(relay.OpenExchange(ExchangeKind::kMc), 0);
    ASSERT_EQ(relay.SendOneWay(m.Frame(u"@PJL REBOOT\r\n")), 0);
    const std::vector<std::uint8_t> file = {0x1B, 0x45, 0xFF, 0x00, 0x80};
    ASSERT_EQ(relay.SendBytes(file), 0);

    const auto calls = b.fake.Calls();
    ASSERT_EQ(calls.size(), 7u);
    struct Expect {
        const char* entry;
        std::u16string key;
        std::uint32_t size;
    };
    // Wide-text sizes are in bytes. 39 characters plus a NUL make 40 × 2 = 80, and 31 plus a NUL
    // make 64. The 11 characters of GetResponse go out as 22 bytes with no terminator. The raw
    // file goes through the A entry with its 5 bytes unchanged.
    const Expect expect[] = {
        {"SetPrinterStatusDirectW", u"VantrelUstatusStart_Send", 4},
        {"SetPrinterStatusDirectW", u"VantrelUstatusRead", 80},  // 39 characters + NUL
        {"SetPrinterStatusDirectW", u"VantrelUstatusRead", 22},
        {"SetPrinterStatusDirectW", u"VantrelUstatusEnd", 4},
        {"SetPrinterStatusDirectW", u"VantrelUstatusStart_MC", 4},
        {"SetPrinterStatusDirectW", u"VLValue2", 64},  // 31 characters + NUL
        {"SetPrinterStatusDirectA", u"VLValue2", 5},
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].entry, expect[i].entry) << i;
        EXPECT_EQ(calls[i].key, expect[i].key) << i;
        EXPECT_EQ(calls[i].size, expect[i].size) << i;
        EXPECT_EQ(calls[i].result, 0) << i;
    }
    // Opening an exchange writes the value 1 as four bytes, low byte first.
    EXPECT_EQ(calls[0].data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(Utf16Of(calls[2].data), u"GetResponse") << "no terminator";
    EXPECT_EQ(Utf16Of(calls[5].data), m.Framed() + u'\0');
    EXPECT_EQ(calls[6].data, file);
    // The fake also records the request texts and one-way texts it read out of the writes.
    EXPECT_EQ(b.fake.Requests(), std::vector<std::u16string>{FramePjl(u"@PJL INFO IWADEVICE\r\n")});
    EXPECT_EQ(b.fake.OneWayTexts(), std::vector<std::u16string>{m.Framed()});

    b.fake.ClearCalls();
    ASSERT_EQ(relay.SendOneWay(u""), 0);
    EXPECT_EQ(b.fake.Calls()[0].size, 2u) << "an empty text still sends its terminator";
    // 13 characters plus a terminator, at two bytes each, make 28.
    EXPECT_EQ(RelayByteCount(u"@PJL REBOOT\r\n"), 28u);
}

TEST(ReplyReaderTest, SizeQueryThenBufferedReadForBothEntries) {
    // Both read entries must behave the same except for which library function they call.
    for (ReadEntry entry : {ReadEntry::kEngine, ReadEntry::kProgress}) {
        Bound b;
        const Relay relay = b.relay();
        ASSERT_EQ(relay.OpenExchange(ExchangeKind::kSend), 0);
        b.fake.QueueReply("@PJL INFO IWADEVICE\r\nSERVICETAG=ABC\r\n\r\n\f");
        ReplyReader reader;
        std::u16string text;
        // Reading before AskForReply gives 1, meaning no reply yet, even though a reply is queued.
        EXPECT_EQ(reader.Read(relay, entry, text), 1) << "nothing before GetResponse";
        ASSERT_EQ(relay.AskForReply(), 0);
        b.fake.ClearCalls();
        ASSERT_EQ(reader.Read(relay, entry, text), 0);
        EXPECT_EQ(text, u"@PJL INFO IWADEVICE\r\nSERVICETAG=ABC\r\n\r\n\f");
        // The reply is 40 bytes (21 + 16 + 2 + 1), so the reader allocates 41 to leave room for
        // the NUL. It keeps that buffer until Release, which brings BufferSize back to 0.
        EXPECT_EQ(reader.BufferSize(), 41u) << "40 bytes and the NUL";

        const auto calls = b.fake.Calls();
        ASSERT_EQ(calls.size(), 2u);
        const char* name =
            entry == ReadEntry::kEngine ? "GetPrinterStatusA" : "GetPrinterStatusDirectA";
        EXPECT_EQ(calls[0].entry, name);
        EXPECT_EQ(calls[0].key, u"VLValue");
        EXPECT_EQ(calls[0].size, 0u);
        // The first call passes a null buffer with size 0 and gets -36 along with the needed size.
        // The second call passes the 41-byte buffer.
        EXPECT_EQ(calls[0].result, -36);
        EXPECT_EQ(calls[1].size, 41u);
        EXPECT_FALSE(calls[1].null_buffer);
        EXPECT_EQ(calls[1].result, 0);
        EXPECT_TRUE(calls[0].null_buffer) << "no buffer before the first reply";

        reader.Release();
        EXPECT_EQ(reader.BufferSize(), 0u);
    }
}

TEST(ReplyReaderTest, ConvertsAnsiUpToTheFirstNul) {
    Bound b;
    const Relay relay = b.relay();
    ASSERT_EQ(relay.OpenExchange(ExchangeKind::kSend), 0);
    // Each queued reply is taken by one AskForReply and Read pair, in the order it was queued.
    b.fake.QueueReply("A=\x80\xE9\x9F\xFF");
    b.fake.QueueReply(std::string("AB\0CD", 5));
    ReplyReader reader;
    std::u16string text;
    ASSERT_EQ(relay.AskForReply(), 0);
    ASSERT_EQ(reader.Read(relay, ReadEntry::kProgress, text), 0);
    EXPECT_EQ(text, u"A=\u20AC\u00E9\u0178\u00FF") << "Windows-1252, not UTF-8";
    ASSERT_EQ(relay.AskForReply(), 0);
    ASSERT_EQ(reader.Read(relay, ReadEntry::kProgress, text), 0);
    // Conversion stops at the first NUL, so CD is dropped.
    EXPECT_EQ(text, u"AB");
}

TEST(ReplyReaderTest, FailedReadsAreReturned) {
    Bound b;
    const Relay relay = b.relay();
    // The first two reads get these results in turn.
    b.fake.ScriptReadResults({-19, -5});
    ReplyReader reader;
    std::u16string text = u"stale";
    EXPECT_EQ(reader.Read(relay, ReadEntry::kEngine, text), -19);
    // A failing read empties the output text rather than leaving the stale content.
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(reader.Read(relay, ReadEntry::kEngine, text), -5);
}

// A status manager that claims a reply far larger than any real one.
extern "C" int ClaimHugeReply(OVSRM_HANDLE, const char*, void*, std::uint32_t,
                              std::uint32_t* needed) {
    *needed = 0xFFFFFFF0u;
    // It claims 0xFFFFFFF0 bytes, close to the largest 32-bit size, so the reader must refuse
    // before it allocates.
    return OVSRM_BUFFER_TOO_SMALL;
}

TEST(ReplyReaderTest, ImplausibleSizeFailsWithoutAllocating) {
    FakeStatusManager fake;
    const vantrel::SymbolLookup base = fake.Lookup();
    vantrel::StatusManager srm;
    // The lookup wraps the fake's lookup and replaces only GetPrinterStatusA, the function the
    // kEngine entry calls, as the size-query test shows.
    ASSERT_TRUE(srm.Bind([&](const char* name) -> void* {
        if (std::string_view(name) != "GetPrinterStatusA") return base(name);
        auto fn = &ClaimHugeReply;
        void* p = nullptr;
        // memcpy moves the function pointer into a void*, because converting directly between
        // function and object pointers is only conditionally supported in C++.
        std::memcpy(&p, &fn, sizeof p);
        return p;
    }));
    OVSRM_HANDLE h = nullptr;
    ASSERT_EQ(srm.OpenManagerExW(kPrinter, 0, 8, &h), 0);
    ReplyReader reader;
    std::u16string text;
    // The read returns kBufferFailed and BufferSize stays 0, so no buffer of the claimed size was
    // made.
    EXPECT_EQ(reader.Read(Relay(srm, h), ReadEntry::kEngine, text), ReplyReader::kBufferFailed);
    EXPECT_EQ(reader.BufferSize(), 0u);
}

TEST(RetryTest, SevenAttemptsBusyOrFailedByTheLastResult) {
    // Waits run on the scaled clock, yet the elapsed-time check below shows that NowMs still
    // counts the full 1000 ms gaps.
    ScopedScaledClock clock(0.0001);
    struct Case {
        std::vector<int> results;  // results of successive attempts; the last repeats
        WriteOutcome outcome;
        int attempts;
        int last;
    };
    // The outcome follows the last attempt. In these cases -19 and -38 count as busy, -5 and -1 as
    // failed, and 0 ends at once as done. At most seven attempts are made, so {-19} repeats its
    // only result seven times.
    const Case cases[] = {
        {{0}, WriteOutcome::kDone, 1, 0},
        {{-19, -38, 0}, WriteOutcome::kDone, 3, 0},
        {{-19}, WriteOutcome::kBusy, 7, -19},
        {{-1, -1, -1, -1, -1, -1, -38}, WriteOutcome::kBusy, 7, -38},
        {{-19, -19, -19, -19, -19, -19, -5}, WriteOutcome::kFailed, 7, -5},
        {{-1}, WriteOutcome::kFailed, 7, -1},
    };
    for (const auto& c : cases) {
        std::size_t calls = 0;
        std::atomic<bool> closing{false};
        const std::uint64_t start = SystemClock().NowMs();
        const WriteResult r = WriteWithRetry(
            [&] { return c.results[std::min(calls++, c.results.size() - 1)]; }, closing);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.attempts, c.attempts);
        EXPECT_EQ(static_cast<int>(calls), c.attempts);
        EXPECT_EQ(r.last_result, c.last);
        EXPECT_GE(SystemClock().NowMs() - start, (c.attempts - 1) * 1000u)
            << "attempts are 1000 ms apart";
    }
}

TEST(RetryTest, ClosingFlagIsCheckedBeforeEveryAttempt) {
    ScopedScaledClock clock(0.0001);
    std::atomic<bool> closing{true};
    int calls = 0;
    // With closing already set, no attempt is made at all.
    WriteResult r = WriteWithRetry([&] { return ++calls, -19; }, closing);
    EXPECT_EQ(r.outcome, WriteOutcome::kStopped);
    EXPECT_EQ(calls, 0);

    closing = false;
    r = WriteWithRetry(
        [&] {
            // Setting the flag during attempt 2 stops the loop before attempt 3. The result
            // reports 2 attempts and the last code.
            if (++calls == 2) closing = true;
            return -19;
        },
        closing);
    EXPECT_EQ(r.outcome, WriteOutcome::kStopped);
    EXPECT_EQ(r.attempts, 2);
    EXPECT_EQ(r.last_result, -19);
}

TEST(RetryTest, BusyRelayThroughTheStatusManager) {
    ScopedScaledClock clock(0.0001);
    Bound b;
    const Relay relay = b.relay();
    // Three scripted failures come before a success, so the fourth attempt opens the exchange and
    // only that one opening is recorded.
    b.fake.ScriptWriteResults({-38, -19, -38});
    std::atomic<bool> closing{false};
    const WriteResult r =
        WriteWithRetry([&] { return relay.OpenExchange(ExchangeKind::kMc); }, closing);
    EXPECT_EQ(r.outcome, WriteOutcome::kDone);
    EXPECT_EQ(r.attempts, 4);
    EXPECT_TRUE(b.fake.ExchangeOpen());
    EXPECT_EQ(b.fake.ExchangesOpened(), std::vector<std::u16string>{u"VantrelUstatusStart_MC"});
}

TEST(FakeStatusManagerTest, RelayRoundTripWithAResponder) {
    Bound b;
    // The responder checks the request, then answers with an empty reply first and the complete
    // block second, one answer per AskForReply.
    b.fake.SetResponder([](const std::u16string& request) {
        EXPECT_EQ(request, FramePjl(u"@PJL DINQUIRE TIMEOUT\r\n"));
        return std::vector<std::string>{"", "@PJL DINQUIRE TIMEOUT\r\n15\r\n\f"};
    });
    const Relay relay = b.relay();
    // Sending before any exchange is open is refused with OVSRM_NO_EXCHANGE.
    EXPECT_EQ(relay.SendRequest(FramePjl(u"@PJL DINQUIRE TIMEOUT\r\n")), OVSRM_NO_EXCHANGE);
    ASSERT_EQ(relay.OpenExchange(ExchangeKind::kSend), 0);
    ASSERT_EQ(relay.SendRequest(FramePjl(u"@PJL DINQUIRE TIMEOUT\r\n")), 0);

    PjlMessage m;
    ReplyReader reader;
    std::u16string text;
    int reads = 0;
    bool complete = false;
    // The loop reads at most five times and skips SetReply when Read fails. Passing true replaces
    // the entries each time, since each read holds the whole reply.
    while (!complete && reads++ < 5) {
        ASSERT_EQ(relay.AskForReply(), 0);
        if (reader.Read(relay, ReadEntry::kProgress, text) != 0) continue;
        complete = m.SetReply(text, true);
    }
    EXPECT_EQ(reads, 2) << "an empty first answer is read again";
    ASSERT_TRUE(complete);
    EXPECT_EQ(m.Entries()[0].value, u"15");
    ASSERT_EQ(relay.CloseExchange(), 0);
    // Closing ends the exchange on the fake.
    EXPECT_FALSE(b.fake.ExchangeOpen());
}

}  // namespace
}  // namespace ov::link
