// PJL exchanges relayed through the library and the service to a simulated
// printer, and how the printer is shared between clients.

#include <signal.h>

#include "tests/outside/srm/test_util.h"

namespace ov::srm::testing {
namespace {

using namespace std::string_literals;

class RelayTest : public SrmTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(env_->ok()) << env_->why();
        // The service's first look at the printer is over once this refresh
        // has completed; until then an exchange could be told -38.
        ASSERT_TRUE(Handle(env_->srm(), u"P1").RefreshAndWait());
    }
    std::unique_ptr<Env> env_ = std::make_unique<Env>(std::vector<SimPrinter>{{"P1"}});
};

TEST_F(RelayTest, AnExchangeReturnsThePrinterReplyByteForByte) {
    Handle h(env_->srm(), u"P1");
    ASSERT_EQ(h.result(), OVSRM_OK);
    ASSERT_EQ(h.Start(), OVSRM_OK);

    // Before anything was asked there is nothing to read.
    std::string text;
    EXPECT_EQ(h.Reply(&text), OVSRM_NO_VALUE_YET);

    // A request holding a character outside ASCII: it reaches the printer as
    // Windows-1252 (the printer echoes the query line as it received it).
    const std::string expected = AskPrinterDirectly(
        env_->sim().TcpPort("P1"), "@PJL INFO IWADEVICE\r\n@PJL DINQUIRE CAF\xC9\r\n");
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(expected.find("CAF\xC9\r\n?\r\n\f"), std::string::npos);

    ASSERT_EQ(h.Send(u"@PJL INFO IWADEVICE\r\n@PJL DINQUIRE CAF\u00C9\r\n"), OVSRM_OK);
    std::string reply;
    ASSERT_TRUE(Eventually([&] {
        h.Ask();
        h.Reply(&reply);
        return reply == expected;
    })) << reply;

    // The size protocol of the 8-bit reply: no buffer or too small a buffer
    // gives -36 and the size with the terminator; then the text with it.
    std::uint32_t needed = 0;
    EXPECT_EQ(env_->srm().GetPrinterStatusA(h.get(), kReplyValue, nullptr, 0, &needed),
              OVSRM_BUFFER_TOO_SMALL);
    EXPECT_EQ(needed, expected.size() + 1);
    std::string small(needed - 1, 'x');
    EXPECT_EQ(env_->srm().GetPrinterStatusDirectA(h.get(), kReplyValue, small.data(), needed - 1,
                                                  &needed),
              OVSRM_BUFFER_TOO_SMALL);
    EXPECT_EQ(small, std::string(needed - 1, 'x')) << "a refused read leaves the buffer alone";
    std::string exact(needed, 'x');
    ASSERT_EQ(
        env_->srm().GetPrinterStatusDirectA(h.get(), kReplyValue, exact.data(), needed, &needed),
        OVSRM_OK);
    EXPECT_EQ(exact, expected + '\0');

    // The next request starts a new reply.
    ASSERT_EQ(h.Send(u"@PJL DINQUIRE TIMEOUT\r\n"), OVSRM_OK);
    EXPECT_EQ(h.Reply(&text), OVSRM_NO_VALUE_YET);
    EXPECT_TRUE(Eventually([&] {
        h.Ask();
        h.Reply(&text);
        return text == "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f";
    })) << text;
    EXPECT_EQ(h.End(), OVSRM_OK);
    EXPECT_EQ(h.Reply(&text), OVSRM_NO_EXCHANGE);
}

TEST_F(RelayTest, RelayCallsOutsideAnExchangeAreRefused) {
    Handle h(env_->srm(), u"P1");
    ASSERT_EQ(h.result(), OVSRM_OK);
    std::string text;
    EXPECT_EQ(h.Send(u"@PJL INFO ID\r\n"), OVSRM_NO_EXCHANGE);
    EXPECT_EQ(h.Ask(), OVSRM_NO_EXCHANGE);
    EXPECT_EQ(h.Reply(&text), OVSRM_NO_EXCHANGE);
    EXPECT_EQ(h.End(), OVSRM_NO_EXCHANGE);
    // A request of an odd number of bytes is no UTF-16 text.
    ASSERT_EQ(h.Start(), OVSRM_OK);
    EXPECT_EQ(env_->srm().SetPrinterStatusDirectW(h.get(), kExchangeRead, u"@PJL", 7),
              OVSRM_BAD_ARGUMENT);
}

TEST_F(RelayTest, AnotherClientsExchangeMakesThePrinterBusy) {
    Handle a(env_->srm(), u"P1"), b(env_->srm(), u"P1");
    ASSERT_EQ(a.Start(), OVSRM_OK);
    const std::u16string one_way = Framed(u"@PJL DEFAULT TIMEOUT=45\r\n");
    struct Call {
        const char* what;
        std::function<int()> call;
    } calls[] = {
        {"open", [&] { return b.Start(); }},
        {"send", [&] { return b.Send(u"@PJL INFO ID\r\n"); }},
        {"ask", [&] { return b.Ask(); }},
        {"close", [&] { return b.End(); }},
        {"one-way",
         [&] {
             return env_->srm().SetPrinterStatusDirectW(
                 b.get(), kOneWayValue, one_way.c_str(),
                 static_cast<std::uint32_t>((one_way.size() + 1) * 2));
         }},
    };
    for (const auto& c : calls)
        EXPECT_EQ(c.call(), OVSRM_BUSY) << c.what;
    // The owner's exchange is untouched by all that.
    EXPECT_EQ(a.Exchange(u"@PJL DINQUIRE TIMEOUT\r\n"), "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
    ASSERT_EQ(a.End(), OVSRM_OK);
    EXPECT_EQ(b.Start(), OVSRM_OK);
    EXPECT_EQ(b.Exchange(u"@PJL INFO ID\r\n"), "@PJL INFO ID\r\n\"Simulated Color Laser\"\r\n\f");
}

TEST_F(RelayTest, OneWayDataReachesThePrinter) {
    Handle h(env_->srm(), u"P1");
    // Wide text outside an exchange, on a connection of its own.
    const std::u16string set = Framed(u"@PJL DEFAULT TIMEOUT=45\r\n");
    ASSERT_EQ(env_->srm().SetPrinterStatusDirectW(h.get(), kOneWayValue, set.c_str(),
                                                  static_cast<std::uint32_t>((set.size() + 1) * 2)),
              OVSRM_OK);
    ASSERT_TRUE(Eventually([&] {
        std::string value;
        return env_->sim().Ctl("P1", {"get", "TIMEOUT"}, &value) &&
               value.find("45") != std::string::npos;
    }));
    // Bytes inside an exchange, on the exchange's connection.
    ASSERT_EQ(h.Start(), OVSRM_OK);
    const std::string bytes = "\x1b%-12345X@PJL DEFAULT TIMEOUT=60\r\n\x1b%-12345X";
    ASSERT_EQ(env_->srm().SetPrinterStatusDirectA(h.get(), "VLValue2", bytes.data(),
                                                  static_cast<std::uint32_t>(bytes.size())),
              OVSRM_OK);
    EXPECT_EQ(h.Exchange(u"@PJL DINQUIRE TIMEOUT\r\n"), "@PJL DINQUIRE TIMEOUT\r\n60\r\n\f");
}

TEST_F(RelayTest, ThePanelPasswordHoldsForTheWholeExchange) {
    ASSERT_TRUE(env_->sim().Ctl("P1", {"lock", "1234"}));
    Handle h(env_->srm(), u"P1");
    ASSERT_EQ(h.Start(), OVSRM_OK);
    EXPECT_EQ(h.Exchange(u"@PJL IWAPWD PNLENCRYPTPWD=\"a/GlCGrz\"\r\n"),
              "@PJL IWAPWD PNLENCRYPTPWD=\"a/GlCGrz\"\r\nRESULT=OK\r\n\f");
    ASSERT_EQ(h.Send(u"@PJL DEFAULT TIMEOUT=90\r\n"), OVSRM_OK);
    EXPECT_EQ(h.Exchange(u"@PJL DINQUIRE TIMEOUT\r\n"), "@PJL DINQUIRE TIMEOUT\r\n90\r\n\f");
}

TEST_F(RelayTest, AnExchangeWhosePrinterHungUpCanBeOpenedAgain) {
    Handle h(env_->srm(), u"P1");
    ASSERT_EQ(h.Start(), OVSRM_OK);
    ASSERT_TRUE(env_->sim().Ctl("P1", {"fault", "cut"}));
    ASSERT_EQ(h.Send(u"@PJL INFO IWADEVICE\r\n"), OVSRM_OK);
    // Half a reply, then the printer closes: asking again fails, what came stays.
    ASSERT_TRUE(Eventually([&] { return h.Ask() == OVSRM_FAILED; }));
    std::string partial;
    ASSERT_EQ(h.Reply(&partial), OVSRM_OK);
    EXPECT_TRUE(partial.starts_with("@PJL INFO IWADEVICE\r\n")) << partial;
    EXPECT_NE(partial.back(), '\f');
    EXPECT_EQ(h.Send(u"@PJL INFO ID\r\n"), OVSRM_FAILED);

    ASSERT_TRUE(env_->sim().Ctl("P1", {"fault", "none"}));
    ASSERT_EQ(h.Start(), OVSRM_OK);
    EXPECT_EQ(h.Exchange(u"@PJL DINQUIRE TIMEOUT\r\n"), "@PJL DINQUIRE TIMEOUT\r\n30\r\n\f");
}

TEST_F(RelayTest, AClientThatDiesMidExchangeFreesThePrinter) {
    Child holder(BuildProgram("srm_exchange_holder"), {"P1"});
    ASSERT_NE(holder.ReadUntil("open\n").find("open"), std::string::npos);
    Handle h(env_->srm(), u"P1");
    EXPECT_EQ(h.Start(), OVSRM_BUSY);
    holder.Signal(SIGKILL);
    holder.Wait();
    // The service sees the connection drop and closes the exchange.
    EXPECT_TRUE(Eventually([&] { return h.Start() == OVSRM_OK; }));
}

TEST_F(RelayTest, AnExchangeNobodyUsesEndsAfterItsTimeOut) {
    ServiceArgs args;
    args.exchange_idle_ms = 5000;
    env_->StopService();
    ASSERT_TRUE(env_->RestartService(args));
    ASSERT_TRUE(Handle(env_->srm(), u"P1").RefreshAndWait());
    // A client that stops without closing its connection keeps the exchange
    // until the idle time-out, and only until then. The holder touches the
    // exchange last before it says "open", so the time-out runs out no sooner
    // than `exchange_idle_ms` of system time after the holder was started:
    // another client asking before then is told busy, and gets the printer
    // after. (However late this machine lets the test ask, it cannot see the
    // printer free any sooner.)
    const std::uint64_t before_holder = SystemClock().NowMs();
    Child holder(BuildProgram("srm_exchange_holder"), {"P1"});
    ASSERT_NE(holder.ReadUntil("open\n").find("open"), std::string::npos);
    holder.Signal(SIGSTOP);
    Handle h(env_->srm(), u"P1");
    std::uint64_t freed_after = 0;
    ASSERT_TRUE(Eventually([&] {
        const int r = h.Start();
        if (r != OVSRM_BUSY && r != OVSRM_BUSY_POLLING) {
            EXPECT_EQ(r, OVSRM_OK);
        }
        freed_after = SystemClock().NowMs() - before_holder;
        return r == OVSRM_OK;
    }));
    // The clock counts whole milliseconds: one may be lost at each end.
    EXPECT_GE(freed_after + 2, args.exchange_idle_ms) << "freed before its idle time-out";
    holder.Signal(SIGKILL);
}

TEST(RelayPolling, APollInProgressAnswersBusyPolling) {
    ScopedScaledClock clock(0.01);
    ServiceArgs args;
    args.poll_timeout_ms = 1'000'000;  // the silent printer's look stays open
    Env env({{"P1", {"fault = silent"}}}, args);
    ASSERT_TRUE(env.ok()) << env.why();
    Handle h(env.srm(), u"P1");
    ASSERT_EQ(h.result(), OVSRM_OK);
    // The service is looking at the printer once it has answered this.
    ASSERT_EQ(env.srm().UpdatePrinterStatusW(h.get(), u"CurrentStatus"), OVSRM_OK);
    EXPECT_EQ(h.Start(), OVSRM_BUSY_POLLING);
    const std::u16string set = Framed(u"@PJL DEFAULT TIMEOUT=45\r\n");
    EXPECT_EQ(env.srm().SetPrinterStatusDirectW(h.get(), kOneWayValue, set.c_str(),
                                                static_cast<std::uint32_t>((set.size() + 1) * 2)),
              OVSRM_BUSY_POLLING);
}

}  // namespace
}  // namespace ov::srm::testing
