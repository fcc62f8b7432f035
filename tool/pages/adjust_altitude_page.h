#pragma once
// The Adjust Altitude page (dlg::kAdjustAltitudePage): the altitude of the
// printer's place (IWAALTITUDE). The printer holds the step, "0" to "3", not
// the height; each step is 1000 metres.

#include "tool/pages/value_page.h"

namespace ov::pages {

namespace adjust_altitude {
// The read, also the re-query after an apply.
QueryTable Query();
}  // namespace adjust_altitude

class AdjustAltitudePage : public ValuePage {
  public:
    explicit AdjustAltitudePage(link::LinkServices services = {});
};

}  // namespace ov::pages
