// The Non-Orvo Toner page's tables: its check box, the read and the line an
// Apply sends. The caution's frame is no control of the table: it stays as
// it is when the page's controls are enabled or disabled.

#include "tool/pages/non_orvo_toner_page.h"

#include "resources/vantrel_ids.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;

constexpr ControlEntry kControls[] = {
    {ids::ctl::kNonOrvoTonerLabel, ids::str::kNonOrvoTonerLabel, false},
    {ids::ctl::kCautionText, ids::str::kNonOrvoTonerCaution, false},
    {ids::ctl::kNonOrvoTonerCheck, ids::str::kCheckOn, true},
    {ids::ctl::kApplyButton, ids::str::kApplyNewSettings, false},
    {ids::ctl::kRestartButton, ids::str::kRestartToApply, false},
};

constexpr QueryRecord kQuery[] = {
    Presence(u"@PJL DINQUIRE IWACUSTOMTONER\r\n"),
    {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
static_assert(IsWellFormed(kQuery));

constexpr PageSetting kSettings[] = {
    {kQuery[0].Query(),
     ids::ctl::kNonOrvoTonerCheck,
     ValueEditor::kCheck,
     {},
     0,
     u"@PJL DEFAULT IWACUSTOMTONER=%s\r\n"},
};

constexpr ValuePageTables kTables{ids::dlg::kNonOrvoTonerPage, kControls, kQuery, kSettings,
                                  link::ReadinessClass::kIdle};

}  // namespace

QueryTable non_orvo_toner::Query() {
    return kQuery;
}

NonOrvoTonerPage::NonOrvoTonerPage(link::LinkServices services) : ValuePage(kTables, services) {}

}  // namespace ov::pages
