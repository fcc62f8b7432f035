#pragma once
// The Color Registration Adjustment page (dlg::kColorRegistrationPage):
// automatic colour registration on or off, with the manual part of the page
// (the automatic correction, the chart and the nine offset lists) greyed
// while it is on. Apply with the box set sends IWAAUTOREG like any setting;
// with the box clear it sends OFF (when the printer was not off yet) and the
// adjustment lines of the offsets, then puts the lists back to 0.

#include "tool/pages/color_registration.h"
#include "tool/pages/settings_page.h"

namespace ov::pages {

class ColorRegistrationPage : public SettingsPage {
  public:
    explicit ColorRegistrationPage(link::LinkServices services = {});

  protected:
    ControlTable Controls() const override;
    QueryTable Query() const override { return color_registration::Query(); }
    void InitControls() override;
    void ShowValues() override;
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    std::u16string BuildCommands(bool restart_now) override;
    void RunApply(bool restart_now) override;
    void OnEdited(int control_id, int code) override;

  private:
    bool Checked() const;
    // Greys the manual group while automatic registration is on.
    void EnableManualGroup();
    // The IWAAUTOREG line the check box asks for (maybe none).
    std::u16string AutoRegistrationLine();
    color_registration::OffsetValues ReadOffsets() const;
    void ResetOffsets();

    // The state the last display gave the check box.
    bool shown_checked_ = true;
    // The printer answered the read-back of an apply: the command text has
    // reached it, whatever the comparison then found.
    bool read_back_ = false;
};

}  // namespace ov::pages
