/*
 * Asks a printer for its status over IPP with the CUPS library and turns the reply into an
 * IppStatus. ParseIppUri checks the address, AskIppPrinter connects and sends
 * Get-Printer-Attributes, and ReadIppStatus copies the reply's values within the limits of
 * standard_status.h. IppLook runs AskIppPrinter on a detached thread and posts the result to the
 * event loop. A heap-held Shared block, kept alive by the thread and by the posted task, is how
 * the destructor tells both of them that the result is no longer wanted.
 */
#include "outside/vigilor-service/core/ipp_look.h"

#include <cups/cups.h>
#include <cups/http.h>
#include <cups/ipp.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <thread>

namespace ov::vigilor {

namespace {

// The attributes asked for: only what the record uses.
constexpr const char* kRequested[] = {
    "printer-state", "printer-state-reasons", "marker-names",      "marker-colors",
    "marker-types",  "marker-levels",         "marker-low-levels", "printer-input-tray",
};

// Reads at most kMaxIppText bytes with strnlen, so an unterminated or very long value is cut; a
// null pointer gives an empty string.
std::string Text(const char* s) {
    if (!s) return {};
    return std::string(s, strnlen(s, kMaxIppText));
}

ipp_attribute_t* Find(ipp_t* response, const char* name, ipp_tag_t tag) {
    // Only an attribute of the expected type counts: a printer that sends
    // another type for a name is treated as one that did not send it.
    return ippFindAttribute(response, name, tag);
}

// Clamps the attribute's value count into 0..limit; a missing attribute counts as 0.
std::size_t Count(ipp_attribute_t* attr, std::size_t limit) {
    if (!attr) return 0;
    const int n = ippGetCount(attr);
    return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), limit);
}

// No password is ever asked for: a printer that wants one gives no status.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

// Any wait that runs out ends the request.
int GiveUp(http_t*, void*) {
    return 0;
}

}  // namespace

bool ParseIppUri(const std::string& uri, IppAddress* out) {
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    // Empty or long input is rejected before the fixed buffers are used; 1000 characters stays
    // below the 1024 bytes of resource.
    if (uri.empty() || uri.size() > 1000) return false;
    const http_uri_status_t st =
        httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                        host, sizeof host, &port, resource, sizeof resource);
    // Statuses below HTTP_URI_STATUS_OK are errors; warnings, which are above it, are still
    // accepted.
    if (st < HTTP_URI_STATUS_OK) return false;
    const std::string s = scheme;
    if (s != "ipp" && s != "ipps" && s != "http" && s != "https") return false;
    if (host[0] == '\0' || port <= 0 || port > 65535) return false;
    out->scheme = s;
    out->host = host;
    out->port = port;
    out->resource = resource[0] ? resource : "/";
    return true;
}

IppStatus ReadIppStatus(ipp_t* response) {
    IppStatus out;
    if (!response) return out;
    if (ipp_attribute_t* a = Find(response, "printer-state", IPP_TAG_ENUM))
        if (ippGetCount(a) >= 1) out.state = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = Find(response, "printer-state-reasons", IPP_TAG_KEYWORD))
        for (std::size_t i = 0, n = Count(a, kMaxIppReasons); i < n; ++i)
            out.reasons.push_back(Text(ippGetString(a, static_cast<int>(i), nullptr)));

    ipp_attribute_t* names = Find(response, "marker-names", IPP_TAG_NAME);
    ipp_attribute_t* colors = Find(response, "marker-colors", IPP_TAG_NAME);
    ipp_attribute_t* types = Find(response, "marker-types", IPP_TAG_KEYWORD);
    ipp_attribute_t* levels = Find(response, "marker-levels", IPP_TAG_INTEGER);
    ipp_attribute_t* lows = Find(response, "marker-low-levels", IPP_TAG_INTEGER);
    // The marker count is the longest of the names, colors, types and levels lists, so a shorter
    // list leaves the later markers' fields at their defaults. For example, 4 names and 3 levels
    // give 4 markers, the fourth without a level. marker-low-levels never adds markers.
    const std::size_t markers =
        std::max({Count(names, kMaxIppMarkers), Count(colors, kMaxIppMarkers),
                  Count(types, kMaxIppMarkers), Count(levels, kMaxIppMarkers)});
    for (std::size_t i = 0; i < markers; ++i) {
        const int k = static_cast<int>(i);
        IppStatus::Marker m;
        if (i < Count(names, kMaxIppMarkers)) m.name = Text(ippGetString(names, k, nullptr));
        if (i < Count(colors, kMaxIppMarkers)) m.color = Text(ippGetString(colors, k, nullptr));
        if (i < Count(types, kMaxIppMarkers)) m.type = Text(ippGetString(types, k, nullptr));
        if (i < Count(levels, kMaxIppMarkers)) m.level = ippGetInteger(levels, k);
        if (i < Count(lows, kMaxIppMarkers)) m.low_level = ippGetInteger(lows, k);
        out.markers.push_back(std::move(m));
    }

    if (ipp_attribute_t* a = Find(response, "printer-input-tray", IPP_TAG_STRING))
        for (std::size_t i = 0, n = Count(a, kMaxIppTrays); i < n; ++i) {
            int length = 0;
            const void* data = ippGetOctetString(a, static_cast<int>(i), &length);
            // Missing or empty tray values are skipped, so input_trays can hold fewer entries than
            // the attribute has.
            if (!data || length <= 0) continue;
            // Octet strings carry their length and no terminator.
            const auto kept = std::min(static_cast<std::size_t>(length), kMaxIppText);
            out.input_trays.emplace_back(static_cast<const char*>(data), kept);
        }
    return out;
}

std::optional<IppStatus> AskIppPrinter(const std::string& uri, int timeout_ms,
                                       const std::atomic<bool>* cancel) {
    IppAddress where;
    if (!ParseIppUri(uri, &where)) return std::nullopt;
    cupsSetPasswordCB2(NoPassword, nullptr);
    const bool tls = where.scheme == "ipps" || where.scheme == "https";
    int cancel_flag = 0;
    // ipps and https require encryption from the start, while ipp and http encrypt only if the
    // server asks. The time-out is at least 1 ms, so a zero or negative value still bounds the
    // wait. cancel_flag stays 0, so `cancel` is checked only once the connection is made.
    http_t* http = httpConnect2(where.host.c_str(), where.port, nullptr, AF_UNSPEC,
                                tls ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                std::max(timeout_ms, 1), &cancel_flag);
    if (!http) return std::nullopt;
    if (cancel && cancel->load()) {
        httpClose(http);
        return std::nullopt;
    }
    // httpSetTimeout takes seconds: 2500 ms becomes 2.5 s.
    httpSetTimeout(http, std::max(timeout_ms, 1) / 1000.0, GiveUp, nullptr);

    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kRequested)), nullptr, kRequested);
    // cupsDoRequest frees the request.
    ipp_t* response = cupsDoRequest(http, request, where.resource.c_str());
    std::optional<IppStatus> result;
    // Status codes up to IPP_STATUS_OK_CONFLICTING form the successful range; an error status or a
    // missing reply leaves the result empty.
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
        result = ReadIppStatus(response);
    ippDelete(response);
    httpClose(http);
    return result;
}

IppLook::IppLook(EventLoop& loop, std::string uri, int timeout_ms, Done done) {
    // shared_ is copied into the thread, so Shared outlives the IppLook. `loop` is captured by
    // reference, which is why the thread uses it only under the mutex and only while wanted is
    // true.
    std::thread([&loop, shared = shared_, uri = std::move(uri), timeout_ms,
                 done = std::move(done)]() mutable {
        auto result = std::make_shared<std::optional<IppStatus>>(
            AskIppPrinter(uri, timeout_ms, &shared->cancel));
        // The mutex is held across Post, so the destructor cannot clear wanted between the check
        // and the post. Once the destructor has returned, the thread no longer reaches the loop.
        std::lock_guard lock(shared->mutex);
        if (!shared->wanted) return;  // the loop may be gone: do not touch it
        // The result is held in a shared_ptr because a posted task must be copyable, while done
        // receives the IppStatus by move.
        loop.Post([shared, done = std::move(done), result] {
            bool wanted;
            {
                std::lock_guard inner(shared->mutex);
                wanted = shared->wanted;
            }
            // Checked again on the loop's thread, because the IppLook may be destroyed after the
            // task was posted but before it runs.
            if (wanted) done(std::move(*result));
        });
    }).detach();
}

// Setting cancel lets AskIppPrinter stop after connecting instead of sending the request. The
// thread itself is never joined.
IppLook::~IppLook() {
    std::lock_guard lock(shared_->mutex);
    shared_->wanted = false;
    shared_->cancel.store(true);
}

}  // namespace ov::vigilor
