/*
 * Builds the service's picture of the queues it watches. For each local spooler queue whose driver
 * has a key under kPrintersKey, it records the queue's state and jobs and works out a Target from
 * the queue's port: first from the spooler configuration file, else from the spooler's own TCP/IP
 * port data. TakeSnapshot makes one such look and ReadQueue re-reads a single queue. Discovery
 * owns a thread that waits on a condition variable until the interval passes, RequestNow is called
 * or the destructor sets stop_. It then takes a snapshot, numbers it from started_ and hands it to
 * the deliver callback on that same thread.
 */
#include "outside/vigilor-service/core/discovery.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "platform/clock/clock.h"
#include "platform/paths/paths.h"
#include "platform/spooler/spooler_config.h"
#include "platform/text/text.h"

namespace ov::vigilor {

namespace {

// True only when the driver's own key opens for reading; the key's values are not looked at.
bool DriverWatched(reg::Registry& registry, std::u16string_view driver) {
    // A driver name is one key name: a backslash would reach another key.
    if (driver.empty() || driver.find(u'\\') != std::u16string_view::npos) return false;
    std::u16string path(kPrintersKey);
    path += u'\\';
    path += driver;
    reg::UniqueKey key;
    return reg::OpenKey(registry, reg::HKEY_LOCAL_MACHINE, path, reg::KEY_READ, &key) ==
           reg::ERROR_SUCCESS;
}

// A target that cannot be reached: only the text is set, carrying the reason, and kind and address
// keep their defaults.
Target NoTarget(std::string why) {
    Target t;
    t.text = std::move(why);
    return t;
}

Target TcpTarget(const std::u16string& host16, std::uint16_t port) {
    // A name that converts to an empty ANSI string is treated as no host at all.
    const std::string host = text::ToAnsi(host16);
    if (host.empty()) return NoTarget("no host");
    Target t;
    t.kind = Target::Kind::kTcp;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&t.address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&t.address);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        t.address_length = sizeof *v4;
        t.text = host + ":" + std::to_string(port);
        return t;
    }
    if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        t.address_length = sizeof *v6;
        t.text = "[" + host + "]:" + std::to_string(port);
        return t;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return NoTarget("cannot resolve " + host);
    // The lookup was given no service, so the port is written into the copied address afterwards,
    // by family.
    std::memcpy(&t.address, found->ai_addr, found->ai_addrlen);
    t.address_length = static_cast<socklen_t>(found->ai_addrlen);
    ::freeaddrinfo(found);
    if (t.address.ss_family == AF_INET)
        v4->sin_port = htons(port);
    else if (t.address.ss_family == AF_INET6)
        v6->sin6_port = htons(port);
    else
        return NoTarget("no address for " + host);
    t.text = host + ":" + std::to_string(port);
    return t;
}

// A relative path is taken against the spooler folder, and the path must name an existing socket
// at the time of the look.
Target LocalTarget(const std::string& path_text, const std::filesystem::path& spooler_folder) {
    if (path_text.empty()) return NoTarget("local port without a path");
    std::filesystem::path path(path_text);
    if (path.is_relative()) path = spooler_folder / path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return NoTarget(path.string() + " is not a local socket");
    Target t;
    auto* un = reinterpret_cast<sockaddr_un*>(&t.address);
    const std::string s = path.string();
    // The length must be below sun_path's size so that a terminating byte still fits, and the
    // address length counts that byte.
    if (s.size() >= sizeof un->sun_path) return NoTarget(s + ": path too long");
    t.kind = Target::Kind::kUnix;
    un->sun_family = AF_UNIX;
    std::memcpy(un->sun_path, s.data(), s.size());
    t.address_length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + s.size() + 1);
    t.text = s;
    return t;
}

// paused_or_offline is set by either status bit or by the work-offline attribute. Jobs are filled
// only when the queue opens and its jobs can be listed; otherwise out->jobs keeps what it held.
void FillQueueState(spool::Spooler& spooler, const spool::PrinterInfo2& info, QueueState* out) {
    out->name = info.printer_name;
    out->port_name = info.port_name;
    out->exists = true;
    out->paused_or_offline =
        (info.status & (spool::kPrinterStatusPaused | spool::kPrinterStatusOffline)) != 0 ||
        (info.attributes & spool::kPrinterAttributeWorkOffline) != 0;
    auto handle = spooler.OpenPrinterW(info.printer_name);
    if (!handle) return;
    spool::ScopedPrinter printer(spooler, *handle);
    auto jobs = spooler.EnumJobsW(printer.get());
    if (jobs) out->jobs = std::move(*jobs);
}

// The address and raw port of a TCP/IP port as the spooler tells them.
std::optional<std::pair<std::u16string, std::uint16_t>> TcpPortOfSpooler(
    spool::Spooler& spooler, const std::u16string& port_name) {
    // PortNumber is optional and 9100 is used without it. When it is present, it must be one to
    // five digits in 1 to 65535, else the port is not used. So "631" gives 631, while "70000",
    // "0", "" and "9a" all give nullopt. The five-digit cap keeps n from overflowing.
    if (port_name.empty()) return std::nullopt;
    auto handle = spooler.OpenPrinterW(std::u16string(spool::kXcvPortPrefix) + port_name);
    if (!handle) return std::nullopt;
    spool::ScopedPrinter xcv(spooler, *handle);
    auto host = spooler.XcvDataW(xcv.get(), u"IPAddress");
    auto number = spooler.XcvDataW(xcv.get(), u"PortNumber");
    if (!host || host->empty()) return std::nullopt;
    std::uint16_t port = 9100;
    if (number) {
        const std::string digits = text::ToUtf8(*number);
        unsigned long n = 0;
        bool ok = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            if (c < '0' || c > '9') ok = false;
            else n = n * 10 + static_cast<unsigned long>(c - '0');
        }
        if (!ok || n == 0 || n > 65535) return std::nullopt;
        port = static_cast<std::uint16_t>(n);
    }
    return std::make_pair(std::move(*host), port);
}

}  // namespace

// The report object is static, so it is shared by every call and remembers which problems it has
// already reported. When the printers cannot be listed, the snapshot comes back with ok false and
// no queues.
Snapshot TakeSnapshot(spool::Spooler& spooler, reg::Registry& registry,
                      const std::filesystem::path& spooler_folder) {
    // A hive that cannot be read leaves nothing to watch: say so (once per
    // problem) rather than serve an empty list in silence.
    static reg::HiveProblemReport report("vigilor-service",
                                         u"the registry file cannot be read: %s");
    report.Check(registry);
    Snapshot snap;
    auto queues = spooler.EnumPrintersW(spool::kPrinterEnumLocal);
    if (!queues) return snap;
    // Without a configuration file the port map stays empty, and every port falls back to the
    // spooler's XCV data.
    auto config = spool::LoadSpoolerConfig(spooler_folder);
    // The ports once per look (looking each one up in the file is slow with
    // many queues).
    struct NameLess {
        // Port names are compared without regard to case, so "LPT_A" and "lpt_a" are one port.
        // Driver names in watched are compared exactly.
        bool operator()(const std::u16string& a, const std::u16string& b) const {
            return text::CompareIgnoreCase(a, b) < 0;
        }
    };
    std::map<std::u16string, spool::PortConfig, NameLess> ports;
    if (config)
        for (auto& port : config->Ports())
            ports.emplace(port.name, port);
    std::map<std::u16string, bool> watched;               // per driver, asked once per look
    std::map<std::u16string, Target, NameLess> resolved;  // per port
    for (const auto& info : *queues) {
        auto w = watched.find(info.driver_name);
        if (w == watched.end())
            w = watched.emplace(info.driver_name, DriverWatched(registry, info.driver_name)).first;
        if (!w->second) continue;
        WatchedQueue q;
        q.driver = info.driver_name;
        FillQueueState(spooler, info, &q.state);
        // Queues that share a port reuse one resolved Target, so a host name is looked up once per
        // look. Each queue gets its own copy.
        auto r = resolved.find(info.port_name);
        if (r == resolved.end()) {
            Target t = NoTarget("unknown port");
            if (const auto port = ports.find(info.port_name); port != ports.end()) {
                if (port->second.transport == spool::PortTransport::kTcp) {
                    t = TcpTarget(port->second.host, port->second.raw_port);
                    // ipp_uri is only ever taken from the configuration file, never from a port
                    // known through the spooler alone.
                    t.ipp_uri = port->second.ipp_uri;
                } else {
                    t = LocalTarget(port->second.path, spooler_folder);
                }
            } else if (auto address = TcpPortOfSpooler(spooler, info.port_name)) {
                // A port the spooler knows but the file does not (a CUPS
                // queue made by the desktop's printer settings).
                t = TcpTarget(address->first, address->second);
            }
            r = resolved.emplace(info.port_name, std::move(t)).first;
        }
        q.target = r->second;
        snap.queues.push_back(std::move(q));
    }
    // ok is true even when no queue is watched, because an empty list is a real answer here.
    snap.ok = true;
    return snap;
}

// exists stays at its default until FillQueueState sets it, so a queue that cannot be opened or
// read reads as gone.
QueueState ReadQueue(spool::Spooler& spooler, std::u16string_view name) {
    QueueState state;
    state.name = std::u16string(name);
    auto handle = spooler.OpenPrinterW(name);
    if (!handle) return state;
    spool::PrinterInfo2 info;
    {
        // The handle is closed before FillQueueState, which opens the queue again for its jobs.
        spool::ScopedPrinter printer(spooler, *handle);
        auto got = spooler.GetPrinterW(printer.get());
        if (!got) return state;
        info = std::move(*got);
    }
    FillQueueState(spooler, info, &state);
    return state;
}

Discovery::Discovery(std::uint32_t interval_ms, Deliver deliver)
    : interval_ms_(interval_ms), deliver_(std::move(deliver)) {
    // The thread is started last in the constructor, once interval_ms_ and deliver_ are set.
    thread_ = std::thread([this] { Run(); });
}

// A look already under way finishes and is delivered before join returns, so deliver_ must stay
// callable until the destructor ends.
Discovery::~Discovery() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

// Requests made before the thread wakes merge into one look. A request made during a look leaves
// asked_ set, so the next look begins right after that one.
void Discovery::RequestNow() {
    {
        std::lock_guard lock(mutex_);
        asked_ = true;
    }
    cv_.notify_all();
}

void Discovery::Run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The wait ends when the interval runs out or when stop_ or asked_ is set. stop_ wins
            // over a pending request.
            SystemClock().WaitFor(cv_, lock, interval_ms_, [this] { return stop_ || asked_; });
            if (stop_) return;
            asked_ = false;
        }
        // The counter is raised before the look begins and outside the lock. A caller that reads
        // LastStarted therefore knows that any higher id saw the spooler after its read.
        const std::uint64_t id = ++started_;
        Snapshot snapshot =
            TakeSnapshot(spool::DefaultSpooler(), reg::DefaultRegistry(), paths::SpoolerDir());
        snapshot.id = id;
        deliver_(std::move(snapshot));
    }
}

}  // namespace ov::vigilor
