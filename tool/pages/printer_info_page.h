#pragma once
// The Printer Information page (dlg::kPrinterInfoPage): the printer's identity and
// capabilities in a two-column list (ctl::kPrinterInfoList). Its read also records the
// facts the other pages rely on: service tag, AutoPowerOff, PrinterOptions
// and NewFirmware. The page has no apply.

#include <memory>
#include <vector>

#include "tool/pages/printer_info.h"
#include "tool/pages/settings_page.h"
#include "tool/shell/link_list.h"

namespace ov::pages {

class PrinterInfoPage : public SettingsPage {
  public:
    explicit PrinterInfoPage(link::LinkServices services = {});
    ~PrinterInfoPage() override;

    const PrinterInfoValues& values() const { return values_; }

  protected:
    ControlTable Controls() const override;
    QueryTable Query() const override { return PrinterInfoQuery(); }
    void InitControls() override;
    void ShowValues() override;
    void ClearValues() override { ClearPrinterInfo(values_); }
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    std::vector<PostedMessage> Notifications(std::u16string_view tag_before,
                                             const ReplyList& list) override;
    int ContentHeight() const override;
    void OnWindowDestroyed() override { list_.reset(); }

  private:
    PrinterInfoValues values_;
    std::vector<PostedMessage> posts_;
    std::unique_ptr<shell::LinkListControl> list_;
};

}  // namespace ov::pages
