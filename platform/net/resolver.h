#pragma once
// Name resolution with getaddrinfo/getnameinfo semantics.
//
// Node names are 8-bit text as the callers hand them to getaddrinfo (the ANSI
// code page). Errors are the Windows Sockets codes that getaddrinfo and
// getnameinfo return there (WSAHOST_NOT_FOUND for EAI_NONAME and so on), so a
// caller can treat any non-zero error as "the last socket error".
//
// Resolver is the interface; PosixResolver asks the system, ScriptedResolver
// answers from a script and counts the attempts. DefaultResolver() is the one
// the process uses unless a test sets another.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/result.h"

namespace ov::net {

using sys::Result;

// Address families, independent of the system's AF_* numbers.
enum class Family { kUnspec, kInet, kInet6 };
// Socket types for hints and results.
enum class SockType { kAny, kStream, kDatagram };

// getaddrinfo hint flags (the Windows values).
inline constexpr int kAiPassive = 0x01;      // AI_PASSIVE
inline constexpr int kAiCanonName = 0x02;    // AI_CANONNAME
inline constexpr int kAiNumericHost = 0x04;  // AI_NUMERICHOST
inline constexpr int kAiNumericServ = 0x08;  // AI_NUMERICSERV
// getnameinfo flags (the Windows values).
inline constexpr int kNiNoFqdn = 0x01;       // NI_NOFQDN
inline constexpr int kNiNumericHost = 0x02;  // NI_NUMERICHOST
inline constexpr int kNiNameReqd = 0x04;     // NI_NAMEREQD
inline constexpr int kNiNumericServ = 0x08;  // NI_NUMERICSERV
inline constexpr int kNiDgram = 0x10;        // NI_DGRAM

// getaddrinfo/getnameinfo errors (the Windows Sockets values of EAI_*).
inline constexpr std::uint32_t kEaiAgain = 11002;     // EAI_AGAIN = WSATRY_AGAIN
inline constexpr std::uint32_t kEaiBadFlags = 10022;  // EAI_BADFLAGS = WSAEINVAL
inline constexpr std::uint32_t kEaiFail = 11003;      // EAI_FAIL = WSANO_RECOVERY
inline constexpr std::uint32_t kEaiFamily = 10047;    // EAI_FAMILY = WSAEAFNOSUPPORT
inline constexpr std::uint32_t kEaiMemory = 8;        // EAI_MEMORY = WSA_NOT_ENOUGH_MEMORY
inline constexpr std::uint32_t kEaiNoName = 11001;    // EAI_NONAME = WSAHOST_NOT_FOUND
inline constexpr std::uint32_t kEaiNoData = 11004;    // EAI_NODATA = WSANO_DATA
inline constexpr std::uint32_t kEaiService = 10109;   // EAI_SERVICE = WSATYPE_NOT_FOUND
inline constexpr std::uint32_t kEaiSockType = 10044;  // EAI_SOCKTYPE = WSAESOCKTNOSUPPORT

// A socket address: family, address bytes in network order (4 or 16 used),
// port in host order, and the IPv6 scope (interface index).
struct Address {
    Family family = Family::kUnspec;
    std::array<std::uint8_t, 16> bytes{};
    std::uint16_t port = 0;
    std::uint32_t scope_id = 0;

    friend bool operator==(const Address&, const Address&) = default;
};

struct AddrInfoHints {
    int flags = 0;
    Family family = Family::kUnspec;
    SockType socktype = SockType::kAny;
};

// One entry of a getaddrinfo result, in the order the resolver gave them.
struct AddrInfo {
    Family family = Family::kUnspec;
    SockType socktype = SockType::kAny;
    Address address;
    std::string canonical_name;  // only on the first entry, with kAiCanonName
};

struct NameInfo {
    std::string host;
    std::string service;
};

// Parses a numeric IPv4 or IPv6 address ("192.0.2.10", "2001:db8::1",
// "fe80::1%2"); nothing for anything else. No name lookup.
std::optional<Address> ParseNumericAddress(std::string_view text);
// The numeric text of an address, as getnameinfo gives it with NI_NUMERICHOST.
std::string FormatNumericAddress(const Address& address);

class Resolver {
  public:
    virtual ~Resolver() = default;
    // getaddrinfo: `node` empty means no node name (NULL), `service` empty no
    // service name. `hints` null means all-zero hints. Success gives at least
    // one entry.
    virtual Result<std::vector<AddrInfo>> GetAddrInfo(std::string_view node,
                                                      std::string_view service,
                                                      const AddrInfoHints* hints) = 0;
    // getnameinfo for one address; `want_service` false passes no service buffer.
    virtual Result<NameInfo> GetNameInfo(const Address& address, int flags,
                                         bool want_service = false) = 0;
};

// The system's resolver (getaddrinfo/getnameinfo of the C library).
class PosixResolver final : public Resolver {
  public:
    Result<std::vector<AddrInfo>> GetAddrInfo(std::string_view node, std::string_view service,
                                              const AddrInfoHints* hints) override;
    Result<NameInfo> GetNameInfo(const Address& address, int flags,
                                 bool want_service = false) override;
};

// A resolver answering from a script, for tests. Numeric addresses resolve to
// themselves (and only they resolve when kAiNumericHost is given); other names
// resolve as scripted, else fail with the default error. Every call is counted.
class ScriptedResolver final : public Resolver {
  public:
    struct Call {
        std::string node;
        std::string service;
        int flags = 0;
    };

    // `node` resolves to these addresses (in order).
    void AddHost(std::string node, std::vector<Address> addresses);
    // `node` fails with `error`.
    void FailHost(std::string node, std::uint32_t error);
    // Error for names that are neither numeric nor scripted (default kEaiNoName).
    void SetDefaultError(std::uint32_t error);
    // Reverse lookups: the name getnameinfo gives for an address without NI_NUMERICHOST.
    void AddReverse(const Address& address, std::string host);

    Result<std::vector<AddrInfo>> GetAddrInfo(std::string_view node, std::string_view service,
                                              const AddrInfoHints* hints) override;
    Result<NameInfo> GetNameInfo(const Address& address, int flags,
                                 bool want_service = false) override;

    // Number of getaddrinfo calls, in all or for one node name.
    int AddrInfoCalls() const;
    int AddrInfoCalls(std::string_view node) const;
    int NameInfoCalls() const;
    std::vector<Call> Calls() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Address>, std::less<>> hosts_;
    std::map<std::string, std::uint32_t, std::less<>> failures_;
    std::vector<std::pair<Address, std::string>> reverse_;
    std::uint32_t default_error_ = kEaiNoName;
    std::vector<Call> calls_;
    int name_info_calls_ = 0;
};

// The process-wide resolver: PosixResolver unless replaced.
Resolver& DefaultResolver();
// Replaces it (tests); nullptr goes back to the system resolver.
void SetDefaultResolver(std::shared_ptr<Resolver> resolver);

}  // namespace ov::net
