// The Network Settings page: its tables, the read of the web server switch of
// the printer's interface, and the Display button's way from the queue's
// port to the browser.

#include "tool/pages/network_settings_page.h"

#include <algorithm>
#include <array>

#include "common/status_record.h"
#include "platform/net/resolver.h"
#include "platform/spooler/spooler.h"
#include "platform/sys/browser.h"
#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/base/status_manager.h"
#include "tool/link/ports.h"
#include "tool/pages/value_page.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;

// The two DINQUIRE lines are both the queries sent and the keys StoreReply matches in the reply.
// The two DEFAULT lines are templates whose %s gets the value BuildFromCheck builds from the check
// box.
constexpr std::u16string_view kWiredQuery = u"@PJL DINQUIRE IWAHTTP\r\n";
constexpr std::u16string_view kWirelessQuery = u"@PJL DINQUIRE IWAWIRELESSHTTP\r\n";
constexpr std::u16string_view kWiredCommand = u"@PJL DEFAULT IWAHTTP=%s\r\n";
constexpr std::u16string_view kWirelessCommand = u"@PJL DEFAULT IWAWIRELESSHTTP=%s\r\n";
constexpr std::u16string_view kReportPath = u"/setting/rptsvr.htm";
// The "Port" value as the status manager hands it.
constexpr std::uint32_t kPortValueBytes = 516;

constexpr ControlEntry kControls[] = {
    {ids::ctl::kPrintServerLabel, ids::str::kPrintServerSettings, true},
    {ids::ctl::kEwsLabel, ids::str::kDisplayOfEws, false},
    {ids::ctl::kEwsDisplayButton, ids::str::kDisplayEws, false},
    {ids::ctl::kEwsCheck, ids::str::kCheckOn, true},
    {ids::ctl::kApplyButton, ids::str::kApplyNewSettings, false},
    {ids::ctl::kRestartButton, ids::str::kRestartToApply, false},
};

// The order matters: kWiredReply and kWirelessReply pick records by index (0 wired, 1 wireless, 2
// device, 3 options), so reordering these rows changes what each reply table requires.
constexpr QueryRecord kQuery[] = {
    Presence(kWiredQuery),
    Presence(kWirelessQuery),
    {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
static_assert(IsWellFormed(kQuery));

// Either switch with the device and the options makes a complete reply.
constexpr QueryRecord kWiredReply[] = {kQuery[0], kQuery[2], kQuery[3]};
// ReplyComplete accepts a reply that matches either table, so a printer that answers only one of
// the two switches still completes the read.
constexpr QueryRecord kWirelessReply[] = {kQuery[1], kQuery[2], kQuery[3]};

// Used both for reply keys and for the switch value, so "off" or "Off" disables the Display button
// just as "OFF" does.
bool Same(std::u16string_view a, std::u16string_view b) {
    return text::EqualsIgnoreAsciiCase(a, b);
}

// The colon is here only for IPv6 literals; ReportAddress rejects it for every other address kind.
bool IsHostCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           c == u'.' || c == u'-' || c == u':' || c == u'_';
}

}  // namespace

QueryTable network_settings::Query() {
    return kQuery;
}

// Empty options mean the printer is not known yet, so both switches are asked for. After that, any
// options text containing "MPC" asks only for the wired switch, and anything else asks only for
// the wireless one.
QueryTable network_settings::QueryFor(std::u16string_view printer_options) {
    if (printer_options.empty()) return kQuery;
    return printer_options.find(u"MPC") != std::u16string_view::npos ? QueryTable(kWiredReply)
                                                                     : QueryTable(kWirelessReply);
}

std::optional<std::u16string> network_settings::ReportAddress(int kind,
                                                              std::u16string_view address) {
    if (kind == link::kAddressNotTcp) return std::nullopt;
    const bool ipv6 = kind == link::kAddressIpv6;
    if (ipv6) {
        address = address.substr(0, address.find(u'/'));
        address = address.substr(0, address.find(u'%'));
    }
    // An address that was empty, or that started with '/' or '%', leaves nothing to open.
    if (address.empty()) return std::nullopt;
    // One bad character rejects the whole address. Because a colon passes only for IPv6, an
    // IPv4-kind "host:8080" yields nothing.
    for (char16_t c : address)
        if (!IsHostCharacter(c) || (c == u':' && !ipv6)) return std::nullopt;
    const std::u16string host =
        ipv6 ? u"[" + std::u16string(address) + u"]" : std::u16string(address);
    return u"http://" + host + std::u16string(kReportPath);
}

// The base is constructed before services_, so it gets services before the move empties them.
// services_ keeps the spooler, resolver and launcher that OpenReport uses.
NetworkSettingsPage::NetworkSettingsPage(link::LinkServices services)
    : SettingsPage(ids::dlg::kNetworkSettingsPage, services, 1), services_(std::move(services)) {}

ControlTable NetworkSettingsPage::Controls() const {
    return kControls;
}

QueryTable NetworkSettingsPage::Query() const {
    return network_settings::QueryFor(context().printer_options);
}

// This is the same "MPC" test QueryFor uses, so the switch that is read, verified and sent belongs
// to one interface.
bool NetworkSettingsPage::Wired() const {
    return context().printer_options.find(u"MPC") != std::u16string::npos;
}

void NetworkSettingsPage::ShowValues() {
    SetCheckFromValue(ids::ctl::kEwsCheck, settings().values[0], true);
    UpdateDisplayButton();
}

void NetworkSettingsPage::UpdateDisplayButton() {
    const std::u16string& value = settings().values[0];
    // Before a read the value is empty, which keeps the button disabled. Any reported value other
    // than OFF, such as ON, enables it.
    ui::EnableWindow(Item(ids::ctl::kEwsDisplayButton), !value.empty() && !Same(value, u"OFF"));
}

// The sent table is ignored: a full kQuery reply that lacks one switch is still complete through
// the other table.
bool NetworkSettingsPage::ReplyComplete(const ReplyList& list, QueryTable table) const {
    (void)table;
    return IsReplyComplete(list, kWiredReply) || IsReplyComplete(list, kWirelessReply);
}

vantrel::ReplyAnswer NetworkSettingsPage::StoreReply(const ReplyList& list, Verification& verify) {
    // This loop runs before Wired() is consulted below, so any fact it stores in the context from
    // this reply is already there.
    for (const ReplyEntry& entry : list)
        TakePrinterFacts(entry, context());
    // The switch of the interface the options choose; the other one only when
    // the printer did not report that.
    const std::u16string_view chosen = Wired() ? kWiredQuery : kWirelessQuery;
    const std::u16string_view other = Wired() ? kWirelessQuery : kWiredQuery;
    // The first match wins, chosen switch before the other. If neither key is present, nothing is
    // verified and the reply is still accepted.
    for (std::u16string_view query : {chosen, other}) {
        for (const ReplyEntry& entry : list) {
            if (!Same(entry.key, query)) continue;
            verify.Take(settings().At(0), entry.value);
            return vantrel::ReplyAnswer::kAccepted;
        }
    }
    return vantrel::ReplyAnswer::kAccepted;
}

std::u16string NetworkSettingsPage::BuildCommands(bool restart_now) {
    const bool checked = ui::IsDlgButtonChecked(hwnd(), ids::ctl::kEwsCheck) == ui::BST_CHECKED;
    std::u16string command =
        BuildFromCheck(checked, settings().At(0), Wired() ? kWiredCommand : kWirelessCommand);
    // Applying a changed switch without restarting advises a restart.
    if (settings().changed[0] && !restart_now) SetRestartAdvised(true);
    return command;
}

void NetworkSettingsPage::OnEdited(int control_id, int code) {
    if (control_id == ids::ctl::kEwsDisplayButton && code == ui::BN_CLICKED) OpenReport();
}

// Port value from the status manager, then port name, then address through the spooler and
// resolver, then URL, then browser. Every step that fails returns silently; only a browser that
// does not open shows a message.
void NetworkSettingsPage::OpenReport() {
    const auto& srm = context().status_manager;
    if (!srm.manager) return;
    std::array<std::uint8_t, kPortValueBytes> port{};
    std::uint32_t needed = 0;
    if (srm.manager->GetPrinterStatusW(srm.handle, u"Port", port.data(), kPortValueBytes,
                                       &needed) != OVSRM_OK)
        return;
    // A port name without its terminator is no port name.
    const std::u16string name = status::PortName(port);
    // For a 5-character name, (5+1)*2+4 = 16 bytes must fit both in what the manager reported and
    // in the 516-byte buffer; otherwise no report opens.
    if ((name.size() + 1) * 2 + 4 > std::min<std::size_t>(needed, kPortValueBytes)) return;

    // Services left empty by the caller fall back to the platform defaults; the same holds for the
    // launcher below.
    spool::Spooler& spooler = services_.ports ? *services_.ports : spool::DefaultSpooler();
    net::Resolver& resolver = services_.resolver ? *services_.resolver : net::DefaultResolver();
    std::u16string address;
    const int kind = link::GetPortAddress(spooler, resolver, name, &address);
    const auto url = network_settings::ReportAddress(kind, address);
    if (!url) return;
    sys::ProcessLauncher& launcher =
        services_.launcher ? *services_.launcher : sys::DefaultProcessLauncher();
    if (!web_launcher_.Open(launcher, sys::ProcessEnvironment(), *url))
        ShowMessage(ids::str::kNoBrowser, ids::str::kVantrelCaption, ui::MB_ICONWARNING);
}

}  // namespace ov::pages
