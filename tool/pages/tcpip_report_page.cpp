// The read-only TCP/IP Settings page: one read, the chosen set's four values
// in four statics.

#include "tool/pages/tcpip_report_page.h"

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/tcpip_settings.h"
#include "tool/pages/value_page.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;

// The four labels get their captions here, and the four value statics start with the no-value text
// until ShowValues sets them.
constexpr ControlEntry kControls[] = {
    {ids::ctl::kTcpIpModeLabel, ids::str::kIpAddressModeLabel, false},
    {ids::ctl::kTcpIpAddressLabel, ids::str::kIpAddressLabel, false},
    {ids::ctl::kTcpIpMaskLabel, ids::str::kSubnetMaskLabel, false},
    {ids::ctl::kTcpIpGatewayLabel, ids::str::kGatewayAddressLabel, false},
    {ids::ctl::kTcpIpModeValue, ids::str::kNoValue, false},
    {ids::ctl::kTcpIpAddressValue, ids::str::kNoValue, false},
    {ids::ctl::kTcpIpMaskValue, ids::str::kNoValue, false},
    {ids::ctl::kTcpIpGatewayValue, ids::str::kNoValue, false},
};

// StoreReply compares each reply key with this line, ignoring ASCII case. It has to spell the same
// query as the first record of tcpip::Query(), or the block is never stored.
constexpr std::u16string_view kTcpIpQuery = u"@PJL INFO IWATCPIP\r\n";

}  // namespace

TcpIpReportPage::TcpIpReportPage(link::LinkServices services)
    : SettingsPage(ids::dlg::kTcpIpSettingsReportPage, services, tcpip::kSettingCount) {}

ControlTable TcpIpReportPage::Controls() const {
    return kControls;
}

QueryTable TcpIpReportPage::Query() const {
    return tcpip::Query();
}

void TcpIpReportPage::ShowValues() {
    using tcpip::Field;
    // The set comes from the options text that the latest read stored in the context. With "MPC"
    // in it, the values at indices 0-3 are shown; otherwise those at 4-7.
    const tcpip::Interface set = tcpip::ChosenInterface(context().printer_options);
    const auto value = [&](Field f) -> const std::u16string& {
        return settings().values[tcpip::SettingIndex(set, f)];
    };
    const std::u16string none = strings().Text(ids::str::kNoValue);
    const ValueTable modes = tcpip::Modes();
    // The printer's mode word, such as "DHCP", is mapped back to its display string through the
    // whole Modes table.
    SetText(ids::ctl::kTcpIpModeValue, MapToDisplay(value(Field::kMode), modes, modes.size()),
            none);
    SetText(ids::ctl::kTcpIpAddressValue, tcpip::ShownAddress(value(Field::kAddress)), none);
    SetText(ids::ctl::kTcpIpMaskValue, tcpip::ShownAddress(value(Field::kMask)), none);
    SetText(ids::ctl::kTcpIpGatewayValue, tcpip::ShownAddress(value(Field::kGateway)), none);
}

vantrel::ReplyAnswer TcpIpReportPage::StoreReply(const ReplyList& list, Verification&) {
    for (const ReplyEntry& entry : list) {
        // An entry that TakePrinterFacts takes, such as the options block that ChosenInterface
        // reads, is not looked at again.
        if (TakePrinterFacts(entry, context())) continue;
        // All eight values of both sets go straight into the stored values, without Verification,
        // because this page only reads.
        if (text::EqualsIgnoreAsciiCase(entry.key, kTcpIpQuery))
            tcpip::TakeTcpIp(entry.value, settings().values);
    }
    // The answer is kAccepted even when no IWATCPIP block came back; the stored values then stay
    // as they were.
    return vantrel::ReplyAnswer::kAccepted;
}

}  // namespace ov::pages
