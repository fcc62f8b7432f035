/*
 * Declares the procedures the status window's classes and dialogs run on: LRESULT window
 * procedures for the main, picture, logo and link-button windows, and INT_PTR dialog procedures
 * for the base dialog, the status, message, ordering, recovery and consumables pages, the button
 * bar, the toner alert and the guide warning.
 */
#pragma once
// The window and dialog procedures of a status window. The library exports
// each of them under its own name as well (see exports.cpp).

#include "platform/ui/window.h"

namespace ov::sw {

// Reads WM_CREATE's lParam directly as the StatusWindowContext pointer, so the window must be
// created with the context as its creation parameter, as InitializeStatusWindow does.
ui::LRESULT MainWindowProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::LRESULT PictureWindowProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::LRESULT LogoWindowProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::LRESULT LinkButtonProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);

ui::INT_PTR BaseDialogProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::INT_PTR StatusPageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::INT_PTR MessagePageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::INT_PTR OrderingPageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::INT_PTR RecoveryPageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::INT_PTR ConsumablesPageProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::INT_PTR ButtonBarProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::INT_PTR TonerAlertProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);
ui::INT_PTR GuideWarningProc(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam);

}  // namespace ov::sw
