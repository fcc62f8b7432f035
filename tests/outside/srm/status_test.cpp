// The printer status record as clients see it through the library: reading
// values, change notifications, refresh requests, and what the record says
// about printers that misbehave.

#include "platform/paths/paths.h"
#include "platform/spooler/spooler_config.h"
#include "platform/sync/named_mutex.h"
#include "tests/outside/srm/test_util.h"

namespace ov::srm::testing {
namespace {

using status::kCatalogue;

class StatusTest : public SrmTest {
  protected:
    void SetUp() override { ASSERT_TRUE(env_->ok()) << env_->why(); }
    std::unique_ptr<Env> env_ =
        std::make_unique<Env>(std::vector<SimPrinter>{{"P1"}, {"P2", {}, /*unix_socket=*/true}});
};

TEST_F(StatusTest, ValuesFollowTheSizeProtocol) {
    Handle h(env_->srm(), u"P1");
    ASSERT_EQ(h.result(), OVSRM_OK);
    ASSERT_TRUE(h.RefreshAndWait());
    const Srm& srm = env_->srm();

    std::uint32_t needed = 0;
    EXPECT_EQ(srm.GetPrinterStatusW(h.get(), u"CurrentStatus", nullptr, 0, &needed),
              OVSRM_BUFFER_TOO_SMALL);
    EXPECT_EQ(needed, 24u);
    std::vector<std::uint8_t> buf(23, 0xEE);
    EXPECT_EQ(srm.GetPrinterStatusW(h.get(), u"CurrentStatus", buf.data(), 23, &needed),
              OVSRM_BUFFER_TOO_SMALL);
    EXPECT_EQ(needed, 24u);
    EXPECT_EQ(buf, std::vector<std::uint8_t>(23, 0xEE));
    buf.assign(40, 0xEE);
    ASSERT_EQ(srm.GetPrinterStatusW(h.get(), u"CurrentStatus", buf.data(), 40, &needed), OVSRM_OK);
    EXPECT_EQ(needed, 24u);
    EXPECT_EQ(WordOf(buf, 3) & 0x1, 0x1u) << "the simulated printer is ready";
    std::vector<std::uint8_t> a(24);
    ASSERT_EQ(srm.GetPrinterStatusA(h.get(), "CurrentStatus", a.data(), 24, &needed), OVSRM_OK);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), buf.begin()));

    // Every value of the catalogue, and FWStatus, in its layout's size.
    for (const auto& entry : kCatalogue) {
        std::vector<std::uint8_t> value;
        ASSERT_EQ(h.Read(std::u16string(entry.name), &value), OVSRM_OK) << text::ToUtf8(entry.name);
        if (entry.size)
            EXPECT_EQ(value.size(), entry.size) << text::ToUtf8(entry.name);
        else
            EXPECT_GE(value.size(), 4u) << text::ToUtf8(entry.name);
    }
    std::vector<std::uint8_t> fw;
    ASSERT_EQ(h.Read(u"FWStatus", &fw), OVSRM_OK);
    EXPECT_EQ(U32Of(fw), 187u);

    // Names the record does not hold.
    for (const char16_t* name : {u"NoSuchValue", u"currentstatus", u"PrinterDisplay"}) {
        const int r = srm.GetPrinterStatusW(h.get(), name, nullptr, 0, &needed);
        EXPECT_NE(r, OVSRM_OK);
        EXPECT_NE(r, OVSRM_NO_VALUE_YET);
        EXPECT_NE(r, OVSRM_BUFFER_TOO_SMALL);
    }
}

TEST_F(StatusTest, TheServiceKeepsItsOwnValuesFromTheSpooler) {
    Handle usb(env_->srm(), u"P2");
    ASSERT_EQ(usb.result(), OVSRM_OK);
    ASSERT_TRUE(usb.RefreshAndWait());
    std::vector<std::uint8_t> v;
    // Reached over its local socket like a printer on a USB port.
    ASSERT_EQ(usb.Read(u"PrinterExtStatus", &v), OVSRM_OK);
    EXPECT_EQ(U32Of(v), status::kExtStatusAvailable);
    ASSERT_EQ(usb.Read(u"Port", &v), OVSRM_OK);
    EXPECT_EQ(status::PortName(v), u"USB_P2");
    ASSERT_EQ(usb.Read(u"PrinterName", &v), OVSRM_OK);
    EXPECT_EQ(status::ReadWide(v, 0, 260), u"P2");
    ASSERT_EQ(usb.Read(u"UserAuthority", &v), OVSRM_OK);
    EXPECT_EQ(U32Of(v) & 1, 1u);
    ASSERT_EQ(usb.Read(u"SpoolerStatus", &v), OVSRM_OK);
    EXPECT_EQ(U32Of(v), 0x8u);

    // The queue paused in the spooler: seen at the next refresh.
    ASSERT_TRUE(spool::UpdateSpoolerConfig(paths::SpoolerDir(), [](spool::SpoolerConfig& c) {
        auto q = *c.FindQueue(u"P2");
        q.status = spool::kPrinterStatusPaused;
        return c.SetQueue(q);
    }));
    ASSERT_TRUE(usb.RefreshAndWait());
    ASSERT_EQ(usb.Read(u"SpoolerStatus", &v), OVSRM_OK);
    EXPECT_EQ(U32Of(v), 0u);
    ASSERT_EQ(usb.Read(u"CurrentStatus", &v), OVSRM_OK);
    EXPECT_EQ(WordOf(v, 4) & 0x1, 0x1u);

    // Resumed, then removed: its clients are told the spooler no longer has it.
    auto set_status = [](std::uint32_t status) {
        return spool::UpdateSpoolerConfig(paths::SpoolerDir(), [status](spool::SpoolerConfig& c) {
            auto q = *c.FindQueue(u"P2");
            q.status = status;
            return c.SetQueue(q);
        });
    };
    ASSERT_TRUE(set_status(0));
    ASSERT_TRUE(usb.RefreshAndWait());
    ASSERT_EQ(usb.Read(u"SpoolerStatus", &v), OVSRM_OK);
    EXPECT_EQ(U32Of(v), 0x8u);
    RecordingWindow w;
    std::uint32_t reg = 0;
    ASSERT_EQ(env_->srm().SetNotificationMsgW(usb.get(), u"SpoolerStatus", w.hwnd(), 1053, &reg),
              OVSRM_OK);
    ASSERT_TRUE(spool::UpdateSpoolerConfig(paths::SpoolerDir(), [](spool::SpoolerConfig& c) {
        c.RemoveQueue(u"P2");
        return sys::Status::Ok();
    }));
    EXPECT_TRUE(w.WaitFor(1053));
    ASSERT_EQ(usb.Read(u"SpoolerStatus", &v), OVSRM_OK);
    EXPECT_EQ(U32Of(v), 0u);
    Handle again(env_->srm(), u"P2");
    EXPECT_EQ(again.result(), OVSRM_NO_PRINTER);
}

TEST_F(StatusTest, ChangesReachTheRegisteredWindowOnce) {
    Handle h(env_->srm(), u"P1");
    ASSERT_TRUE(h.RefreshAndWait());
    RecordingWindow w;
    const Srm& srm = env_->srm();

    // All 26 values as the Status Window registers them, one value alone, and
    // the A form with the port alias of the Vantrel.
    std::u16string names;
    std::vector<std::uint32_t> messages;
    for (const auto& e : kCatalogue) {
        names += (names.empty() ? u"" : u";") + std::u16string(e.name);
        messages.push_back(e.message);
    }
    std::uint32_t all = 0, cover = 0, alias = 0;
    ASSERT_EQ(
        srm.SetNotificationMsgExW(h.get(), 26, names.c_str(), w.hwnd(), messages.data(), &all),
        OVSRM_OK);
    ASSERT_EQ(srm.SetNotificationMsgW(h.get(), u"ErrCoverOpen", w.hwnd(), 0x600, &cover), OVSRM_OK);
    const std::uint32_t alias_messages[] = {1224, 1226};
    ASSERT_EQ(srm.SetNotificationMsgExA(h.get(), 2, "CurrentStatus;PortEx", w.hwnd(),
                                        alias_messages, &alias),
              OVSRM_OK);
    // A count that does not match the list is refused.
    std::uint32_t bad = 0;
    EXPECT_EQ(srm.SetNotificationMsgExW(h.get(), 3, u"CurrentStatus;PortEx", w.hwnd(),
                                        alias_messages, &bad),
              OVSRM_BAD_ARGUMENT);

    ASSERT_TRUE(env_->sim().Ctl("P1", {"cover", "front", "open"}));
    ASSERT_TRUE(h.RefreshAndWait());
    EXPECT_TRUE(w.WaitFor(1041));  // ErrCoverOpen
    EXPECT_TRUE(w.WaitFor(1035));  // CurrentStatus
    EXPECT_TRUE(w.WaitFor(0x600));
    EXPECT_TRUE(w.WaitFor(1224));

    // Looks that find nothing new say nothing.
    ASSERT_TRUE(h.RefreshAndWait());
    ASSERT_TRUE(h.RefreshAndWait());
    EXPECT_EQ(w.Count(1041), 1);
    EXPECT_EQ(w.Count(1035), 1);
    EXPECT_EQ(w.Count(1034), 0) << "PrinterName did not change";
    EXPECT_EQ(w.Count(1226), 0) << "the port did not change";

    // A cancelled registration is silent; the others go on.
    ASSERT_EQ(srm.KillNotificationMsg(h.get(), all), OVSRM_OK);
    ASSERT_TRUE(env_->sim().Ctl("P1", {"cover", "front", "close"}));
    ASSERT_TRUE(h.RefreshAndWait());
    EXPECT_TRUE(w.WaitFor(0x600, 2));
    EXPECT_EQ(w.Count(1041), 1);
}

TEST_F(StatusTest, ARefreshCompletesWithItsMessageOrItsEvent) {
    Handle h(env_->srm(), u"P1");
    RecordingWindow w;
    const Srm& srm = env_->srm();
    const std::u16string names =
        u"PrinterExtStatus;CurrentStatus;ServiceTag;DisplayLang;SpoolerStatus";
    const auto bytes = static_cast<std::uint32_t>((names.size() + 1) * 2);

    std::uint32_t id = 0;
    ASSERT_EQ(srm.SetReqPrinterStatusMsgW(h.get(), kRefreshRequest, names.c_str(), bytes, w.hwnd(),
                                          status::kRefreshCompletedMessage, &id),
              OVSRM_OK);
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(w.WaitFor(status::kRefreshCompletedMessage));
    EXPECT_EQ(w.Pump().back().wparam, id);
    std::uint32_t zero = 0;
    EXPECT_EQ(srm.ResSetPrinterStatus(h.get(), id, &zero, &zero), OVSRM_OK);

    std::uint32_t id_a = 0;
    ASSERT_EQ(srm.SetReqPrinterStatusMsgA(h.get(), "RefreshStatus", "CurrentStatus", 14, w.hwnd(),
                                          0x700, &id_a),
              OVSRM_OK);
    EXPECT_TRUE(w.WaitFor(0x700));

    // The event form, as the Vantrel's refresh thread waits for it.
    auto event = ov::sync::Event::Create(ov::sync::EventKind::kManualReset, false);
    ASSERT_EQ(srm.SetReqPrinterStatusEventA(h.get(), "RefreshStatus", "PrinterExtStatus", 17,
                                            &event, &id),
              OVSRM_OK);
    EXPECT_TRUE(Eventually([&] { return event.Wait(0) == ov::sync::WaitResult::kSignaled; }));
    EXPECT_TRUE(
        h.RefreshAndWait(u"CurrentStatus;PrinterDisplay;ServiceTag;DisplayLang;PrinterBinConfig"));

    // Requests the service does not know are refused at once.
    EXPECT_NE(srm.SetReqPrinterStatusEventW(h.get(), u"Reboot", u"CurrentStatus", 28, &event, &id),
              OVSRM_OK);
    EXPECT_EQ(srm.SetReqPrinterStatusEventW(h.get(), kRefreshRequest, u";;", 6, &event, &id),
              OVSRM_BAD_ARGUMENT);
    EXPECT_EQ(
        srm.SetReqPrinterStatusEventW(h.get(), kRefreshRequest, u"CurrentStatus", 28, nullptr, &id),
        OVSRM_BAD_ARGUMENT);
}

TEST(StatusPolling, RoundsGiveWayToWhoeverHoldsThePollingMutex) {
    ScopedScaledClock clock(0.01);
    ServiceArgs args;
    args.interval_ms = 500;
    Env env({{"P1"}}, args);
    ASSERT_TRUE(env.ok()) << env.why();
    Handle h(env.srm(), u"P1");
    ASSERT_TRUE(h.RefreshAndWait());  // the first values are in: no news from here on
    RecordingWindow w;
    std::uint32_t reg = 0;
    ASSERT_EQ(env.srm().SetNotificationMsgW(h.get(), u"ErrCoverOpen", w.hwnd(), 1041, &reg),
              OVSRM_OK);

    // Held here (taken between two of the service's rounds): the rounds are skipped.
    auto mutex = ov::sync::NamedMutex::Create(u"OVPSP:PollingMutex");
    ASSERT_TRUE(Eventually([&] { return mutex.Take(0) == ov::sync::WaitResult::kSignaled; }));
    ASSERT_TRUE(env.sim().Ctl("P1", {"cover", "front", "open"}));
    SystemClock().SleepMs(5000);  // ten intervals: rounds come due
    // The service runs the timers that came due after each batch of requests,
    // so by its answer to a second request it has been through those rounds.
    std::vector<std::uint8_t> value;
    ASSERT_EQ(h.Read(u"CurrentStatus", &value), OVSRM_OK);
    ASSERT_EQ(h.Read(u"CurrentStatus", &value), OVSRM_OK);
    // A look that a round had started would be over before the printer can be
    // had for an exchange, and what it found would have been told before that
    // answer (both come on the same connection, in order).
    ASSERT_TRUE(Eventually([&] {
        const int r = h.Start();
        if (r == OVSRM_OK) {
            EXPECT_EQ(h.End(), OVSRM_OK);
        }
        return r == OVSRM_OK;
    }));
    EXPECT_EQ(w.Count(1041), 0);

    // A refresh asked by the holder is served all the same.
    ASSERT_TRUE(h.RefreshAndWait());
    EXPECT_TRUE(w.WaitFor(1041));

    // Given back: the rounds see the next change.
    ASSERT_TRUE(mutex.Release());
    ASSERT_TRUE(env.sim().Ctl("P1", {"cover", "front", "close"}));
    EXPECT_TRUE(w.WaitFor(1041, 2));
}

// ------------------------------------------------------------------ faults

std::uint32_t ExtStatus(const Handle& h) {
    std::vector<std::uint8_t> v;
    return h.Read(u"PrinterExtStatus", &v) == OVSRM_OK ? U32Of(v) : 0xDEADBEEF;
}

std::vector<std::uint8_t> Current(const Handle& h) {
    std::vector<std::uint8_t> v;
    h.Read(u"CurrentStatus", &v);
    return v;
}

TEST(StatusFaults, APrinterThatMisbehavesLeavesItsRecordIncompleteAndOthersServed) {
    ScopedScaledClock clock(0.01);
    Env env({{"Bad"}, {"Good"}});
    ASSERT_TRUE(env.ok()) << env.why();
    Handle bad(env.srm(), u"Bad"), good(env.srm(), u"Good");
    ASSERT_TRUE(bad.RefreshAndWait());
    ASSERT_TRUE(good.RefreshAndWait());
    ASSERT_EQ(ExtStatus(bad), status::kExtStatusAvailable);

    for (const char* fault : {"silent", "slow", "cut", "garbage", "unknown"}) {
        SCOPED_TRACE(fault);
        ASSERT_TRUE(env.sim().Ctl("Bad", {"fault", fault}));
        // The refresh ends however the look ends (at the latest, its time-out).
        ASSERT_TRUE(bad.RefreshAndWait());
        EXPECT_EQ(ExtStatus(bad) & status::kExtStatusAvailable, 0u);
        const auto cs = Current(bad);
        EXPECT_EQ(WordOf(cs, 2), 0x10000u) << "state unknown";
        EXPECT_EQ(WordOf(cs, 1) | WordOf(cs, 3), 0u);

        // The other printer, and the faulty one's own clients, are served.
        ASSERT_EQ(good.Start(), OVSRM_OK);
        EXPECT_EQ(good.Exchange(u"@PJL DINQUIRE TIMEOUT\r\n"), "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
        EXPECT_EQ(good.End(), OVSRM_OK);
        ASSERT_TRUE(good.RefreshAndWait());
        EXPECT_EQ(ExtStatus(good), status::kExtStatusAvailable);

        // Mended, the printer is complete again.
        ASSERT_TRUE(env.sim().Ctl("Bad", {"fault", "none"}));
        ASSERT_TRUE(bad.RefreshAndWait());
        EXPECT_EQ(ExtStatus(bad), status::kExtStatusAvailable);
    }

    // Switched off: the record is complete and says so.
    ASSERT_TRUE(env.sim().Ctl("Bad", {"power", "off"}));
    ASSERT_TRUE(bad.RefreshAndWait());
    EXPECT_EQ(ExtStatus(bad), status::kExtStatusAvailable);
    auto cs = Current(bad);
    EXPECT_EQ(WordOf(cs, 1), 0u);
    EXPECT_EQ(WordOf(cs, 2), 0x100u);
    EXPECT_EQ(WordOf(cs, 3), 0u);
    std::vector<std::uint8_t> fw;
    ASSERT_EQ(bad.Read(u"FWStatus", &fw), OVSRM_OK);
    EXPECT_EQ(U32Of(fw), 0u);

    // Gone altogether.
    env.sim().Stop();
    ASSERT_TRUE(bad.RefreshAndWait());
    EXPECT_EQ(ExtStatus(bad) & status::kExtStatusAvailable, 0u);
    EXPECT_EQ(WordOf(Current(bad), 2), 0x10000u);
    ASSERT_TRUE(good.RefreshAndWait());
    EXPECT_EQ(ExtStatus(good) & status::kExtStatusAvailable, 0u);
}

TEST(StatusFaults, APrinterNeverHeardFromHasNoValuesYet) {
    ScopedScaledClock clock(0.01);
    ServiceArgs args;
    args.poll_timeout_ms = 1'000'000;
    Env env({{"P1", {"fault = silent"}}}, args);
    ASSERT_TRUE(env.ok()) << env.why();
    Handle h(env.srm(), u"P1");
    std::uint32_t needed = 99;
    EXPECT_EQ(env.srm().GetPrinterStatusW(h.get(), u"CurrentStatus", nullptr, 0, &needed),
              OVSRM_NO_VALUE_YET);
    EXPECT_EQ(needed, 0u);
    EXPECT_EQ(ExtStatus(h), 0u);
    std::vector<std::uint8_t> v;
    ASSERT_EQ(h.Read(u"SpoolerStatus", &v), OVSRM_OK);
    EXPECT_EQ(U32Of(v), 0x8u);
}

}  // namespace
}  // namespace ov::srm::testing
