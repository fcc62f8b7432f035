// How the CUPS spooler reads queue attributes and device URIs: the table of
// URIs it meets and the queues, ports and switches it makes of them. The
// same spooler against a running server is in tests/platform/cups.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/spooler/cups_spooler.h"
#include "tests/platform/scoped_env.h"

namespace ov::spool {
namespace {

using Kind = cups::DeviceUri::Kind;

struct UriCase {
    const char* uri;
    Kind kind;
    const char* host;
    int port;
    bool snmp;
    const char* shown;
};

TEST(CupsDeviceUriTest, ReadsTheUrisQueuesHave) {
    const UriCase cases[] = {
        {"socket://192.0.2.10", Kind::kSocket, "192.0.2.10", 9100, true, "socket://192.0.2.10"},
        {"socket://printer.example:9101", Kind::kSocket, "printer.example", 9101, true, nullptr},
        {"socket://192.0.2.10:9100/?snmp=false", Kind::kSocket, "192.0.2.10", 9100, false, nullptr},
        {"socket://192.0.2.10?waiteof=false&SNMP=off", Kind::kSocket, "192.0.2.10", 9100, false,
         nullptr},
        {"socket://[2001:db8::1]:9100", Kind::kSocket, "2001:db8::1", 9100, true, nullptr},
        {"usb://Orvo/7730cx?serial=A1", Kind::kUsb, "", 0, true, nullptr},
        {"lpd://192.0.2.11/queue", Kind::kOther, "", 0, true, nullptr},
        // A password in the URI is not shown anywhere.
        {"ipp://alice:secret@192.0.2.12/printers/x", Kind::kOther, "", 0, true,
         "ipp://192.0.2.12:631/printers/x"},
        {"", Kind::kInvalid, "", 0, true, ""},
        {"not a uri", Kind::kInvalid, "", 0, true, ""},
        {"socket://", Kind::kInvalid, "", 0, true, ""},
        {"socket://host%20name:9100", Kind::kInvalid, "", 0, true, ""},
        {"socket://192.0.2.10:99999", Kind::kInvalid, "", 0, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        const auto d = cups::ParseDeviceUri(c.uri);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.host, c.host);
        EXPECT_EQ(d.port, c.port);
        EXPECT_EQ(d.snmp, c.snmp);
        if (c.shown) {
            EXPECT_EQ(d.shown, c.shown);
        }
        EXPECT_EQ(d.shown.find("secret"), std::string::npos);
    }
}

TEST(CupsDeviceUriTest, TheBackChannelSwitchKeepsTheOtherOptions) {
    const std::string off = cups::WithBackChannel("socket://192.0.2.10:9100/?waiteof=false", false);
    EXPECT_EQ(off, "socket://192.0.2.10:9100/?waiteof=false&snmp=false");
    EXPECT_FALSE(cups::ParseDeviceUri(off).snmp);
    EXPECT_EQ(cups::WithBackChannel(off, true), "socket://192.0.2.10:9100/?waiteof=false");
    EXPECT_EQ(cups::WithBackChannel("socket://192.0.2.10:9100", true), "socket://192.0.2.10:9100");
    // The options follow a path, as the server wants them; without options
    // the URI is as it was.
    EXPECT_EQ(cups::WithBackChannel("socket://192.0.2.10:9100", false),
              "socket://192.0.2.10:9100/?snmp=false");
    EXPECT_EQ(cups::WithBackChannel("socket://192.0.2.10:9100/?snmp=false", true),
              "socket://192.0.2.10:9100");
    // Switching off twice leaves one option.
    EXPECT_EQ(cups::WithBackChannel(off, false), off);
    EXPECT_EQ(cups::WithBackChannel("usb://Orvo/7730cx", false), "usb://Orvo/7730cx");

    EXPECT_EQ(cups::SocketUri("192.0.2.10", 9100), "socket://192.0.2.10:9100");
    EXPECT_EQ(cups::SocketUri("2001:db8::1", 9100), "socket://[2001:db8::1]:9100");
    EXPECT_EQ(cups::SocketUri("a/b", 9100), "");
    EXPECT_EQ(cups::SocketUri("", 9100), "");
}

TEST(CupsQueueMappingTest, QueuesPortsAndSwitchesFromTheQueueList) {
    std::vector<cups::QueueAttributes> list(6);
    list[0] = {"Office",
               "Second floor",
               "Room 2",
               "Orvo 7730cx Color Printer PCL6",
               "socket://192.0.2.10",
               3,
               {"none"},
               true,
               true};
    list[1] = {"Office_Copy",
               "",
               "",
               "Orvo 7730cx Color Printer PCL6",
               "socket://192.0.2.10:9100?snmp=false",
               5,
               {"paused"},
               false,
               false};
    list[2] = {"Lab",
               "",
               "",
               "Local Raw Printer",
               "socket://192.0.2.10:9101",
               3,
               {"offline-report", "toner-empty-error"},
               false,
               false};
    list[3] = {"Desk", "", "", "Orvo 7730cx", "usb://Orvo/7730cx?serial=A", 3, {}, false, false};
    list[4] = {"Desk2", "", "", "Orvo 7730cx", "usb://Orvo/7730cx?serial=B", 3, {}, false, false};
    list[5] = {"Broken", "", "", "Orvo 7730cx", "socket://", 3, {}, false, false};
    const auto m = cups::MapQueues(list);
    const auto& q = m.snapshot.queues;
    ASSERT_EQ(q.size(), 6u);

    EXPECT_EQ(q[0].printer_name, u"Office");
    EXPECT_EQ(q[0].driver_name, u"Orvo 7730cx Color Printer PCL6");
    EXPECT_EQ(q[0].comment, u"Second floor");
    EXPECT_EQ(q[0].location, u"Room 2");
    EXPECT_EQ(q[0].share_name, u"Office");
    EXPECT_EQ(q[0].port_name, u"IP_192.0.2.10");
    EXPECT_EQ(q[0].attributes, kPrinterAttributeQueued | kPrinterAttributeLocal |
                                   kPrinterAttributeShared | kPrinterAttributeDefault |
                                   kPrinterAttributeEnableBidi);
    EXPECT_EQ(q[0].status, 0u);

    // Same address, same port; its back channel is off.
    EXPECT_EQ(q[1].port_name, u"IP_192.0.2.10");
    EXPECT_FALSE(q[1].attributes & kPrinterAttributeEnableBidi);
    EXPECT_EQ(q[1].status, kPrinterStatusPaused);

    EXPECT_EQ(q[2].port_name, u"IP_192.0.2.10_9101");
    EXPECT_EQ(q[2].status, kPrinterStatusOffline | kPrinterStatusError);

    EXPECT_EQ(q[3].port_name, u"USB001");
    EXPECT_EQ(q[4].port_name, u"USB002");
    EXPECT_FALSE(q[3].attributes & kPrinterAttributeEnableBidi);
    // No port: its jobs fail as jobs for a missing port do.
    EXPECT_EQ(q[5].port_name, u"");

    const auto& p = m.snapshot.ports;
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].Info().monitor_name, kTcpMonitorName);
    EXPECT_EQ(p[0].host, u"192.0.2.10");
    EXPECT_EQ(p[0].raw_port, 9100);
    EXPECT_EQ(m.port_uris[0], "socket://192.0.2.10:9100");
    EXPECT_EQ(p[1].raw_port, 9101);
    EXPECT_EQ(p[2].Info().monitor_name, u"USB Monitor");
    EXPECT_EQ(m.port_uris[2], "usb://Orvo/7730cx?serial=A");
}

TEST(CupsQueueMappingTest, JobStatesAsStatusBits) {
    const std::pair<int, std::uint32_t> cases[] = {
        {3, 0u},
        {4, kJobStatusPaused},
        {5, kJobStatusPrinting},
        {6, kJobStatusPaused | kJobStatusPrinting},
        {7, kJobStatusDeleting},
        {8, kJobStatusDeleting},
        {9, kJobStatusPrinted},
    };
    for (const auto& [state, bits] : cases)
        EXPECT_EQ(cups::JobStatusBits(state), bits) << state;
}

TEST(CupsQueueMappingTest, QueueNamesCupsTakes) {
    EXPECT_TRUE(IsValidCupsQueueName("Orvo_7730cx"));
    EXPECT_TRUE(IsValidCupsQueueName("Orvo-7730cx.2"));
    for (const char* bad : {"", "Orvo 7730cx", "a/b", "a#b", "a\\b", "a'b", "a\"b", "\x7f"})
        EXPECT_FALSE(IsValidCupsQueueName(bad)) << bad;
    EXPECT_FALSE(IsValidCupsQueueName(std::string(128, 'a')));
}

// The file-backed spooler stays unless OV_SPOOLER or the choice ovsetup
// writes says otherwise; OV_SPOOLER wins.
TEST(CupsSpoolerChoiceTest, TheEnvironmentOrTheChoiceFileSelectsCups) {
    const auto root =
        std::filesystem::temp_directory_path() / ("cups-choice-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    testing::ScopedEnv ovroot("OVROOT", root.string());
    testing::ScopedEnv no_choice("OV_SPOOLER", "");
    struct Case {
        const char* env;
        const char* file;  // nullptr: none
        bool cups;
        const char* server;
    };
    const Case cases[] = {
        {"", nullptr, false, ""},
        {"", "cups\n", true, ""},
        {"", "cups 127.0.0.1:8631\n", true, "127.0.0.1:8631"},
        {"", "file\n", false, ""},
        {"", "", false, ""},
        {"file", "cups\n", false, ""},
        {"cups", nullptr, true, ""},
        {"CUPS", nullptr, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env) + " / " + (c.file ? c.file : "(no file)"));
        testing::ScopedEnv env("OV_SPOOLER", c.env);
        std::filesystem::remove_all(root);
        if (c.file) {
            std::filesystem::create_directories(CupsSpoolerChoicePath().parent_path());
            std::ofstream(CupsSpoolerChoicePath()) << c.file;
        }
        const auto chosen = CupsSpoolerSelected();
        ASSERT_EQ(chosen.has_value(), c.cups);
        if (chosen) {
            EXPECT_EQ(chosen->server, c.server);
        }
    }
    // What ovsetup writes reads back.
    testing::ScopedEnv env("OV_SPOOLER", "");
    ASSERT_TRUE(SelectCupsSpooler("printers.example:631"));
    ASSERT_TRUE(CupsSpoolerSelected());
    EXPECT_EQ(CupsSpoolerSelected()->server, "printers.example:631");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace ov::spool
