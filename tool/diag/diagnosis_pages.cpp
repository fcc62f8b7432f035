// The tables and buttons of Chart Print, Environment Sensor Info, Clean
// Developer and Refresh Mode.

#include "tool/diag/diagnosis_pages.h"

#include "platform/text/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/vantrel_ids.h"
#include "tool/diag/environment_sensor.h"

namespace ov::diag {

namespace {

namespace ids = res::vantrel;

// Each pattern with "%s" replaced by "A4" or "LT" gives the two file names, for example
// "CONF_%s.PRN" to "CONF_A4.PRN" and "CONF_LT.PRN". ChartPrintRequest checks that both exist and
// sends the folder followed by the pattern itself, "%s" included.
constexpr ChartEntry kCharts[] = {
    {ids::ctl::kPitchChartButton, ids::str::kPitchChartCaption, u"CONF_%s.PRN", u"CONF_A4.PRN",
     u"CONF_LT.PRN", ids::str::kPitchChartTitle},
    {ids::ctl::kGhostChartButton, ids::str::kGhostChartCaption, u"GHOST_%s.PRN", u"GHOST_A4.PRN",
     u"GHOST_LT.PRN", ids::str::kGhostChartTitle},
    {ids::ctl::kFourColorsChartButton, ids::str::kFourColorsChartCaption, u"COLOR_%s.PRN",
     u"COLOR_A4.PRN", u"COLOR_LT.PRN", ids::str::kFourColorsChartTitle},
    {ids::ctl::kMqChartButton, ids::str::kMqChartCaption, u"MQ_%s.PRN", u"MQ_A4.PRN", u"MQ_LT.PRN",
     ids::str::kMqChartTitle},
    {ids::ctl::kAlignmentChartButton, ids::str::kAlignmentChartCaption, u"ALIGN_%s.PRN",
     u"ALIGN_A4.PRN", u"ALIGN_LT.PRN", ids::str::kAlignmentChartTitle},
    {ids::ctl::kDrumRefreshChartButton, ids::str::kDrumRefreshChartCaption, u"PHD_%s.PRN",
     u"PHD_A4.PRN", u"PHD_LT.PRN", ids::str::kDrumRefreshChartTitle},
};

// The same six buttons and captions as kCharts, in the same order. OnEdited looks clicks up in
// kCharts, so a button listed only here gets its caption but prints nothing.
constexpr pages::ControlEntry kChartControls[] = {
    {ids::ctl::kPitchChartButton, ids::str::kPitchChartCaption, false},
    {ids::ctl::kGhostChartButton, ids::str::kGhostChartCaption, false},
    {ids::ctl::kFourColorsChartButton, ids::str::kFourColorsChartCaption, false},
    {ids::ctl::kMqChartButton, ids::str::kMqChartCaption, false},
    {ids::ctl::kAlignmentChartButton, ids::str::kAlignmentChartCaption, false},
    {ids::ctl::kDrumRefreshChartButton, ids::str::kDrumRefreshChartCaption, false},
};

constexpr pages::ControlEntry kEnvironmentControls[] = {
    {ids::ctl::kGetEnvironmentButton, ids::str::kGetEnvironmentSensorInfo, false},
    {ids::ctl::kEnvironmentResultLabel, ids::str::kResult, false},
    {ids::ctl::kEnvironmentResultEdit, -1, false},
};

// Only the developer cleaning is refused while the single-sheet feeder holds
// paper; the refreshes run regardless.
constexpr MaintenanceButton kCleanButtons[] = {
    {ids::ctl::kCleanDeveloperStartButton, u"@PJL IWACLEANDEVELOPER\r\n",
     link::ReadinessClass::kIdle, link::kFlagRefuseSsfPaper},
};
constexpr pages::ControlEntry kCleanControls[] = {
    {ids::ctl::kCleanDeveloperLabel, ids::str::kCleanDeveloper, false},
    {ids::ctl::kCleanDeveloperStartButton, ids::str::kStart, false},
};

// Every refresh needs the idle state and sends a single command with no flags. The yellow,
// magenta, cyan and black buttons differ only in the colour word.
constexpr MaintenanceButton kRefreshButtons[] = {
    {ids::ctl::kYellowRefreshButton, u"@PJL IWATONERREFRESH YELLOW\r\n",
     link::ReadinessClass::kIdle, 0},
    {ids::ctl::kMagentaRefreshButton, u"@PJL IWATONERREFRESH MAGENTA\r\n",
     link::ReadinessClass::kIdle, 0},
    {ids::ctl::kCyanRefreshButton, u"@PJL IWATONERREFRESH CYAN\r\n", link::ReadinessClass::kIdle,
     0},
    {ids::ctl::kBlackRefreshButton, u"@PJL IWATONERREFRESH BLACK\r\n", link::ReadinessClass::kIdle,
     0},
    {ids::ctl::kDrumRefreshButton, u"@PJL IWADRUMREFRESH\r\n", link::ReadinessClass::kIdle, 0},
};
constexpr pages::ControlEntry kRefreshControls[] = {
    {ids::ctl::kTonerRefreshGroup, ids::str::kTonerRefreshMode, false},
    {ids::ctl::kDrumRefreshGroup, ids::str::kDrumRefreshMode, false},
    {ids::ctl::kYellowRefreshButton, ids::str::kRefreshYellow, false},
    {ids::ctl::kMagentaRefreshButton, ids::str::kRefreshMagenta, false},
    {ids::ctl::kCyanRefreshButton, ids::str::kRefreshCyan, false},
    {ids::ctl::kBlackRefreshButton, ids::str::kRefreshBlack, false},
    {ids::ctl::kDrumRefreshButton, ids::str::kRefreshDrum, false},
};

}  // namespace

std::span<const ChartEntry> ChartTable() {
    // A span over a static constexpr array, so it stays valid for the whole run.
    return kCharts;
}

ChartPrintPage::ChartPrintPage(link::LinkServices services, reg::Registry* registry)
    : DiagnosisPage(ids::dlg::kChartPrintPage, std::move(services), registry) {}

pages::ControlTable ChartPrintPage::Controls() const {
    return kChartControls;
}

void ChartPrintPage::OnEdited(int control_id, int code) {
    // Only button clicks count. A click on a control that is not in kCharts does nothing, and the
    // first matching chart is the one printed.
    if (code != ui::BN_CLICKED) return;
    for (const ChartEntry& chart : kCharts) {
        // The engine reports a failed print itself.
        if (chart.button == control_id) {
            PrintChart(chart);
            return;
        }
    }
}

link::ExchangeRequest EnvironmentRequest() {
    link::ExchangeRequest r;
    // A query rather than one-way, so the sensor's reply comes back and reaches StoreReply. It
    // uses the environment sensor's own readiness class and checks the panel lock first.
    r.mode = link::ExchangeMode::kQuery;
    r.readiness_class = link::ReadinessClass::kEnvironmentSensor;
    r.restart_now = 0;
    r.flags = link::kFlagCheckPanelLock;
    r.command = std::u16string(kEnvironmentQuery);
    return r;
}

EnvironmentSensorPage::EnvironmentSensorPage(link::LinkServices services)
    : DiagnosisPage(ids::dlg::kEnvironmentSensorInfoPage, std::move(services)) {}

pages::ControlTable EnvironmentSensorPage::Controls() const {
    return kEnvironmentControls;
}

void EnvironmentSensorPage::OnEdited(int control_id, int code) {
    if (control_id != ids::ctl::kGetEnvironmentButton || code != ui::BN_CLICKED) return;
    // An old result never stands for a new request, not even a failed one.
    ui::SetWindowText(Item(ids::ctl::kEnvironmentResultEdit), u"");
    Exchange(EnvironmentRequest());
}

bool EnvironmentSensorPage::ReplyComplete(const pages::ReplyList& list,
                                          pages::QueryTable table) const {
    // The sensor's reply answers the button, not the device-information read.
    if (list.Find(kEnvironmentQuery)) return true;
    return DiagnosisPage::ReplyComplete(list, table);
}

vantrel::ReplyAnswer EnvironmentSensorPage::StoreReply(const pages::ReplyList& list,
                                                       pages::Verification& verify) {
    // Each sensor entry rewrites the result box with text built from its value and the two loaded
    // labels. The base then takes any service tag from the same list, and its answer is returned.
    for (const pages::ReplyEntry& entry : list) {
        if (!text::EqualsIgnoreAsciiCase(entry.key, kEnvironmentQuery)) continue;
        ui::SetWindowText(
            Item(ids::ctl::kEnvironmentResultEdit),
            EnvironmentResultText(entry.value, language().LoadString(ids::str::kTemperatureInside),
                                  language().LoadString(ids::str::kHumidityInside)));
    }
    return DiagnosisPage::StoreReply(list, verify);
}

link::ExchangeRequest MaintenanceRequest(const MaintenanceButton& button) {
    link::ExchangeRequest r;
    // One-way: nothing is read back. The readiness class and flags come from the button, and the
    // printer is not restarted.
    r.mode = link::ExchangeMode::kOneWay;
    r.readiness_class = button.readiness_class;
    r.restart_now = 0;
    r.flags = button.flags;
    r.command = std::u16string(button.command);
    return r;
}

std::span<const MaintenanceButton> CleanDeveloperButtons() {
    return kCleanButtons;
}

std::span<const MaintenanceButton> RefreshButtons() {
    return kRefreshButtons;
}

// controls_ and buttons_ are spans that point to the caller's tables. Both pages below pass static
// constexpr arrays, which outlive the page.
MaintenancePage::MaintenancePage(int dialog_id, pages::ControlTable controls,
                                 std::span<const MaintenanceButton> buttons,
                                 link::LinkServices services)
    : DiagnosisPage(dialog_id, std::move(services)), controls_(controls), buttons_(buttons) {}

void MaintenancePage::OnEdited(int control_id, int code) {
    if (code != ui::BN_CLICKED) return;
    // The first button whose id matches the clicked control sends its request. Clicks on other
    // controls send nothing.
    for (const MaintenanceButton& b : buttons_) {
        if (b.button != control_id) continue;
        // The engine reports a failure or a refusal itself.
        Exchange(MaintenanceRequest(b));
        return;
    }
}

CleanDeveloperPage::CleanDeveloperPage(link::LinkServices services)
    : MaintenancePage(ids::dlg::kCleanDeveloperPage, kCleanControls, kCleanButtons,
                      std::move(services)) {}

RefreshModePage::RefreshModePage(link::LinkServices services)
    : MaintenancePage(ids::dlg::kRefreshModePage, kRefreshControls, kRefreshButtons,
                      std::move(services)) {}

}  // namespace ov::diag
