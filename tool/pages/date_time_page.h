#pragma once
// The Date & Time page (dlg::kDateTimePage): the printer's date and time
// formats, its time zone, and its clock in a date picker and a time picker,
// with the AM/PM list beside the time in 12-hour mode.

#include "tool/pages/date_time.h"
#include "tool/pages/settings_page.h"

namespace ov::pages {

class DateTimePage : public SettingsPage {
  public:
    explicit DateTimePage(link::LinkServices services = {});

    // What the pickers were set to at the last display.
    const date_time::ClockShown& shown() const { return shown_; }

  protected:
    ControlTable Controls() const override { return date_time::Controls(); }
    QueryTable Query() const override { return date_time::Query(); }
    void InitControls() override;
    void ShowValues() override;
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    std::u16string BuildCommands(bool restart_now) override;
    void OnEdited(int control_id, int code) override;

  private:
    // The pickers' pictures and the AM/PM list follow the lists' selections.
    void FormatPickers();
    std::u16string Choice(int combo_id) const;
    DateTime Picked(int picker_id) const;
    void SetPicked(int picker_id, const DateTime& t);

    date_time::ClockShown shown_;
    int read_second_ = 0;
};

}  // namespace ov::pages
