#pragma once
// The parts of the status window's client area: the logo strip, the base
// dialog with its tab control and pages, the button bar, the printer picture
// and the toner-alert dialog; their layout for the current layout state and
// the texts the status page shows.

#include "statuswnd/window/context.h"

namespace ov::sw {

// Creates the base dialog (dlg::kBaseDialog) with the pages of StatusPage, the
// logo strip and the hidden picture window, from the resources of the window's language. A
// page whose template is missing is not created (the layout then does
// nothing).
void CreatePages(StatusWindowContext& ctx);
// Creates the hidden toner-alert dialog (dlg::kTonerAlertDialog, no owner), titled with the
// printer name.
void CreateTonerAlert(StatusWindowContext& ctx);

// Sizes and places everything for the layout state; also places the main
// window (centred when it has no position yet).
void LayOut(StatusWindowContext& ctx);
// Shows the pages of the selected tab.
void ShowTabContents(StatusWindowContext& ctx);
void SelectFirstTab(StatusWindowContext& ctx);

// Fills what the pages show from the record, once all pages exist.
void FillPages(StatusWindowContext& ctx);

// The status text of the current status into the status page (when there is
// one), the advice into the error-recovery page (shown only when there is
// advice), the consumables line into the message and ordering pages; and the
// name of the job being printed below the status text.
void UpdateStatusTexts(StatusWindowContext& ctx);
void UpdateJobLine(StatusWindowContext& ctx);

// The cartridges' states on the status and consumables pages (from
// ErrSupplies, as last read), the consumable-low flag with them; the bars are
// repainted while the window is visible.
void RefillTonerPanel(StatusWindowContext& ctx);
void RepaintBars(StatusWindowContext& ctx);
// The trays' states on the consumables page (from PrinterBinConfig).
void RefillPaperPanel(StatusWindowContext& ctx);

// The picture configuration from PrinterBinConfig and PrinterOptConfig.
void UpdatePictureConfig(StatusWindowContext& ctx);
// Reads what the picture of the current status depends on and keeps it for
// the picture's next paint, which follows at once while the picture is shown.
void RepaintPicture(StatusWindowContext& ctx);
// Picture and bar bitmap `id` (kept once loaded); null when missing.
ui::ImagePtr PictureBitmap(StatusWindowContext& ctx, int id);

// Hides the toner-alert dialog as its Close does.
void CloseTonerAlert(StatusWindowContext& ctx);

// The context a page, the alert or a child window was made with; null when it
// has none or it is gone.
StatusWindowContext* ContextOfChild(ui::HWND hwnd);

}  // namespace ov::sw
