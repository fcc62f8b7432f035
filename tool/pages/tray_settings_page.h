#pragma once
// The Tray Settings page (dlg::kTraySettingsPage): paper type, paper size
// with its feed direction, custom size and paper pop-up of Tray 1, and paper
// type, size and pop-up of Tray 2 when the printer has it. Apply refuses a
// size and type pair the tray cannot feed before anything is sent.

#include <string>

#include "tool/pages/settings_page.h"
#include "tool/pages/tray_settings.h"

namespace ov::pages {

class TraySettingsPage : public SettingsPage {
  public:
    explicit TraySettingsPage(link::LinkServices services = {});
    ~TraySettingsPage() override;

  protected:
    ControlTable Controls() const override { return tray::PageControls(); }
    QueryTable Query() const override { return tray::Query(); }
    void InitControls() override;
    void ShowValues() override;
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    bool ValidateInputs() override;
    std::u16string BuildCommands(bool restart_now) override;
    void OnEdited(int control_id, int code) override;

  private:
    class WindowControls;

    void FillCustomSizeLists(const values::LengthUnitLists& lists);
    void ShowDimension(int list_id, std::u16string_view printer_value,
                       const values::CustomSizeList& list, int conversion_mode,
                       std::u16string& shown);
    void ApplyCustomSizeRule();

    // The texts the custom-size lists showed after the last display: a list
    // still showing its text was not changed by the user.
    std::u16string shown_height_;
    std::u16string shown_width_;
};

}  // namespace ov::pages
