// The Paper Density page's tables: its two lists, the read and the lines an
// Apply sends.

#include "tool/pages/paper_density_page.h"

#include "resources/vantrel_ids.h"
#include "tool/pages/setting_values.h"

namespace ov::pages {

namespace {

namespace ids = res::vantrel;

// The labels and apply buttons take captions from the string table; the two lists have none.
constexpr ControlEntry kControls[] = {
    {ids::ctl::kPlainDensityLabel, ids::str::kPlainPaper, false},
    {ids::ctl::kLabelDensityLabel, ids::str::kLabelPaper, false},
    {ids::ctl::kApplyButton, ids::str::kApplyNewSettings, false},
    {ids::ctl::kRestartButton, ids::str::kRestartToApply, false},
    {ids::ctl::kPlainDensityList, kNoCaption, false},
    {ids::ctl::kLabelDensityList, kNoCaption, false},
};

// Both density reads only need their line answered; the device read must also contain
// "SERVICETAG=", and the options read needs only presence.
constexpr QueryRecord kQuery[] = {
    Presence(u"@PJL DINQUIRE IWANMPAPER_DSTY\r\n"),
    Presence(u"@PJL DINQUIRE IWALBPAPER_DSTY\r\n"),
    {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
static_assert(IsWellFormed(kQuery));

// Each setting reads its value from the matching query line, edits it in a list built from
// values::kDensity, and on Apply sends its format line, whose %s stands for the chosen value.
constexpr PageSetting kSettings[] = {
    {kQuery[0].Query(), ids::ctl::kPlainDensityList, ValueEditor::kList, values::kDensity,
     ids::str::kDensityNormal, u"@PJL DEFAULT IWANMPAPER_DSTY=%s\r\n"},
    {kQuery[1].Query(), ids::ctl::kLabelDensityList, ValueEditor::kList, values::kDensity,
     ids::str::kDensityNormal, u"@PJL DEFAULT IWALBPAPER_DSTY=%s\r\n"},
};

// The dialog id, the three tables and the readiness class kAnyState go to ValuePage together.
constexpr ValuePageTables kTables{ids::dlg::kPaperDensityPage, kControls, kQuery, kSettings,
                                  link::ReadinessClass::kAnyState};

}  // namespace

QueryTable paper_density::Query() {
    return kQuery;
}

PaperDensityPage::PaperDensityPage(link::LinkServices services) : ValuePage(kTables, services) {}

}  // namespace ov::pages
