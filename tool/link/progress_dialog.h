#pragma once
// ProgressDialog (dlg::kProgressDialog): the modal window behind which an exchange of
// modes 0 to 3 runs on a worker thread. A text (ctl::kProgressText) names the
// step under way above a progress bar (ctl::kProgressBar); there are no buttons and
// Enter and Escape do nothing, so only the worker's VLM_PROGRESS_END (or the
// main window's, when the Vantrel closes) ends it.
//
//   VLM_PROGRESS_INIT  wParam min, lParam max: text "Get Printer
//                    Information.", bar range, position 0
//   VLM_PROGRESS_STEP  wParam 1: asks whether to restart the printer
//                    (answer 1 yes, 0 no); 2 to 5: sets the step text;
//                    0 and 2 to 5 advance the bar
//   VLM_PROGRESS_END   wParam the outcome: ends the dialog with OK on
//                    success, else with Cancel after a warning that
//                    depends on the outcome
//
// When the Vantrel closes, the main window clears the context's owner window,
// sets the closing flag and sends VLM_PROGRESS_END with -1: the dialog then
// waits up to 10 s for its worker and ends with Cancel without a message.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sync/thread.h"
#include "platform/ui/types.h"
#include "tool/link/exchange_worker.h"

namespace ov::link {

// The warning text that ends a failed exchange of `mode` with `outcome`
// (the panel-lock state decides between "Authentication failed." and the
// general failure texts).
int FailureTextId(Outcome outcome, ExchangeMode mode, vantrel::PanelLockState panel_lock_state);

class ProgressDialog {
  public:
    ProgressDialog(ExchangeRequester& page, const ExchangeRequest& request, bool restart_advised,
                   std::vector<std::uint8_t> job_bytes = {});
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // Runs the dialog modally over `parent` on the user-interface thread and
    // returns when it and its worker have ended: IDOK when the exchange
    // succeeded, IDCANCEL when not, -1 when the dialog could not be made.
    ui::INT_PTR Run(ui::HWND parent);

  private:
    ui::INT_PTR Proc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
    void StartWorker();
    void OnInit(int min, int max);
    ui::LRESULT OnStep(ProgressStep step);
    void OnEnd(Outcome outcome);
    void Repaint();

    std::shared_ptr<ProgressJob> job_;
    sync::Thread worker_;
    ui::HWND hwnd_ = 0;
    int max_ = 0;
    int steps_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace ov::link
