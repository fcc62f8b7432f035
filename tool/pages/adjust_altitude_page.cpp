// The Adjust Altitude page's tables: its list of steps, the read and the
// line an Apply sends. The printer adjusts its engine to the altitude, so the
// apply waits for an idle printer.

#include "tool/pages/adjust_altitude_page.h"

#include "resources/vantrel_ids.h"
#include "tool/pages/setting_values.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;

constexpr ControlEntry kControls[] = {
    {ids::ctl::kAltitudeLabel, ids::str::kAdjustAltitudeLabel, false},
    {ids::ctl::kApplyButton, ids::str::kApplyNewSettings, false},
    {ids::ctl::kRestartButton, ids::str::kRestartToApply, false},
    {ids::ctl::kAltitudeList, kNoCaption, false},
};

constexpr QueryRecord kQuery[] = {
    Presence(u"@PJL DINQUIRE IWAALTITUDE\r\n"),
    {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
static_assert(IsWellFormed(kQuery));

constexpr PageSetting kSettings[] = {
    {kQuery[0].Query(), ids::ctl::kAltitudeList, ValueEditor::kList, values::kAltitude,
     ids::str::kAltitude0Meters, u"@PJL DEFAULT IWAALTITUDE=%s\r\n"},
};

constexpr ValuePageTables kTables{ids::dlg::kAdjustAltitudePage, kControls, kQuery, kSettings,
                                  link::ReadinessClass::kIdle};

}  // namespace

QueryTable adjust_altitude::Query() {
    return kQuery;
}

AdjustAltitudePage::AdjustAltitudePage(link::LinkServices services)
    : ValuePage(kTables, services) {}

}  // namespace ov::pages
