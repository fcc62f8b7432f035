// The CUPS spooler: each call asks the server over a connection of its own
// and maps the answer onto the Windows calls (see cups_spooler.h).

#include "platform/spooler/cups_spooler.h"

#include <cups/cups.h>
#include <cups/http.h>
#include <cups/ipp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <system_error>

#include <unistd.h>

#include "platform/paths/paths.h"
#include "platform/text/text.h"

namespace ov::spool {

namespace cups {

namespace {

// Lowercases ASCII letters only and copies every other byte unchanged. Callers use it to compare
// scheme names, option names and keywords without regard to case.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The "name=value" options after '?' in `resource`, in order.
std::vector<std::pair<std::string, std::string>> QueryOptions(std::string_view resource) {
    // Splits the text after the first '?' on '&', then splits each item on its first '='.
    // "?a=1&b&c=x=y" gives (a,1), (b,""), (c,"x=y"). Text with no '?' gives no options, and a
    // trailing '&' ends the loop because the rest becomes empty.
    std::vector<std::pair<std::string, std::string>> out;
    const auto q = resource.find('?');
    if (q == std::string_view::npos) return out;
    std::string_view rest = resource.substr(q + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        const auto eq = item.find('=');
        out.emplace_back(std::string(item.substr(0, eq)), eq == std::string_view::npos
                                                              ? std::string()
                                                              : std::string(item.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return out;
}

// The test ignores case, so "OFF", "No" and "0" count as false. Any other value, including an
// empty one, leaves the option on.
bool FalseWord(std::string_view v) {
    const std::string l = Lower(v);
    return l == "false" || l == "off" || l == "no" || l == "0";
}

// A host name or address fit for a URI: letters, digits, '-', '.', ':' (IPv6
// in brackets is written by SocketUri) and nothing else.
bool UsableHost(std::string_view host) {
    // An empty host or one longer than 253 characters is refused before any character is checked.
    if (host.empty() || host.size() > 253) return false;
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// Returns `out` with its defaults when the text is empty, is 1024 bytes or longer, or is rejected
// by httpSeparateURI; the fixed buffers below share that cap. Only the socket and usb schemes get
// kinds of their own, and every other scheme that parses is kOther.
DeviceUri ParseDeviceUri(std::string_view uri) {
    DeviceUri out;
    char scheme[64] = {}, user[256] = {}, host[256] = {}, resource[1024] = {};
    int port = 0;
    const std::string text(uri);
    // The options after '?' are the backend's; the URI parser is given the rest.
    const auto q = text.find('?');
    // With no '?', substr(0, npos) makes `base` the whole text. `query` keeps its leading '?' so
    // it can be appended again to the shown form.
    const std::string base = text.substr(0, q);
    const std::string query = q == std::string::npos ? std::string() : text.substr(q);
    if (base.empty() || text.size() >= 1024 ||
        httpSeparateURI(HTTP_URI_CODING_ALL, base.c_str(), scheme, sizeof(scheme), user,
                        sizeof(user), host, sizeof(host), &port, resource,
                        sizeof(resource)) < HTTP_URI_STATUS_OK)
        return out;
    const std::string s = Lower(scheme);
    if (s == "socket") {
        // A socket URI needs a host that passes UsableHost and a port from 1 to 65535. Otherwise
        // the partly filled result is dropped and `out` returns with its defaults.
        if (!UsableHost(host) || port <= 0 || port > 65535) return out;
        out.kind = DeviceUri::Kind::kSocket;
        out.host = host;
        out.port = static_cast<std::uint16_t>(port);
        for (const auto& [name, value] : QueryOptions(query))
            if (Lower(name) == "snmp" && FalseWord(value)) out.snmp = false;
    } else if (s == "usb") {
        out.kind = DeviceUri::Kind::kUsb;
    } else {
        out.kind = DeviceUri::Kind::kOther;
    }
    if (user[0]) {
        // Leave the user name and password out of what is shown.
        char shown[1024] = {};
        // Reassembling from the parsed parts with a null user drops the "user:pass@" part. If that
        // fails, an empty DeviceUri is returned, so a URI with credentials is never shown as
        // written.
        if (httpAssembleURI(HTTP_URI_CODING_ALL, shown, sizeof(shown), scheme, nullptr, host, port,
                            resource) < HTTP_URI_STATUS_OK)
            return DeviceUri{};
        out.shown = std::string(shown) + query;
    } else {
        // A URI without user info is shown exactly as given, query included.
        out.shown = text;
    }
    return out;
}

// Only socket URIs are rewritten; any other URI, including one ParseDeviceUri rejects, comes back
// unchanged. Existing snmp options of any case are removed. When `on` is false a single snmp=false
// goes after the remaining options, so the result never holds more than one snmp option.
std::string WithBackChannel(std::string_view uri, bool on) {
    const DeviceUri parsed = ParseDeviceUri(uri);
    if (parsed.kind != DeviceUri::Kind::kSocket) return std::string(uri);
    const auto q = uri.find('?');
    std::string base(uri.substr(0, q));
    std::vector<std::pair<std::string, std::string>> options;
    if (q != std::string_view::npos)
        for (auto& o : QueryOptions(uri.substr(q)))
            if (Lower(o.first) != "snmp") options.push_back(std::move(o));
    if (!on) options.emplace_back("snmp", "false");
    // The server reads options only after a path: "socket://HOST:PORT/?snmp=false".
    const auto authority = base.find("://");
    // `path` is the first '/' after "://", where the resource part starts; with no "://" the
    // search starts at 0.
    const auto path = base.find('/', authority == std::string::npos ? 0 : authority + 3);
    if (!options.empty() && path == std::string::npos) base += '/';
    if (options.empty() && path != std::string::npos && path + 1 == base.size()) base.pop_back();
    for (std::size_t i = 0; i < options.size(); ++i) {
        base += i == 0 ? '?' : '&';
        base += options[i].first;
        // An option with an empty value is written as its name alone, which QueryOptions reads
        // back as the same pair.
        if (!options[i].second.empty()) base += "=" + options[i].second;
    }
    return base;
}

std::u16string TcpPortName(std::string_view host, std::uint16_t port) {
    std::string name = "IP_" + std::string(host);
    if (port != 9100) name += "_" + std::to_string(port);
    return text::FromUtf8(name);
}

std::string SocketUri(std::string_view host, std::uint16_t port) {
    if (!UsableHost(host) || port == 0) return {};
    const std::string h(host);
    const bool v6 = h.find(':') != std::string::npos;
    return "socket://" + (v6 ? "[" + h + "]" : h) + ":" + std::to_string(port);
}

// Makes one PrinterInfo2 per queue, in input order, and a list of ports with no name repeated.
// queue_uris runs parallel to snapshot.queues and port_uris runs parallel to snapshot.ports. Store
// depends on both pairings by index.
Mapped MapQueues(const std::vector<QueueAttributes>& queues) {
    Mapped out;
    std::map<std::string, std::u16string> usb_names;  // URI -> USBnnn
    for (const auto& q : queues) {
        PrinterInfo2 info;
        info.printer_name = text::FromUtf8(q.name);
        info.driver_name = text::FromUtf8(q.make_and_model);
        info.comment = text::FromUtf8(q.info);
        info.location = text::FromUtf8(q.location);
        // Every queue is reported as queued and local. A shared queue also gets its own name as
        // its share name.
        info.attributes = kPrinterAttributeQueued | kPrinterAttributeLocal;
        if (q.shared) {
            info.attributes |= kPrinterAttributeShared;
            info.share_name = info.printer_name;
        }
        if (q.is_default) info.attributes |= kPrinterAttributeDefault;
        // Printer state 5 is the IPP "stopped" state, reported as paused.
        if (q.state == 5) info.status |= kPrinterStatusPaused;
        for (const auto& r : q.reasons) {
            if (r == "offline-report") info.status |= kPrinterStatusOffline;
            // A reason ending in "-error" with something before it, such as "toner-empty-error",
            // sets the error bit. The bare text "-error" does not.
            if (r.size() > 6 && r.compare(r.size() - 6, 6, "-error") == 0)
                info.status |= kPrinterStatusError;
        }

        const DeviceUri uri = ParseDeviceUri(q.device_uri);
        PortConfig port;
        switch (uri.kind) {
            case DeviceUri::Kind::kSocket:
                // The bidi attribute follows the URI: it is set unless the URI turns snmp off.
                if (uri.snmp) info.attributes |= kPrinterAttributeEnableBidi;
                port.transport = PortTransport::kTcp;
                port.host = text::FromUtf8(uri.host);
                port.raw_port = uri.port;
                port.name = TcpPortName(uri.host, uri.port);
                break;
            case DeviceUri::Kind::kUsb: {
                // USB ports are numbered by distinct shown URI, in order of first appearance. The
                // map's size after the insert is the number, padded to three digits: the first URI
                // gets USB001, the twelfth USB012 and the thousandth USB1000. A URI seen before
                // reuses its name.
                auto [it, added] = usb_names.emplace(uri.shown, u"");
                if (added) {
                    std::string n = std::to_string(usb_names.size());
                    it->second =
                        u"USB" + text::FromUtf8(
                                     std::string(3 - std::min<std::size_t>(3, n.size()), '0') + n);
                }
                port.name = it->second;
                port.monitor = u"USB Monitor";
                port.description = u"Virtual printer port for USB";
                break;
            }
            case DeviceUri::Kind::kOther:
                // Any other device uses its shown URI, with credentials already removed, as the
                // port name.
                port.name = text::FromUtf8(uri.shown);
                port.description = u"Other";
                break;
            // An invalid URI gives no port, so the queue's port_name stays empty and nothing is
            // added to the port lists.
            case DeviceUri::Kind::kInvalid:
                break;
        }
        if (!port.name.empty()) {
            info.port_name = port.name;
            // Only the first queue naming a port adds it. port_uris therefore holds that first
            // queue's URI, or, for a socket, its plain address with no options.
            if (!out.snapshot.FindPort(port.name)) {
                out.snapshot.ports.push_back(port);
                // A TCP/IP port is the address, not one queue's options.
                out.port_uris.push_back(uri.kind == DeviceUri::Kind::kSocket
                                            ? SocketUri(uri.host, uri.port)
                                            : q.device_uri);
            }
        }
        out.snapshot.queues.push_back(std::move(info));
        // The raw device URI, credentials and options included, is kept so that Store can compare
        // a new URI against it.
        out.queue_uris.push_back(q.device_uri);
    }
    return out;
}

// The cases are IPP job-state values. State 3 (pending) and any value not listed give no status
// bits.
std::uint32_t JobStatusBits(int job_state) {
    switch (job_state) {
        case 4:  // pending-held
            return kJobStatusPaused;
        case 5:  // processing
            return kJobStatusPrinting;
        case 6:  // processing-stopped
            return kJobStatusPaused | kJobStatusPrinting;
        case 7:  // canceled
        case 8:  // aborted
            return kJobStatusDeleting;
        case 9:  // completed
            return kJobStatusPrinted;
        default:  // pending
            return 0;
    }
}

}  // namespace cups

namespace {

// Never ask for a password: a refusal becomes ERROR_ACCESS_DENIED.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) {
    // Returning null gives CUPS no password, so a request that needs authentication fails instead
    // of prompting.
    return nullptr;
}

// Lets a unique_ptr close a CUPS connection; a null pointer is skipped.
struct HttpCloser {
    void operator()(http_t* h) const {
        if (h) httpClose(h);
    }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

// Lets a unique_ptr free an IPP message; a null pointer is skipped.
struct IppDeleter {
    void operator()(ipp_t* i) const {
        if (i) ippDelete(i);
    }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// Gives up a read that takes longer than the connection's timeout.
int GiveUp(http_t*, void*) {
    // CUPS calls this when the I/O timeout set in Connect runs out. Returning 0 stops the wait
    // instead of extending it.
    return 0;
}

// Statuses not listed, including ones above the successful range that have no case here, become
// the general failure code.
std::uint32_t ErrorOfIpp(ipp_status_t status) {
    switch (status) {
        case IPP_STATUS_ERROR_NOT_FOUND:
            return kErrorPrinterDeleted;
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
            return kErrorAccessDenied;
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        case IPP_STATUS_ERROR_NOT_POSSIBLE:
            return kErrorInvalidPrinterState;
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        case IPP_STATUS_ERROR_TEMPORARY:
            return kErrorServerUnavailable;
        case IPP_STATUS_ERROR_BAD_REQUEST:
        case IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES:
            return kErrorInvalidParameter;
        default:
            return sys::kErrorGenFailure;
    }
}

// The failure of a request that got no answer.
std::uint32_t ErrorOfConnection(http_t* http) {
    // A null connection skips the socket error. A timed-out socket takes priority. Otherwise the
    // last CUPS status is mapped when it names a specific error, and internal error, OK and
    // service-unavailable all fall back to server unavailable.
    const int e = http ? httpError(http) : 0;
    if (e == ETIMEDOUT) return sys::kErrorTimeout;
    const ipp_status_t s = cupsLastError();
    if (s != IPP_STATUS_ERROR_INTERNAL && s != IPP_STATUS_OK &&
        s != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        return ErrorOfIpp(s);
    return kErrorServerUnavailable;
}

struct Server {
    std::string host;
    int port = 0;
};

// Takes options.server, or the CUPS default server when that is empty, and the default IPP port
// unless the name carries a port. A name starting with '/' is kept whole, with the default port.
Server ServerOf(const CupsSpoolerOptions& options) {
    Server s;
    std::string name = options.server.empty() ? std::string(cupsServer()) : options.server;
    s.port = ippPort();
    if (!name.empty() && name[0] != '/') {
        // "host:port", "[v6]:port" or "host".
        const auto colon = name.rfind(':');
        const auto bracket = name.rfind(']');
        // The first branch takes exactly one ':' after any ']', as in "print:631". The second
        // takes a colon after a closing bracket, as in "[::1]:631". A bare "::1" has several
        // colons and no bracket, so it stays the host with the default port. A port that is not a
        // number, as in "h:x", parses as 0, and Connect refuses it.
        if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket) &&
            name.find(':') == colon) {
            s.port = std::atoi(name.c_str() + colon + 1);
            name.resize(colon);
        } else if (colon != std::string::npos && bracket != std::string::npos && colon > bracket) {
            s.port = std::atoi(name.c_str() + colon + 1);
            name.resize(colon);
        }
        // Brackets are removed so httpConnect2 gets the bare address; "[::1]" becomes "::1".
        if (name.size() > 2 && name.front() == '[' && name.back() == ']')
            name = name.substr(1, name.size() - 2);
    }
    s.host = name;
    return s;
}

// Each call opens a new connection, and the password callback is set again before each one. The
// connect timeout is capped at 600000 ms. The I/O timeout is converted from milliseconds to
// seconds, so 2500 becomes 2.5.
Result<Http> Connect(const CupsSpoolerOptions& options) {
    cupsSetPasswordCB2(NoPassword, nullptr);
    const Server server = ServerOf(options);
    if (server.host.empty() || server.port <= 0) return Fail(kErrorServerUnavailable);
    Http http(httpConnect2(
        server.host.c_str(), server.port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
        static_cast<int>(std::min<std::uint32_t>(options.connect_timeout_ms, 600000)), nullptr));
    if (!http) return Fail(kErrorServerUnavailable);
    httpSetTimeout(http.get(), options.io_timeout_ms / 1000.0, GiveUp, nullptr);
    return http;
}

// The queue is always named on localhost, whichever server the connection goes to.
// httpAssembleURIf escapes the name as it builds the URI.
std::string PrinterUri(std::string_view name) {
    char uri[1024] = {};
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                     "/printers/%s", std::string(name).c_str());
    return uri;
}

// Sends `request` and gives the answer, or the failure.
Result<Ipp> Ask(http_t* http, ipp_t* request, const char* resource = "/") {
    // A null answer means the request got no reply and is judged by ErrorOfConnection. A reply
    // whose status is above the successful range is an IPP error.
    Ipp response(cupsDoRequest(http, request, resource));
    if (!response) return Fail(ErrorOfConnection(http));
    const ipp_status_t status = ippGetStatusCode(response.get());
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) return Fail(ErrorOfIpp(status));
    return response;
}

// Returns the first string value, or "" when the attribute has none, so callers can build strings
// without checking for null.
const char* StringValue(ipp_attribute_t* a) {
    const char* v = ippGetString(a, 0, nullptr);
    return v ? v : "";
}

// The name at the end of a printer URI (".../printers/NAME").
std::string NameOfPrinterUri(const char* uri) {
    std::string_view s(uri ? uri : "");
    const auto slash = s.rfind('/');
    if (slash == std::string_view::npos) return {};
    return std::string(s.substr(slash + 1));
}

// Asks for every queue with only the listed attributes and rebuilds one record per printer group.
// The answer lists its attributes group after group, with an unnamed attribute or a change of
// group tag between them.
Result<std::vector<cups::QueueAttributes>> QueueList(const CupsSpoolerOptions& options) {
    auto http = Connect(options);
    if (!http) return Fail(http.error());
    static const char* const kWanted[] = {
        "printer-name",           "printer-info",      "printer-location",
        "printer-make-and-model", "device-uri",        "printer-state",
        "printer-state-reasons",  "printer-is-shared", "printer-type",
    };
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    auto response = Ask(http->get(), request);
    if (!response) {
        // A server with no queues at all answers "not found".
        if (response.error() == kErrorPrinterDeleted) return std::vector<cups::QueueAttributes>{};
        return Fail(response.error());
    }
    std::vector<cups::QueueAttributes> out;
    cups::QueueAttributes current;
    bool any = false;
    // flush keeps a record only when it saw a printer attribute and a name, so a group without
    // printer-name is dropped. It runs at each separator and once after the loop, which is what
    // emits the last group.
    auto flush = [&] {
        if (any && !current.name.empty()) out.push_back(std::move(current));
        current = {};
        any = false;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response->get()); a;
         a = ippNextAttribute(response->get())) {
        const char* name = ippGetName(a);
        if (!name || ippGetGroupTag(a) != IPP_TAG_PRINTER) {
            flush();
            continue;
        }
        any = true;
        const std::string_view n(name);
        if (n == "printer-name")
            current.name = StringValue(a);
        else if (n == "printer-info")
            current.info = StringValue(a);
        else if (n == "printer-location")
            current.location = StringValue(a);
        else if (n == "printer-make-and-model")
            current.make_and_model = StringValue(a);
        else if (n == "device-uri")
            current.device_uri = StringValue(a);
        else if (n == "printer-state")
            current.state = ippGetInteger(a, 0);
        else if (n == "printer-is-shared")
            current.shared = ippGetBoolean(a, 0) != 0;
        else if (n == "printer-type")
            current.is_default = (ippGetInteger(a, 0) & CUPS_PRINTER_DEFAULT) != 0;
        else if (n == "printer-state-reasons")
            for (int i = 0; i < ippGetCount(a); ++i)
                if (const char* r = ippGetString(a, i, nullptr)) current.reasons.emplace_back(r);
    }
    flush();
    return out;
}

// Each Load and each Store reads the whole queue list again from the server; nothing is cached
// between calls.
Result<cups::Mapped> LoadMapped(const CupsSpoolerOptions& options) {
    auto list = QueueList(options);
    if (!list) return Fail(list.error());
    return cups::MapQueues(*list);
}

// A job being streamed to the server on a connection of its own.
class CupsJob final : public detail::OpenJob {
  public:
    // Takes over the connection on which the document is being sent. options_ is kept so that
    // Cancel can open a second connection. A null connection is accepted: Write and Finish then
    // fail with an invalid handle, and Abort still cancels.
    CupsJob(CupsSpoolerOptions options, Http http, std::string queue, int id)
        : options_(std::move(options)), http_(std::move(http)), queue_(std::move(queue)), id_(id) {}
    // Destroying a job that was neither finished nor aborted cancels it on the server.
    ~CupsJob() override { Abort(); }

    // Data goes straight onto the open document stream. Zero bytes succeed without touching the
    // connection, and after Finish or Abort the handle is invalid.
    Status Write(const void* data, std::size_t size) override {
        if (!http_) return Fail(kErrorInvalidHandle);
        if (size == 0) return Status::Ok();
        if (cupsWriteRequestData(http_.get(), static_cast<const char*>(data), size) !=
            HTTP_STATUS_CONTINUE)
            return Fail(sys::kErrorWriteFault);
        return Status::Ok();
    }
    Status Finish() override {
        if (!http_) return Fail(kErrorInvalidHandle);
        // Ends the document and reads the server's answer. The connection is closed and done_ is
        // set whatever the outcome, so the destructor will not cancel again. A failed finish
        // cancels the job explicitly before the error is returned.
        const ipp_status_t s = cupsFinishDocument(http_.get(), queue_.c_str());
        const std::uint32_t error =
            s > IPP_STATUS_OK_EVENTS_COMPLETE ? ErrorOfConnection(http_.get()) : 0;
        http_.reset();
        done_ = true;
        if (error) {
            Cancel();
            return Fail(error);
        }
        return Status::Ok();
    }
    // done_ makes a second Abort a no-op. The stream is closed before Cancel opens a new
    // connection, because the old connection is still in the middle of a document.
    void Abort() override {
        if (done_) return;
        done_ = true;
        http_.reset();
        Cancel();
    }

  private:
    // The server keeps a job whose document never came; it goes.
    void Cancel() {
        // When no connection can be opened, the job is left on the server as it is. The last
        // argument asks CUPS to purge the job rather than only cancel it.
        auto http = Connect(options_);
        if (!http) return;
        cupsCancelJob2(http->get(), queue_.c_str(), id_, 1);
    }

    CupsSpoolerOptions options_;
    Http http_;
    std::string queue_;
    int id_;
    // Set once the job is finished or aborted; it keeps Abort and the destructor from cancelling
    // twice.
    bool done_ = false;
};

}  // namespace

CupsSpooler::CupsSpooler(CupsSpoolerOptions options) : options_(std::move(options)) {}

CupsSpooler::~CupsSpooler() = default;

// Only the snapshot is handed out; the URI lists that LoadMapped also builds are dropped.
Result<detail::Snapshot> CupsSpooler::Load() {
    auto mapped = LoadMapped(options_);
    if (!mapped) return Fail(mapped.error());
    return std::move(mapped->snapshot);
}

// Works from a new listing. The queue is found by name ignoring case, and if several names match,
// the last one wins. Only comment, location, sharing, port and back channel are applied; a
// different driver name is refused.
Status CupsSpooler::Store(const PrinterInfo2& queue) {
    auto mapped = LoadMapped(options_);
    if (!mapped) return Fail(mapped.error());
    const auto& queues = mapped->snapshot.queues;
    std::size_t index = queues.size();
    for (std::size_t i = 0; i < queues.size(); ++i)
        if (text::EqualsIgnoreCase(queues[i].printer_name, queue.printer_name)) index = i;
    if (index == queues.size()) return Fail(kErrorPrinterDeleted);
    const PrinterInfo2& current = queues[index];
    const std::string& current_uri = mapped->queue_uris[index];
    if (queue.driver_name != current.driver_name) return Fail(kErrorUnknownPrinterDriver);

    // The device URI: the chosen port's, with the back channel as asked where
    // the URI has one.
    std::string uri = current_uri;
    // When the port name is unchanged, the queue's own URI is kept with its options. A different
    // port takes the URI stored for that port, which came from the first queue that used it.
    if (!text::EqualsIgnoreCase(queue.port_name, current.port_name)) {
        const auto& ports = mapped->snapshot.ports;
        std::size_t p = ports.size();
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (text::EqualsIgnoreCase(ports[i].name, queue.port_name)) p = i;
        if (p == ports.size()) return Fail(kErrorUnknownPort);
        uri = mapped->port_uris[p];
    }
    const bool bidi = (queue.attributes & kPrinterAttributeEnableBidi) != 0;
    // The bidi choice is written only into socket URIs; other URIs have no back channel option.
    if (cups::ParseDeviceUri(uri).kind == cups::DeviceUri::Kind::kSocket)
        uri = cups::WithBackChannel(uri, bidi);

    auto http = Connect(options_);
    if (!http) return Fail(http.error());
    // The request uses the queue name as the server spells it, not the caller's spelling, which
    // may differ in case.
    const std::string name = text::ToUtf8(current.printer_name);
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(name).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr,
                 text::ToUtf8(queue.comment).c_str());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr,
                 text::ToUtf8(queue.location).c_str());
    // The device URI goes into the request only when it differs from the current one, so other
    // edits leave it alone.
    if (uri != current_uri)
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, uri.c_str());
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-shared",
                  (queue.attributes & kPrinterAttributeShared) != 0);
    // Changes to queues are sent to the /admin/ resource; a refusal there comes back as access
    // denied through Ask.
    auto response = Ask(http->get(), request, "/admin/");
    if (!response) return Fail(response.error());
    return Status::Ok();
}

bool CupsSpooler::MayAdminister(const PrinterInfo2&) {
    // The server decides when the change is made; a refusal then fails the
    // change with ERROR_ACCESS_DENIED.
    return true;
}

Result<std::vector<JobInfo1>> CupsSpooler::Jobs() {
    auto http = Connect(options_);
    if (!http) return Fail(http.error());
    static const char* const kWanted[] = {
        "job-id",
        "job-printer-uri",
        "job-name",
        "job-state",
        "job-originating-user-name",
        "job-originating-host-name",
        "time-at-creation",
        "job-media-sheets-completed",
        "document-format",
    };
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    auto response = Ask(http->get(), request);
    if (!response) {
        if (response.error() == kErrorPrinterDeleted) return std::vector<JobInfo1>{};
        return Fail(response.error());
    }
    std::vector<JobInfo1> out;
    JobInfo1 job;
    auto flush = [&] {
        // A record is kept only if it got a positive job-id; a negative id is clamped to 0 and
        // dropped.
        if (job.job_id != 0) out.push_back(std::move(job));
        job = {};
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response->get()); a;
         a = ippNextAttribute(response->get())) {
        const char* name = ippGetName(a);
        if (!name || ippGetGroupTag(a) != IPP_TAG_JOB) {
            flush();
            continue;
        }
        const std::string_view n(name);
        if (n == "job-id") {
            job.job_id = static_cast<std::uint32_t>(std::max(0, ippGetInteger(a, 0)));
        } else if (n == "job-printer-uri") {
            job.printer_name = text::FromUtf8(NameOfPrinterUri(StringValue(a)));
        } else if (n == "job-name") {
            job.document = text::FromUtf8(StringValue(a));
        } else if (n == "job-state") {
            job.status = cups::JobStatusBits(ippGetInteger(a, 0));
        } else if (n == "job-originating-user-name") {
            job.user_name = text::FromUtf8(StringValue(a));
        } else if (n == "job-originating-host-name") {
            // The originating host is given a leading double backslash, so "pc1" becomes "\\pc1".
            job.machine_name = u"\\\\" + text::FromUtf8(StringValue(a));
        } else if (n == "time-at-creation") {
            // time-at-creation is in seconds and is multiplied by 1000 to give milliseconds; a
            // negative value becomes 0.
            job.submitted_unix_ms =
                static_cast<std::uint64_t>(std::max(0, ippGetInteger(a, 0))) * 1000;
        } else if (n == "job-media-sheets-completed") {
            job.pages_printed = static_cast<std::uint32_t>(std::max(0, ippGetInteger(a, 0)));
        } else if (n == "document-format") {
            // Only raw documents get a datatype, "RAW"; every other format leaves it empty.
            job.datatype = std::string_view(StringValue(a)) == CUPS_FORMAT_RAW ? u"RAW" : u"";
        }
    }
    flush();
    return out;
}

// Creates the job, then opens its one document on the same connection. The port is not used. The
// document name is converted from ANSI to UTF-8, and an empty name gives the job name "Untitled"
// while the document itself gets "".
Result<detail::BegunJob> CupsSpooler::BeginJob(const PrinterInfo2& queue, const PortConfig&,
                                               const DocInfo1& doc) {
    auto http = Connect(options_);
    if (!http) return Fail(http.error());
    const std::string name = text::ToUtf8(queue.printer_name);
    const std::string document = text::ToUtf8(text::FromAnsi(doc.document_name));
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(name).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                 document.empty() ? "Untitled" : document.c_str());
    auto response = Ask(http->get(), request, ("/printers/" + name).c_str());
    if (!response) return Fail(response.error());
    ipp_attribute_t* id_attr = ippFindAttribute(response->get(), "job-id", IPP_TAG_INTEGER);
    const int id = id_attr ? ippGetInteger(id_attr, 0) : 0;
    // A reply without a positive job-id counts as a general failure, and no job is returned.
    if (id <= 0) return Fail(sys::kErrorGenFailure);
    // The document follows on the same connection as WritePrinter gives it.
    if (cupsStartDocument(http->get(), name.c_str(), id, document.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        // The error is read before the abort, because Cancel's own requests would overwrite the
        // last CUPS status.
        const std::uint32_t error = ErrorOfConnection(http->get());
        // A temporary job with no connection only cancels the job just created. Its destructor
        // then does nothing, because Abort has set done_.
        CupsJob(options_, nullptr, name, id).Abort();
        return Fail(error);
    }
    // The open connection moves into the job; the caller then streams the data through Write and
    // ends with Finish or Abort.
    auto job = std::make_unique<CupsJob>(options_, std::move(*http), name, id);
    return detail::BegunJob{static_cast<std::uint32_t>(id), std::move(job)};
}

std::filesystem::path CupsSpoolerChoicePath() {
    return paths::SpoolerDir() / "backend";
}

// OV_SPOOLER, when set and non-empty, decides on its own: "cups" selects CUPS with the default
// server, and any other value declines without reading the file. Otherwise the file's first word
// must be "cups", optionally followed by a server word, and a missing file declines.
std::optional<CupsSpoolerOptions> CupsSpoolerSelected() {
    CupsSpoolerOptions options;
    if (const char* v = std::getenv("OV_SPOOLER"); v && *v) {
        if (std::string_view(v) != "cups") return std::nullopt;
        return options;
    }
    std::ifstream in(CupsSpoolerChoicePath());
    std::string word;
    if (!(in >> word) || word != "cups") return std::nullopt;
    in >> options.server;
    return options;
}

// The choice is written to backend.tmp and then renamed over the choice file, so a reader sees
// either the old content or the new content whole. An empty server writes "cups" alone, which
// CupsSpoolerSelected reads back as the default server.
Status SelectCupsSpooler(const std::string& server) {
    const auto path = CupsSpoolerChoicePath();
    if (!paths::EnsureDir(path.parent_path())) return Fail(sys::kErrorPathNotFound);
    const auto temp = path.parent_path() / "backend.tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "cups";
        if (!server.empty()) out << ' ' << server;
        out << '\n';
        if (!out.flush()) return Fail(sys::kErrorWriteFault);
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) return Fail(sys::kErrorWriteFault);
    return Status::Ok();
}

bool IsValidCupsQueueName(std::string_view name) {
    if (name.empty() || name.size() > 127) return false;
    for (char c : name)
        if (c <= ' ' || c >= 0x7F || c == '/' || c == '\\' || c == '#' || c == '\'' || c == '"')
            return false;
    return true;
}

Status AddCupsQueue(const CupsSpoolerOptions& server, const NewQueue& queue) {
    // Name and URI are checked before any connection is made. A URI that ParseDeviceUri rejects
    // counts as an invalid parameter.
    if (!IsValidCupsQueueName(queue.name)) return Fail(kErrorInvalidPrinterName);
    if (cups::ParseDeviceUri(queue.device_uri).kind == cups::DeviceUri::Kind::kInvalid)
        return Fail(kErrorInvalidParameter);
    auto http = Connect(server);
    if (!http) return Fail(http.error());
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(queue.name).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr,
                 queue.device_uri.c_str());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr,
                 queue.info.c_str());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr,
                 queue.location.c_str());
    // A new queue is created accepting jobs and idle.
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    Ipp response;
    if (queue.ppd.empty()) {
        response.reset(cupsDoRequest(http->get(), request, "/admin/"));
    } else {
        // The PPD goes as the request's document, from a file of our own.
        char path[1024] = {};
        // The PPD is written to a CUPS temporary file in one call, and a short write counts as a
        // failure. The request is deleted on every path that does not reach cupsDoFileRequest, and
        // the file is removed once it exists, whether or not the request was sent.
        const int fd = cupsTempFd(path, sizeof(path));
        if (fd < 0) {
            ippDelete(request);
            return Fail(sys::kErrorWriteFault);
        }
        const bool written = ::write(fd, queue.ppd.data(), queue.ppd.size()) ==
                             static_cast<ssize_t>(queue.ppd.size());
        ::close(fd);
        if (written) {
            response.reset(cupsDoFileRequest(http->get(), request, "/admin/", path));
        } else {
            ippDelete(request);
        }
        ::unlink(path);
        if (!written) return Fail(sys::kErrorWriteFault);
    }
    // These are the same checks as in Ask, done here because the answer can come from either of
    // two request calls.
    if (!response) return Fail(ErrorOfConnection(http->get()));
    const ipp_status_t status = ippGetStatusCode(response.get());
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) return Fail(ErrorOfIpp(status));
    return Status::Ok();
}

// Deletes the queue through /admin/. A queue the server does not know maps, through Ask, to the
// printer-deleted error.
Status DeleteCupsQueue(const CupsSpoolerOptions& server, const std::string& name) {
    auto http = Connect(server);
    if (!http) return Fail(http.error());
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_DELETE_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(name).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    auto response = Ask(http->get(), request, "/admin/");
    if (!response) return Fail(response.error());
    return Status::Ok();
}

}  // namespace ov::spool
