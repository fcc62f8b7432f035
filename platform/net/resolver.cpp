/*
 * Converts between the module's Address type, system socket addresses and numeric text, and
 * provides two Resolver implementations and a process-wide default. PosixResolver translates hints
 * and flags for getaddrinfo and getnameinfo, and maps their EAI codes to the module's own codes.
 * ScriptedResolver answers from tables filled by AddHost, FailHost, SetDefaultError and
 * AddReverse, all under one mutex, and records each lookup for its call counters. DefaultResolver
 * and SetDefaultResolver go through one holder whose factory builds a PosixResolver.
 */
#include "platform/net/resolver.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "platform/net/sockaddr.h"
#include "platform/sys/default_instance.h"

namespace ov::net {

namespace {

std::uint32_t MapEaiError(int eai) {
    // Codes without a case become kEaiFail; EAI_ADDRFAMILY, where the system defines it, is
    // reported as no data.
    switch (eai) {
        case EAI_AGAIN:
            return kEaiAgain;
        case EAI_BADFLAGS:
            return kEaiBadFlags;
        case EAI_FAMILY:
            return kEaiFamily;
        case EAI_MEMORY:
            return kEaiMemory;
        case EAI_NONAME:
            return kEaiNoName;
#ifdef EAI_NODATA
        case EAI_NODATA:
            return kEaiNoData;
#endif
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY:
            return kEaiNoData;
#endif
        case EAI_SERVICE:
            return kEaiService;
        case EAI_SOCKTYPE:
            return kEaiSockType;
        default:
            return kEaiFail;
    }
}

int SystemFamily(Family f) {
    switch (f) {
        case Family::kInet:
            return AF_INET;
        case Family::kInet6:
            return AF_INET6;
        default:
            // kUnspec and any other value let the system return every family.
            return AF_UNSPEC;
    }
}

int SystemSockType(SockType t) {
    switch (t) {
        case SockType::kStream:
            return SOCK_STREAM;
        case SockType::kDatagram:
            return SOCK_DGRAM;
        default:
            // 0 lets getaddrinfo return every socket type.
            return 0;
    }
}

SockType FromSystemSockType(int t) {
    if (t == SOCK_STREAM) return SockType::kStream;
    if (t == SOCK_DGRAM) return SockType::kDatagram;
    return SockType::kAny;
}

bool HasNul(std::string_view s) {
    // Once passed as a C string, an embedded NUL would cut the text short, so such input is turned
    // away.
    return s.find('\0') != std::string_view::npos;
}

// Any flag bit outside these sets fails with kEaiBadFlags before the system is asked.
constexpr int kKnownAiFlags = kAiPassive | kAiCanonName | kAiNumericHost | kAiNumericServ;
constexpr int kKnownNiFlags = kNiNoFqdn | kNiNumericHost | kNiNameReqd | kNiNumericServ | kNiDgram;

}  // namespace

socklen_t ToSockaddr(const Address& address, sockaddr_storage* out) {
    // Zero-filled first so unused fields are zero; a family other than IPv4 or IPv6 returns length
    // 0, which GetNameInfo reports as kEaiFamily.
    std::memset(out, 0, sizeof(*out));
    if (address.family == Family::kInet) {
        auto* sin = reinterpret_cast<sockaddr_in*>(out);
        sin->sin_family = AF_INET;
        // The sockaddr holds the port in network byte order, while Address keeps it in host order.
        sin->sin_port = htons(address.port);
        std::memcpy(&sin->sin_addr, address.bytes.data(), 4);
        return sizeof(sockaddr_in);
    }
    if (address.family == Family::kInet6) {
        auto* sin6 = reinterpret_cast<sockaddr_in6*>(out);
        sin6->sin6_family = AF_INET6;
        sin6->sin6_port = htons(address.port);
        std::memcpy(&sin6->sin6_addr, address.bytes.data(), 16);
        sin6->sin6_scope_id = address.scope_id;
        return sizeof(sockaddr_in6);
    }
    return 0;
}

std::optional<Address> FromSockaddr(const sockaddr* sa, socklen_t len) {
    if (!sa) return std::nullopt;
    Address a;
    // The length must cover the whole structure, and the bytes are copied into a local struct
    // instead of being read through a cast pointer. Short input or other families give nothing, so
    // GetAddrInfo skips such entries.
    if (sa->sa_family == AF_INET && len >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        sockaddr_in sin;
        std::memcpy(&sin, sa, sizeof(sin));
        a.family = Family::kInet;
        std::memcpy(a.bytes.data(), &sin.sin_addr, 4);
        a.port = ntohs(sin.sin_port);
        return a;
    }
    if (sa->sa_family == AF_INET6 && len >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        sockaddr_in6 sin6;
        std::memcpy(&sin6, sa, sizeof(sin6));
        a.family = Family::kInet6;
        std::memcpy(a.bytes.data(), &sin6.sin6_addr, 16);
        a.port = ntohs(sin6.sin6_port);
        a.scope_id = sin6.sin6_scope_id;
        return a;
    }
    return std::nullopt;
}

std::optional<Address> ParseNumericAddress(std::string_view text) {
    // Text longer than 128 characters is turned away before parsing. Port and scope stay 0 in the
    // result.
    if (text.empty() || HasNul(text) || text.size() > 128) return std::nullopt;
    std::string s(text);
    Address a;
    if (inet_pton(AF_INET, s.c_str(), a.bytes.data()) == 1) {
        a.family = Family::kInet;
        return a;
    }
    std::string scope;
    if (auto pct = s.find('%'); pct != std::string::npos) {
        scope = s.substr(pct + 1);
        s.resize(pct);
        // A trailing "%" with nothing after it is turned away.
        if (scope.empty()) return std::nullopt;
    }
    if (inet_pton(AF_INET6, s.c_str(), a.bytes.data()) != 1) return std::nullopt;
    a.family = Family::kInet6;
    if (!scope.empty()) {
        // A decimal scope of up to 10 digits must fit in 32 bits: "fe80::1%2" gives scope 2, while
        // "%4294967296" is turned away.
        if (std::all_of(scope.begin(), scope.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            if (scope.size() > 10) return std::nullopt;
            unsigned long v = std::stoul(scope);
            if (v > 0xFFFFFFFFul) return std::nullopt;
            a.scope_id = static_cast<std::uint32_t>(v);
        } else {
            // A scope that is not all digits is an interface name; if_nametoindex gives 0 for an
            // unknown one, and the parse fails.
            a.scope_id = if_nametoindex(scope.c_str());
            if (a.scope_id == 0) return std::nullopt;
        }
    }
    return a;
}

std::string FormatNumericAddress(const Address& address) {
    // Room for the longest IPv6 text, a "%" and an interface name.
    char buf[INET6_ADDRSTRLEN + IF_NAMESIZE + 2] = {};
    if (address.family == Family::kInet) {
        if (!inet_ntop(AF_INET, address.bytes.data(), buf, sizeof(buf))) return {};
        return buf;
    }
    if (address.family == Family::kInet6) {
        if (!inet_ntop(AF_INET6, address.bytes.data(), buf, sizeof(buf))) return {};
        std::string s = buf;
        // Scope 0 is left out; otherwise the interface name is appended, or the bare number when
        // no interface has that index.
        if (address.scope_id != 0) {
            char name[IF_NAMESIZE] = {};
            s += '%';
            s += if_indextoname(address.scope_id, name) ? std::string(name)
                                                        : std::to_string(address.scope_id);
        }
        return s;
    }
    return {};
}

// ---------------------------------------------------------------------------
// PosixResolver

Result<std::vector<AddrInfo>> PosixResolver::GetAddrInfo(std::string_view node,
                                                         std::string_view service,
                                                         const AddrInfoHints* hints) {
    // The lookup needs a node or a service; when both are empty it fails as no name.
    if (node.empty() && service.empty()) return sys::Fail(kEaiNoName);
    if (HasNul(node) || HasNul(service)) return sys::Fail(kEaiNoName);
    // Without hints the system hints stay zeroed: any family, any socket type, no flags.
    addrinfo h{};
    if (hints) {
        if (hints->flags & ~kKnownAiFlags) return sys::Fail(kEaiBadFlags);
        if (hints->flags & kAiPassive) h.ai_flags |= AI_PASSIVE;
        if (hints->flags & kAiCanonName) h.ai_flags |= AI_CANONNAME;
        if (hints->flags & kAiNumericHost) h.ai_flags |= AI_NUMERICHOST;
        if (hints->flags & kAiNumericServ) h.ai_flags |= AI_NUMERICSERV;
        h.ai_family = SystemFamily(hints->family);
        h.ai_socktype = SystemSockType(hints->socktype);
    }
    const std::string n(node), s(service);
    addrinfo* list = nullptr;
    int rc =
        ::getaddrinfo(n.empty() ? nullptr : n.c_str(), s.empty() ? nullptr : s.c_str(), &h, &list);
    if (rc != 0) return sys::Fail(MapEaiError(rc));
    std::vector<AddrInfo> out;
    for (addrinfo* p = list; p; p = p->ai_next) {
        auto address = FromSockaddr(p->ai_addr, p->ai_addrlen);
        if (!address) continue;
        AddrInfo e;
        e.family = address->family;
        e.socktype = FromSystemSockType(p->ai_socktype);
        e.address = *address;
        // Only the first entry carries the canonical name.
        if (p == list && p->ai_canonname) e.canonical_name = p->ai_canonname;
        out.push_back(std::move(e));
    }
    ::freeaddrinfo(list);
    // When every entry had a family that could not be converted, the result is no data.
    if (out.empty()) return sys::Fail(kEaiNoData);
    return out;
}

Result<NameInfo> PosixResolver::GetNameInfo(const Address& address, int flags, bool want_service) {
    if (flags & ~kKnownNiFlags) return sys::Fail(kEaiBadFlags);
    sockaddr_storage ss;
    socklen_t len = ToSockaddr(address, &ss);
    if (len == 0) return sys::Fail(kEaiFamily);
    int f = 0;
    if (flags & kNiNoFqdn) f |= NI_NOFQDN;
    if (flags & kNiNumericHost) f |= NI_NUMERICHOST;
    if (flags & kNiNameReqd) f |= NI_NAMEREQD;
    if (flags & kNiNumericServ) f |= NI_NUMERICSERV;
    if (flags & kNiDgram) f |= NI_DGRAM;
    // The 1025-byte host buffer matches NI_MAXHOST; the service stays empty when it is not wanted.
    char host[1025] = {};
    char serv[32] = {};
    int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, host, sizeof(host),
                           want_service ? serv : nullptr, want_service ? sizeof(serv) : 0, f);
    if (rc != 0) return sys::Fail(MapEaiError(rc));
    return NameInfo{host, want_service ? std::string(serv) : std::string()};
}

// ---------------------------------------------------------------------------
// ScriptedResolver

void ScriptedResolver::AddHost(std::string node, std::vector<Address> addresses) {
    std::lock_guard lock(mutex_);
    // A node has at most one scripted outcome: AddHost clears its failure and FailHost clears its
    // addresses.
    failures_.erase(node);
    hosts_[std::move(node)] = std::move(addresses);
}

void ScriptedResolver::FailHost(std::string node, std::uint32_t error) {
    std::lock_guard lock(mutex_);
    hosts_.erase(node);
    failures_[std::move(node)] = error;
}

void ScriptedResolver::SetDefaultError(std::uint32_t error) {
    std::lock_guard lock(mutex_);
    default_error_ = error;
}

void ScriptedResolver::AddReverse(const Address& address, std::string host) {
    std::lock_guard lock(mutex_);
    // Entries are appended, and GetNameInfo takes the first match, so an earlier mapping for an
    // address hides later ones.
    reverse_.emplace_back(address, std::move(host));
}

Result<std::vector<AddrInfo>> ScriptedResolver::GetAddrInfo(std::string_view node,
                                                            std::string_view service,
                                                            const AddrInfoHints* hints) {
    std::lock_guard lock(mutex_);
    const int flags = hints ? hints->flags : 0;
    // Recorded before any check, so rejected lookups are counted too.
    calls_.push_back(Call{std::string(node), std::string(service), flags});
    if (flags & ~kKnownAiFlags) return sys::Fail(kEaiBadFlags);
    // Unlike PosixResolver, an empty node fails even when a service is given.
    if (node.empty()) return sys::Fail(kEaiNoName);

    std::uint16_t port = 0;
    if (!service.empty()) {
        // Only decimal ports are scripted: "9100" gives port 9100, while "http", "-1" and "65536"
        // fail with kEaiService.
        if (service.size() > 5 || !std::all_of(service.begin(), service.end(),
                                               [](char c) { return c >= '0' && c <= '9'; }))
            return sys::Fail(kEaiService);
        unsigned long v = std::stoul(std::string(service));
        if (v > 65535) return sys::Fail(kEaiService);
        port = static_cast<std::uint16_t>(v);
    }

    std::vector<Address> addresses;
    // Order of precedence: a numeric literal always resolves, a name under kAiNumericHost fails,
    // then a scripted failure, then scripted addresses, then the default error.
    if (auto numeric = ParseNumericAddress(node)) {
        addresses.push_back(*numeric);
    } else if (flags & kAiNumericHost) {
        return sys::Fail(kEaiNoName);
    } else if (auto f = failures_.find(node); f != failures_.end()) {
        return sys::Fail(f->second);
    } else if (auto h = hosts_.find(node); h != hosts_.end()) {
        addresses = h->second;
    } else {
        return sys::Fail(default_error_);
    }

    std::vector<AddrInfo> out;
    const Family want = hints ? hints->family : Family::kUnspec;
    for (Address a : addresses) {
        // For example, AddHost("printer", {an IPv4 and an IPv6 address}) queried with family kInet
        // yields only the IPv4 entry; if no address is left, the result is no data.
        if (want != Family::kUnspec && a.family != want) continue;
        a.port = port;
        AddrInfo e;
        e.family = a.family;
        // The socket type is copied from the hints; entries are not repeated per socket type.
        e.socktype = hints ? hints->socktype : SockType::kAny;
        e.address = a;
        // The canonical name is the node exactly as asked, on the first entry only.
        if (out.empty() && (flags & kAiCanonName)) e.canonical_name = std::string(node);
        out.push_back(std::move(e));
    }
    if (out.empty()) return sys::Fail(kEaiNoData);
    return out;
}

Result<NameInfo> ScriptedResolver::GetNameInfo(const Address& address, int flags,
                                               bool want_service) {
    std::lock_guard lock(mutex_);
    ++name_info_calls_;
    if (flags & ~kKnownNiFlags) return sys::Fail(kEaiBadFlags);
    if (address.family == Family::kUnspec) return sys::Fail(kEaiFamily);
    NameInfo info;
    // The service is always the decimal port; service names are never looked up.
    if (want_service) info.service = std::to_string(address.port);
    if (!(flags & kNiNumericHost)) {
        for (const auto& [a, host] : reverse_) {
            // Only family and address bytes are compared; port and scope are not.
            if (a.family == address.family && a.bytes == address.bytes) {
                info.host = host;
                return info;
            }
        }
        // With no reverse entry, kNiNameReqd fails; otherwise the numeric text is returned, as it
        // is under kNiNumericHost.
        if (flags & kNiNameReqd) return sys::Fail(kEaiNoName);
    }
    info.host = FormatNumericAddress(address);
    return info;
}

int ScriptedResolver::AddrInfoCalls() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(calls_.size());
}

int ScriptedResolver::AddrInfoCalls(std::string_view node) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.node == node; }));
}

int ScriptedResolver::NameInfoCalls() const {
    std::lock_guard lock(mutex_);
    return name_info_calls_;
}

std::vector<ScriptedResolver::Call> ScriptedResolver::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// ---------------------------------------------------------------------------

namespace {

sys::DefaultInstance<Resolver>& Holder() {
    // Allocated once and never destroyed, so the holder outlives static destruction; its factory
    // builds a PosixResolver.
    static auto* holder = new sys::DefaultInstance<Resolver>(
        [] { return std::shared_ptr<Resolver>(std::make_shared<PosixResolver>()); });
    return *holder;
}

}  // namespace

Resolver& DefaultResolver() {
    return Holder().Get();
}

void SetDefaultResolver(std::shared_ptr<Resolver> resolver) {
    Holder().Set(std::move(resolver));
}

}  // namespace ov::net
