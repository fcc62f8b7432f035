#pragma once
// The System Settings page (dlg::kSystemSettingsPage): the printer's defaults
// for its power saver and auto power-off timers, time-outs, panel tones, log,
// ID and banner printing, RAM disk, units, paper, reports, letterhead mode,
// warnings and panel language. It reads in two phases (whether the printer
// has the auto power-off timer, then its settings) and shows or hides the
// groups that depend on the printer's options and firmware.

#include <set>
#include <string>

#include "tool/pages/settings_page.h"
#include "tool/pages/system_settings.h"

namespace ov::pages {

class SystemSettingsPage : public SettingsPage {
  public:
    explicit SystemSettingsPage(link::LinkServices services = {});
    ~SystemSettingsPage() override;

    // RAMDISKDEF as last read: how large a RAM disk the printer offers.
    const std::u16string& ram_disk_default() const { return ram_disk_default_; }

  protected:
    ControlTable Controls() const override { return system_settings::PageControls(); }
    const PhaseTwoLists* TwoPhaseLists() const override { return &system_settings::QueryLists(); }
    void InitControls() override;
    void ShowValues() override;
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    void OnPhaseOneReply(const ReplyList& list) override;
    bool ValidateInputs() override;
    std::u16string BuildCommands(bool restart_now) override;
    void OnEdited(int control_id, int code) override;

  private:
    class WindowControls;

    void FillNumbers(const system_settings::SettingInfo& info);
    void FillAutoOff();
    void ShowNumber(system_settings::Setting setting);
    void ClearSelection(int combo_id);
    std::u16string AutoOffChoice() const;

    std::u16string ram_disk_default_;
    // Number lists showing their default in place of a printer value they do
    // not list, until the user chooses an entry.
    std::set<int> stand_ins_;
};

}  // namespace ov::pages
