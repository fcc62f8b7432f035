#pragma once
// Printer ports: where a queue's port is connected, as the text the Vantrel
// shows ("Connected To", the window title, the network pages) and as the
// port kind.
//
// A port of the standard TCP/IP port monitor (monitor name beginning with
// "TCPMON.DLL", case counts) holds a host name or address; that text is
// checked for being a numeric IPv4 or IPv6 address, and a host name is
// resolved to its first numeric address. Any other port is shown by its name.
//
// Everything goes through the spooler and resolver interfaces, so tests run
// the same code on a MemorySpooler and a ScriptedResolver.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/resolver.h"
#include "platform/spooler/spooler.h"
#include "tool/base/port_kind.h"

namespace ov::link {

// Longest address text, in characters.
inline constexpr std::size_t kMaxAddressChars = 259;
// Longest node name handed to the resolver, in bytes of the ANSI code page.
inline constexpr std::size_t kMaxNodeBytes = 255;
// Longest host text taken back from getnameinfo, in characters.
inline constexpr std::size_t kMaxHostChars = 255;

// Results of LookUpPortAddress.
inline constexpr int kLookUpTcpPort = 1;    // also: the port is not listed (text unchanged)
inline constexpr int kLookUpOtherPort = 0;  // the text is the port name
inline constexpr int kLookUpFailed = -1;    // the port list could not be read (text empty)

// Results of GetPortAddress.
inline constexpr int kAddressNotTcp = 0;  // not a TCP/IP port; the text is the port name
inline constexpr int kAddressIpv4 = 4;
inline constexpr int kAddressIpv6 = 6;
inline constexpr int kAddressNotNumeric = -1;  // a host name, an empty text, or a failure

// True when the monitor is the standard TCP/IP port monitor.
bool IsTcpMonitor(std::u16string_view monitor_name);

// The port-monitor step. Finds `port_name` (exact comparison) in the port
// list: not listed gives 1 with *address unchanged; a port of another
// monitor gives 0 with the port name as address; a TCP/IP port gives 1 with
// the address its monitor holds (empty when the monitor cannot be asked or
// holds more than kMaxAddressChars characters). A port list that cannot be
// read gives -1 with an empty address.
int LookUpPortAddress(spool::Spooler& spooler, std::u16string_view port_name,
                      std::u16string* address);

// The port's address text and whether it is numeric: 0 for a port of
// another monitor (address = port name), 4 or 6 for a numeric address, -1
// otherwise. A port list that cannot be read gives -1 as well: it is a
// failure, not a port of another monitor.
int GetPortAddress(spool::Spooler& spooler, net::Resolver& resolver, std::u16string_view port_name,
                   std::u16string* address);

// Resolves the port to its first numeric address: first the port name itself
// as a host name, then the host name the port monitor holds; at most 7
// resolutions in all. On success *address is the numeric text. Callers clear
// *address before the call (it is what a port missing from the list leaves).
bool ResolvePortAddress(spool::Spooler& spooler, net::Resolver& resolver,
                        std::u16string_view port_name, std::u16string* address);

// The address text shown for a port, as the start-up and the printer
// selection find it: GetPortAddress, and when that gives -1 the text is
// cleared and ResolvePortAddress decides. *found (optional) tells whether an
// address was found.
std::u16string PortAddressText(spool::Spooler& spooler, net::Resolver& resolver,
                               std::u16string_view port_name, bool* found = nullptr);

// The kind of `port_name` among `ports` (exact comparison of names): a
// TCP/IP monitor port is Network; else a name beginning with "USB" (case
// counts) is Usb; else Other. A port that is not listed is Usb.
vantrel::PortKind ClassifyPort(const std::vector<spool::PortInfo2>& ports,
                               std::u16string_view port_name);
// The same over the spooler's port list; nothing when it cannot be read.
std::optional<vantrel::PortKind> GetPortKind(spool::Spooler& spooler,
                                             std::u16string_view port_name);

}  // namespace ov::link
