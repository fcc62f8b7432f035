/*
 * Finds the address text and kind of a printer port from the spooler's port list.
 * LookUpPortAddress finds the port and, for a TCP/IP monitor port, asks the monitor for its
 * IPAddress. GetPortAddress checks that text as a numeric address, and PortAddressText falls back
 * to ResolvePortAddress when it is not. ClassifyPort and GetPortKind read the same list for the
 * port kind.
 */
#include "tool/link/ports.h"

#include "platform/text/text.h"

namespace ov::link {

namespace {

// The node name as getaddrinfo gets it; nothing when it does not fit, since a
// cut name would name another host.
std::optional<std::string> NodeName(std::u16string_view name) {
    std::string bytes = text::ToAnsi(name);
    // The limit counts ANSI bytes, so a name with multi-byte characters can exceed it with fewer
    // characters.
    if (bytes.size() > kMaxNodeBytes) return std::nullopt;
    return bytes;
}

}  // namespace

bool IsTcpMonitor(std::u16string_view monitor_name) {
    return monitor_name.starts_with(spool::kTcpMonitorName);
}

int LookUpPortAddress(spool::Spooler& spooler, std::u16string_view port_name,
                      std::u16string* address) {
    auto ports = spooler.EnumPortsW();
    if (!ports) {
        address->clear();
        return kLookUpFailed;
    }
    const spool::PortInfo2* found = nullptr;
    for (const auto& p : *ports) {
        if (p.port_name == port_name) {
            found = &p;
            break;
        }
    }
    if (!found) return kLookUpTcpPort;
    if (!IsTcpMonitor(found->monitor_name)) {
        *address = std::u16string(port_name);
        return kLookUpOtherPort;
    }
    address->clear();
    std::u16string xcv_name(spool::kXcvPortPrefix);
    xcv_name += port_name;
    // The name formed from the XCV prefix and the port name opens a channel to the port monitor;
    // ScopedPrinter closes it when the block ends.
    auto xcv = spooler.OpenPrinterW(xcv_name, 0);
    if (xcv) {
        spool::ScopedPrinter handle(spooler, *xcv);
        auto text = spooler.XcvDataW(handle.get(), u"IPAddress");
        // A failed query or an answer that is too long leaves the address empty, but the port is
        // still reported as TCP/IP.
        if (text && text->size() <= kMaxAddressChars) *address = std::move(*text);
    }
    return kLookUpTcpPort;
}

int GetPortAddress(spool::Spooler& spooler, net::Resolver& resolver, std::u16string_view port_name,
                   std::u16string* address) {
    const int looked_up = LookUpPortAddress(spooler, port_name, address);
    if (looked_up == kLookUpFailed) return kAddressNotNumeric;
    if (looked_up != kLookUpTcpPort) return kAddressNotTcp;
    const auto node = NodeName(*address);
    if (!node || node->empty()) return kAddressNotNumeric;
    net::AddrInfoHints hints;
    // The numeric-host hint keeps the resolver from looking names up, so a host name fails here
    // and counts as not numeric.
    hints.flags = net::kAiNumericHost;
    auto found = resolver.GetAddrInfo(*node, {}, &hints);
    if (!found || found->empty()) return kAddressNotNumeric;
    // Only the first result's family decides between 4 and 6.
    switch (found->front().family) {
        case net::Family::kInet:
            return kAddressIpv4;
        case net::Family::kInet6:
            return kAddressIpv6;
        default:
            return kAddressNotNumeric;
    }
}

bool ResolvePortAddress(spool::Spooler& spooler, net::Resolver& resolver,
                        std::u16string_view port_name, std::u16string* address) {
    std::u16string name(port_name);
    // Each pass resolves name and, on failure, replaces it with the address the port monitor
    // holds. Passes with retries 0 to 6 each resolve once; after the seventh failure retries is 6,
    // above 5, so the result is false.
    for (int retries = 0;; ++retries) {
        const auto node = NodeName(name);
        std::optional<std::vector<net::AddrInfo>> found;
        if (node) {
            auto r = resolver.GetAddrInfo(*node, {}, nullptr);
            if (r) found = std::move(*r);
        }
        if (found && !found->empty()) {
            // The first result is turned back into numeric text, which becomes the address.
            auto host = resolver.GetNameInfo(found->front().address, net::kNiNumericHost, false);
            if (!host) return false;
            std::u16string text = text::FromAnsi(host->host);
            if (text.size() > kMaxHostChars) return false;
            *address = std::move(text);
            return true;
        }
        if (retries > 5) return false;
        if (LookUpPortAddress(spooler, port_name, address) != kLookUpTcpPort) return false;
        name = *address;
    }
}

std::u16string PortAddressText(spool::Spooler& spooler, net::Resolver& resolver,
                               std::u16string_view port_name, bool* found) {
    std::u16string address;
    bool ok = true;
    // Ports of other monitors and numeric addresses keep the text GetPortAddress gave; only the -1
    // case is resolved.
    if (GetPortAddress(spooler, resolver, port_name, &address) == kAddressNotNumeric) {
        address.clear();
        ok = ResolvePortAddress(spooler, resolver, port_name, &address);
    }
    if (found) *found = ok;
    return address;
}

vantrel::PortKind ClassifyPort(const std::vector<spool::PortInfo2>& ports,
                               std::u16string_view port_name) {
    for (const auto& p : ports) {
        if (p.port_name != port_name) continue;
        if (IsTcpMonitor(p.monitor_name)) return vantrel::PortKind::Network;
        if (port_name.starts_with(u"USB")) return vantrel::PortKind::Usb;
        return vantrel::PortKind::Other;
    }
    return vantrel::PortKind::Usb;
}

std::optional<vantrel::PortKind> GetPortKind(spool::Spooler& spooler,
                                             std::u16string_view port_name) {
    auto ports = spooler.EnumPortsW();
    if (!ports) return std::nullopt;
    return ClassifyPort(*ports, port_name);
}

}  // namespace ov::link
