#pragma once
// The Network Settings page (dlg::kNetworkSettingsPage): the switch of the
// printer's embedded web server and the Display button that opens the
// server's settings report in the user's browser. Shown only for printers on
// a network port.
//
// The printer reports the switch for its wired interface (IWAHTTP) and its
// wireless one (IWAWIRELESSHTTP). The page reads, sends and verifies the one
// the printer's options choose ("MPC": the wired one); the other is only
// taken when the printer did not report the chosen one.

#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/browser.h"
#include "tool/pages/settings_page.h"

namespace ov::pages {

namespace network_settings {
// Both switches, the device and the options: the read while the printer's
// options are not known.
QueryTable Query();
// The read, also the re-query after an apply, for a printer with these
// options: once they are known only the switch of its interface is asked
// for. A printer lacks the switch of the interface it does not have and
// answers "?" for it, and such an answer leaves the whole reply unread.
QueryTable QueryFor(std::u16string_view printer_options);
// The address of the server's settings report for a port address as
// GetPortAddress gives it (`kind` its result): IPv6 addresses in brackets,
// cut before a prefix length ("/") or zone ("%"). Nothing for a port that is
// no TCP/IP port or has no address, or for a host with blanks, quotes,
// control characters or other characters that do not belong in a host.
std::optional<std::u16string> ReportAddress(int kind, std::u16string_view address);
}  // namespace network_settings

class NetworkSettingsPage : public SettingsPage {
  public:
    explicit NetworkSettingsPage(link::LinkServices services = {});

  protected:
    ControlTable Controls() const override;
    QueryTable Query() const override;
    void ShowValues() override;
    bool ReplyComplete(const ReplyList& list, QueryTable table) const override;
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    std::u16string BuildCommands(bool restart_now) override;
    void OnEdited(int control_id, int code) override;

  private:
    // The variable of the printer's interface: IWAHTTP with "MPC".
    bool Wired() const;
    void UpdateDisplayButton();
    void OpenReport();

    link::LinkServices services_;
    // Brings the browser's window to the front in the background; the page's
    // end stops that search.
    sys::WebPageLauncher web_launcher_;
};

}  // namespace ov::pages
