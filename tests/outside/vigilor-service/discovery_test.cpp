// Which printer address the service watches for a queue: the spooler file's
// port when it has one, else what the spooler itself says of the port (a
// queue of another spooler that the file does not describe).

#include "outside/vigilor-service/core/discovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/registry/file_registry.h"
#include "platform/spooler/memory_spooler.h"
#include "platform/spooler/spooler_config.h"

namespace ov::vigilor {
namespace {

// Builds a snapshot of the service's queues from an in-memory spooler and a file registry under a
// temporary folder, and checks which printer address each queue resolves to. SetUp gives each test
// its own fresh folder and creates the registry key named after kDriver under kPrintersKey.
// TearDown deletes that folder. AddQueue registers a queue with that driver and a port. TargetOf
// takes a new snapshot on every call and returns the target text of the named queue, or "(not
// watched)" when the snapshot has no such queue.
constexpr std::u16string_view kDriver = u"Orvo 7730cx Color Printer PCL6";

class DiscoveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so tests and parallel runs do
        // not share a folder. remove_all clears anything an earlier, aborted run left behind.
        dir_ = std::filesystem::temp_directory_path() /
               ("ovdiscovery-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "spooler");
        registry_ = std::make_unique<reg::FileRegistry>(dir_ / "registry");
        reg::UniqueKey key;
        ASSERT_EQ(reg::CreateKey(*registry_, reg::HKEY_LOCAL_MACHINE,
                                 std::u16string(kPrintersKey) + u"\\" + std::u16string(kDriver),
                                 &key),
                  reg::ERROR_SUCCESS);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void AddQueue(const std::u16string& name, const std::u16string& port) {
        spool::PrinterInfo2 q;
        q.printer_name = name;
        q.driver_name = std::u16string(kDriver);
        q.port_name = port;
        spooler_.AddQueue(q);
    }
    // Because each call builds a new snapshot, queues and ports added before the call are always
    // seen.
    std::string TargetOf(const std::u16string& queue) {
        const Snapshot snap = TakeSnapshot(spooler_, *registry_, dir_ / "spooler");
        for (const auto& q : snap.queues)
            if (q.state.name == queue) return q.target.text;
        return "(not watched)";
    }

    std::filesystem::path dir_;
    std::unique_ptr<reg::FileRegistry> registry_;
    spool::MemorySpooler spooler_;
};

TEST_F(DiscoveryTest, APortOnlyTheSpoolerKnowsIsReachedAtItsAddressAndPort) {
    spool::PortConfig tcp;
    tcp.name = u"IP_127.0.0.1_9400";
    tcp.transport = spool::PortTransport::kTcp;
    tcp.host = u"127.0.0.1";
    tcp.raw_port = 9400;
    spooler_.AddPort(tcp);
    spooler_.AddLocalPort(u"USB001");
    AddQueue(u"Desk", tcp.name);
    AddQueue(u"Usb", u"USB001");
    EXPECT_EQ(TargetOf(u"Desk"), "127.0.0.1:9400");
    EXPECT_EQ(TargetOf(u"Usb"), "unknown port");
}

}  // namespace
}  // namespace ov::vigilor
