#pragma once
// The toner alert dialog and supply ordering of a status window: the
// evaluation that opens the alert and chooses the layout state, the alert's
// Close, the ordering links and the reordering program, and the telephone
// lists.

#include "statuswnd/toner_alert.h"
#include "statuswnd/window/context.h"

namespace ov::sw {

// Once the pages and the alert exist: finds the reordering program (the
// "Order Supplies Online" button is disabled without one), fills both
// telephone lists and creates both ordering links.
void InitOrdering(StatusWindowContext& ctx);

// Recomputes the alert levels and the colour-out flag from the record.
void RecomputeAlertLevels(StatusWindowContext& ctx);

// Moves the reminder state on, then (except in background mode) chooses the
// layout state and, in show mode, opens the alert when a cartridge needs it.
void EvaluateTonerAlert(StatusWindowContext& ctx, AlertMode mode);

// The alert's Close: "already ordered" is remembered when checked, the alert
// hides and the evaluation runs in quiet mode.
void CloseTonerAlertByUser(StatusWindowContext& ctx);

// Builds the reordering arguments and stores them for the printer's service
// tag; returns them (nothing when they cannot be built).
std::optional<ReorderArguments> WriteReorderRecord(StatusWindowContext& ctx);

// Starts the reordering program for the printer, without waiting for it.
void Order(StatusWindowContext& ctx);

// The locale id the telephone list preselects by: LC_ALL, else LANG.
std::uint16_t UserLocaleId();

}  // namespace ov::sw
