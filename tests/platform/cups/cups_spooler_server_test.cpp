// The CUPS spooler against a running CUPS server: a private cupsd with queues
// that send their jobs to a listener of the test playing a network printer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/spooler/cups_spooler.h"
#include "tests/platform/cups/private_cupsd.h"

namespace ov::spool {
namespace {

using namespace std::chrono_literals;

// A printer on the network as far as a raw job goes: takes connections on
// 127.0.0.1 and keeps what each one sent. A mute one takes connections and
// never answers nor closes them (a server that hangs).
class Listener {
  public:
    // Binds to port 0 on loopback so the kernel picks a free port, then reads the chosen port back
    // with getsockname for Port(). The thread starts last, after fd_ and port_ are set, because
    // Run reads fd_ at once.
    explicit Listener(bool mute = false) : mute_(mute) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // stop_ is set before the shutdown, so the accept4 that the shutdown wakes finds stop_ set and
    // Run leaves its loop. The join comes before fd_ is closed, and held_ is read only after Run
    // has ended.
    ~Listener() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
        for (int c : held_)
            ::close(c);
    }
    std::uint16_t Port() const { return port_; }

    // The jobs received so far, waiting up to `wait` for at least `count`.
    std::vector<std::string> Jobs(std::size_t count, std::chrono::milliseconds wait = 10s) {
        // Run notifies cv_ after each job, so no polling is needed. With count 0 and a wait of 0ms
        // the predicate already holds and a snapshot comes back at once; tests use it to note how
        // many jobs earlier tests left.
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, wait, [&] { return jobs_.size() >= count; });
        return jobs_;
    }

  private:
    // Serves one connection at a time on this thread. A job is everything read until the sender
    // closes or shuts down its writing side, so a job that never ends holds up the next
    // connection.
    void Run() {
        while (!stop_) {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            if (stop_) {
                ::close(c);
                break;
            }
            // Kept open and never read, so the peer has a connection but gets no answer and no
            // close until the destructor runs.
            if (mute_) {
                held_.push_back(c);
                continue;
            }
            std::string data;
            char buf[65536];
            for (;;) {
                const ssize_t n = ::read(c, buf, sizeof(buf));
                // End of stream or a read error ends the job, and the bytes read so far are still
                // stored.
                if (n <= 0) break;
                data.append(buf, static_cast<std::size_t>(n));
            }
            ::close(c);
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(data));
            cv_.notify_all();
        }
    }

    bool mute_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<int> held_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> jobs_;
};

// Put in the PPD as both ModelName and NickName; the tests expect it back as a queue's driver
// name.
constexpr char kDriver[] = "Orvo 7730cx Color Printer PCL6";

// A minimal PPD with a single A4 page size of 595 by 842 points, the whole page imageable.
std::string ModelPpd() {
    return std::string(
               "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
               "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
               "*PCFileName: \"ORVO.PPD\"\n*Manufacturer: \"Orvo\"\n"
               "*Product: \"(Orvo 7730cx)\"\n*ModelName: \"") +
           kDriver + "\"\n*ShortNickName: \"Orvo 7730cx\"\n*NickName: \"" + kDriver +
           "\"\n*PSVersion: \"(3010.000) 0\"\n*ColorDevice: True\n*OpenUI *PageSize: PickOne\n"
           "*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n"
           "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
           "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";
}

// The server and the listener are static and shared by every test of the suite. A queue that one
// test adds stays on the server for the next, so each test uses a queue name of its own. The
// spooler is made anew for each test.
class CupsServerTest : public ::testing::Test {
  protected:
    // Without cupsd nothing is started, and SetUp skips each test. When the start fails, its
    // reason is kept for SetUp's assertion message; the listener is made either way.
    static void SetUpTestSuite() {
        if (!testing::PrivateCupsd::Installed()) return;
        std::string why;
        server_ = testing::PrivateCupsd::Start(&why).release();
        if (!server_) start_failure_ = new std::string(why);
        printer_ = new Listener();
    }
    static void TearDownTestSuite() {
        delete server_;
        delete printer_;
        delete start_failure_;
        server_ = nullptr;
        printer_ = nullptr;
        start_failure_ = nullptr;
    }

    void SetUp() override {
        if (!testing::PrivateCupsd::Installed())
            GTEST_SKIP() << "cupsd is not installed (Debian: cups-daemon); the CUPS spooler "
                            "is not tried against a server";
        // Every test fails here, with the reason from the start, when the suite could not bring
        // the server up.
        ASSERT_NE(server_, nullptr) << (start_failure_ ? *start_failure_ : "");
        options_.server = server_->Server();
        options_.poll_ms = 50;
        spooler_ = std::make_unique<CupsSpooler>(options_);
    }

    // A queue "NAME" for the test's printer, with the model's PPD.
    void AddQueue(const std::string& name, const std::string& uri) {
        NewQueue q;
        q.name = name;
        q.device_uri = uri;
        q.info = "Queue " + name;
        q.ppd = ModelPpd();
        // On failure the message carries the server's error log next to the error.
        const Status added = AddCupsQueue(options_, q);
        ASSERT_TRUE(added) << added.error() << "\n" << server_->Log();
    }
    // Changes the device URI as lpadmin -v would, without any check of ours.
    void SetDeviceUri(const std::string& name, const std::string& uri) {
        // Speaks IPP to the server directly: a CUPS-Add-Modify-Printer request to /admin/ that
        // carries only device-uri, so the server keeps whatever URI is given. The connection uses
        // IPv4, no encryption, blocking mode and a 5000 ms timeout.
        const std::string host = "127.0.0.1";
        http_t* http = httpConnect2(host.c_str(), server_->Port(), nullptr, AF_INET,
                                    HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
        ASSERT_NE(http, nullptr);
        ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
        const std::string printer = "ipp://localhost/printers/" + name;
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     printer.c_str());
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, uri.c_str());
        ipp_t* response = cupsDoRequest(http, request, "/admin/");
        ASSERT_NE(response, nullptr);
        EXPECT_LE(ippGetStatusCode(response), IPP_STATUS_OK_EVENTS_COMPLETE) << server_->Log();
        ippDelete(response);
        httpClose(http);
    }
    std::string PrinterUri() const { return cups::SocketUri("127.0.0.1", printer_->Port()); }
    std::u16string PrinterPort() const {
        const std::string port = std::to_string(printer_->Port());
        return u"IP_127.0.0.1_" + std::u16string(port.begin(), port.end());
    }

    static testing::PrivateCupsd* server_;
    static Listener* printer_;
    static std::string* start_failure_;
    CupsSpoolerOptions options_;
    std::unique_ptr<CupsSpooler> spooler_;
};

testing::PrivateCupsd* CupsServerTest::server_ = nullptr;
Listener* CupsServerTest::printer_ = nullptr;
std::string* CupsServerTest::start_failure_ = nullptr;

// Widens each byte to one char16_t, which is right for the ASCII names and kDriver used here.
std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// One queue seen through several calls: its entry in the printer list, its port under the TCP
// monitor, the address behind that port through an Xcv handle, and its driver through a handle
// opened by the name in another case.
TEST_F(CupsServerTest, AQueueShowsItsDriverPortAndAddress) {
    AddQueue("Orvo_List", PrinterUri());
    auto queues = spooler_->EnumPrintersW(kPrinterEnumLocal);
    ASSERT_TRUE(queues) << queues.error();
    const PrinterInfo2* q = nullptr;
    for (const auto& i : *queues)
        if (i.printer_name == u"Orvo_List") q = &i;
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->driver_name, U16(kDriver));
    EXPECT_EQ(q->comment, u"Queue Orvo_List");
    EXPECT_EQ(q->port_name, PrinterPort());
    EXPECT_TRUE(q->attributes & kPrinterAttributeEnableBidi);

    auto ports = spooler_->EnumPortsW();
    ASSERT_TRUE(ports);
    bool found = false;
    for (const auto& p : *ports)
        if (p.port_name == PrinterPort()) found = p.monitor_name == kTcpMonitorName;
    EXPECT_TRUE(found);

    auto xcv = spooler_->OpenPrinterW(std::u16string(kXcvPortPrefix) + PrinterPort());
    ASSERT_TRUE(xcv);
    ScopedPrinter xcv_handle(*spooler_, *xcv);
    auto address = spooler_->XcvDataW(*xcv, u"IPAddress");
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, u"127.0.0.1");

    auto opened = spooler_->OpenPrinterW(u"orvo_list");  // names ignore case
    ASSERT_TRUE(opened);
    ScopedPrinter handle(*spooler_, *opened);
    auto driver = spooler_->GetPrinterDriverW(*opened);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->name, U16(kDriver));

    auto missing = spooler_->OpenPrinterW(u"No_Such_Queue");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), kErrorInvalidPrinterName);
}

// Clearing only the bidi bit and then setting the saved settings back must round-trip exactly.
// Changes the server cannot make, a new driver or a port no listed port matches, are refused.
TEST_F(CupsServerTest, TheBidiSwitchGoesOffAndOnWithTheOtherSettingsKept) {
    AddQueue("Orvo_Bidi", PrinterUri());
    auto opened = spooler_->OpenPrinterW(u"Orvo_Bidi", kPrinterAllAccess);
    ASSERT_TRUE(opened);
    ScopedPrinter handle(*spooler_, *opened);
    auto before = spooler_->GetPrinterW(*opened);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->attributes & kPrinterAttributeEnableBidi);

    PrinterInfo2 off = *before;
    off.attributes &= ~kPrinterAttributeEnableBidi;
    const Status set = spooler_->SetPrinterW(*opened, off);
    ASSERT_TRUE(set) << set.error() << "\n" << server_->Log();
    auto now = spooler_->GetPrinterW(*opened);
    ASSERT_TRUE(now);
    EXPECT_FALSE(now->attributes & kPrinterAttributeEnableBidi);
    // Still the same port: the switch is an option of the URI, not another address.
    EXPECT_EQ(now->port_name, before->port_name);
    EXPECT_EQ(now->comment, before->comment);
    EXPECT_EQ(now->driver_name, before->driver_name);

    ASSERT_TRUE(spooler_->SetPrinterW(*opened, *before));
    now = spooler_->GetPrinterW(*opened);
    ASSERT_TRUE(now);
    // The whole struct compares equal, so no field drifts across the off-and-on round trip.
    EXPECT_EQ(*now, *before);

    // What the server cannot do is refused, not pretended.
    PrinterInfo2 other_driver = *before;
    other_driver.driver_name = u"Another Driver";
    EXPECT_FALSE(spooler_->SetPrinterW(*opened, other_driver));
    PrinterInfo2 no_port = *before;
    no_port.port_name = u"IP_192.0.2.99";
    auto refused = spooler_->SetPrinterW(*opened, no_port);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kErrorUnknownPort);
}

TEST_F(CupsServerTest, ARawJobReachesThePrinterByteForByte) {
    AddQueue("Orvo_Print", PrinterUri());
    // Earlier tests of the suite may have sent jobs to the same listener, so only the count after
    // this job is checked.
    const std::size_t before = printer_->Jobs(0, 0ms).size();
    auto opened = spooler_->OpenPrinterW(u"Orvo_Print");
    ASSERT_TRUE(opened);
    ScopedPrinter handle(*spooler_, *opened);
    // The job holds all 256 byte values, zero included, plus a 200000-byte run: 19 + 256 + 200000
    // + 9 = 200284 bytes. That is more than three of the listener's 65536-byte reads, so any
    // changed or lost piece shows.
    std::string data = "\x1b%-12345X@PJL JOB\r\n";
    for (int i = 0; i < 256; ++i)
        data += static_cast<char>(i);
    data += std::string(200000, 'x') + "\x1b%-12345X";
    auto id = spooler_->StartDocPrinterA(*opened, {"Chart", "RAW"});
    ASSERT_TRUE(id) << id.error() << "\n" << server_->Log();
    // The job is in the list while it is written.
    auto jobs = spooler_->EnumJobsW(*opened);
    ASSERT_TRUE(jobs);
    ASSERT_EQ(jobs->size(), 1u);
    EXPECT_EQ((*jobs)[0].job_id, *id);
    EXPECT_EQ((*jobs)[0].document, u"Chart");
    auto info = spooler_->GetPrinterW(*opened);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->jobs, 1u);

    // Two writes of 100142 bytes each, so the job is built from more than one WritePrinter call.
    const std::size_t half = data.size() / 2;
    ASSERT_TRUE(spooler_->WritePrinter(*opened, data.data(), static_cast<std::uint32_t>(half)));
    ASSERT_TRUE(spooler_->WritePrinter(*opened, data.data() + half,
                                       static_cast<std::uint32_t>(data.size() - half)));
    ASSERT_TRUE(spooler_->EndDocPrinter(*opened));
    // Waits up to the default 10 s for the backend to deliver the job to the listener.
    const auto received = printer_->Jobs(before + 1);
    ASSERT_EQ(received.size(), before + 1) << server_->Log();
    EXPECT_TRUE(received.back() == data) << received.back().size() << " bytes";

    // EMF is refused with kErrorInvalidDatatype. The other tests start their jobs with an empty
    // datatype.
    auto bad_type = spooler_->StartDocPrinterA(*opened, {"Chart", "EMF"});
    ASSERT_FALSE(bad_type);
    EXPECT_EQ(bad_type.error(), kErrorInvalidDatatype);
}

// The handle is closed without EndDocPrinter, and the half-written job must leave the queue
// without reaching the printer.
TEST_F(CupsServerTest, AnAbandonedJobNeverReachesThePrinter) {
    AddQueue("Orvo_Abandon", PrinterUri());
    auto opened = spooler_->OpenPrinterW(u"Orvo_Abandon");
    ASSERT_TRUE(opened);
    auto id = spooler_->StartDocPrinterA(*opened, {"Half", ""});
    ASSERT_TRUE(id);
    ASSERT_TRUE(spooler_->WritePrinter(*opened, "half a job", 10));
    // Counted before the close, so a delivery caused by the close itself would raise the count.
    const std::size_t before = printer_->Jobs(0, 0ms).size();
    ASSERT_TRUE(spooler_->ClosePrinter(*opened));
    // The job has gone from the queue, and the printer got nothing.
    auto reopened = spooler_->OpenPrinterW(u"Orvo_Abandon");
    ASSERT_TRUE(reopened);
    ScopedPrinter handle(*spooler_, *reopened);
    auto jobs = spooler_->EnumJobsW(*reopened);
    ASSERT_TRUE(jobs);
    EXPECT_TRUE(jobs->empty());
    for (const auto& j : printer_->Jobs(0, 0ms))
        EXPECT_NE(j, "half a job");
    EXPECT_EQ(printer_->Jobs(0, 0ms).size(), before);
}

// The changes are made through AddCupsQueue and DeleteCupsQueue, not through the spooler, so the
// notification can learn of them only from the server.
TEST_F(CupsServerTest, ChangesAndDeletionByOthersWakeTheNotification) {
    AddQueue("Orvo_Watch", PrinterUri());
    auto opened = spooler_->OpenPrinterW(u"Orvo_Watch");
    ASSERT_TRUE(opened);
    ScopedPrinter handle(*spooler_, *opened);
    auto change = spooler_->FindFirstPrinterChangeNotification(
        *opened, kPrinterChangeSetPrinter | kPrinterChangeDeletePrinter);
    ASSERT_TRUE(change);
    ScopedChangeNotification watch(*spooler_, *change);
    EXPECT_EQ(spooler_->WaitForPrinterChange(*change, 0), WaitResult::kTimeout);

    // Another program (lpadmin, the desktop's settings) changes the queue.
    NewQueue q;
    q.name = "Orvo_Watch";
    q.device_uri = PrinterUri();
    q.info = "Changed elsewhere";
    // AddCupsQueue on an existing name changes that queue, here its description.
    ASSERT_TRUE(AddCupsQueue(options_, q));
    ASSERT_EQ(spooler_->WaitForPrinterChange(*change, 10000), WaitResult::kSignalled);
    auto bits = spooler_->FindNextPrinterChangeNotification(*change);
    ASSERT_TRUE(bits);
    EXPECT_EQ(*bits, kPrinterChangeSetPrinter);

    // ... and deletes it while this handle is open.
    ASSERT_TRUE(DeleteCupsQueue(options_, "Orvo_Watch"));
    ASSERT_EQ(spooler_->WaitForPrinterChange(*change, 10000), WaitResult::kSignalled);
    bits = spooler_->FindNextPrinterChangeNotification(*change);
    ASSERT_TRUE(bits);
    EXPECT_EQ(*bits, kPrinterChangeDeletePrinter);
    // After the deletion, each of these calls on the still-open handle reports
    // kErrorPrinterDeleted rather than another error.
    for (std::uint32_t error :
         {spooler_->GetPrinterW(*opened).error(), spooler_->GetPrinterDriverW(*opened).error(),
          spooler_->StartDocPrinterA(*opened, {"x", ""}).error()})
        EXPECT_EQ(error, kErrorPrinterDeleted);
}

// The %20 puts a space in the host name. The server stores the URI, but the spooler shows no port
// name for it and refuses jobs with kErrorUnknownPort.
TEST_F(CupsServerTest, AQueueWithoutAUsableDeviceFailsItsJobsAsAMissingPortDoes) {
    // A URI the server keeps but that names no usable address.
    AddQueue("Orvo_Nowhere", PrinterUri());
    SetDeviceUri("Orvo_Nowhere", "socket://no%20host:9100");
    auto opened = spooler_->OpenPrinterW(u"Orvo_Nowhere");
    ASSERT_TRUE(opened);
    ScopedPrinter handle(*spooler_, *opened);
    auto info = spooler_->GetPrinterW(*opened);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->port_name, u"");
    auto job = spooler_->StartDocPrinterA(*opened, {"x", ""});
    ASSERT_FALSE(job);
    EXPECT_EQ(job.error(), kErrorUnknownPort);
}

// Two ways a server can fail: nothing listens on the port, or a mute Listener accepts the
// connection and never answers. Each must fail with its own error within 3 s, given a 200 ms
// connect timeout and a 100 ms I/O timeout.
TEST(CupsServerDownTest, AServerThatIsDownOrHangsFailsEveryCallInBoundedTime) {
    struct Case {
        const char* what;
        bool mute;
        std::uint32_t error;
    };
    for (const Case c : {Case{"nobody listens", false, kErrorServerUnavailable},
                         Case{"it never answers", true, sys::kErrorTimeout}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Listener> mute;
        CupsSpoolerOptions options;
        options.connect_timeout_ms = 200;
        options.io_timeout_ms = 100;
        if (c.mute) {
            mute = std::make_unique<Listener>(true);
            options.server = "127.0.0.1:" + std::to_string(mute->Port());
        } else {
            // A port that was free a moment ago.
            Listener gone;
            options.server = "127.0.0.1:" + std::to_string(gone.Port());
        }
        CupsSpooler spooler(options);
        const auto start = std::chrono::steady_clock::now();
        auto queues = spooler.EnumPrintersW(kPrinterEnumLocal);
        ASSERT_FALSE(queues);
        EXPECT_EQ(queues.error(), c.error);
        // Each call waits once at the most (a hung server costs a second or so here).
        if (!c.mute) {
            // These calls are checked only in the refused case. The mute case checks a single
            // call.
            auto opened = spooler.OpenPrinterW(u"Orvo_7730cx");
            ASSERT_FALSE(opened);
            EXPECT_EQ(opened.error(), c.error);
            EXPECT_FALSE(spooler.EnumPortsW());
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
}

}  // namespace
}  // namespace ov::spool
