#pragma once
// The Non-Orvo Toner page (dlg::kNonOrvoTonerPage): whether the printer
// accepts toner cartridges of other brands (IWACUSTOMTONER, "ON" or "OFF"),
// under a caution text that is always shown.

#include "tool/pages/value_page.h"

namespace ov::pages {

namespace non_orvo_toner {
// The read, also the re-query after an apply.
QueryTable Query();
}  // namespace non_orvo_toner

class NonOrvoTonerPage : public ValuePage {
  public:
    explicit NonOrvoTonerPage(link::LinkServices services = {});
};

}  // namespace ov::pages
