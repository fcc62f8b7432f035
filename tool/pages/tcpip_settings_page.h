#pragma once
// The TCP/IP Settings page of the maintenance tab (dlg::kTcpIpSettingsPage):
// the printer's address mode and, for the mode set at the panel ("MANUAL"),
// its address, subnet mask and gateway. Each of the printer's two sets keeps
// its own pending values, so the read-back after an Apply is compared with
// the set that was sent.

#include <array>
#include <string>

#include "tool/pages/settings_page.h"
#include "tool/pages/tcpip_settings.h"

namespace ov::pages {

class TcpIpSettingsPage : public SettingsPage {
  public:
    explicit TcpIpSettingsPage(link::LinkServices services = {});

  protected:
    ControlTable Controls() const override;
    QueryTable Query() const override;
    void InitControls() override;
    void ShowValues() override;
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    void RunApply(bool restart_now) override;
    void OnEdited(int control_id, int code) override;
    void OnWindowDestroyed() override;

  private:
    struct Built {
        std::u16string command;
        bool error = false;
    };
    // One address control's line for the chosen set; see BuildFromAddress.
    Built BuildAddress(tcpip::Field field, bool force);
    // Enables the address group for "MANUAL", disables it for another known
    // mode and leaves it alone for an unknown one.
    void EnableAddressGroup(std::u16string_view mode);
    tcpip::Interface Chosen() const;

    // The dotted text each address control showed after the read: a control
    // left so keeps the printer's value, even one that does not read as an
    // address.
    std::array<std::u16string, tcpip::kFieldCount> shown_;
};

}  // namespace ov::pages
