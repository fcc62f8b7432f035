#pragma once
// The Password dialog (dlg::kPasswordDialog): asks for the four-digit panel-lock
// password when the printer's operator panel is locked.
//
// On its start it asks the printer whether the panel is locked (synchronously,
// on the user-interface thread): unlocked, it ends with OK unseen; no usable
// answer, it ends with Cancel unseen. Locked, it first submits the password
// the printer accepted earlier in this run, if there is one; the dialog then
// closes with OK as soon as the printer takes it, and otherwise stays open
// without a message. A typed password is submitted on a worker thread while
// the dialog is disabled. Three wrong entries, or Cancel, end the dialog with
// the panel-lock state 3 ("Authentication failed.").
//
// The edit shows a password character and takes at most four digits. The
// password the printer accepted is kept, encoded, in the PrinterContext only.

#include <string>

#include "platform/ui/types.h"
#include "tool/base/messages.h"
#include "tool/link/exchange_requester.h"
#include "tool/link/pjl_reply.h"

namespace ov::link {

class PasswordDialog final : public ExchangeRequester {
  public:
    // What the printer's answers said.
    enum ReplyState {
        kNoReply = -1,
        kRejected = 0,
        kAccepted = 1,
        kLocked = 2,
        kUnlocked = 3,
    };

    PasswordDialog(vantrel::PrinterContext& context, const LinkServices& services);
    ~PasswordDialog() override;

    // Runs the dialog modally over `parent`; IDOK when the panel is unlocked
    // or took the password, IDCANCEL otherwise.
    ui::INT_PTR Run(ui::HWND parent);

  private:
    ui::INT_PTR Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    void OnInit();
    vantrel::ReplyAnswer OnReply(const ReplyList* list);
    void OnOk();
    void OnCancel();
    void OnDone(Outcome outcome);
    void SetSubmission(const std::u16string& encoded);
    void SetBusy(bool busy);
    void Fail();
    void Warn(int text_id);

    ui::HWND hwnd_ = 0;
    int reply_state_ = kNoReply;
    int failures_ = 0;
    bool busy_ = false;
    bool auto_sent_ = false;
    // The encoded password of the attempt under way.
    std::u16string current_;
};

}  // namespace ov::link
