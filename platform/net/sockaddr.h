#pragma once
// Conversions between ov::net::Address and the system's socket addresses, for
// the parts of the platform layer that open sockets themselves.

#include <sys/socket.h>

#include <optional>

#include "platform/net/resolver.h"

namespace ov::net {

// Fills `out` with `address`; returns its length, 0 for an unusable family.
socklen_t ToSockaddr(const Address& address, sockaddr_storage* out);
// The address held in a system socket address; nothing for other families.
std::optional<Address> FromSockaddr(const sockaddr* sa, socklen_t len);

}  // namespace ov::net
