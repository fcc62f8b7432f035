#pragma once
// CommandPage: a page of buttons, each sending one command to the printer
// one way (a report to print, an initialisation). The page holds no settings;
// its read only keeps the service tag and the printer's options current and
// finds out whether the printer answers. A read that fails disables the page's
// controls until the next refresh, so nothing is sent to a printer that did
// not answer.

#include <cstdint>
#include <span>
#include <string_view>

#include "tool/pages/settings_page.h"

namespace ov::pages {

struct CommandButton {
    int button;
    std::u16string_view command;  // "@PJL REPORTPRINT ERRLOG\r\n"
    int restart_now;              // the engine restarts the printer after the command
    std::uint32_t flags;          // the exchange's flags word
};

struct CommandPageTables {
    int dialog_id;
    ControlTable controls;
    std::span<const CommandButton> buttons;
};

// The read of every command page: the service tag and the options.
QueryTable CommandPageQuery();
// The one-way exchange a button asks for; nothing is read back.
link::ExchangeRequest CommandRequest(const CommandButton& button);

class CommandPage : public SettingsPage {
  public:
    CommandPage(const CommandPageTables& tables, link::LinkServices services);

  protected:
    ControlTable Controls() const override { return tables_.controls; }
    QueryTable Query() const override { return CommandPageQuery(); }
    vantrel::ReplyAnswer StoreReply(const ReplyList& list, Verification& verify) override;
    void OnEdited(int control_id, int code) override;

  private:
    const CommandPageTables& tables_;
};

}  // namespace ov::pages
