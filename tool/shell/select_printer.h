#pragma once
// The Select Printer dialog (dlg::kSelectPrinterDialog): lists the local queues whose
// driver belongs to a printer model, with where each is connected, marks
// which can be served now, and lets the user pick one of those.
//
// A queue is listed when a subkey of the Vigilor's printers key has a
// "PrinterModel" equal to the filter ignoring case, and the queue's driver
// name equals that subkey's name exactly. Rows are sorted by name ignoring
// case. Rows of printers that cannot be served are plain text and cannot be
// chosen. With exactly one queue the dialog closes by itself (Cancel, with
// that queue's name and availability), so it is never seen.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/resolver.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/dialog.h"
#include "tool/base/status_manager.h"
#include "tool/shell/availability.h"
#include "tool/shell/ui_language.h"

namespace ov::shell {

struct SelectPrinterResult {
    int code = ui::IDCANCEL;  // IDOK or IDCANCEL (-1: the dialog could not be created)
    std::u16string printer;   // the chosen queue; empty when none
    bool available = false;
};

// Where each queue should go in a list sorted ignoring case: the first row
// whose name is greater than `name`, or the end.
int SortedInsertIndex(const std::vector<std::u16string>& rows, std::u16string_view name);

struct SelectPrinterServices {
    spool::Spooler& spooler;
    reg::Registry& registry;
    net::Resolver& resolver;
    const vantrel::StatusManager& status_manager;
    std::uint32_t refresh_wait_ms = kRefreshWaitMs;
};

class SelectPrinterDialog {
  public:
    SelectPrinterDialog(SelectPrinterServices services, UiLanguage language);

    // Runs the dialog modally for the model `filter` from dlg::kSelectPrinterDialog in
    // the dialog's language. A missing template gives Cancel.
    SelectPrinterResult Run(std::u16string_view filter, ui::HWND owner = 0);
    // The same from a given template (tests).
    SelectPrinterResult RunTemplate(const ui::DialogTemplate& tmpl, std::u16string_view filter,
                                    ui::HWND owner = 0);

    // Whether the dialog was shown to the user (it is not when it closes
    // during its initialisation).
    bool shown() const { return shown_; }

  private:
    SelectPrinterServices services_;
    UiLanguage language_;
    bool shown_ = false;
};

}  // namespace ov::shell
