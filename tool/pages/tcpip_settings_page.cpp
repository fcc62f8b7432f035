// The editable TCP/IP Settings page: the mode list and three IP address
// controls, their checks on Apply and the lines of the chosen set.

#include "tool/pages/tcpip_settings_page.h"

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/ip_address.h"
#include "tool/pages/value_page.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;
using tcpip::Field;
using tcpip::Interface;

constexpr ControlEntry kControls[] = {
    {ids::ctl::kIpModeLabel, ids::str::kEditIpAddressMode, false},
    {ids::ctl::kIpAddressFieldLabel, ids::str::kEditIpAddress, false},
    {ids::ctl::kSubnetMaskFieldLabel, ids::str::kEditSubnetMask, false},
    {ids::ctl::kGatewayFieldLabel, ids::str::kEditGatewayAddress, false},
    {ids::ctl::kApplyButton, ids::str::kApplyNewSettings, false},
    {ids::ctl::kRestartButton, ids::str::kRestartToApply, false},
    {ids::ctl::kIpModeList, kNoCaption, false},
    {ids::ctl::kIpAddressField, kNoCaption, false},
    {ids::ctl::kSubnetMaskField, kNoCaption, false},
    {ids::ctl::kGatewayField, kNoCaption, false},
};

constexpr ControlEntry kAddressGroup[] = {
    {ids::ctl::kIpAddressFieldLabel, kNoCaption, false},
    {ids::ctl::kSubnetMaskFieldLabel, kNoCaption, false},
    {ids::ctl::kGatewayFieldLabel, kNoCaption, false},
    {ids::ctl::kIpAddressField, kNoCaption, false},
    {ids::ctl::kSubnetMaskField, kNoCaption, false},
    {ids::ctl::kGatewayField, kNoCaption, false},
};

constexpr std::u16string_view kTcpIpQuery = u"@PJL INFO IWATCPIP\r\n";
constexpr std::u16string_view kManual = u"MANUAL";
// The first part of an address or gateway stays below the multicast range.
constexpr int kHighestFirstPart = 223;

// What each address control is: its control, rule, message and the lines of
// both sets.
struct AddressControl {
    Field field;
    int control;
    AddressKind kind;
    std::uint32_t message;
    std::u16string_view wired_format;
    std::u16string_view wireless_format;
};
constexpr AddressControl kAddresses[] = {
    {Field::kAddress, ids::ctl::kIpAddressField, AddressKind::kAddress, ids::str::kIllegalAddress,
     u"@PJL IWASETTCPIP IPADDRESS=%s\r\n", u"@PJL IWASETTCPIP WLIPADDRESS=%s\r\n"},
    {Field::kMask, ids::ctl::kSubnetMaskField, AddressKind::kMask, ids::str::kIllegalMask,
     u"@PJL IWASETTCPIP SNMADDRESS=%s\r\n", u"@PJL IWASETTCPIP WLSNMADDRESS=%s\r\n"},
    {Field::kGateway, ids::ctl::kGatewayField, AddressKind::kAddress, ids::str::kIllegalGateway,
     u"@PJL IWASETTCPIP GTWADDRESS=%s\r\n", u"@PJL IWASETTCPIP WLGTWADDRESS=%s\r\n"},
};
constexpr std::u16string_view kWiredModeFormat = u"@PJL IWASETTCPIP IPMODE=%s\r\n";
constexpr std::u16string_view kWirelessModeFormat = u"@PJL IWASETTCPIP WLIPMODE=%s\r\n";

const AddressControl& AddressOf(Field field) {
    for (const AddressControl& a : kAddresses)
        if (a.field == field) return a;
    return kAddresses[0];
}

// The number an address control shows for a printer address; "" is 0.
std::uint32_t AddressNumber(std::u16string_view printer_text) {
    return ParseDottedQuad(DottedFromPrinter(printer_text)).value_or(0);
}

}  // namespace

TcpIpSettingsPage::TcpIpSettingsPage(link::LinkServices services)
    : SettingsPage(ids::dlg::kTcpIpSettingsPage, services, tcpip::kSettingCount) {}

ControlTable TcpIpSettingsPage::Controls() const {
    return kControls;
}

QueryTable TcpIpSettingsPage::Query() const {
    return tcpip::Query();
}

Interface TcpIpSettingsPage::Chosen() const {
    return tcpip::ChosenInterface(context().printer_options);
}

void TcpIpSettingsPage::InitControls() {
    const ValueTable modes = tcpip::Modes();
    FillFromValues(ids::ctl::kIpModeList, modes, modes.size(), ids::str::kIpModeAutoIp);
    for (int id : {ids::ctl::kIpAddressField, ids::ctl::kGatewayField})
        if (const ui::HWND h = Item(id)) ui::ipaddr::SetRange(h, 0, 0, kHighestFirstPart);
}

void TcpIpSettingsPage::ShowValues() {
    const Interface set = Chosen();
    const std::u16string& mode = settings().values[tcpip::SettingIndex(set, Field::kMode)];
    SelectByValue(ids::ctl::kIpModeList, mode, ids::str::kIpModeAutoIp);
    for (const AddressControl& a : kAddresses) {
        const ui::HWND h = Item(a.control);
        if (!h) continue;
        ui::ipaddr::SetAddress(h,
                               AddressNumber(settings().values[tcpip::SettingIndex(set, a.field)]));
        shown_[static_cast<std::size_t>(a.field)] = ui::ipaddr::GetText(h);
    }
    EnableAddressGroup(mode);
}

void TcpIpSettingsPage::EnableAddressGroup(std::u16string_view mode) {
    if (mode.empty()) return;
    EnableControls(kAddressGroup, text::EqualsIgnoreAsciiCase(mode, kManual));
}

vantrel::ReplyAnswer TcpIpSettingsPage::StoreReply(const ReplyList& list, Verification& verify) {
    for (const ReplyEntry& entry : list) {
        if (TakePrinterFacts(entry, context())) continue;
        if (!text::EqualsIgnoreAsciiCase(entry.key, kTcpIpQuery)) continue;
        std::vector<std::u16string> reported;
        tcpip::TakeTcpIp(entry.value, reported);
        // Only the set that was sent has pending values; the other one is
        // taken once the pass matched.
        for (std::size_t i = 0; i < tcpip::kSettingCount; ++i)
            verify.Take(settings().At(i), reported[i]);
    }
    return vantrel::ReplyAnswer::kAccepted;
}

TcpIpSettingsPage::Built TcpIpSettingsPage::BuildAddress(Field field, bool force) {
    const AddressControl& a = AddressOf(field);
    const ui::HWND h = Item(a.control);
    if (!h) return {};
    SettingRef s = settings().At(tcpip::SettingIndex(Chosen(), field));
    const std::u16string dotted = ui::ipaddr::GetText(h);
    // Left as the read showed it: whatever the printer reported stays, also
    // text that only reads as an address.
    if (!force && !s.changed && dotted == shown_[static_cast<std::size_t>(field)]) return {};
    // An address of 0.0.0.0 would leave a printer set at the panel without
    // an address.
    if (field == Field::kAddress && ParseDottedQuad(dotted) == 0u) return {{}, true};
    std::u16string compared = s.stored;
    bool changed = s.changed;
    const std::u16string_view format =
        Chosen() == Interface::kWired ? a.wired_format : a.wireless_format;
    AddressCommand c = BuildFromAddress(dotted, a.kind, compared, format, changed, force);
    if (c.error) return {{}, true};
    if (!c.command.empty()) {
        s.pending = PrinterFromDotted(dotted);
        s.changed = changed;
    }
    return {std::move(c.command), false};
}

void TcpIpSettingsPage::RunApply(bool restart_now) {
    const Interface set = Chosen();
    const ComboModel mode_list = ReadCombo(ids::ctl::kIpModeList);
    const std::u16string mode =
        mode_list.selected >= 0 &&
                static_cast<std::size_t>(mode_list.selected) < mode_list.items.size()
            ? mode_list.items[static_cast<std::size_t>(mode_list.selected)].value
            : std::u16string();
    const bool manual = text::EqualsIgnoreAsciiCase(mode, kManual);

    std::array<std::u16string, tcpip::kFieldCount> lines;
    // Every address is checked; a wrong one stops the apply only for the
    // mode set at the panel, for any other mode it is left out.
    const auto build_addresses = [&](bool force) {
        for (const AddressControl& a : kAddresses) {
            Built b = BuildAddress(a.field, force);
            if (b.error && manual) {
                ShowMessage(a.message, ids::str::kVantrelCaption, ui::MB_ICONWARNING);
                ui::SetFocus(Item(a.control));
                return false;
            }
            lines[static_cast<std::size_t>(a.field)] = std::move(b.command);
        }
        return true;
    };
    if (!build_addresses(false)) return;

    SettingRef mode_setting = settings().At(tcpip::SettingIndex(set, Field::kMode));
    lines[static_cast<std::size_t>(Field::kMode)] = BuildFromCombo(
        mode_list, mode_setting, set == Interface::kWired ? kWiredModeFormat : kWirelessModeFormat);
    // A new mode set at the panel takes all three addresses with it; they
    // are checked again, since one the printer already held may be wrong.
    if (mode_setting.changed && manual && !build_addresses(true)) return;

    const std::u16string command = JoinCommands({lines[0], lines[1], lines[2], lines[3]});
    if (command.empty() && !restart_now) {
        SetApplyButtons(false);
        return;
    }
    if (!command.empty() && !restart_now) SetRestartAdvised(true);
    // Over the network the printer's address may change with the restart:
    // the engine then only asks for the status instead of reading again.
    const std::uint32_t flags =
        context().port_kind == vantrel::PortKind::Network ? link::kFlagRefreshAfterRestart : 0;
    const link::ExchangeResult r = StartApply(link::ReadinessClass::kAnyState, restart_now ? 1 : 0,
                                              flags, RequeryTable(), command);
    if (r == link::ExchangeResult::kDone && Alive()) SetApplyButtons(false);
}

void TcpIpSettingsPage::OnEdited(int control_id, int code) {
    if (control_id != ids::ctl::kIpModeList || code != ui::CBN_SELCHANGE) return;
    const ComboModel list = ReadCombo(ids::ctl::kIpModeList);
    if (list.selected < 0 || static_cast<std::size_t>(list.selected) >= list.items.size()) return;
    EnableAddressGroup(list.items[static_cast<std::size_t>(list.selected)].value);
}

void TcpIpSettingsPage::OnWindowDestroyed() {
    // The focus leaves an address control before the control goes.
    const ui::HWND focus = ui::GetFocus();
    for (const AddressControl& a : kAddresses) {
        const ui::HWND h = Item(a.control);
        if (h && focus && (focus == h || ui::IsChild(h, focus))) {
            ui::SetFocus(Item(ids::ctl::kIpModeList));
            return;
        }
    }
}

}  // namespace ov::pages
