#pragma once
// The private messages between the cross-process window tests and their peer
// process (peer_main.cpp).

#include "platform/ui/messages.h"

namespace ov::ui::peer {

// wParam an atom: 1 when it is the peer's atom.
inline constexpr UINT kAskAtom = WM_USER + 60;
// Ends the peer's loop with wParam as exit code.
inline constexpr UINT kQuit = WM_USER + 61;
// (hwnd, n): the peer sends kCallBack (n) to hwnd and returns its answer + 1.
inline constexpr UINT kAskBack = WM_USER + 50;
inline constexpr UINT kCallBack = WM_USER + 51;
// The number of pointer messages the peer received.
inline constexpr UINT kCountPointers = WM_USER + 52;
// Pointer-carrying messages: both processes keep kPointer in process; only
// the peer keeps kPeerOnlyPointer, so a sender that does not refuses to send
// it must be refused by the peer.
inline constexpr UINT kPointer = WM_USER + 62;
inline constexpr UINT kPeerOnlyPointer = WM_USER + 63;

}  // namespace ov::ui::peer
