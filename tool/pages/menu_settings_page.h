#pragma once
// The Menu Settings page (dlg::kMenuSettingsPage): a read-only overview of the
// printer's settings in seven two-column lists, one per settings page, each
// under its caption. It reads everything in one two-phase read; the rows a
// printer does not have (auto power-off, duplex) are removed and come back
// when a later read finds them, and the lists below move up or down with the
// page's height. The page has no apply.

#include <memory>
#include <vector>

#include "tool/pages/menu_settings.h"
#include "tool/pages/settings_page.h"
#include "tool/shell/link_list.h"

namespace ov::pages {

class MenuSettingsPage : public SettingsPage {
  public:
    explicit MenuSettingsPage(link::LinkServices services = {});
    ~MenuSettingsPage() override;

    const menu_settings::MenuValues& values() const { return values_; }

  protected:
    ControlTable Controls() const override { return menu_settings::PageControls(); }
    const PhaseTwoLists* TwoPhaseLists() const override { return &menu_settings::QueryLists(); }
    void InitControls() override;
    void ShowValues() override;
    void ClearValues() override { menu_settings::Clear(values_); }
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    void OnPhaseOneReply(const ReplyList& list) override;
    int ContentHeight() const override;
    void OnWindowDestroyed() override { lists_.clear(); }

  private:
    void ShowRows(ui::HWND list, const std::vector<menu_settings::Row>& rows);
    void Layout();

    menu_settings::MenuValues values_;
    std::vector<std::unique_ptr<shell::LinkListControl>> lists_;
};

}  // namespace ov::pages
