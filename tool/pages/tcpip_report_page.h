#pragma once
// The TCP/IP Settings page of the report tab (dlg::kTcpIpSettingsReportPage):
// the printer's address mode, address, subnet mask and gateway, read only.
// Unknown values show "--".

#include "tool/pages/settings_page.h"

namespace ov::pages {

class TcpIpReportPage : public SettingsPage {
  public:
    explicit TcpIpReportPage(link::LinkServices services = {});

  protected:
    ControlTable Controls() const override;
    QueryTable Query() const override;
    void ShowValues() override;
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
};

}  // namespace ov::pages
