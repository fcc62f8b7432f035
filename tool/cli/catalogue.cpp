// The command line's settings, made once from the pages' tables.

#include "tool/cli/catalogue.h"

#include <array>
#include <memory>

#include "platform/text/text.h"
#include "resources/vantrel_ids.h"
#include "tool/pages/page_factory.h"
#include "tool/pages/setting_values.h"
#include "tool/pages/system_settings.h"
#include "tool/pages/tcpip_settings.h"
#include "tool/pages/tray_settings.h"
#include "tool/pages/tray_values.h"
#include "tool/pages/value_page.h"
#include "tool/shell/ui_language.h"

namespace ov::cli {

namespace {

namespace ids = res::vantrel;
namespace ctl = res::vantrel::ctl;
namespace sys = pages::system_settings;
namespace tray = pages::tray;
namespace values = pages::values;

// The pages of a few values, in import order.
constexpr std::array<std::pair<int, std::uint32_t>, 3> kValuePages = {{
    {ids::dlg::kPaperDensityPage, ids::str::kPaperDensity},
    {ids::dlg::kAdjustAltitudePage, ids::str::kAdjustAltitude},
    {ids::dlg::kNonOrvoTonerPage, ids::str::kNonOrvoToner},
}};

// The variable of a "@PJL DEFAULT <variable>=%s\r\n" format.
std::u16string VariableOf(std::u16string_view format) {
    constexpr std::u16string_view kPrefix = u"@PJL DEFAULT ";
    if (format.starts_with(kPrefix)) format.remove_prefix(kPrefix.size());
    // "@PJL DEFAULT X=%s\r\n" gives "X". Without an '=', find gives npos and the whole rest is
    // kept.
    return std::u16string(format.substr(0, format.find(u'=')));
}

// Each page is built only to read its tables and is destroyed at the end of the iteration. A
// dialog that is not a ValuePage adds nothing. A setting's stored index is its position i in the
// page's table, and only list editors carry a value table.
void AddValuePages(std::vector<CliSetting>& out) {
    for (const auto& [dialog, title] : kValuePages) {
        const std::unique_ptr<shell::HostedPage> page = pages::MakeVantrelPage(dialog, {});
        const auto* value_page = dynamic_cast<const pages::ValuePage*>(page.get());
        if (!value_page) continue;
        const auto settings = value_page->tables().settings;
        for (std::size_t i = 0; i < settings.size(); ++i) {
            const pages::PageSetting& s = settings[i];
            out.push_back({VariableOf(s.format), dialog, title, s.control,
                           s.editor == pages::ValueEditor::kList ? s.values : pages::ValueTable{},
                           i});
        }
    }
}

// The Tray Settings page's lists and check boxes. The Tray 1 size list also
// sets the feed direction; the length unit is the System Settings page's.
void AddTrayPage(std::vector<CliSetting>& out) {
    struct TrayControl {
        tray::Setting setting;
        int control;
        pages::ValueTable values;
    };
    const TrayControl controls[] = {
        {tray::kTray1Media, ctl::kTray1TypeList, values::kTray1Media},
        {tray::kTray1Size, ctl::kTray1SizeList, values::kTray1Size},
        {tray::kTray1Height, ctl::kTray1HeightList, {}},
        {tray::kTray1Width, ctl::kTray1WidthList, {}},
        {tray::kTray1Popup, ctl::kTray1PopupCheck, {}},
        {tray::kTray2Media, ctl::kTray2TypeList, values::kTray2Media},
        {tray::kTray2Size, ctl::kTray2SizeList, values::kTray2Size},
        {tray::kTray2Popup, ctl::kTray2PopupCheck, {}},
    };
    // Each tray setting is stored at the index of its tray::Setting value, except the Tray 1 size.
    // That one gets no index, so its printer value is taken from the shown entry of its value
    // table.
    for (const TrayControl& c : controls) {
        // The size list's entries include sizes fed long edge first, which
        // stand for a size and a direction: the shown entry says which.
        const bool combined = c.setting == tray::kTray1Size;
        CliSetting s{std::u16string(tray::Variable(c.setting)),
                     ids::dlg::kTraySettingsPage,
                     ids::str::kTraySettings,
                     c.control,
                     c.values,
                     combined ? std::nullopt : std::optional<std::size_t>(c.setting)};
        // Height and width are marked so that the printer's 1/600 inch can be converted to the
        // page's length unit.
        if (c.setting == tray::kTray1Height) s.dimension = CliSetting::Dimension::kHeight;
        if (c.setting == tray::kTray1Width) s.dimension = CliSetting::Dimension::kWidth;
        out.push_back(std::move(s));
    }
}

// Every System Settings enumerator is visited by index, so a setting's stored index equals its
// enumerator value.
void AddSystemSettings(std::vector<CliSetting>& out) {
    for (std::size_t i = 0; i < sys::kSettingCount; ++i) {
        const auto setting = static_cast<sys::Setting>(i);
        const sys::SettingInfo& info = sys::Info(setting);
        CliSetting s{std::u16string(info.variable),
                     ids::dlg::kSystemSettingsPage,
                     ids::str::kSystemSettings,
                     info.control,
                     info.values,
                     i};
        // Combined lists other than the two switches are dropped entirely, so the second variable
        // of a combined list never gets its own name.
        if (info.editor == sys::Editor::kCombined) {
            // One list for two variables: named once, by what it chooses.
            if (setting == sys::kAutoOffSwitch) {
                s.name = u"AUTOPOWEROFF";
                s.values = values::kAutoOff;
            } else if (setting == sys::kRamDiskSwitch) {
                s.name = u"RAMDISK";
                s.values = values::kRamDisk;
            } else {
                continue;
            }
            // With no stored index, the printer value comes from the shown entry of the replaced
            // value table.
            s.stored.reset();
        }
        out.push_back(std::move(s));
    }
}

// The TCP/IP Settings page: the address mode and, for a mode set at the
// panel, the three addresses.
void AddTcpIpPage(std::vector<CliSetting>& out) {
    // The names here are fixed rather than taken from a table. All four settings are marked as
    // network settings and have no stored index, and only the mode list has a value table.
    const std::pair<const char16_t*, int> controls[] = {
        {u"IPMODE", ctl::kIpModeList},
        {u"IPADDRESS", ctl::kIpAddressField},
        {u"SNMADDRESS", ctl::kSubnetMaskField},
        {u"GTWADDRESS", ctl::kGatewayField},
    };
    for (const auto& [name, control] : controls) {
        CliSetting s{name,
                     ids::dlg::kTcpIpSettingsPage,
                     ids::str::kTcpIpSettings,
                     control,
                     control == ctl::kIpModeList ? pages::tcpip::Modes() : pages::ValueTable{},
                     std::nullopt};
        s.network = true;
        out.push_back(std::move(s));
    }
}

}  // namespace

// The order of the four calls fixes the import order. PagesInOrder expects each page's settings to
// be contiguous, which holds because each Add function covers one page, or in AddValuePages one
// page per loop pass.
const std::vector<CliSetting>& Catalogue() {
    static const std::vector<CliSetting> all = [] {
        std::vector<CliSetting> out;
        AddValuePages(out);
        AddTrayPage(out);
        AddSystemSettings(out);
        AddTcpIpPage(out);
        return out;
    }();
    return all;
}

const CliSetting* FindSetting(std::u16string_view name) {
    for (const CliSetting& s : Catalogue())
        if (text::EqualsIgnoreCase(s.name, name)) return &s;
    return nullptr;
}

// Only consecutive duplicates are removed. A page whose settings were split into two runs would be
// listed twice.
std::vector<int> PagesInOrder() {
    std::vector<int> order;
    for (const CliSetting& s : Catalogue())
        if (order.empty() || order.back() != s.page) order.push_back(s.page);
    return order;
}

std::u16string PrinterValue(const pages::ValueEntry& entry) {
    if (!entry.printer_value.empty()) return std::u16string(entry.printer_value);
    // An English language object is made once and kept, so printer values do not depend on the
    // interface language the session uses.
    static const shell::UiLanguage english(res::kEnglish);
    return english.LoadString(static_cast<std::uint32_t>(entry.string_id));
}

}  // namespace ov::cli
