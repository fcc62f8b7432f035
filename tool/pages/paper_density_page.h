#pragma once
// The Paper Density page (dlg::kPaperDensityPage): the fusing density the
// printer uses for plain paper (IWANMPAPER_DSTY) and for labels
// (IWALBPAPER_DSTY), "Light" or "Normal" each.

#include "tool/pages/value_page.h"

namespace ov::pages {

namespace paper_density {
// The read, also the re-query after an apply.
QueryTable Query();
}  // namespace paper_density

class PaperDensityPage : public ValuePage {
  public:
    explicit PaperDensityPage(link::LinkServices services = {});
};

}  // namespace ov::pages
