// The spooler in place of the Windows one: the file spooler that programs
// share through the state root, the in-memory spooler of the tests, their
// change notifications, jobs and ports.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/spooler/file_spooler.h"
#include "platform/spooler/memory_spooler.h"
#include "platform/spooler/spooler_config.h"
#include "platform/sys/process.h"
#include "platform/sys/user.h"
#include "platform/text/text.h"

namespace ov::spool {
namespace {

namespace fs = std::filesystem;

// A fresh OVROOT for each test, so tests run side by side.
class TempRoot {
  public:
    // mkdtemp rewrites the trailing XXXXXX in place and creates the directory, so the template
    // must be a writable array rather than a string literal. The earlier OVROOT is kept so the
    // destructor can put it back; setenv is called with overwrite set, so the test's root always
    // replaces it.
    TempRoot() {
        char tmpl[] = "/tmp/ov-spool-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        if (const char* old = std::getenv("OVROOT")) old_ = old;
        ::setenv("OVROOT", root_.c_str(), 1);
    }
    // Restores the earlier OVROOT, or removes the variable when there was none, so later tests see
    // the environment they started with. The tree is then deleted with the error_code overload,
    // which keeps a failed removal from throwing out of a destructor.
    ~TempRoot() {
        if (old_) {
            ::setenv("OVROOT", old_->c_str(), 1);
        } else {
            ::unsetenv("OVROOT");
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& path() const { return root_; }

  private:
    // The temporary directory that OVROOT points at while this object lives.
    fs::path root_;
    // Empty when OVROOT was unset at construction; that tells the destructor to unset it rather
    // than restore a value.
    std::optional<std::string> old_;
};

// Reads the whole file in binary mode, so NUL bytes and CR LF pairs come back unchanged. A file
// that cannot be opened gives an empty string instead of an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Finds the running test binary through /proc/self/exe and expects the spooler_helper program in
// the same directory.
fs::path HelperProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "spooler_helper";
}

// Runs the helper program to its end; gives its exit code.
int RunHelper(std::vector<std::string> args) {
    // argv[0] is the helper's own path, converted to UTF-16 like every argument, because the
    // launcher takes UTF-16 arguments.
    std::vector<std::u16string> argv{text::FromUtf8(HelperProgram().string())};
    for (const auto& a : args)
        argv.push_back(text::FromUtf8(a));
    auto p = sys::SpawnProcessLauncher().CreateProcessW(argv);
    // Returns -1 both when the process cannot be started and when it gives no exit code, so a
    // caller that asserts 0 fails in either case.
    if (!p) return -1;
    p->Wait(kInfinite);
    return p->ExitCode().value_or(-1);
}

// Bytes of every value, NULs and the universal exit language included.
std::string JobBytes(std::size_t size) {
    // The job starts with the exit-language header, and each following byte is i*7 mod 256. Since
    // 7 and 256 share no factor, any 256 consecutive values of i produce every byte value once:
    // i=36 gives 252, i=37 gives 259-256=3. One byte is added per pass, so the result is exactly
    // size bytes long whenever size is at least the header's length.
    std::string s = "\x1b%-12345X@PJL\r\n";
    for (std::size_t i = 0; s.size() < size; ++i)
        s += static_cast<char>(i * 7 % 256);
    return s;
}

// Builds a queue with a fixed driver name. Every field not set here keeps its default, and several
// tests compare whole PrinterInfo2 values, so those defaults take part in the comparison.
PrinterInfo2 Queue(std::u16string name, std::u16string port, std::uint32_t attributes) {
    PrinterInfo2 q;
    q.printer_name = std::move(name);
    q.port_name = std::move(port);
    q.driver_name = u"Orvo 7730cx Color Printer PCL6";
    q.attributes = attributes;
    return q;
}

// 9100 is the raw port used when none is given; the XcvData test expects the text "9100" from it.
PortConfig TcpPort(std::u16string name, std::u16string host, std::uint16_t raw_port = 9100) {
    PortConfig p;
    p.name = std::move(name);
    p.transport = PortTransport::kTcp;
    p.host = std::move(host);
    p.raw_port = raw_port;
    return p;
}

// Leaves the transport at the PortConfig default. An empty path sends jobs to jobs/<port> in the
// spooler folder. An empty monitor is listed as "Local Port", as ListsQueuesAndPortsOfTheFile
// shows for FILE1.
PortConfig LocalPort(std::u16string name, std::string path = {}, std::u16string monitor = {}) {
    PortConfig p;
    p.name = std::move(name);
    p.path = std::move(path);
    p.monitor = std::move(monitor);
    return p;
}

// Ports are set before queues, and the first failing SetPort or SetQueue status is returned from
// the update. An ASSERT inside this void helper ends only the helper, not the calling test, so the
// caller carries on after a failed update.
void Configure(const fs::path& folder, const std::vector<PortConfig>& ports,
               const std::vector<PrinterInfo2>& queues) {
    ASSERT_TRUE(UpdateSpoolerConfig(folder, [&](SpoolerConfig& c) -> Status {
        for (const auto& p : ports)
            if (auto s = c.SetPort(p); !s) return s;
        for (const auto& q : queues)
            if (auto s = c.SetQueue(q); !s) return s;
        return Status::Ok();
    }));
}

// A TCP listener on 127.0.0.1 that takes one connection and keeps what it reads.
class TcpPrinter {
  public:
    // The address is zeroed, so the port is 0 and the kernel picks a free one; getsockname then
    // reads the chosen number. listen runs before the thread starts, so a client can connect even
    // before accept4 is reached.
    TcpPrinter() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(fd_, 4);
        socklen_t len = sizeof(a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // shutdown on the listening socket wakes an accept4 that is still blocked because no client
    // came, so the join cannot hang. If Received has already joined, joinable is false and the
    // join is skipped.
    ~TcpPrinter() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    // What the one connection carried, once it has ended.
    std::string Received() {
        thread_.join();
        return data_;
    }

  private:
    // Takes exactly one connection and reads until end of stream or an error. data_ is written
    // only by this thread and read only after the join, so it needs no lock.
    void Serve() {
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return;
        char buf[8192];
        for (ssize_t n; (n = ::read(c, buf, sizeof(buf))) > 0;)
            data_.append(buf, n);
        ::close(c);
    }

    // The listening socket; the accepted connection has its own descriptor inside Serve.
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::string data_;
};

// Members are built in declaration order, so root_ has already set OVROOT when SpoolerDir() runs
// for folder_. Swapping the two would make folder_ point into the outer environment's root. root_
// is destroyed last, so the folder is deleted only after folder_ is gone.
class FileSpoolerTest : public ::testing::Test {
  protected:
    TempRoot root_;
    fs::path folder_ = paths::SpoolerDir();
};

// ---------------------------------------------------------------------------
// The configuration file

TEST(SpoolerConfigTest, ReadsAHandWrittenFile) {
    // The text mixes CR LF and LF line ends, '#' comment lines, blank lines, padded brackets and
    // spaces around '='. It repeats a key, includes a key no test reads, and has a second section
    // whose name differs from the first only in case.
    const auto config = SpoolerConfig::Parse(
        "# machine set up by hand\r\n"
        "[port IP_192.0.2.10]\r\n"
        "host = 192.0.2.10\r\n"
        "port = 9101\r\n"
        "\n"
        "[port USB001]\n"
        "type = local\n"
        "monitor = USB Monitor\n"
        "path = /dev/usb/lp0\n"
        "\n"
        "[ queue   Office Printer ]\n"
        "driver = Orvo 7730cx Color Printer PCL6\n"
        "port=IP_192.0.2.10\n"
        "attributes = 0x0A40\n"
        "attributes = 0\n"
        "status = 128\n"
        "comment = # not a comment\n"
        "colour = yes\n"
        "[queue office printer]\n"
        "driver = second section of the same name\n"
        "[queue Lab]\n"
        "port = USB001\n");

    const auto queues = config.Queues();
    // There are two queues although three queue sections appear: the section named "office
    // printer" matches "Office Printer" without regard to case and is dropped.
    ASSERT_EQ(queues.size(), 2u);
    EXPECT_EQ(queues[0].printer_name, u"Office Printer");
    // This comes from the first section, not from the later "office printer" section, so the first
    // section of a name wins.
    EXPECT_EQ(queues[0].driver_name, u"Orvo 7730cx Color Printer PCL6");
    EXPECT_EQ(queues[0].port_name, u"IP_192.0.2.10");
    EXPECT_EQ(queues[0].attributes, 0xA40u);  // the first of two keys counts
    EXPECT_EQ(queues[0].status, 128u);
    // A '#' after '=' belongs to the value; only whole lines starting with '#' are comments.
    EXPECT_EQ(queues[0].comment, u"# not a comment");
    // The section has no priority key, so the value comes from the default of 1.
    EXPECT_EQ(queues[0].priority, 1u);
    EXPECT_EQ(queues[1].printer_name, u"Lab");

    const auto ports = config.Ports();
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].transport, PortTransport::kTcp);  // a host and no type
    EXPECT_EQ(ports[0].host, u"192.0.2.10");
    EXPECT_EQ(ports[0].raw_port, 9101);
    EXPECT_EQ(ports[1].transport, PortTransport::kLocal);
    EXPECT_EQ(ports[1].path, "/dev/usb/lp0");
    // The monitor name is reached through Info(), the port as the enumeration calls report it.
    EXPECT_EQ(ports[1].Info().monitor_name, u"USB Monitor");
}

TEST(SpoolerConfigTest, ATcpPortMayNameTheIppAddressOfItsPrinter) {
    auto config = SpoolerConfig::Parse(
        "[port IP_192.0.2.10]\nhost = 192.0.2.10\nipp_uri = ipp://192.0.2.10:631/ipp/print\n");
    auto port = config.Ports().at(0);
    // A port may carry its printer's IPP address. It must be written back when the port is saved
    // and left out when the port has none.
    EXPECT_EQ(port.ipp_uri, "ipp://192.0.2.10:631/ipp/print");
    // Written back with the port, and left out when there is none.
    ASSERT_TRUE(config.SetPort(port).ok());
    EXPECT_NE(config.Text().find("ipp_uri = ipp://192.0.2.10:631/ipp/print"), std::string::npos);
    auto other = TcpPort(u"IP_192.0.2.11", u"192.0.2.11");
    ASSERT_TRUE(config.SetPort(other).ok());
    EXPECT_EQ(config.FindPort(u"IP_192.0.2.11")->ipp_uri, "");
    // A line break in the value would add a host key to the written file, so SetPort refuses the
    // port.
    other.ipp_uri = "ipp://192.0.2.11/\nhost = elsewhere";
    EXPECT_FALSE(config.SetPort(other).ok());
}

TEST(SpoolerConfigTest, ChangingAValueRewritesOnlyItsLine) {
    const std::string original =
        "# hand-written\n"
        "[queue Office]\n"
        "; the driver of the machine on floor 2\n"
        "driver = Orvo 7730cx Color Printer PCL6\n"
        "port = IP_192.0.2.10\n"
        "attributes = 2624\n"
        "colour = yes\n"
        "\n"
        "[queue Lab]\n"
        "driver = Other\n"
        "port = USB001\n";
    auto config = SpoolerConfig::Parse(original);
    // The lookup ignores case: "office" finds the section written as [queue Office].
    auto office = *config.FindQueue(u"office");

    // Writing back what was read changes nothing, even where the file spells
    // a value differently from how it would be written.
    ASSERT_TRUE(config.SetQueue(office));
    // The file spells attributes in decimal, and the line is kept as written as long as the value
    // is unchanged.
    EXPECT_EQ(config.Text(), original);

    office.attributes &= ~kPrinterAttributeEnableBidi;
    ASSERT_TRUE(config.SetQueue(office));
    std::string expected = original;
    // 17 is the length of "attributes = 2624". 2624 is 0xA40; with the bidi bit cleared the test
    // expects 0x240, written in hexadecimal with eight digits. Only that line changes: the ';'
    // comment, the unknown colour key and the Lab section stay as they were.
    expected.replace(expected.find("attributes = 2624"), 17, "attributes = 0x00000240");
    EXPECT_EQ(config.Text(), expected);

    office.location = u"Floor 2";
    ASSERT_TRUE(config.SetQueue(office));
    // location had no line before, so a new key is added. Parsing again shows that it reads back,
    // and that the Lab section after it is intact.
    EXPECT_EQ(SpoolerConfig::Parse(config.Text()).FindQueue(u"Office")->location, u"Floor 2");
    EXPECT_EQ(SpoolerConfig::Parse(config.Text()).FindQueue(u"Lab")->driver_name, u"Other");
}

TEST(SpoolerConfigTest, NewEntriesReadBackAsWritten) {
    auto config = SpoolerConfig::NewFile();
    auto q = Queue(u"Office Printer", u"IP_1", 0xA40);
    // A non-ASCII comment must survive the round trip from UTF-16 through the UTF-8 file and back.
    q.comment = u"Été ünïcode";
    q.priority = 7;
    q.status = kPrinterStatusOffline;
    ASSERT_TRUE(config.SetQueue(q));
    ASSERT_TRUE(config.SetPort(TcpPort(u"IP_1", u"printer.example", 9101)));
    ASSERT_TRUE(config.SetPort(LocalPort(u"USB001", "/run/p.sock", u"USB Monitor")));

    const auto again = SpoolerConfig::Parse(config.Text());
    // The lookups use different case from the stored names. Each comparison covers the whole
    // record, so priority and status must also read back unchanged.
    EXPECT_EQ(again.FindQueue(u"OFFICE PRINTER"), q);
    EXPECT_EQ(again.FindPort(u"ip_1"), TcpPort(u"IP_1", u"printer.example", 9101));
    EXPECT_EQ(again.FindPort(u"USB001"), LocalPort(u"USB001", "/run/p.sock", u"USB Monitor"));
}

TEST(SpoolerConfigTest, RefusesWhatWouldBreakTheFile) {
    struct Case {
        const char* what;
        PrinterInfo2 queue;
        std::uint32_t error;
    };
    auto with_comment = Queue(u"Office", u"P", 0);
    // A line break followed by a section header inside a value would start a new section if it
    // were written as it stands.
    with_comment.comment = u"line\n[queue Injected]";
    const Case cases[] = {
        {"empty name", Queue(u"", u"P", 0), kErrorInvalidPrinterName},
        {"line break in name", Queue(u"A\n[queue B]", u"P", 0), kErrorInvalidPrinterName},
        {"comma", Queue(u"A,B", u"P", 0), kErrorInvalidPrinterName},
        {"backslash", Queue(u"A\\B", u"P", 0), kErrorInvalidPrinterName},
        {"trailing blank", Queue(u"A ", u"P", 0), kErrorInvalidPrinterName},
        {"line break in a value", with_comment, kErrorInvalidParameter},
    };
    // Each case gets a fresh file, and its text must stay byte for byte the same after the
    // refusal, so a refused queue leaves no partial section behind.
    for (const auto& c : cases) {
        auto config = SpoolerConfig::NewFile();
        const auto before = config.Text();
        auto s = config.SetQueue(c.queue);
        EXPECT_EQ(s.error(), c.error) << c.what;
        EXPECT_EQ(config.Text(), before) << c.what;
    }
}

// ---------------------------------------------------------------------------
// FileSpooler: queues, ports, settings

TEST_F(FileSpoolerTest, ListsQueuesAndPortsOfTheFile) {
    // One TCP port, one local port with a monitor and one without. Their monitor names in
    // EnumPortsW differ by kind, as checked below.
    Configure(folder_,
              {TcpPort(u"IP_192.0.2.10", u"192.0.2.10"), LocalPort(u"USB001", "", u"USB Monitor"),
               LocalPort(u"FILE1")},
              {Queue(u"Office", u"IP_192.0.2.10", 0xA40), Queue(u"Lab", u"USB001", 0x40)});
    FileSpooler spooler;

    auto printers = spooler.EnumPrintersW(kPrinterEnumLocal);
    ASSERT_TRUE(printers);
    ASSERT_EQ(printers->size(), 2u);
    EXPECT_EQ((*printers)[0].printer_name, u"Office");
    EXPECT_EQ((*printers)[0].port_name, u"IP_192.0.2.10");
    EXPECT_EQ((*printers)[0].attributes, 0xA40u);
    EXPECT_EQ((*printers)[1].driver_name, u"Orvo 7730cx Color Printer PCL6");
    // Queues from the file are local; asking for connections gives an empty list, not an error.
    EXPECT_TRUE(spooler.EnumPrintersW(kPrinterEnumConnections)->empty());

    auto ports = spooler.EnumPortsW();
    ASSERT_TRUE(ports);
    ASSERT_EQ(ports->size(), 3u);
    // TCP ports report TCPMON.DLL as their monitor, whatever the file says.
    EXPECT_EQ((*ports)[0].monitor_name, u"TCPMON.DLL");
    EXPECT_EQ((*ports)[1].monitor_name, u"USB Monitor");
    EXPECT_EQ((*ports)[2].monitor_name, u"Local Port");

    // The name is opened in different case from "Lab". ScopedPrinter closes the handle when the
    // test ends.
    auto h = spooler.OpenPrinterW(u"LAB");
    ASSERT_TRUE(h);
    ScopedPrinter lab(spooler, *h);
    EXPECT_EQ(spooler.GetPrinterDriverW(*h)->name, u"Orvo 7730cx Color Printer PCL6");
}

TEST_F(FileSpoolerTest, AMachineWithoutConfigurationHasNoQueues) {
    FileSpooler spooler;
    auto printers = spooler.EnumPrintersW(kPrinterEnumLocal);
    ASSERT_TRUE(printers);
    // A missing configuration file means no queues, not a failed enumeration; opening any name
    // then fails as an unknown printer.
    EXPECT_TRUE(printers->empty());
    EXPECT_EQ(spooler.OpenPrinterW(u"Office").error(), kErrorInvalidPrinterName);
}

TEST_F(FileSpoolerTest, SetPrinterChangesTheBidiBitAndNothingElse) {
    auto office =
        Queue(u"Office", u"IP_1",
              kPrinterAttributeLocal | kPrinterAttributeEnableBidi | kPrinterAttributeWorkOffline);
    office.comment = u"by the window";
    office.location = u"Floor 2";
    office.share_name = u"office";
    office.priority = 3;
    office.status = kPrinterStatusPaused;
    Configure(folder_, {TcpPort(u"IP_1", u"192.0.2.10")},
              {office, Queue(u"Lab", u"IP_1", kPrinterAttributeEnableBidi)});
    // Snapshot of the file before the change, so the line-by-line comparison below can count what
    // changed.
    const std::string before = ReadFile(SpoolerConfigPath(folder_));

    FileSpooler spooler;
    // kPrinterAllAccess is needed: SetPrinterNeedsAdministerAccess shows that a default open is
    // refused at SetPrinterW.
    auto h = spooler.OpenPrinterW(u"Office", kPrinterAllAccess);
    ASSERT_TRUE(h);
    ScopedPrinter printer(spooler, *h);
    auto info = spooler.GetPrinterW(*h);
    ASSERT_TRUE(info);
    // Only the bidi bit is changed in what GetPrinterW returned; every other field is written back
    // as it was read.
    info->attributes &= ~kPrinterAttributeEnableBidi;
    ASSERT_TRUE(spooler.SetPrinterW(*h, *info));

    auto expected = office;
    expected.attributes &= ~kPrinterAttributeEnableBidi;
    const auto after = LoadSpoolerConfig(folder_);
    ASSERT_TRUE(after);
    // The whole record is compared, so comment, location, share name, priority and status must all
    // survive the write.
    EXPECT_EQ(after->FindQueue(u"Office"), expected);
    EXPECT_EQ(after->FindQueue(u"Lab")->attributes, kPrinterAttributeEnableBidi);
    // One line of the file differs: the attributes of Office.
    std::istringstream a(before), b(ReadFile(SpoolerConfigPath(folder_)));
    // getline stops at the end of the shorter text; exactly one differing line means no line was
    // added, removed or reformatted.
    int differing = 0;
    for (std::string la, lb; std::getline(a, la) && std::getline(b, lb);)
        differing += la != lb;
    EXPECT_EQ(differing, 1);
}

TEST_F(FileSpoolerTest, SetPrinterNeedsAdministerAccess) {
    Configure(folder_, {TcpPort(u"IP_1", u"192.0.2.10")}, {Queue(u"Office", u"IP_1", 0xA40)});
    FileSpooler spooler;
    auto h = spooler.OpenPrinterW(u"Office");
    ASSERT_TRUE(h);
    ScopedPrinter printer(spooler, *h);
    auto info = spooler.GetPrinterW(*h);
    // The handle was opened with default access, so administering the queue is denied even though
    // the data is unchanged.
    EXPECT_EQ(spooler.SetPrinterW(*h, *info).error(), kErrorAccessDenied);
}

TEST_F(FileSpoolerTest, XcvDataGivesTheAddressAndPortOfTcpPortsOnly) {
    Configure(folder_, {TcpPort(u"IP_printer", u"printer.example"), LocalPort(u"USB001")},
              {Queue(u"Office", u"IP_printer", 0)});
    FileSpooler spooler;

    // A name of the form ",XcvPort <port>" opens a port, not a queue.
    auto tcp = spooler.OpenPrinterW(u",XcvPort IP_printer");
    ASSERT_TRUE(tcp);
    ScopedPrinter tcp_port(spooler, *tcp);
    auto address = spooler.XcvDataW(*tcp, u"IPAddress");
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, u"printer.example");
    auto number = spooler.XcvDataW(*tcp, u"PortNumber");
    ASSERT_TRUE(number);
    // The port was configured without a raw port, so the 9100 default is reported.
    EXPECT_EQ(*number, u"9100");
    // An unknown data name is a parameter error, while known names on a non-TCP port are
    // unsupported.
    EXPECT_EQ(spooler.XcvDataW(*tcp, u"HostName").error(), kErrorInvalidParameter);

    auto usb = spooler.OpenPrinterW(u",XcvPort USB001");
    ASSERT_TRUE(usb);
    ScopedPrinter usb_port(spooler, *usb);
    EXPECT_EQ(spooler.XcvDataW(*usb, u"IPAddress").error(), kErrorNotSupported);
    EXPECT_EQ(spooler.XcvDataW(*usb, u"PortNumber").error(), kErrorNotSupported);

    auto queue = spooler.OpenPrinterW(u"Office");
    ScopedPrinter office(spooler, *queue);
    // A queue handle is not a port handle. A port missing from the file is refused at open time,
    // like an unknown queue.
    EXPECT_EQ(spooler.XcvDataW(*queue, u"IPAddress").error(), kErrorInvalidHandle);
    EXPECT_EQ(spooler.OpenPrinterW(u",XcvPort LPT9").error(), kErrorInvalidPrinterName);
}

// ---------------------------------------------------------------------------
// FileSpooler: several processes

TEST_F(FileSpoolerTest, AChangeByAnotherProcessFiresTheNotification) {
    Configure(folder_, {TcpPort(u"IP_1", u"192.0.2.10")},
              {Queue(u"Office", u"IP_1", 0xA40), Queue(u"Lab", u"IP_1", 0xA40)});
    ScopedScaledClock scaled(0.01);
    FileSpooler spooler;
    auto h = spooler.OpenPrinterW(u"Office");
    ASSERT_TRUE(h);
    ScopedPrinter printer(spooler, *h);
    // Watches this queue for setting and deletion only.
    auto n = spooler.FindFirstPrinterChangeNotification(
        *h, kPrinterChangeSetPrinter | kPrinterChangeDeletePrinter);
    ASSERT_TRUE(n);
    ScopedChangeNotification change(spooler, *n);

    // Another queue changing is not this queue's change.
    ASSERT_EQ(RunHelper({"set-attributes", folder_.string(), "Lab", "0x240", "0x240"}), 0);
    EXPECT_EQ(spooler.WaitForPrinterChange(*n, 2000), WaitResult::kTimeout);

    ASSERT_EQ(RunHelper({"set-attributes", folder_.string(), "Office", "0x640", "0x640"}), 0);
    // The long timeout leaves room for the other process's write to be noticed.
    ASSERT_EQ(spooler.WaitForPrinterChange(*n, 600000), WaitResult::kSignalled);
    // FindNext reports which kind of change fired, and takes it, as the timeout after it shows.
    EXPECT_EQ(*spooler.FindNextPrinterChangeNotification(*n), kPrinterChangeSetPrinter);
    // The watching handle reads the value the other process wrote.
    EXPECT_EQ(spooler.GetPrinterW(*h)->attributes, 0x640u);
    // Taken: the next wait blocks until a new change.
    EXPECT_EQ(spooler.WaitForPrinterChange(*n, 2000), WaitResult::kTimeout);
}

TEST_F(FileSpoolerTest, TwoSpoolersSeeEachOthersChangesAndDeletion) {
    Configure(folder_, {TcpPort(u"IP_1", u"192.0.2.10")}, {Queue(u"Office", u"IP_1", 0xA40)});
    ScopedScaledClock scaled(0.01);
    // Two spoolers in one process share nothing but the file, which is what two processes would
    // share.
    FileSpooler watcher, writer;
    auto h = watcher.OpenPrinterW(u"Office");
    ASSERT_TRUE(h);
    ScopedPrinter printer(watcher, *h);
    auto n = watcher.FindFirstPrinterChangeNotification(
        *h, kPrinterChangeDeletePrinter | kPrinterChangeSetPrinter);
    ASSERT_TRUE(n);
    ScopedChangeNotification change(watcher, *n);

    auto w = writer.OpenPrinterW(u"office", kPrinterAllAccess);
    ASSERT_TRUE(w);
    auto info = writer.GetPrinterW(*w);
    info->attributes |= kPrinterAttributeWorkOffline;
    ASSERT_TRUE(writer.SetPrinterW(*w, *info));
    // The writer's handle is closed before the wait, and the change must still reach the watcher.
    writer.ClosePrinter(*w);
    ASSERT_EQ(watcher.WaitForPrinterChange(*n, 600000), WaitResult::kSignalled);
    EXPECT_EQ(*watcher.FindNextPrinterChangeNotification(*n), kPrinterChangeSetPrinter);
    EXPECT_EQ(watcher.GetPrinterW(*h)->attributes & kPrinterAttributeWorkOffline,
              kPrinterAttributeWorkOffline);

    // Editing the file directly, without any spooler, must still be seen as deletion of the
    // watched queue.
    ASSERT_TRUE(UpdateSpoolerConfig(folder_, [](SpoolerConfig& c) {
        c.RemoveQueue(u"Office");
        return Status::Ok();
    }));
    ASSERT_EQ(watcher.WaitForPrinterChange(*n, 600000), WaitResult::kSignalled);
    EXPECT_EQ(*watcher.FindNextPrinterChangeNotification(*n), kPrinterChangeDeletePrinter);
    // The handle outlives its queue; calls on it report the queue as deleted rather than as an
    // invalid handle.
    EXPECT_EQ(watcher.GetPrinterW(*h).error(), kErrorPrinterDeleted);
}

TEST_F(FileSpoolerTest, ProcessesChangingDifferentQueuesAtOnceLoseNothing) {
    Configure(folder_, {TcpPort(u"IP_1", u"192.0.2.10")},
              {Queue(u"Office", u"IP_1", 0), Queue(u"Lab", u"IP_1", 0)});
    sys::SpawnProcessLauncher launcher;
    // The helper changes Lab while this process changes Office 80 times. The test expects Lab at
    // 80 once the helper exits.
    auto other =
        launcher.CreateProcessW({text::FromUtf8(HelperProgram().string()), u"set-attributes",
                                 text::FromUtf8(folder_.string()), u"Lab", u"1", u"80"});
    ASSERT_TRUE(other);
    FileSpooler spooler;
    // Each round opens, reads, sets and closes again, so every write rereads the file. If either
    // process wrote back a copy read before the other's write, one queue would end below 80.
    for (std::uint32_t v = 1; v <= 80; ++v) {
        auto h = spooler.OpenPrinterW(u"Office", kPrinterAllAccess);
        ASSERT_TRUE(h);
        ScopedPrinter printer(spooler, *h);
        auto info = spooler.GetPrinterW(*h);
        info->attributes = v;
        ASSERT_TRUE(spooler.SetPrinterW(*h, *info));
    }
    ASSERT_TRUE(other->Wait(kInfinite));
    ASSERT_EQ(other->ExitCode(), 0);
    const auto config = LoadSpoolerConfig(folder_);
    EXPECT_EQ(config->FindQueue(u"Office")->attributes, 80u);
    EXPECT_EQ(config->FindQueue(u"Lab")->attributes, 80u);
}

// ---------------------------------------------------------------------------
// FileSpooler: raw jobs

TEST_F(FileSpoolerTest, ARawJobReachesTheTcpPrinterByteForByte) {
    // The listener exists before the configuration is written, because the port number it was
    // given goes into the file.
    TcpPrinter printer;
    Configure(folder_, {TcpPort(u"IP_127.0.0.1", u"127.0.0.1", printer.port())},
              {Queue(u"Office", u"IP_127.0.0.1", 0)});
    FileSpooler spooler;
    auto h = spooler.OpenPrinterW(u"Office");
    ASSERT_TRUE(h);
    ScopedPrinter office(spooler, *h);

    // An empty datatype is accepted. The document name's 8-bit byte must read back as é in the job
    // list.
    auto id = spooler.StartDocPrinterA(*h, {"Chart \xe9", ""});
    ASSERT_TRUE(id) << id.error();
    auto jobs = spooler.EnumJobsW(*h);
    ASSERT_EQ(jobs->size(), 1u);
    EXPECT_EQ((*jobs)[0].job_id, *id);
    EXPECT_EQ((*jobs)[0].document, u"Chart é");
    EXPECT_EQ((*jobs)[0].user_name, sys::GetUserNameW());
    // The job is listed as printing as soon as StartDoc returns, and the queue's job count is
    // already 1.
    EXPECT_EQ((*jobs)[0].status, kJobStatusPrinting);
    EXPECT_EQ((*jobs)[0].position, 1u);
    EXPECT_EQ(spooler.GetPrinterW(*h)->jobs, 1u);

    // 300000 bytes is many times the listener's 8192-byte buffer, so the data crosses many reads.
    const std::string bytes = JobBytes(300000);
    auto written = spooler.WritePrinter(*h, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, bytes.size());
    ASSERT_TRUE(spooler.EndDocPrinter(*h));
    // Received returns only once the connection is closed, which EndDocPrinter must have done.
    EXPECT_EQ(printer.Received(), bytes);
    EXPECT_TRUE(spooler.EnumJobsW(*h)->empty());
}

TEST_F(FileSpoolerTest, APrinterThatCannotBeReachedFailsTheJob) {
    // A port nobody listens on.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);

    Configure(folder_, {TcpPort(u"IP_1", u"127.0.0.1", ntohs(a.sin_port))},
              {Queue(u"Office", u"IP_1", 0)});
    FileSpooler spooler;
    auto h = spooler.OpenPrinterW(u"Office");
    ScopedPrinter office(spooler, *h);
    // The connection is made at StartDoc, so the refusal is reported there and no job is left in
    // the queue.
    EXPECT_EQ(spooler.StartDocPrinterA(*h, {"Chart", "RAW"}).error(), sys::kErrorConnectionRefused);
    EXPECT_TRUE(spooler.EnumJobsW(*h)->empty());
}

TEST_F(FileSpoolerTest, JobsOfLocalPortsLandInTheirFiles) {
    const fs::path out = root_.path() / "out";
    fs::create_directories(out / "folder");
    struct Case {
        const char* what;
        std::u16string port;
        std::string path;
        fs::path expected_file;  // {} : jobs/<port>/job-<id>.prn in the spooler folder
    };
    // Covers a port with no path, a port name that tries to leave the jobs folder, a folder, an
    // absolute file and a relative file, which is resolved against the spooler folder.
    const Case cases[] = {
        {"no path: the jobs folder", u"USB001", "", {}},
        {"a name that tries to leave the jobs folder", u"../../x/USB002", "", {}},
        {"a folder: one file per job", u"DIR:", (out / "folder").string(), {}},
        {"a file", u"FILE:", (out / "printer.prn").string(), out / "printer.prn"},
        {"a relative file", u"REL:", "device.out", folder_ / "device.out"},
    };
    for (const auto& c : cases) {
        // Each case adds its port and points queue Q at it in the same file, then opens a new
        // spooler on it.
        Configure(folder_, {LocalPort(c.port, c.path)}, {Queue(u"Q", c.port, 0)});
        FileSpooler spooler;
        auto h = spooler.OpenPrinterW(u"Q");
        ASSERT_TRUE(h) << c.what;
        ScopedPrinter q(spooler, *h);
        // Two rounds of different sizes, 5000 and 5001. For a fixed-file port the file must hold
        // only the second job, so each job replaces the file's contents rather than appending to
        // them.
        for (int round = 0; round < 2; ++round) {
            const std::string bytes = JobBytes(5000 + round);
            auto id = spooler.StartDocPrinterA(*h, {"Chart", "RAW"});
            ASSERT_TRUE(id) << c.what << " " << id.error();
            ASSERT_TRUE(
                spooler.WritePrinter(*h, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
            ASSERT_TRUE(spooler.EndDocPrinter(*h)) << c.what;
            fs::path file = c.expected_file;
            const std::string job_file = "job-" + std::to_string(*id) + ".prn";
            if (file.empty()) {
                // A port name is mapped through SafeFileName, so "../../x/USB002" still lands
                // under jobs.
                file = c.path.empty() ? folder_ / "jobs" / detail::SafeFileName(c.port) / job_file
                                      : fs::path(c.path) / job_file;
            }
            EXPECT_EQ(ReadFile(file), bytes) << c.what;
            // rfind with position 0 is a starts-with test: the resolved file must lie inside the
            // test's root.
            EXPECT_EQ(fs::weakly_canonical(file).string().rfind(root_.path().string(), 0), 0u)
                << c.what;
            // No file whose name contains ".part" may remain next to the finished job.
            for (const auto& e : fs::directory_iterator(file.parent_path()))
                EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << c.what;
        }
    }
}

TEST_F(FileSpoolerTest, AJobForASocketPortGoesThroughTheSocket) {
    const fs::path sock = root_.path() / "printer.sock";
    // The socket is bound and listening before the configuration names it, so the spooler's
    // connect finds it.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sun{};
    sun.sun_family = AF_UNIX;
    std::strcpy(sun.sun_path, sock.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&sun), sizeof(sun)), 0);
    ::listen(listener, 1);
    std::string received;
    // Takes one connection and reads until end of stream. received is written only by this thread
    // and read only after the join.
    std::thread t([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        char buf[4096];
        for (ssize_t n; (n = ::read(c, buf, sizeof(buf))) > 0;)
            received.append(buf, n);
        ::close(c);
    });

    Configure(folder_, {LocalPort(u"SOCK:", sock.string())}, {Queue(u"Q", u"SOCK:", 0)});
    FileSpooler spooler;
    auto h = spooler.OpenPrinterW(u"Q");
    ScopedPrinter q(spooler, *h);
    // 70000 bytes is more than the 4096-byte read buffer, so the data arrives over several reads.
    const std::string bytes = JobBytes(70000);
    ASSERT_TRUE(spooler.StartDocPrinterA(*h, {"Chart", "RAW"}));
    ASSERT_TRUE(spooler.WritePrinter(*h, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    ASSERT_TRUE(spooler.EndDocPrinter(*h));
    // The join waits for end of stream, which comes only after EndDocPrinter has closed the
    // connection.
    t.join();
    ::close(listener);
    EXPECT_EQ(received, bytes);
}

TEST_F(FileSpoolerTest, AnAbandonedJobLeavesNoFile) {
    Configure(folder_, {LocalPort(u"USB001")}, {Queue(u"Q", u"USB001", 0)});
    FileSpooler spooler;
    auto h = spooler.OpenPrinterW(u"Q");
    ASSERT_TRUE(h);
    ASSERT_TRUE(spooler.StartDocPrinterA(*h, {"Chart", "RAW"}));
    ASSERT_TRUE(spooler.WritePrinter(*h, "half", 4));
    // The job is abandoned: the printer is closed after writing without EndDocPrinter.
    ASSERT_TRUE(spooler.ClosePrinter(*h));

    const auto jobs = folder_ / "jobs" / "USB001";
    // The four written bytes must not remain in the jobs folder.
    EXPECT_TRUE(fs::is_empty(jobs));
    auto again = spooler.OpenPrinterW(u"Q");
    ScopedPrinter q(spooler, *again);
    // A reopened handle must list no job either.
    EXPECT_TRUE(spooler.EnumJobsW(*again)->empty());
}

TEST_F(FileSpoolerTest, AJobOfAProcessThatDiedLeavesTheQueue) {
    Configure(folder_, {LocalPort(u"USB001")}, {Queue(u"Q", u"USB001", 0)});
    const fs::path ready = root_.path() / "ready";
    // The helper starts a job on Q and then creates the ready file while it keeps the job open.
    auto other = sys::SpawnProcessLauncher().CreateProcessW(
        {text::FromUtf8(HelperProgram().string()), u"start-job", text::FromUtf8(folder_.string()),
         u"Q", u"Their chart", text::FromUtf8(ready.string())});
    ASSERT_TRUE(other);
    // Polls for up to 2000 rounds of 10 ms, stopping early if the helper exits, so a failed helper
    // does not stall the test.
    for (int i = 0; i < 2000 && !fs::exists(ready) && !other->HasExited(); ++i)
        SystemClock().SleepMs(10);
    ASSERT_TRUE(fs::exists(ready));

    FileSpooler spooler;
    auto h = spooler.OpenPrinterW(u"Q");
    ScopedPrinter q(spooler, *h);
    auto jobs = spooler.EnumJobsW(*h);
    ASSERT_EQ(jobs->size(), 1u);
    EXPECT_EQ((*jobs)[0].document, u"Their chart");

    // SIGKILL lets the helper run no cleanup of its own, so the job and its entry in the active
    // folder must disappear because the owner died.
    other->Terminate(SIGKILL);
    ASSERT_TRUE(other->Wait(kInfinite));
    EXPECT_TRUE(spooler.EnumJobsW(*h)->empty());
    EXPECT_TRUE(fs::is_empty(folder_ / "active"));
}

// ---------------------------------------------------------------------------
// The calls' checks and the in-memory spooler

class MemorySpoolerTest : public ::testing::Test {
  protected:
    // Two ports and two queues. Office has the bidi bit that the tests clear.
    MemorySpoolerTest() {
        spooler_.AddTcpPort(u"IP_192.0.2.10", u"192.0.2.10");
        spooler_.AddLocalPort(u"USB001", u"USB Monitor");
        spooler_.AddQueue(Queue(u"Office", u"IP_192.0.2.10", 0xA40));
        spooler_.AddQueue(Queue(u"Lab", u"USB001", 0x840));
    }
    // On failure a non-fatal failure is recorded with the name, and a default handle is returned
    // so the test can carry on.
    PrinterHandle Open(std::u16string_view name, std::uint32_t access = 0) {
        auto h = spooler_.OpenPrinterW(name, access);
        EXPECT_TRUE(h) << text::ToUtf8(name);
        return h ? *h : PrinterHandle{};
    }
    // Until a thread waits on a change notification (false after a long while).
    bool Waiting() const {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (spooler_.ChangeNotifications().waiting != 1) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            SystemClock().SleepMs(1);
        }
        return true;
    }

    MemorySpooler spooler_;
};

TEST_F(MemorySpoolerTest, CallsRefuseWhatWindowsRefuses) {
    const PrinterHandle office = Open(u"Office", kPrinterAllAccess);
    const PrinterHandle lab = Open(u"Lab");
    const PrinterHandle port = Open(u",XcvPort USB001");
    // Closed at once, so the calls below meet a handle that no longer exists.
    const PrinterHandle closed = Open(u"Lab");
    spooler_.ClosePrinter(closed);
    auto info = *spooler_.GetPrinterW(office);
    auto renamed = info;
    renamed.printer_name = u"Office 2";
    auto moved = info;
    moved.port_name = u"LPT9:";

    struct Case {
        const char* what;
        std::uint32_t error;
        std::uint32_t expected;
    };
    // The elements of a braced initializer are evaluated in order. "closing twice" therefore runs
    // after "closed handle", and the StartDoc with EMF runs before the raw StartDoc below.
    const Case cases[] = {
        {"unknown queue", spooler_.OpenPrinterW(u"Nowhere").error(), kErrorInvalidPrinterName},
        {"closed handle", spooler_.GetPrinterW(closed).error(), kErrorInvalidHandle},
        {"closing twice", spooler_.ClosePrinter(closed).error(), kErrorInvalidHandle},
        {"set without administer", spooler_.SetPrinterW(lab, info).error(), kErrorAccessDenied},
        {"renaming", spooler_.SetPrinterW(office, renamed).error(), kErrorNotSupported},
        {"unknown port", spooler_.SetPrinterW(office, moved).error(), kErrorUnknownPort},
        {"queue calls on a port", spooler_.GetPrinterW(port).error(), kErrorInvalidHandle},
        {"filter without printer changes",
         spooler_.FindFirstPrinterChangeNotification(office, 0x100).error(),
         kErrorInvalidParameter},
        {"write without a job", spooler_.WritePrinter(lab, "x", 1).error(), kErrorSplNoStartDoc},
        {"end without a job", spooler_.EndDocPrinter(lab).error(), kErrorSplNoStartDoc},
        {"not raw", spooler_.StartDocPrinterA(lab, {"Doc", "EMF"}).error(), kErrorInvalidDatatype},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, c.expected) << c.what;

    // The datatype is matched without regard to case. A second StartDoc while a job is open on the
    // handle is refused as a wrong printer state.
    ASSERT_TRUE(spooler_.StartDocPrinterA(lab, {"Doc", "raw"}));
    EXPECT_EQ(spooler_.StartDocPrinterA(lab, {"Doc", "RAW"}).error(), kErrorInvalidPrinterState);
    for (auto h : {office, lab, port})
        spooler_.ClosePrinter(h);
    // Every handle opened in this test has been closed.
    EXPECT_EQ(spooler_.OpenPrinterHandles(), 0);
    // Only successful SetPrinterW calls are recorded; the refused ones above leave the list empty.
    EXPECT_TRUE(spooler_.SetPrinterCalls().empty());
}

TEST_F(MemorySpoolerTest, ShowsWhatWasWrittenAndRefusesWhatItIsTold) {
    const auto office = Open(u"office", kPrinterAllAccess);
    auto info = *spooler_.GetPrinterW(office);
    info.attributes &= ~kPrinterAttributeEnableBidi;
    ASSERT_TRUE(spooler_.SetPrinterW(office, info));
    ASSERT_EQ(spooler_.SetPrinterCalls().size(), 1u);
    // 0xA40 with the bidi bit cleared is 0x240. The call is recorded, and the queue's stored
    // record changes too.
    EXPECT_EQ(spooler_.SetPrinterCalls()[0].attributes, 0x240u);
    EXPECT_EQ(spooler_.Queue(u"Office")->attributes, 0x240u);

    spooler_.DenyAdministration(u"Lab");
    EXPECT_EQ(spooler_.OpenPrinterW(u"Lab", kPrinterAllAccess).error(), kErrorAccessDenied);
    // FailCall makes the named call fail with the given error, and the error 0 clears it again.
    spooler_.FailCall(SpoolerCall::kEnumPorts, sys::kErrorNotEnoughMemory);
    EXPECT_EQ(spooler_.EnumPortsW().error(), sys::kErrorNotEnoughMemory);
    spooler_.FailCall(SpoolerCall::kEnumPorts, 0);
    EXPECT_EQ(spooler_.EnumPortsW()->size(), 2u);

    const auto lab = Open(u"Lab");
    // A failing port makes StartDoc fail with the port's error.
    spooler_.FailPort(u"USB001", sys::kErrorNetworkUnreachable);
    EXPECT_EQ(spooler_.StartDocPrinterA(lab, {"Chart", ""}).error(), sys::kErrorNetworkUnreachable);
    spooler_.FailPort(u"USB001", 0);

    JobInfo1 theirs;
    theirs.user_name = u"someone";
    theirs.document = u"Their report";
    // A job from another user goes in ahead of this test's job.
    spooler_.AddJob(u"Lab", theirs);
    ASSERT_TRUE(spooler_.StartDocPrinterA(lab, {"Chart", ""}));
    ASSERT_TRUE(spooler_.WritePrinter(lab, "\x1b%-12345X", 9));
    auto jobs = *spooler_.EnumJobsW(lab);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].user_name, u"someone");
    EXPECT_EQ(jobs[1].document, u"Chart");
    // This test's job comes after the other user's job, so its position is 2.
    EXPECT_EQ(jobs[1].position, 2u);
    // Asking from index 1 for one job returns only this test's job.
    EXPECT_EQ(spooler_.EnumJobsW(lab, 1, 1)->at(0).document, u"Chart");
    ASSERT_TRUE(spooler_.EndDocPrinter(lab));
    ASSERT_EQ(spooler_.PrintedJobs().size(), 1u);
    // Only the data written between StartDoc and EndDoc is recorded, along with the queue's port.
    EXPECT_EQ(spooler_.PrintedJobs()[0].data, std::string("\x1b%-12345X", 9));
    EXPECT_EQ(spooler_.PrintedJobs()[0].port_name, u"USB001");
    // After EndDoc only the other user's job remains in the queue.
    EXPECT_EQ(spooler_.EnumJobsW(lab)->size(), 1u);
    spooler_.ClosePrinter(office);
    spooler_.ClosePrinter(lab);
}

TEST_F(MemorySpoolerTest, NotificationsFollowChangesDeletionAndClosing) {
    ScopedScaledClock scaled(0.001);
    const auto office = Open(u"Office");
    auto n = spooler_.FindFirstPrinterChangeNotification(
        office, kPrinterChangeSetPrinter | kPrinterChangeDeletePrinter);
    ASSERT_TRUE(n);
    // Nothing has changed yet, so the wait times out.
    EXPECT_EQ(spooler_.WaitForPrinterChange(*n, 3000), WaitResult::kTimeout);

    // Changes of other queues and of the job count are not changes of this queue.
    spooler_.UpdateQueue(Queue(u"Lab", u"USB001", 0));
    // A changed Lab and an added job on Office do not count for a notification filtered on setting
    // and deleting Office.
    spooler_.AddJob(u"Office", JobInfo1{});
    EXPECT_EQ(spooler_.WaitForPrinterChange(*n, 3000), WaitResult::kTimeout);

    // A change made while the wait runs ends it.
    std::thread changer([&] {
        ASSERT_TRUE(Waiting());
        spooler_.UpdateQueue(Queue(u"Office", u"IP_192.0.2.10", 0xE40));
    });
    EXPECT_EQ(spooler_.WaitForPrinterChange(*n, kInfinite), WaitResult::kSignalled);
    changer.join();
    EXPECT_EQ(*spooler_.FindNextPrinterChangeNotification(*n), kPrinterChangeSetPrinter);

    // Removing the queue signals the deletion kind even after an earlier change was taken.
    spooler_.RemoveQueue(u"Office");
    EXPECT_EQ(spooler_.WaitForPrinterChange(*n, 3000), WaitResult::kSignalled);
    EXPECT_EQ(*spooler_.FindNextPrinterChangeNotification(*n), kPrinterChangeDeletePrinter);

    // Closing the notification ends a wait that runs on another thread.
    WaitResult result = WaitResult::kSignalled;
    std::thread waiter([&] { result = spooler_.WaitForPrinterChange(*n, kInfinite); });
    ASSERT_TRUE(Waiting());
    // Closing the notification from this thread ends the other thread's infinite wait with
    // kFailed, and the handle becomes invalid.
    EXPECT_TRUE(spooler_.FindClosePrinterChangeNotification(*n));
    waiter.join();
    EXPECT_EQ(result, WaitResult::kFailed);
    EXPECT_EQ(spooler_.FindNextPrinterChangeNotification(*n).error(), kErrorInvalidHandle);
    spooler_.ClosePrinter(office);
}

TEST(DefaultSpoolerTest, CanBeReplacedAndRestored) {
    auto fake = std::make_shared<MemorySpooler>();
    fake->AddQueue(Queue(u"Injected", u"P", 0));
    // Replacing the default makes DefaultSpooler() return the in-memory spooler with its one
    // queue.
    SetDefaultSpooler(fake);
    EXPECT_EQ(DefaultSpooler().EnumPrintersW(kPrinterEnumLocal)->size(), 1u);
    // Passing nullptr restores the default, which is a FileSpooler again.
    SetDefaultSpooler(nullptr);
    EXPECT_NE(dynamic_cast<FileSpooler*>(&DefaultSpooler()), nullptr);
}

}  // namespace
}  // namespace ov::spool
