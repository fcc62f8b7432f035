// CommandPage: the read that keeps the printer facts current and the one-way
// exchange of each button.

#include "tool/pages/command_page.h"

#include "platform/ui/controls.h"
#include "tool/pages/value_page.h"

namespace ov::pages {

namespace {

constexpr QueryRecord kQuery[] = {
    {{u"@PJL INFO IWADEVICE\r\n", u"SERVICETAG="}},
    Presence(u"@PJL INFO IWAOPTIONS\r\n"),
};
static_assert(IsWellFormed(kQuery));

}  // namespace

QueryTable CommandPageQuery() {
    return kQuery;
}

link::ExchangeRequest CommandRequest(const CommandButton& button) {
    link::ExchangeRequest r = OneWayRequest(std::u16string(button.command));
    r.readiness_class = link::ReadinessClass::kAnyState;
    r.restart_now = button.restart_now;
    r.flags = button.flags;
    return r;
}

CommandPage::CommandPage(const CommandPageTables& tables, link::LinkServices services)
    : SettingsPage(tables.dialog_id, services), tables_(tables) {}

vantrel::ReplyAnswer CommandPage::StoreReply(const ReplyList& list, Verification& verify) {
    (void)verify;
    for (const ReplyEntry& entry : list)
        TakePrinterFacts(entry, context());
    return vantrel::ReplyAnswer::kAccepted;
}

void CommandPage::OnEdited(int control_id, int code) {
    // Only a click: a button also reports focus changes and the like.
    if (code != ui::BN_CLICKED) return;
    for (const CommandButton& b : tables_.buttons) {
        if (b.button != control_id) continue;
        // The engine reports a failure itself; the page stays as it is.
        Exchange(CommandRequest(b));
        return;
    }
}

}  // namespace ov::pages
